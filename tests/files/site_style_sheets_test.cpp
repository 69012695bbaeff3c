// A site's style sheets found and read in the tree a page was found in, never outside it.
#include "files/site_style_sheets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "files/temp_folder.h"

namespace tersanova {
namespace {

// Each test gets its own temporary folder, and the tree under test is its "site" subfolder, so a
// file written directly in the folder lies outside the tree.
class SiteSheets : public ::testing::Test {
  protected:
    void Write(const std::string& name, const std::string& text) {
        // An ofstream creates no directories, so the parents must exist first.
        std::filesystem::create_directories(
            std::filesystem::path(folder_.Path(name)).parent_path());
        // The unnamed stream closes at the end of the statement, so the bytes are in the file
        // before the next call reads it.
        std::ofstream(folder_.Path(name), std::ios::binary) << text;
    }
    std::string Tree() const { return folder_.Path("site"); }
    testing::TempFolder folder_;
};

TEST_F(SiteSheets, AnHrefNamesAFileInsideTheTreeOnly) {
    Write("site/css/a b.css", "");
    Write("site/docs/page.html", "");
    Write("outside.css", "");
    // The link's own name is inside the tree but its target is not, so a check of the name alone
    // would let it through.
    std::filesystem::create_symlink(folder_.Path("outside.css"), folder_.Path("site/css/link.css"));
    const std::string docs = Tree() + "/docs";
    const std::string real = std::filesystem::canonical(folder_.Path("site/css/a b.css")).string();
    struct Case {
        const char* href;
        std::optional<std::string> file;
    };
    // The first href loses its query and fragment and %20 becomes a space, so from site/docs it
    // reaches site/css/a b.css.
    const Case cases[] = {
        {"../css/a%20b.css?v=3#top", real},    {"/css/a b.css", real},
        {"../../outside.css", std::nullopt},   {"../css/link.css", std::nullopt},
        {"../css/missing.css", std::nullopt},  {"https://example.org/a.css", std::nullopt},
        {"//example.org/a.css", std::nullopt}, {"#only-a-fragment", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SheetFile(c.href, docs, Tree(), ""), c.file) << c.href;
    }
    // A site root reaches a sheet above the walked folder.
    EXPECT_EQ(SheetFile("/css/a b.css", docs, docs, Tree()), real);
    // With no site root the leading slash means the walked folder, and docs/css/a b.css does not
    // exist.
    EXPECT_EQ(SheetFile("/css/a b.css", docs, docs, ""), std::nullopt);
}

TEST(RemoteHref, SchemesAndHostsAreRemote) {
    for (const char* href : {"http://a/b.css", "HTTPS://a", "//cdn/x.css", "data:text/css,a"}) {
        EXPECT_TRUE(IsRemoteHref(href)) << href;
    }
    for (const char* href : {"a.css", "/a.css", "a:b/../c.css", "../x.css", "c%3Ad.css"}) {
        // Only a:b/../c.css counts as remote, since its colon comes before any slash; an escaped
        // colon (%3A) makes no scheme.
        EXPECT_EQ(IsRemoteHref(href), std::string(href) == "a:b/../c.css") << href;
    }
}

TEST_F(SiteSheets, APageGetsItsSheetsAndTheirImportsOrKeepsAll) {
    Write("site/a.css", "@import 'sub/b.css';\n.lineno { white-space: pre }");
    Write("site/sub/b.css", "div.line { white-space: pre-wrap }");
    SiteStyleSheets sheets(SiteStyleOptions{});
    const std::string page = Tree() + "/page.html";
    const PageStyle style = sheets.ForPage(page, Tree(), "<link rel=stylesheet href=a.css>");
    EXPECT_FALSE(style.keep_all);
    // One keeper comes from .lineno in a.css, the other from div.line in the imported sub/b.css.
    EXPECT_EQ(style.keepers.count, 2u);
    // Read once per run: a changed file is not read again.
    Write("site/a.css", ".x > * { white-space: pre }");
    EXPECT_FALSE(sheets.ForPage(page, Tree(), "<link rel=stylesheet href=a.css>").keep_all);
    EXPECT_TRUE(sheets.Unread().empty());

    EXPECT_TRUE(sheets.ForPage(page, Tree(), "<link rel=stylesheet href=gone.css>").keep_all);
    EXPECT_TRUE(
        sheets.ForPage(page, Tree(), "<link rel=stylesheet href=http://cdn/x.css>").keep_all);
    // The missing sheet and the remote one are listed, in the order they were met; a.css is not.
    ASSERT_EQ(sheets.Unread().size(), 2u);
    EXPECT_EQ(sheets.Unread()[0].href, "gone.css");

    SiteStyleSheets trusting(SiteStyleOptions{"", true});
    EXPECT_FALSE(
        trusting.ForPage(page, Tree(), "<link rel=stylesheet href=http://cdn/x.css>").keep_all);
    // The option excuses remote sheets only: a.css is local, and a page with no tree has nowhere
    // to find it.
    EXPECT_TRUE(trusting.ForPage("-", "", "<link rel=stylesheet href=a.css>").keep_all);
}

}  // namespace
}  // namespace tersanova
