#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/resumable.h"
#include "kernels/kernel_support.h"

namespace tersanova {
namespace {

using testing::KernelNamed;

// The kernel's count of the pieces, each call's bytes ending at an inaccessible page.
std::int64_t CountPieces(const Kernel& kernel, const std::vector<std::string_view>& pieces) {
    std::int64_t units = 0;
    testing::FeedPieces(pieces, kMaxUnconsumed, [&](const char* text, std::size_t n, bool last) {
        const CountResult r = kernel.utf16_units_of_utf8(text, n, last);
        units += r.units;
        return r.consumed;
    });
    return units;
}

class Utf8CountKernel : public ::testing::TestWithParam<std::string> {
  protected:
    // Whole and cut at random points, the kernel's count equals the plain kernel's.
    void ExpectSameAsReference(const std::string& text) {
        const Kernel& kernel = KernelNamed(GetParam());
        const std::int64_t expected = CountPieces(PlainKernel(), {text});
        ASSERT_EQ(CountPieces(kernel, {text}), expected)
            << kernel.name << " on " << ::testing::PrintToString(text);
        const std::vector<std::size_t> cuts = testing::RandomCuts(rng_, text.size());
        ASSERT_EQ(CountPieces(kernel, testing::Pieces(text, cuts)), expected)
            << kernel.name << " on " << ::testing::PrintToString(text) << " cut at "
            << ::testing::PrintToString(cuts);
    }

    std::mt19937 rng_{5};
};

// Well-formed characters of every length, and the ways a sequence goes wrong.
const std::vector<std::string_view> kPieces = {"a",
                                               "plain ascii text ",
                                               "\xC5\xBC",
                                               "\xE2\x82\xAC",
                                               "\xF0\x9F\x98\x80",  // 1 to 4 bytes
                                               "\xE2\x82",
                                               "\xF0\x9F",
                                               "\x80",
                                               "\xBF",
                                               "\xC0\xAF",
                                               "\xED\xA0\x80",  // invalid
                                               "\xF4\x90\x80\x80",
                                               "\xFF",
                                               "\xC2"};

TEST_P(Utf8CountKernel, EqualsTheReferenceOnRandomTexts) {
    std::mt19937 rng(7);
    const std::vector<double> dense = {2, 1, 3, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::vector<double> mostly_ascii = {30, 30, 2, 2, 1, 0.2, 0.2, 0.2, 0, 0, 0, 0, 0.2, 0};
    // Well-formed text with a fault now and then, long enough for whole blocks of it.
    const std::vector<double> mostly_valid = {3,    1,    5,    5,    3,    0.05, 0.05,
                                              0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05};
    std::uniform_int_distribution<std::size_t> long_length(0, 1500);
    for (int round = 0; round < 2000; ++round) {
        ExpectSameAsReference(testing::RandomPieces(rng, long_length(rng), kPieces, mostly_valid));
        if (HasFatalFailure()) return;
    }
    std::uniform_int_distribution<std::size_t> length(0, 400);
    for (int round = 0; round < 3000; ++round) {
        ExpectSameAsReference(testing::RandomPieces(rng, length(rng), kPieces, dense));
        ExpectSameAsReference(testing::RandomPieces(rng, length(rng), kPieces, mostly_ascii));
        if (HasFatalFailure()) return;
    }
}

TEST_P(Utf8CountKernel, EqualsTheReferenceWithCharactersAtEveryBlockOffset) {
    for (std::string_view piece : kPieces) {
        for (std::size_t offset = 0; offset < 140; ++offset) {
            const std::string text = std::string(offset, 'x') + std::string(piece);
            ExpectSameAsReference(text);
            ExpectSameAsReference(text + std::string(100, 'y'));
            if (HasFatalFailure()) return;
        }
    }
}

TEST_P(Utf8CountKernel, EqualsTheReferenceCutAtEveryPoint) {
    const Kernel& kernel = KernelNamed(GetParam());
    for (std::string_view first : kPieces) {
        for (std::string_view second : kPieces) {
            const std::string text = std::string(first) + std::string(second);
            const std::int64_t expected = CountPieces(PlainKernel(), {text});
            for (const std::vector<std::size_t>& cuts : testing::EveryCut(text.size())) {
                ASSERT_EQ(CountPieces(kernel, testing::Pieces(text, cuts)), expected)
                    << kernel.name << " on " << ::testing::PrintToString(text) << " cut at "
                    << ::testing::PrintToString(cuts);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, Utf8CountKernel, ::testing::ValuesIn(testing::KernelNames()));

}  // namespace
}  // namespace tersanova
