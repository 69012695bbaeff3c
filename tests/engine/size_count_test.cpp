#include "engine/size_count.h"

#include <gtest/gtest.h>

#include <string>

namespace tersanova {
namespace {

TEST(SizeCount, SingleByteCountsBytesBeforeTheFirstNulPlusOne) {
    const Charset c = Charset::SingleByte();
    EXPECT_EQ(SizeCount("", c), 1);
    EXPECT_EQ(SizeCount("abcd", c), 5);
    EXPECT_EQ(SizeCount(std::string(1023, 'x'), c), 1024);
    EXPECT_EQ(SizeCount(std::string("ab\0cd", 5), c), 3);
    EXPECT_EQ(SizeCount(std::string("\0abc", 4), c), 1);
    EXPECT_EQ(SizeCount("\x80\xff\xa0", c), 4);
}

struct Utf8Case {
    std::string bytes;
    std::int32_t count;
    const char* what;
};

class Utf8Counts : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Counts, CountUtf16UnitsPlusOne) {
    EXPECT_EQ(SizeCount(GetParam().bytes, Charset::Utf8()), GetParam().count) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Counts,
    ::testing::Values(Utf8Case{"", 1, "empty"}, Utf8Case{"abc", 4, "ASCII"},
                      Utf8Case{"\xC5\xBC\xC3\xB3\xC5\x82w", 5, "two-byte characters"},
                      Utf8Case{"\xE2\x82\xAC", 2, "three-byte character"},
                      Utf8Case{"\xF0\x9F\x98\x80", 3, "supplementary: two units"},
                      Utf8Case{"\xFF\xFE", 3, "invalid bytes: one unit each"},
                      Utf8Case{"\xE2\x82", 3, "sequence cut by the end"},
                      Utf8Case{"\xE2\x82x", 4, "sequence cut by an ASCII byte"},
                      Utf8Case{"\xC0\xAF", 3, "overlong form"},
                      Utf8Case{"\xED\xA0\x80", 4, "encoded surrogate"},
                      Utf8Case{"\xF4\x90\x80\x80", 5, "beyond U+10FFFF"},
                      Utf8Case{"\x80", 2, "lone continuation byte"},
                      Utf8Case{std::string("\xC5\xBC\0\xC5\xBC", 5), 2, "stops at NUL"}));

TEST(SizeCount, DoubleByteCountsCharacters) {
    const Charset gbk = Charset::FromLocale("zh_CN.GBK");
    ASSERT_EQ(gbk.Kind(), CharsetKind::DoubleByte);
    EXPECT_EQ(SizeCount("\xC4\xE3\xBA\xC3", gbk), 3);  // two characters
    EXPECT_EQ(SizeCount("a\xC4\xE3"
                        "b",
                        gbk),
              4);                          // mixed
    EXPECT_EQ(SizeCount("\xC4", gbk), 2);  // lead byte cut by the end
    const Charset sjis = Charset::FromLocale("ja_JP.SJIS");
    EXPECT_EQ(SizeCount("\x95\x5C\xB1", sjis), 3);  // one double, one half-width katakana
}

}  // namespace
}  // namespace tersanova
