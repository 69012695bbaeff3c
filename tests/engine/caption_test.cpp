#include "engine/caption.h"

#include <gtest/gtest.h>


namespace tersanova {
namespace {

struct CaptionCase {
    PathRule rule;
    const char* path;
    const char* caption;
};

class Captions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(Captions, TakeWhatFollowsTheLastDelimiter) {
    const CaptionCase& c = GetParam();
    EXPECT_EQ(FileNameCaption(c.path, c.rule, Charset::SingleByte()), c.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Captions,
    ::testing::Values(CaptionCase{PathRule::Posix, "/home/ewa/www/index.htm", "index.htm"},
                      CaptionCase{PathRule::Posix, "index.htm", "index.htm"},
                      CaptionCase{PathRule::Posix, "/www/", ""},
                      CaptionCase{PathRule::Posix, "/srv/a\\b:c.htm", "a\\b:c.htm"},
                      CaptionCase{PathRule::Posix, "", ""},
                      CaptionCase{PathRule::Windows, "C:\\www\\index.htm", "index.htm"},
                      CaptionCase{PathRule::Windows, "index.htm", "index.htm"},
                      CaptionCase{PathRule::Windows, "C:name.htm", "name.htm"},
                      CaptionCase{PathRule::Windows, "C:\\www\\", ""},
                      CaptionCase{PathRule::Windows, "a/b.htm", "a/b.htm"}));

TEST(Captions, WindowsRuleSkipsABackslashThatIsATrailByte) {
    const Charset sjis = Charset::FromLocale("ja_JP.SJIS");
    ASSERT_EQ(sjis.Kind(), CharsetKind::DoubleByte);
    // 0x95 0x5C is one Shift_JIS character whose second byte is a backslash.
    EXPECT_EQ(FileNameCaption("C:\\dir\\\x95\x5C.htm", PathRule::Windows, sjis), "\x95\x5C.htm");
    EXPECT_EQ(FileNameCaption("C:\\dir\\\x95\x5C.htm", PathRule::Windows, Charset::SingleByte()),
              ".htm");
}

}  // namespace
}  // namespace tersanova
