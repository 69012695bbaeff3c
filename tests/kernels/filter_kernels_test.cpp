#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>

#include "engine/filter_markup.h"
#include "kernels/kernel_support.h"
#include "support/filter_cases.h"
#include "support/notation.h"

namespace tersanova {
namespace {

using testing::Bytes;
using testing::FilterCase;
using testing::GuardedArena;
using testing::KernelNamed;
using testing::KernelNames;

std::string Reference(const std::string& in) {
    std::string out(in.size(), '\0');
    out.resize(FilterMarkupReference(in.data(), in.size(), out.data()));
    return out;
}

// Runs the kernel with the input and the output each ending at an inaccessible page, and once
// more in place; both must give the reference's output.
void ExpectSameAsReference(const Kernel& kernel, const std::string& in) {
    static GuardedArena source, target;
    const std::string expected = Reference(in);
    char* src = source.Put(in);
    char* dst = target.At(in.size());
    const std::size_t written = kernel.filter_markup(src, in.size(), dst);
    ASSERT_EQ(std::string(dst, written), expected)
        << kernel.name << " on " << ::testing::PrintToString(in);
    const std::size_t in_place = kernel.filter_markup(src, in.size(), src);
    ASSERT_EQ(std::string(src, in_place), expected)
        << kernel.name << " in place on " << ::testing::PrintToString(in);
}

class FilterKernelTable : public ::testing::TestWithParam<std::tuple<std::string, FilterCase>> {};

TEST_P(FilterKernelTable, GivesTheDocumentedOutput) {
    const auto& [name, c] = GetParam();
    const Kernel& kernel = KernelNamed(name);
    // Alone, and shifted so that the case straddles the end of a vector block.
    for (const std::string& prefix : {std::string(), std::string(60, 'p'), std::string(125, 'p')}) {
        const std::string in = prefix + Bytes(c.input);
        std::string out(in.size(), '\0');
        out.resize(kernel.filter_markup(in.data(), in.size(), out.data()));
        EXPECT_EQ(out, prefix + Bytes(c.output)) << name << ": " << c.shows;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, FilterKernelTable,
                         ::testing::Combine(::testing::ValuesIn(KernelNames()),
                                            ::testing::ValuesIn(testing::kFilterCases)));

class FilterKernel : public ::testing::TestWithParam<std::string> {
  protected:
    const Kernel& kernel() const { return KernelNamed(GetParam()); }
};

TEST_P(FilterKernel, EqualsTheReferenceOnRandomTexts) {
    std::mt19937 rng(20261216);
    // Dense: the filter's alphabet everywhere. Sparse: mostly text, a pattern now and then, so
    // whole blocks pass in and out of comments.
    const std::vector<std::string_view> pieces = {
        "<!--", "-->",  "<",   "!",    "-",
        ">",    " ",    "  ",  "\r\n", "\n",
        "\r",   "\t",   "a",   "word", std::string_view("\0", 1),
        "\x80", "\xff", "\xa0"};
    const std::vector<double> dense = {2, 2, 2, 2, 4, 2, 4, 2, 2, 1, 1, 1, 4, 2, 1, 1, 1, 1};
    const std::vector<double> sparse = {1, 1, 0, 0, 1, 0, 10, 3, 5, 1, 0, 2, 60, 60, 0, 1, 0, 0};
    std::uniform_int_distribution<std::size_t> length(0, 400);
    for (int round = 0; round < 4000; ++round) {
        ExpectSameAsReference(kernel(), testing::RandomPieces(rng, length(rng), pieces, dense));
        ExpectSameAsReference(kernel(), testing::RandomPieces(rng, length(rng), pieces, sparse));
        if (HasFatalFailure()) return;
    }
    for (int round = 0; round < 20; ++round) {
        ExpectSameAsReference(kernel(), testing::RandomPieces(rng, 70000, pieces, sparse));
        if (HasFatalFailure()) return;
    }
}

TEST_P(FilterKernel, EqualsTheReferenceWithPatternsAtEveryBlockOffset) {
    const char* const patterns[] = {"<!--",  "-->", "··", "␍␊", "<!-->", "<!--->", "--->",
                                    "·-->·", "<!-", "--", "␍",  "⇥",     "···"};
    // Fillers: plain text, a run of spaces, and text inside an open comment.
    const std::string fillers[] = {std::string(300, 'x'), std::string(300, ' '),
                                   "<!--" + std::string(296, 'x')};
    for (const char* readable : patterns) {
        const std::string pattern = Bytes(readable);
        for (const std::string& filler : fillers) {
            for (std::size_t offset = 0; offset < 140; ++offset) {
                std::string text = filler.substr(0, offset) + pattern;
                // The pattern at the very end, cut by the end, and followed by more text.
                ExpectSameAsReference(kernel(), text);
                ExpectSameAsReference(kernel(), text.substr(0, text.size() - 1));
                ExpectSameAsReference(kernel(), text + filler.substr(0, 150));
                // A closer elsewhere ends a comment opened by the filler.
                ExpectSameAsReference(kernel(), text + "abc-->" + filler.substr(0, 140));
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST_P(FilterKernel, EqualsTheReferenceOnUniformBlocks) {
    // Blocks that are kept whole, dropped whole, or change state at their very first byte.
    for (std::size_t n : {64u, 66u, 67u, 68u, 130u, 131u, 200u}) {
        for (char c : {'a', ' ', '\n', '-', '>'}) {
            ExpectSameAsReference(kernel(), std::string(n, c));
            ExpectSameAsReference(kernel(), "<!--" + std::string(n, c));
            ExpectSameAsReference(kernel(), std::string(n, c) + "-->" + std::string(n, c));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, FilterKernel, ::testing::ValuesIn(KernelNames()));

}  // namespace
}  // namespace tersanova
