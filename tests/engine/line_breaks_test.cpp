/*
 * Checks that LF, CR and CR LF all become CR LF, and that the length functions foretell the size
 * of the result. Each case runs on the whole text and, through ExpectInPieces, on the text cut
 * into pieces, where a cut may part a CR from its LF or a lead byte from its trail byte. The
 * charset matters because a double-byte character can hold a byte that looks like a line break.
 */
#include "engine/line_breaks.h"

#include <gtest/gtest.h>

#include "kernels/kernel_support.h"
#include "support/normalised.h"
#include "support/notation.h"

namespace tersanova {
namespace {

using testing::Bytes;
using testing::Normalised;

// The normalised text of the pieces, joined, as the resumable calls give it.
std::string NormalisedPieces(const std::vector<std::string_view>& pieces, const Charset& charset) {
    std::string out;
    testing::FeedPieces(pieces, 1, [&](const char* src, std::size_t n, bool last) {
        // Twice the input is the worst case, when each byte is a lone break: two LF bytes become
        // four.
        std::string room(2 * n, '\0');
        const FilterResult r = NormaliseLineBreaksPiece(src, n, room.data(), charset, last);
        // The length call has to agree for each piece, not just for the whole text.
        EXPECT_EQ(NormalisedLengthPiece(src, n, charset, last).written, r.written);
        out.append(room, 0, r.written);
        // Tells the feeder how many bytes were taken, which can be fewer than it offered: a CR at
        // the end of a piece cannot be settled before the next byte is known.
        return r.consumed;
    });
    return out;
}

// The whole text, and the text cut at every point and into single bytes, normalise alike.
void ExpectInPieces(const std::string& in, const std::string& expected, const Charset& charset) {
    for (const std::vector<std::size_t>& cuts : testing::EveryCut(in.size())) {
        EXPECT_EQ(NormalisedPieces(testing::Pieces(in, cuts), charset), expected)
            << ::testing::PrintToString(in) << " cut at " << ::testing::PrintToString(cuts);
    }
}

struct BreakCase {
    const char* in;
    const char* out;
};

class LineBreaks : public ::testing::TestWithParam<BreakCase> {};

// Only CR followed by LF is one break. LF CR counts as two, and CR CR LF is a lone CR and then a
// pair, so both give CR LF twice.
TEST_P(LineBreaks, BecomeCrLf) {
    const std::string in = Bytes(GetParam().in);
    const std::string expected = Bytes(GetParam().out);
    EXPECT_EQ(Normalised(in, Charset::SingleByte()), expected);
    EXPECT_EQ(NormalisedLength(in.data(), in.size(), Charset::SingleByte()), expected.size());
    ExpectInPieces(in, expected, Charset::SingleByte());
}

INSTANTIATE_TEST_SUITE_P(Bytes, LineBreaks,
                         ::testing::Values(BreakCase{"∅", "∅"}, BreakCase{"a␊b", "a␍␊b"},
                                           BreakCase{"a␍b", "a␍␊b"}, BreakCase{"a␍␊b", "a␍␊b"},
                                           BreakCase{"a␊␍b", "a␍␊␍␊b"},
                                           BreakCase{"a␍␍␊b", "a␍␊␍␊b"}, BreakCase{"ab", "ab"},
                                           BreakCase{"a␊", "a␍␊"}, BreakCase{"␍", "␍␊"},
                                           BreakCase{"␊␊", "␍␊␍␊"},
                                           BreakCase{"\x80\xff⇥\xa0", "\x80\xff⇥\xa0"}));

// The lengths 4 and 5 are given because a string built from the bare literal would end at the NUL.
TEST(LineBreaks, KeepsNulBytes) {
    EXPECT_EQ(Normalised(std::string("a\0\nb", 4), Charset::SingleByte()),
              std::string("a\0\r\nb", 5));
}

TEST(LineBreaks, DoubleByteTrailBytesAreNeverLineBreaks) {
    // In 81 0A 0A the first LF belongs to the character and only the second becomes CR LF. In the
    // last case 81 81 is one complete character, so the CR LF after it is a real break and stays
    // as it is.
    const Charset gbk = Charset::FromLocale("zh_CN.GBK");
    // In GBK 0x81 is a lead byte; the byte after it is part of the character whatever it is.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"\x81\n\n", "\x81\n\r\n"},
                 {"\x81\r", "\x81\r"},
                 {"a\x81", "a\x81"},  // lead byte at the very end
                 {"\r\x81\n\x81\x81\r\n", "\r\n\x81\n\x81\x81\r\n"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Normalised(c.in, gbk), c.out);
        ExpectInPieces(c.in, c.out, gbk);
    }
    // The same bytes in a single-byte charset: 0x81 stands alone, so both LF bytes are breaks.
    EXPECT_EQ(Normalised("\x81\n\n", Charset::SingleByte()), "\x81\r\n\r\n");
}

}  // namespace
}  // namespace tersanova
