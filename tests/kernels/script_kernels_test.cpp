// The script filter of every kernel against the plain tokenizer: random texts from the
// tokenizer's alphabet, and long literals, comments and blank runs whose ends fall at each place
// of a vector block, the text ending where an inaccessible page begins.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/safe_filter.h"
#include "engine/script/js_filter.h"
#include "kernels/kernel_support.h"

namespace tersanova {
namespace {

class ScriptKernelTest : public ::testing::TestWithParam<std::string> {
  protected:
    ScriptFilterFunction script() const { return testing::KernelNamed(GetParam()).safe->script; }
};

// The text at the end of a guarded page, filtered by the kernel and by the plain tokenizer into
// outputs that end at one too: both must agree on everything they say.
void ExpectSameAsPlain(ScriptFilterFunction script, const std::string& text, bool inline_script) {
    static testing::GuardedArena input(std::size_t{1} << 16);
    static testing::GuardedArena output(std::size_t{1} << 16);
    static testing::GuardedArena reference(std::size_t{1} << 16);
    const char* src = input.Put(text);
    const script::LexerOptions options{.inline_script = inline_script};
    char* dst = output.At(text.size());
    char* plain_dst = reference.At(text.size());
    const ReadResult got = script(src, text.size(), dst, options);
    const ReadResult want = FilterJavaScriptReference(src, text.size(), plain_dst, options);
    ASSERT_EQ(std::string_view(dst, got.written), std::string_view(plain_dst, want.written))
        << ::testing::PrintToString(text);
    ASSERT_EQ(got.unreadable == nullptr, want.unreadable == nullptr);
    if (got.unreadable != nullptr) {
        EXPECT_STREQ(got.unreadable, want.unreadable);
        EXPECT_EQ(got.line, want.line);
    }
}

TEST_P(ScriptKernelTest, EqualsThePlainTokenizerOnRandomTexts) {
    const std::vector<std::string_view> pieces = {"a",        "return",
                                                  " ",        "  ",
                                                  "\t",       "\n",
                                                  "\r\n",     "/",
                                                  "/*",       "*/",
                                                  "//",       "\"",
                                                  "'",        "`",
                                                  "${",       "}",
                                                  "{",        "(",
                                                  ")",        "[",
                                                  "]",        "\\",
                                                  "x1",       "12",
                                                  ".",        "+",
                                                  "-",        "<!--",
                                                  "-->",      ";",
                                                  ",",        "=",
                                                  "*",        "$",
                                                  "?.",       "#",
                                                  "if",       "\xe2\x80\xa8",
                                                  "\xc2\xa0", "\xe2\x80\x8a",
                                                  "<",        "script",
                                                  "/*!",      "//#",
                                                  "++",       "=>",
                                                  ":"};
    const std::vector<double> weights = {8, 2, 10, 4, 2, 4, 2, 3, 2, 2, 2, 3, 3, 2, 1, 2,
                                         2, 2, 2,  1, 1, 1, 3, 2, 2, 1, 1, 1, 1, 2, 2, 2,
                                         1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<std::size_t> length(0, 400);
    for (int round = 0; round < 6000; ++round) {
        const std::size_t n = round % 200 == 0 ? 20000 : length(rng);
        const std::string text = testing::RandomPieces(rng, n, pieces, weights);
        ExpectSameAsPlain(script(), text, round % 3 == 0);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The stretches the vector runs cross a block at a time, each as long as to end at every place
// of two blocks, closed or cut short by the end of the text.
TEST_P(ScriptKernelTest, EqualsThePlainTokenizerWhereLongRunsEnd) {
    struct Stretch {
        const char* open;
        char fill;
        const char* close;
    };
    const Stretch stretches[] = {
        {"a = \"", 'x', "\";"},
        {"a = '", '\\', "';"},
        {"a = `", 'x', "${b}`;"},
        {"a = `", '$', "`;"},
        {"a /* ", '*', "*/ b"},
        {"a /* ", '\n', "*/ b"},
        {"a /*\n", '*', "*/ b"},
        {"a /*\n", '/', "*/ b"},
        {"a // ", '/', "\nb"},
        {"a // ", '\xe2', "\r\nb"},
        {"a", ' ', "b"},
        {"a", '\t', "+ +b"},
        {"a = \"", '\r', "\""},
        {"return", ' ', "/x/g"},
        // Words, and what may end one: a byte outside ASCII, an escape, a regex after a keyword.
        {"a", 'Z', " b"},
        {"_", '9', "\xc3\xa9 b"},
        {"$", 'z', "\\u0061 /x/"},
        {"x = y", '$', ""},
        {"return", '_', " /x/g"},
    };
    for (const Stretch& stretch : stretches) {
        for (std::size_t fill = 0; fill < 160; ++fill) {
            const std::string text = stretch.open + std::string(fill, stretch.fill) + stretch.close;
            for (std::size_t cut = 0; cut <= 3 && cut <= text.size(); ++cut) {
                ExpectSameAsPlain(script(), text.substr(0, text.size() - cut), false);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, ScriptKernelTest,
                         ::testing::ValuesIn(testing::KernelNames()));

}  // namespace
}  // namespace tersanova
