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
using testing::FilterPieces;
using testing::KernelNamed;
using testing::KernelNames;
using testing::Pieces;

std::string Reference(const std::string& in) { return FilterPieces(PlainKernel(), {in}); }

// Runs the kernel with the input and the output each ending at an inaccessible page, and once
// more in place, on the whole text and on the text cut at random points; each must give the
// plain kernel's output of the whole text.
void ExpectSameAsReference(const Kernel& kernel, std::mt19937& rng, const std::string& in) {
    const std::string expected = Reference(in);
    ASSERT_EQ(FilterPieces(kernel, {in}), expected)
        << kernel.name << " on " << ::testing::PrintToString(in);
    ASSERT_EQ(FilterPieces(kernel, {in}, true), expected)
        << kernel.name << " in place on " << ::testing::PrintToString(in);
    const std::vector<std::size_t> cuts = testing::RandomCuts(rng, in.size());
    ASSERT_EQ(FilterPieces(kernel, Pieces(in, cuts), rng() % 2 == 0), expected)
        << kernel.name << " on " << ::testing::PrintToString(in) << " cut at "
        << ::testing::PrintToString(cuts);
}

class FilterKernelTable : public ::testing::TestWithParam<std::tuple<std::string, FilterCase>> {};

TEST_P(FilterKernelTable, GivesTheDocumentedOutput) {
    const auto& [name, c] = GetParam();
    const Kernel& kernel = KernelNamed(name);
    // Alone, and shifted so that the case straddles the end of a vector block.
    for (const std::string& prefix : {std::string(), std::string(60, 'p'), std::string(125, 'p')}) {
        const std::string in = prefix + Bytes(c.input);
        EXPECT_EQ(FilterPieces(kernel, {in}), prefix + Bytes(c.output)) << name << ": " << c.shows;
    }
    // Cut at every point, and into single bytes.
    const std::string in = Bytes(c.input);
    for (const std::vector<std::size_t>& cuts : testing::EveryCut(in.size())) {
        EXPECT_EQ(FilterPieces(kernel, Pieces(in, cuts)), Bytes(c.output))
            << name << ": " << c.shows << " cut at " << ::testing::PrintToString(cuts);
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
        ExpectSameAsReference(kernel(), rng,
                              testing::RandomPieces(rng, length(rng), pieces, dense));
        ExpectSameAsReference(kernel(), rng,
                              testing::RandomPieces(rng, length(rng), pieces, sparse));
        if (HasFatalFailure()) return;
    }
    for (int round = 0; round < 20; ++round) {
        ExpectSameAsReference(kernel(), rng, testing::RandomPieces(rng, 70000, pieces, sparse));
        if (HasFatalFailure()) return;
    }
}

TEST_P(FilterKernel, EqualsTheReferenceWithPatternsAtEveryBlockOffset) {
    std::mt19937 rng(140);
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
                ExpectSameAsReference(kernel(), rng, text);
                ExpectSameAsReference(kernel(), rng, text.substr(0, text.size() - 1));
                ExpectSameAsReference(kernel(), rng, text + filler.substr(0, 150));
                // A closer elsewhere ends a comment opened by the filler.
                ExpectSameAsReference(kernel(), rng, text + "abc-->" + filler.substr(0, 140));
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST_P(FilterKernel, EqualsTheReferenceOnUniformBlocks) {
    std::mt19937 rng(64);
    // Blocks that are kept whole, dropped whole, or change state at their very first byte.
    for (std::size_t n : {64u, 66u, 67u, 68u, 130u, 131u, 200u}) {
        for (char c : {'a', ' ', '\n', '-', '>'}) {
            ExpectSameAsReference(kernel(), rng, std::string(n, c));
            ExpectSameAsReference(kernel(), rng, "<!--" + std::string(n, c));
            ExpectSameAsReference(kernel(), rng, std::string(n, c) + "-->" + std::string(n, c));
        }
    }
}

TEST_P(FilterKernel, LongRunsWithoutACutPlaceGoThroughInTinyPieces) {
    // Fed a byte or a few at a time, every call settles all but three bytes (FeedPieces checks),
    // however long the run that no place free of '<', '-' and ' ' breaks.
    for (const std::string& unit : {std::string(" "), std::string("a-"), std::string("a "),
                                    std::string("1-1 "), std::string("<!--"), std::string("-")}) {
        std::string text;
        while (text.size() < 3000) text += unit;
        for (const std::size_t piece : {1u, 2u, 3u, 5u, 64u}) {
            std::vector<std::size_t> cuts;
            for (std::size_t at = piece; at < text.size(); at += piece) cuts.push_back(at);
            ASSERT_EQ(FilterPieces(kernel(), Pieces(text, cuts)), Reference(text))
                << kernel().name << ": " << unit << " in pieces of " << piece;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, FilterKernel, ::testing::ValuesIn(KernelNames()));

}  // namespace
}  // namespace tersanova
