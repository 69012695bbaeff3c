// What a site's style sheets tell the safe profile: the sheets a page links, the rules a sheet
// keeps whitespace by, and a page's style made of several sheets.
#include "engine/site_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/filter_text.h"

namespace tersanova {
namespace {

// Writes each keeper with a mark for its kind, so that a class, an id and an element of the same
// name stay distinct: ".line", "#poem", " code". The name is taken by its stored length, and only
// the first count entries are read.
std::vector<std::string> KeeperNames(const WhitespaceKeepers& keepers) {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < keepers.count; ++k) {
        const WhitespaceKeepers::Keeper& keeper = keepers.keeper[k];
        const char mark = keeper.kind == WhitespaceKeepers::Kind::Class ? '.'
                          : keeper.kind == WhitespaceKeepers::Kind::Id  ? '#'
                                                                        : ' ';
        names.push_back(mark + std::string(keeper.name, keeper.length));
    }
    return names;
}

// rel is a list of words compared without regard to case, so "alternate stylesheet" counts but
// "stylesheets" does not. An href has its entities decoded and its outer spaces dropped, and an
// unquoted one runs up to ">", which is why "b.css/" keeps its slash. The imports of a style
// element join the same list.
TEST(LinkedStyleSheets, FindsTheSheetsAPageLinksAndImports) {
    const std::string page =
        "<LINK REL=\"Stylesheet\" href=\"a.css?x=1&amp;y=2\">"
        "<link rel='alternate stylesheet' href=b.css/>"
        "<link rel=icon href=c.ico><link rel=stylesheets href=d.css><linkx rel=stylesheet "
        "href=e.css>"
        "<link\nhref=\" f.css \"\nrel=\"preload stylesheet\">"
        "<style>@import url(g.css); @IMPORT 'h.css' screen;</style>";
    EXPECT_EQ(LinkedStyleSheets(page),
              (std::vector<std::string>{"a.css?x=1&y=2", "b.css/", "f.css", "g.css", "h.css"}));
}

TEST(LinkedStyleSheets, FoundAPieceAtATimeAsInTheWholePage) {
    // Every cut of the page into two and into pieces of a few bytes: the links and imports
    // that run across a cut, an unclosed link tag and an unfinished import at the end.
    const std::string pages[] = {
        "<p>x</p><LINK REL=\"Stylesheet\" href=\"a.css?x=1&amp;y=2\"><link rel=icon href=c>"
        "<style>@import url( g.css ); @IMPORT 'h.css' screen;</style><link rel=stylesheet "
        "title='it\"s' href=b.css>@import\n\"i.css\"",
        "<link rel=stylesheet href=a.css><link rel=stylesheet title='never closed href=b.css>x",
        "@import @import url(j.css) <link <link rel=stylesheet href=k.css",
    };
    for (const std::string& page : pages) {
        // The result for the whole page is the yardstick, so this test asks only that cutting
        // changes nothing; the test above pins the names themselves.
        const std::vector<std::string> whole = LinkedStyleSheets(page);
        for (std::size_t size = 1; size <= 8; ++size) {
            // The first piece has from 0 bytes up to the whole page, and the rest follows in steps
            // of size. This moves the cuts over each position and also covers an empty first
            // piece.
            for (std::size_t first = 0; first <= page.size(); ++first) {
                // The finder carries unfinished text from one Add to the next, so each way of
                // cutting starts with a new one.
                LinkedSheetsFinder finder;
                finder.Add(std::string_view(page).substr(0, first));
                for (std::size_t k = first; k < page.size(); k += size) {
                    finder.Add(std::string_view(page).substr(k, size));
                }
                ASSERT_EQ(finder.Finish(), whole) << page << " cut at " << first << ", " << size;
            }
        }
    }
}

TEST(ReadStyleSheet, MarksWhatItsRulesKeepWhitespaceFor) {
    struct Case {
        const char* css;
        bool everywhere;
        std::vector<std::string> keepers;
    };
    // The last part of a selector names the keeper: "td > CODE" gives the element code, in lower
    // case, and "div.line" its class rather than its element. A last part without such a name, as
    // in ".keep > *" or ":hover", could match anything, so the sheet keeps whitespace everywhere.
    // nowrap and normal collapse spaces and add nothing, nor do pre and textarea.
    const Case cases[] = {
        {"div.line { white-space: pre-wrap }\nspan.lineno{white-space:pre}",
         false,
         {".line", ".lineno"}},
        {".memname { white-space: nowrap } p { white-space: normal }", false, {}},
        {"td > CODE, #Poem { white-space-collapse: preserve }", false, {" code", "#poem"}},
        {"/* white-space: pre */ a { color: red }", false, {}},
        {"@media print { .x { white-space: pre-line } }", false, {".x"}},
        {".keep > * { white-space: pre }", true, {}},
        {"[data-x] { white-space: pre }", true, {}},
        {"a:hover { white-space: pre }", false, {" a"}},
        {":hover { white-space: pre }", true, {}},
        {"pre, textarea { white-space: pre-wrap }", false, {}},
    };
    for (const Case& c : cases) {
        const StyleSheetRules rules = ReadStyleSheet(c.css);
        EXPECT_EQ(rules.keeps_everywhere, c.everywhere) << c.css;
        // Once a sheet keeps whitespace everywhere its names no longer matter, so the empty lists
        // in those rows are not checked.
        if (!c.everywhere) {
            EXPECT_EQ(KeeperNames(rules.keepers), c.keepers) << c.css;
        }
    }
    // Both spellings of an import are read, and a media word such as print does not leave the
    // sheet out.
    EXPECT_EQ(ReadStyleSheet("@import \"a.css\";\n@import url( 'b.css' ) print;").imports,
              (std::vector<std::string>{"a.css", "b.css"}));
}

// A page has room for a limited number of keepers. When they run out, keeping all whitespace is
// the fallback, as dropping a name would collapse spaces its rule wants to keep.
TEST(AddSheet, APageWhoseKeepersOverflowKeepsAll) {
    PageStyle page;
    AddSheet(page, ReadStyleSheet(".a { white-space: pre }"));
    EXPECT_FALSE(page.keep_all);
    EXPECT_EQ(KeeperNames(page.keepers), (std::vector<std::string>{".a"}));
    std::string many;
    // Each name is different, so none can count as a repeat; with .a already there, this makes
    // kMost + 1.
    for (std::size_t k = 0; k < WhitespaceKeepers::kMost; ++k) {
        many += ".c" + std::to_string(k) + " { white-space: pre }\n";
    }
    AddSheet(page, ReadStyleSheet(many));
    EXPECT_TRUE(page.keep_all);
}

// One style is filtered with three times and grows in between, so the order of the steps matters.
// Empty, it lets each run of whitespace shrink to one space, though the attribute value keeps its
// two.
TEST(PageStyle, KeepsWhitespaceFromThePageStart) {
    const std::string page = "<p>a   b</p>\n<div class=\"x  line\">  c   d  </div>";
    PageStyle style;
    EXPECT_EQ(FilterText(FilterKind::SafeMarkup, page, style),
              "<p>a b</p> <div class=\"x  line\"> c d </div>");
    // The keeper matches "line" as one word of the class "x  line". Only the text inside that div
    // is kept now; the paragraph and the line feed between the elements still shrink.
    AddSheet(style, ReadStyleSheet("div.line{white-space:pre-wrap}"));
    EXPECT_EQ(FilterText(FilterKind::SafeMarkup, page, style),
              "<p>a b</p> <div class=\"x  line\">  c   d  </div>");
    // keep_all reaches past the keepers to the paragraph and to the line feed before the div.
    style.keep_all = true;
    EXPECT_EQ(FilterText(FilterKind::SafeMarkup, page, style),
              "<p>a   b</p>\n<div class=\"x  line\">  c   d  </div>");
}

}  // namespace
}  // namespace tersanova
