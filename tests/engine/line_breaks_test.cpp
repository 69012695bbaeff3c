#include "engine/line_breaks.h"

#include <gtest/gtest.h>

#include "support/notation.h"

namespace tersanova {
namespace {

using testing::Bytes;

struct BreakCase {
    const char* in;
    const char* out;
};

class LineBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaks, BecomeCrLf) {
    const std::string in = Bytes(GetParam().in);
    const std::string expected = Bytes(GetParam().out);
    EXPECT_EQ(NormaliseLineBreaks(in, Charset::SingleByte()), expected);
    EXPECT_EQ(NormalisedLength(in.data(), in.size(), Charset::SingleByte()), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Bytes, LineBreaks,
                         ::testing::Values(BreakCase{"∅", "∅"}, BreakCase{"a␊b", "a␍␊b"},
                                           BreakCase{"a␍b", "a␍␊b"}, BreakCase{"a␍␊b", "a␍␊b"},
                                           BreakCase{"a␊␍b", "a␍␊␍␊b"},
                                           BreakCase{"a␍␍␊b", "a␍␊␍␊b"}, BreakCase{"ab", "ab"},
                                           BreakCase{"a␊", "a␍␊"}, BreakCase{"␍", "␍␊"},
                                           BreakCase{"␊␊", "␍␊␍␊"},
                                           BreakCase{"\x80\xff⇥\xa0", "\x80\xff⇥\xa0"}));

TEST(LineBreaks, KeepsNulBytes) {
    EXPECT_EQ(NormaliseLineBreaks(std::string("a\0\nb", 4), Charset::SingleByte()),
              std::string("a\0\r\nb", 5));
}

TEST(LineBreaks, DoubleByteTrailBytesAreNeverLineBreaks) {
    const Charset gbk = Charset::FromLocale("zh_CN.GBK");
    // In GBK 0x81 is a lead byte; the byte after it is part of the character whatever it is.
    EXPECT_EQ(NormaliseLineBreaks("\x81\n\n", gbk), "\x81\n\r\n");
    EXPECT_EQ(NormaliseLineBreaks("\x81\r", gbk), "\x81\r");
    EXPECT_EQ(NormaliseLineBreaks("a\x81", gbk), "a\x81");  // lead byte at the very end
    EXPECT_EQ(NormaliseLineBreaks("\x81\n\n", Charset::SingleByte()), "\x81\r\n\r\n");
}

}  // namespace
}  // namespace tersanova
