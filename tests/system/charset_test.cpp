#include "system/charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "system/exceptions.h"

namespace tersanova {
namespace {

struct LocaleCase {
    const char* locale;
    CharsetKind kind;
};

class CharsetOfLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(CharsetOfLocale, IsClassified) {
    EXPECT_EQ(Charset::FromLocale(GetParam().locale).Kind(), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Locales, CharsetOfLocale,
                         ::testing::Values(LocaleCase{"C", CharsetKind::SingleByte},
                                           LocaleCase{"POSIX", CharsetKind::SingleByte},
                                           LocaleCase{"C.UTF-8", CharsetKind::Utf8},
                                           LocaleCase{"pl_PL.UTF-8", CharsetKind::Utf8},
                                           LocaleCase{"de_DE.ISO-8859-1", CharsetKind::SingleByte},
                                           LocaleCase{"zh_CN.GBK", CharsetKind::DoubleByte},
                                           LocaleCase{"ja_JP.SJIS", CharsetKind::DoubleByte}));

TEST(Charset, LeadBytesOfDoubleByteCharsets) {
    const Charset gbk = Charset::FromLocale("zh_CN.GBK");
    EXPECT_TRUE(gbk.IsLeadByte(0x81));
    EXPECT_TRUE(gbk.IsLeadByte(0xFE));
    EXPECT_FALSE(gbk.IsLeadByte('a'));
    EXPECT_FALSE(gbk.IsLeadByte('\\'));
    const Charset sjis = Charset::FromLocale("ja_JP.SJIS");
    EXPECT_TRUE(sjis.IsLeadByte(0x95));
    EXPECT_FALSE(sjis.IsLeadByte(0xB1));  // half-width katakana stands alone
    EXPECT_FALSE(Charset::SingleByte().IsLeadByte(0x95));
}

TEST(Charset, MissingLocaleIsAnError) {
    EXPECT_THROW(Charset::FromLocale("xx_XX.NOPE"), Exception);
}

TEST(Charset, FromEnvironmentLeavesTheProcessLocaleAlone) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    setenv("LC_ALL", "zh_CN.GBK", 1);
    EXPECT_EQ(Charset::FromEnvironment().Kind(), CharsetKind::DoubleByte);
    setenv("LC_ALL", "xx_XX.NOPE", 1);
    EXPECT_EQ(Charset::FromEnvironment().Kind(), CharsetKind::SingleByte);
    unsetenv("LC_ALL");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

}  // namespace
}  // namespace tersanova
