#include "engine/filter_markup.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/notation.h"

namespace tersanova {
namespace {

using testing::Bytes;

struct FilterCase {
    const char* input;
    const char* output;
    const char* shows;
};

class FilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTable, GivesTheDocumentedOutput) {
    const FilterCase& c = GetParam();
    EXPECT_EQ(FilterMarkup(Bytes(c.input)), Bytes(c.output)) << c.shows;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FilterTable,
    ::testing::Values(
        FilterCase{"∅", "∅", "empty text"},
        FilterCase{"a··b", "a·b", "run of two spaces: the last survives"},
        FilterCase{"a·····b", "a·b", "longer run"},
        FilterCase{"··a", "·a", "run at the start"},
        FilterCase{"a·", "a·", "lone space at the end survives"},
        FilterCase{"a··", "a·", "run at the end"},
        FilterCase{"a␍␊b", "ab", "line break removed, nothing put in its place"},
        FilterCase{"a·␍␊·b", "a··b", "two spaces survive: each ended its own run"},
        FilterCase{"a⇥b", "ab", "tab removed"},
        FilterCase{"a·⇥·b", "a··b", "spaces around a tab both survive"},
        FilterCase{"␍␊⇥·", "·", "only the space survives"},
        FilterCase{"x<!--·note·-->y", "xy", "comment removed with its spaces"},
        FilterCase{"x·<!--·note·-->·y", "x··y", "spaces on both sides of a comment survive"},
        FilterCase{"x··<!--·note·-->y", "x·y", "run before a comment"},
        FilterCase{"x<!-->y", "xy", "shortest comment"},
        FilterCase{"x<!--->y", "xy", "closer overlapping the opener's dashes"},
        FilterCase{"<!---->", "∅", "empty comment with four dashes"},
        FilterCase{"x<!--·a·<!--·b·-->c-->y", "xcy", "no nesting; second closer removed alone"},
        FilterCase{"x-->y", "xy", "closer outside a comment is removed"},
        FilterCase{"x->y", "x->y", "two characters of a closer are ordinary text"},
        FilterCase{"x--->y", "x-y", "the closer is the last three characters of the dashes"},
        FilterCase{"x<!--·open", "x", "comment never closed"},
        FilterCase{"x<!--", "x", "opener at the very end"},
        FilterCase{"x<!-", "x<!-", "incomplete opener is ordinary text"},
        FilterCase{"x--", "x--", "incomplete closer is ordinary text"},
        FilterCase{"x<!--␍␊··-->y", "xy", "line breaks and spaces inside a comment go with it"},
        FilterCase{"x·-->·y", "x··y", "spaces around a lone closer both survive"},
        FilterCase{"<p>␍␊··Hello···world␍␊</p>", "<p>·Hello·world</p>", "a typical indented line"},
        // Beyond the documented table.
        FilterCase{"<!-", "<!-", "incomplete opener alone"},
        FilterCase{"-->", "∅", "closer alone"},
        FilterCase{"<!--->", "∅", "six-character comment"},
        FilterCase{"<!---->x-->", "x", "comment, text, lone closer"},
        FilterCase{"a·<!-->·b", "a··b", "shortest comment between spaces"},
        FilterCase{"a\f\vb", "a\f\vb", "form feed and vertical tab are ordinary"},
        FilterCase{"·", "·", "a single space"},
        FilterCase{"··", "·", "a run of two only"},
        FilterCase{"<!--<!--", "∅", "opener inside an open comment"}));

TEST(FilterMarkup, KeepsEveryOtherByteValueIncludingNulAndHighBytes) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        if (b != ' ' && b != '\n' && b != '\r' && b != '\t' && b != '-' && b != '<') {
            all += static_cast<char>(b);
        }
    }
    EXPECT_EQ(FilterMarkup(all), all);
    EXPECT_EQ(FilterMarkup(std::string("a\0\0b", 4)), std::string("a\0\0b", 4));
    EXPECT_EQ(FilterMarkup("\xA0\xA0  \xFF"), "\xA0\xA0 \xFF");  // only 0x20 is a space
}

TEST(FilterMarkup, NulIsOrdinaryInsidePatterns) {
    EXPECT_EQ(FilterMarkup(std::string("<!\0--", 5)), std::string("<!\0--", 5));
    EXPECT_EQ(FilterMarkup(std::string("<!--\0-->z", 9)), "z");
    EXPECT_EQ(FilterMarkup(std::string(" \0 ", 3)), std::string(" \0 ", 3));
}

TEST(FilterMarkup, FiltersInPlace) {
    std::string text = Bytes("<p>␍␊··Hello···world<!--·x·-->␍␊</p>");
    const std::string expected = FilterMarkup(text);
    text.resize(FilterMarkupInto(text.data(), text.size(), text.data()));
    EXPECT_EQ(text, expected);
}

// Random texts drawn mostly from the filter's own alphabet.
std::string RandomText(std::mt19937& rng, std::size_t length) {
    static const char kAlphabet[] = {' ', ' ', ' ', '\t', '\r', '\n', '<', '!', '-', '-',
                                     '>', 'a', 'b', '\0', '\x80', '\xff', '\xa0'};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 1);
    std::string text(length, '\0');
    for (char& c : text) c = kAlphabet[pick(rng)];
    return text;
}

bool IsSubsequence(const std::string& part, const std::string& whole) {
    std::size_t j = 0;
    for (char c : whole) {
        if (j < part.size() && part[j] == c) ++j;
    }
    return j == part.size();
}

TEST(FilterMarkup, OutputIsASubsequenceOfTheInputWithoutRemovedCharacters) {
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<std::size_t> length(0, 200);
    for (int round = 0; round < 20000; ++round) {
        const std::string in = RandomText(rng, length(rng));
        const std::string out = FilterMarkup(in);
        ASSERT_LE(out.size(), in.size());
        ASSERT_TRUE(IsSubsequence(out, in)) << ::testing::PrintToString(in);
        ASSERT_EQ(out.find_first_of("\r\n\t"), std::string::npos);
    }
}

TEST(FilterMarkup, ASecondPassMayRemoveMore) {
    // Removing a line break can bring two spaces, or the parts of a comment, together.
    const std::string once = FilterMarkup(Bytes("a·␍␊·b"));
    EXPECT_EQ(once, "a  b");
    EXPECT_EQ(FilterMarkup(once), "a b");
    EXPECT_EQ(FilterMarkup(Bytes("<!␊--x-␊->")), "<!--x-->");
    EXPECT_EQ(FilterMarkup(FilterMarkup(Bytes("<!␊--x-␊->"))), "");
}

}  // namespace
}  // namespace tersanova
