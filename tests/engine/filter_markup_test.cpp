#include "engine/filter_markup.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/filter_cases.h"
#include "support/notation.h"

namespace tersanova {
namespace {

using testing::Bytes;

using testing::FilterCase;

class FilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTable, GivesTheDocumentedOutput) {
    const FilterCase& c = GetParam();
    EXPECT_EQ(FilterMarkup(Bytes(c.input)), Bytes(c.output)) << c.shows;
}

INSTANTIATE_TEST_SUITE_P(Rules, FilterTable, ::testing::ValuesIn(testing::kFilterCases));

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
    static const char kAlphabet[] = {' ', ' ', ' ', '\t', '\r', '\n',   '<',    '!',   '-',
                                     '-', '>', 'a', 'b',  '\0', '\x80', '\xff', '\xa0'};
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
