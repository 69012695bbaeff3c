#include "engine/safe_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/filter_choice.h"
#include "engine/filter_text.h"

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

}  // namespace
}  // namespace tersanova
