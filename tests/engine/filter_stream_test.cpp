#include "engine/filter_stream.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "engine/filter_markup.h"
#include "engine/line_breaks.h"
#include "support/filter_cases.h"
#include "support/notation.h"

namespace tersanova {
namespace {

using testing::Bytes;

// Random texts drawn mostly from the bytes the filter and the line-break rule look at.
std::string RandomText(std::mt19937& rng, std::size_t length) {
    static const char kAlphabet[] = {' ',  ' ', ' ',  '\t',   '\r',   '\r',   '\n',
                                     '\n', '<', '!',  '-',    '-',    '-',    '>',
                                     'a',  'b', '\0', '\x80', '\xff', '\xa0', '\xc4'};
    static const char* const kPatterns[] = {"<!--", "-->", "<!-", "--", "  "};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 1);
    std::uniform_int_distribution<std::size_t> pattern(0, 5 * std::size(kPatterns) - 1);
    std::string text;
    while (text.size() < length) {
        const std::size_t p = pattern(rng);
        if (p < std::size(kPatterns)) {
            text += kPatterns[p];
        } else {
            text += kAlphabet[pick(rng)];
        }
    }
    text.resize(length);
    return text;
}

std::string Filtered(const std::string& text) {
    std::string out(text.size(), '\0');
    out.resize(FilterMarkupReference(text.data(), text.size(), out.data()));
    return out;
}

std::string Streamed(const std::string& text, std::size_t chunk_bytes) {
    std::string out;
    MarkupFilterStream stream(chunk_bytes);
    stream.Run(text, [&](std::string_view piece) {
        EXPECT_FALSE(piece.empty());
        out.append(piece);
    });
    return out;
}

// The comment state at the end of a text that starts in the given state, as the filter itself
// leaves it: a byte that no pattern holds survives the end only outside a comment.
bool ReferenceStateAfter(const std::string& text, bool in_comment) {
    const std::string probe = (in_comment ? "<!--Q" : "") + text + "Z";
    const std::string out = Filtered(probe);
    return out.empty() || out.back() != 'Z';
}

TEST(FilterOfRawBytes, EqualsTheFilterOfTheNormalisedText) {
    const Charset charsets[] = {Charset::SingleByte(), Charset::Utf8(),
                                Charset::FromLocale("zh_CN.GBK")};
    for (const testing::FilterCase& c : testing::kFilterCases) {
        const std::string in = Bytes(c.input);
        EXPECT_EQ(FilterMarkup(NormaliseLineBreaks(in, charsets[0])), FilterMarkup(in)) << c.shows;
    }
    std::mt19937 rng(1216);
    std::uniform_int_distribution<std::size_t> length(0, 120);
    for (int round = 0; round < 20000; ++round) {
        const std::string in = RandomText(rng, length(rng));
        const Charset& charset = charsets[static_cast<std::size_t>(round) % 3];
        ASSERT_EQ(FilterMarkup(NormaliseLineBreaks(in, charset)), FilterMarkup(in))
            << ::testing::PrintToString(in) << " in " << charset.Name();
    }
}

TEST(CommentStateAfter, FollowsTheLastMatch) {
    EXPECT_FALSE(CommentStateAfter("", false));
    EXPECT_TRUE(CommentStateAfter("", true));
    EXPECT_TRUE(CommentStateAfter("a<!--b", false));
    EXPECT_FALSE(CommentStateAfter("<!-->", false));  // the closer shares the opener's dashes
    EXPECT_FALSE(CommentStateAfter("<!--->", true));
    EXPECT_TRUE(CommentStateAfter("--><!--", false));
    EXPECT_FALSE(CommentStateAfter("<!-- --> x", true));
    EXPECT_TRUE(CommentStateAfter("-- ->", true));  // no match: the incoming state stays
    EXPECT_FALSE(CommentStateAfter("<!-", false));  // an opener cut by the end
}

TEST(CommentStateAfter, AgreesWithTheFilter) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<std::size_t> length(0, 60);
    for (int round = 0; round < 40000; ++round) {
        const std::string text = RandomText(rng, length(rng));
        const bool in_comment = round % 2 == 1;
        ASSERT_EQ(CommentStateAfter(text, in_comment), ReferenceStateAfter(text, in_comment))
            << ::testing::PrintToString(text) << " from " << in_comment;
    }
}

TEST(LastFilterCut, LeavesNoPatternByteBeforeTheCut) {
    EXPECT_EQ(LastFilterCut("abcdef"), 6u);
    EXPECT_EQ(LastFilterCut("abc<ef"), 3u);
    EXPECT_EQ(LastFilterCut("abcd-f"), 4u);
    EXPECT_EQ(LastFilterCut("abcde "), 5u);
    EXPECT_EQ(LastFilterCut("ab"), 0u);
    EXPECT_EQ(LastFilterCut("ab--->xy"), 8u);
    EXPECT_EQ(LastFilterCut(std::string(100, ' ')), 0u);  // no cut anywhere
}

class ChunkSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ChunkSizes, StreamedFilterEqualsTheWholeFilter) {
    const std::size_t chunk = GetParam();
    for (const testing::FilterCase& c : testing::kFilterCases) {
        EXPECT_EQ(Streamed(Bytes(c.input), chunk), Bytes(c.output)) << c.shows;
    }
    std::mt19937 rng(static_cast<unsigned>(chunk));
    std::uniform_int_distribution<std::size_t> length(0, 400);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = RandomText(rng, length(rng));
        ASSERT_EQ(Streamed(text, chunk), Filtered(text)) << ::testing::PrintToString(text);
    }
}

TEST_P(ChunkSizes, LongStretchesWithoutACutAndLongCommentsStream) {
    const std::size_t chunk = GetParam();
    const std::string texts[] = {
        "p<!--" + std::string(1000, 'q') + "\r\n-- >",  // never closed
        "a" + std::string(300, ' ') + "b<!--" + std::string(500, 'x') + "-->c",
        "x<!--" + std::string(300, '-') + ">y" + std::string(200, '-') + "z",
        "<!--" + std::string(130, '<') + "-->",
    };
    MarkupFilterStream stream(chunk);  // one stream for every text: nothing carries over
    for (const std::string& text : texts) {
        std::string out;
        stream.Run(text, [&](std::string_view piece) { out.append(piece); });
        EXPECT_EQ(out, Filtered(text)) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChunkSizes,
                         ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 31, 63, 64, 65, 100, 4096));

}  // namespace
}  // namespace tersanova
