#include "engine/size_counter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/line_breaks.h"
#include "engine/size_count.h"
#include "support/normalised.h"

namespace tersanova {
namespace {

struct Named {
    const char* locale;
    std::vector<std::string> tokens;  // what random texts are made of
};

// Each charset's texts: whole characters, their bytes alone, line breaks and stray bytes.
const Named kCharsets[] = {
    {"C", {"a", "\r", "\n", "\x80", "\xff", " "}},
    {"C.UTF-8",
     {"a", "\r", "\n", "\xC5\xBC", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC5", "\xE2", "\xE2\x82",
      "\xF0\x9F", "\xF0", "\x82", "\xBC", "\xE0", "\xED", "\xF4", "\xC0", "\xFF", "\xA0"}},
    {"zh_CN.GBK",
     {"a", "\r", "\n", "\xC4\xE3", "\xBA\xC3", "\xC4", "\xBA", "\x81", "\xFF", "\x40"}},
    {"ja_JP.SJIS",
     {"a", "\r", "\n", "\x95\x5C", "\x82\xA0", "\xB1", "\x95", "\x82", "\x5C", "\xFD"}},
};

std::string RandomText(std::mt19937& rng, const Named& charset, std::size_t tokens) {
    std::uniform_int_distribution<std::size_t> pick(0, charset.tokens.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < tokens; ++i) text += charset.tokens[pick(rng)];
    return text;
}

class PerCharset : public ::testing::TestWithParam<Named> {};

TEST_P(PerCharset, CountInPiecesEqualsTheWholeCount) {
    const Charset charset = Charset::FromLocale(GetParam().locale);
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> tokens(0, 60);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(rng, GetParam(), tokens(rng));
        const std::size_t piece = static_cast<std::size_t>(round % 9) + 1;
        // The texts hold no NUL, so both ways of adding apply.
        SizeCounter counter(charset);
        SizeCounter unchecked(charset);
        for (std::size_t at = 0; at < text.size(); at += piece) {
            counter.Add(std::string_view(text).substr(at, piece));
            counter.Add("");
            unchecked.AddWithoutNul(std::string_view(text).substr(at, piece));
        }
        ASSERT_EQ(counter.Count(), SizeCount(text, charset)) << ::testing::PrintToString(text);
        ASSERT_EQ(unchecked.Count(), counter.Count()) << ::testing::PrintToString(text);
    }
}

TEST_P(PerCharset, CountsInPiecesGiveTheCountOfTheNormalisedText) {
    const Charset charset = Charset::FromLocale(GetParam().locale);
    std::mt19937 rng(13);
    std::uniform_int_distribution<std::size_t> tokens(0, 60);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(rng, GetParam(), tokens(rng));
        const std::size_t piece = static_cast<std::size_t>(round % 9) + 1;
        LineBreakGrowth growth(charset);
        SizeCounter counter(charset);
        for (std::size_t at = 0; at < text.size(); at += piece) {
            growth.Add(std::string_view(text).substr(at, piece));
            counter.Add(std::string_view(text).substr(at, piece));
        }
        const std::string normalised = testing::Normalised(text, charset);
        ASSERT_EQ(text.size() + growth.Added(), normalised.size())
            << ::testing::PrintToString(text);
        ASSERT_EQ(SizeCountOfUnits(counter.Units() + static_cast<std::int64_t>(growth.Added())),
                  SizeCount(normalised, charset))
            << ::testing::PrintToString(text);
    }
}

INSTANTIATE_TEST_SUITE_P(Charsets, PerCharset, ::testing::ValuesIn(kCharsets),
                         [](const auto& param_info) {
                             std::string name = param_info.param.locale;
                             for (char& c : name) {
                                 if (c == '.' || c == '-') c = '_';
                             }
                             return name;
                         });

TEST(SizeCounter, CarriesACharacterAcrossPiecesAndStopsAtNul) {
    const Charset utf8 = Charset::Utf8();
    SizeCounter euro(utf8);
    for (const char* piece : {"\xE2", "\x82", "\xAC"}) euro.Add(piece);
    EXPECT_EQ(euro.Count(), 2);
    SizeCounter cut(utf8);
    cut.Add("a\xF0\x9F");
    EXPECT_EQ(cut.Count(), 4);  // cut by the end: each byte counts one
    cut.Add("\x98\x80");
    EXPECT_EQ(cut.Count(), 4);  // finished: a surrogate pair
    SizeCounter nul(utf8);
    nul.Add("ab\xC5");
    EXPECT_FALSE(nul.EndedAtNul());
    nul.Add(std::string_view("\xBC\0zz", 4));
    EXPECT_TRUE(nul.EndedAtNul());
    nul.Add("more");
    EXPECT_EQ(nul.Count(), SizeCount(std::string("ab\xC5\xBC\0zzmore", 9), utf8));
}

}  // namespace
}  // namespace tersanova
