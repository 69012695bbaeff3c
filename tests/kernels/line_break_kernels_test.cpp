#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/line_breaks.h"
#include "kernels/kernel_support.h"
#include "support/notation.h"

namespace tersanova {
namespace {

using testing::Bytes;
using testing::GuardedArena;
using testing::KernelNamed;

// The kernel's length and text of the pieces, joined; written to a buffer that ends at an
// inaccessible page.
std::pair<std::size_t, std::string> NormalisePieces(const Kernel& kernel,
                                                    const std::vector<std::string_view>& pieces) {
    static GuardedArena target;
    std::size_t length = 0;
    testing::FeedPieces(pieces, 1, [&](const char* src, std::size_t n, bool last) {
        const FilterResult r = kernel.normalised_length(src, n, last);
        length += r.written;
        return r.consumed;
    });
    std::string text;
    testing::FeedPieces(pieces, 1, [&](const char* src, std::size_t n, bool last) {
        char* dst = target.At(2 * n);
        const FilterResult r = kernel.normalise_line_breaks(src, n, dst, last);
        text.append(dst, r.written);
        return r.consumed;
    });
    return {length, text};
}

class LineBreakKernel : public ::testing::TestWithParam<std::string> {
  protected:
    // The kernel's length and text, computed with input and output each ending at an
    // inaccessible page, whole and cut at random points, must equal the plain kernel's.
    void ExpectSameAsReference(const std::string& in) {
        const Kernel& kernel = KernelNamed(GetParam());
        const auto [length, expected] = NormalisePieces(PlainKernel(), {in});
        ASSERT_EQ(length, expected.size());
        ASSERT_EQ(NormalisePieces(kernel, {in}), std::pair(length, expected))
            << kernel.name << " on " << ::testing::PrintToString(in);
        const std::vector<std::size_t> cuts = testing::RandomCuts(rng_, in.size());
        ASSERT_EQ(NormalisePieces(kernel, testing::Pieces(in, cuts)), std::pair(length, expected))
            << kernel.name << " on " << ::testing::PrintToString(in) << " cut at "
            << ::testing::PrintToString(cuts);
        // In place: the input at the end of a buffer, the output written from its start and
        // ending the least allowed distance (or a little more) before the input's end.
        for (std::size_t extra : {0, 1, 63}) {
            const std::size_t room = length + kNormaliseInPlaceGap + extra;
            char* buffer = target_.At(room);
            std::memcpy(buffer + room - in.size(), in.data(), in.size());
            const FilterResult r =
                kernel.normalise_line_breaks(buffer + room - in.size(), in.size(), buffer, true);
            ASSERT_EQ(r.written, length);
            ASSERT_EQ(std::string(buffer, length), expected)
                << kernel.name << " in place on " << ::testing::PrintToString(in);
        }
    }

    GuardedArena target_;
    std::mt19937 rng_{99};
};

TEST_P(LineBreakKernel, EqualsTheReferenceOnRandomTexts) {
    std::mt19937 rng(424242);
    const std::vector<std::string_view> pieces = {
        "\r\n", "\r", "\n", "a", "line of text ", std::string_view("\0", 1), "\x80", "\t"};
    const std::vector<double> dense = {3, 3, 3, 3, 1, 1, 1, 1};
    const std::vector<double> sparse = {1, 0.2, 1, 20, 20, 0, 1, 1};
    std::uniform_int_distribution<std::size_t> length(0, 600);
    for (int round = 0; round < 3000; ++round) {
        ExpectSameAsReference(testing::RandomPieces(rng, length(rng), pieces, dense));
        ExpectSameAsReference(testing::RandomPieces(rng, length(rng), pieces, sparse));
        if (HasFatalFailure()) return;
    }
    ExpectSameAsReference(testing::RandomPieces(rng, 100000, pieces, sparse));
}

TEST_P(LineBreakKernel, EqualsTheReferenceWithBreaksAtEveryBlockOffset) {
    for (const char* readable : {"␍␊", "␍", "␊", "␊␍", "␍␍␊", "␊␊"}) {
        const std::string pattern = Bytes(readable);
        for (std::size_t offset = 0; offset < 200; ++offset) {
            const std::string text = std::string(offset, 'x') + pattern;
            ExpectSameAsReference(text);                                   // at the very end
            ExpectSameAsReference(text + std::string(150, 'y'));           // followed by text
            ExpectSameAsReference(text + std::string(offset % 70, '\n'));  // by more breaks
            if (HasFatalFailure()) return;
        }
    }
}

TEST_P(LineBreakKernel, EqualsTheReferenceOnTextsOfBreaksOnly) {
    for (std::size_t n = 0; n < 300; n += 7) {
        ExpectSameAsReference(std::string(n, '\n'));
        ExpectSameAsReference(std::string(n, '\r'));
        std::string pairs;
        while (pairs.size() < n) pairs += "\r\n";
        ExpectSameAsReference(pairs);
        ExpectSameAsReference("\n" + pairs);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, LineBreakKernel, ::testing::ValuesIn(testing::KernelNames()));

}  // namespace
}  // namespace tersanova
