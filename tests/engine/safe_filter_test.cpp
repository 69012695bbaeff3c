/*
 * Checks the two steps from a file to its filtered text: FilterFor picks a filter kind from the
 * profile and the path, and FilterText applies that kind. The tests meet only in FilterKind, so a
 * new kind needs a row in the first and an example in the second.
 */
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
    // The ending of the file name decides, without regard to case, and directories do not count:
    // "a.txt/page.htm" is markup. Under the safe profile "-" and an ending without a rule of its
    // own, such as ".ts", fall back to markup. The default profile gives markup for style sheets
    // and scripts too.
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
        {Profile::Safe, "logo.svg", FilterKind::SafeSvg},
        {Profile::Safe, "app.js", FilterKind::SafeScript},
        {Profile::Safe, "lib/a.MJS", FilterKind::SafeScript},
        {Profile::Safe, "a.cjs", FilterKind::SafeScript},
        {Profile::Safe, "data.json", FilterKind::SafeJson},
        {Profile::Safe, "site.webmanifest", FilterKind::SafeJson},
        {Profile::Safe, "types.ts", FilterKind::SafeMarkup},
        {Profile::Default, "app.js", FilterKind::DefaultMarkup},  // the window's rule, as ever
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterFor(c.profile, c.path), c.kind) << c.path;
    }
}

TEST(FilterText, FiltersEachKindItsWay) {
    const std::string page = "<p>\n  a   b\n</p>\n";
    // The default filter drops the whitespace before "</p>" and at the end of the page, while the
    // safe one leaves a single space in each place.
    EXPECT_EQ(FilterText(FilterKind::DefaultMarkup, page), "<p> a b</p>");
    EXPECT_EQ(FilterText(FilterKind::SafeMarkup, page), "<p> a b </p> ");
    // Markup may lose the quotes and the space before ">". XML needs its quotes, so there the two
    // spaces merely become one.
    EXPECT_EQ(FilterText(FilterKind::SafeMarkup, "<a b=\"c\" >"), "<a b=c>");
    EXPECT_EQ(FilterText(FilterKind::SafeXml, "<a b=\"c\"  >"), "<a b=\"c\" >");
    EXPECT_EQ(FilterText(FilterKind::SafeCss, "a  {  }\n/* c */"), "a{}");
    // SVG: the XML rule, whitespace kept from the first text element on.
    EXPECT_EQ(
        FilterText(FilterKind::SafeSvg, "<svg>\n <g a=\"b\">  </g>\n <text>  a  </text>\n</svg>"),
        "<svg> <g a=\"b\"> </g> <text>  a  </text>\n</svg>");
    // textPath counts as a text element as well. The line feed before it shrinks to a space, but
    // the two spaces after its end tag stay, since keeping does not stop there.
    EXPECT_EQ(FilterText(FilterKind::SafeSvg, "<svg>\n <textPath>  a  </textPath>  </svg>"),
              "<svg> <textPath>  a  </textPath>  </svg>");
    EXPECT_EQ(FilterText(FilterKind::SafeScript, "var a = 1 ; // c\n"), "var a=1;");
    EXPECT_EQ(FilterText(FilterKind::SafeJson, "{ \"a\" : 1 }\n"), "{\"a\":1}");
    EXPECT_EQ(FilterWholeText(FilterKind::SafeJson, "{ \"a\" :\n\n 1").unreadable,
              "not read as JSON: an unfinished value on line 3");
    EXPECT_EQ(FilterText(FilterKind::Unchanged, "User-agent: *\nDisallow:\n"),
              "User-agent: *\nDisallow:\n");
}

}  // namespace
}  // namespace tersanova
