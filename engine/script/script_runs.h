// The runs the script tokenizer reads long stretches with, a byte at a time: the reference every
// vector kernel's runs (engine/kernels/script_runs.inc) must equal, and what those finish with
// where fewer than a block's bytes are left. Each returns the first position from i on that needs
// a look (n when none does).
#pragma once

#include <cstddef>

#include "engine/script/js_chars.h"

namespace tersanova::script {
namespace {

struct PlainScriptRuns {
    // The first of the bytes a, b, c and d.
    static std::size_t FindAny(const char* s, std::size_t n, std::size_t i, char a, char b, char c,
                               char d) {
        for (; i < n; ++i) {
            const char x = s[i];
            if (x == a || x == b || x == c || x == d) break;
        }
        return i;
    }
    // The first place of the byte a followed by the byte b (n when there is none).
    static std::size_t FindPair(const char* s, std::size_t n, std::size_t i, char a, char b) {
        for (; i + 1 < n; ++i) {
            if (s[i] == a && s[i + 1] == b) return i;
        }
        return n;
    }
    // The first byte that is no ASCII letter, digit, '_' or '$' (the plain bytes of a word).
    static std::size_t WordEnd(const char* s, std::size_t n, std::size_t i) {
        while (i < n && IsPlainWordByte(s[i])) ++i;
        return i;
    }
    // The first byte that is no space and no TAB.
    static std::size_t BlanksEnd(const char* s, std::size_t n, std::size_t i) {
        while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
        return i;
    }
};

}  // namespace
}  // namespace tersanova::script
