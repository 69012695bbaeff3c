#include <gtest/gtest.h>

#include <string>

#include "engine/filter_choice.h"
#include "engine/safe_filter.h"

namespace tersanova {
namespace {

TEST(FilterFor, TheSafeProfileChoosesByTheFileType) {
    struct Case {
        Profile profile;
        const char* path;
        FilterKind kind;
    };
    const Case cases[] = {
        {Profile::Default, "site/style.css", FilterKind::DefaultMarkup},
        {Profile::Default, "robots.txt", FilterKind::DefaultMarkup},
        {Profile::Safe, "site/index.html", FilterKind::SafeMarkup},
        {Profile::Safe, "shop.php", FilterKind::SafeMarkup},
        {Profile::Safe, "-", FilterKind::SafeMarkup},
        {Profile::Safe, "site/style.css", FilterKind::SafeCss},
        {Profile::Safe, "SITE.CSS", FilterKind::SafeCss},
        {Profile::Safe, "robots.txt", FilterKind::Unchanged},
        {Profile::Safe, "Notes.TXT", FilterKind::Unchanged},
        {Profile::Safe, "css/index.html", FilterKind::SafeMarkup},
        {Profile::Safe, "a.txt/page.htm", FilterKind::SafeMarkup},
        {Profile::Safe, "feed.XML", FilterKind::SafeXml},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterFor(c.profile, c.path), c.kind) << c.path;
    }
}

TEST(FilterText, FiltersEachKindItsWay) {
    const std::string page = "<p>\n  a   b\n</p>\n";
    EXPECT_EQ(FilterText(FilterKind::DefaultMarkup, page), "<p> a b</p>");
    EXPECT_EQ(FilterText(FilterKind::SafeMarkup, page), "<p> a b </p> ");
    EXPECT_EQ(FilterText(FilterKind::SafeMarkup, "<a b=\"c\" >"), "<a b=c>");
    EXPECT_EQ(FilterText(FilterKind::SafeXml, "<a b=\"c\"  >"), "<a b=\"c\" >");
    EXPECT_EQ(FilterText(FilterKind::SafeCss, "a  {  }\n/* c */"), "a{}");
    EXPECT_EQ(FilterText(FilterKind::Unchanged, "User-agent: *\nDisallow:\n"),
              "User-agent: *\nDisallow:\n");
}

TEST(SafeFilterStream, GivesTheWholeTextsOutputInPiecesOfAnySize) {
    std::string page;
    for (int k = 0; k < 300; ++k) {
        page += "<div class=\"x\">\n  <p>line  " + std::to_string(k) +
                "</p> <!-- note --> <pre>\n  kept  </pre>\n</div>\n";
    }
    page += "<!-- long comment " + std::string(5000, '-') + " -->  tail  ";
    const std::string css = "a  {  color : red }  /* c */ " + std::string(3000, ' ') + "b{}";
    for (const auto& [kind, text] : {std::pair{FilterKind::SafeMarkup, page},
                                     std::pair{FilterKind::SafeCss, css},
                                     std::pair{FilterKind::SafeXml, page},
                                     std::pair{FilterKind::Unchanged, page}}) {
        const std::string whole = FilterText(kind, text);
        for (std::size_t chunk : {1u, 7u, 64u, 1000u, 1u << 20}) {
            SafeFilterStream stream(kind, chunk);
            std::string out;
            stream.Run(text, [&out](std::string_view piece) { out += piece; });
            EXPECT_EQ(out, whole) << "chunk " << chunk;
            // The stream starts over for the next text.
            out.clear();
            stream.Run(text, [&out](std::string_view piece) { out += piece; });
            EXPECT_EQ(out, whole) << "chunk " << chunk << ", second text";
        }
    }
}

}  // namespace
}  // namespace tersanova
