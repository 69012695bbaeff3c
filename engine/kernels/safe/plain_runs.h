// The runs a kernel supplies to the machine, a byte at a time: the reference every vector kernel
// (vector_runs.inc) must equal, and what those finish with where fewer than a block's bytes are
// left. Each run copies bytes from src[i] to dst[out] while they need no decision and returns
// the position of the first one that does (n when none does).
#pragma once

#include <cstddef>
#include <cstring>

#include "engine/kernels/safe/bytes.h"

namespace tersanova::kernels::safe {
namespace {

struct TagScan {
    size_t name_end;
    size_t unchanged_end;
};

// The plain runs. Each copies bytes from src[i] to dst[out] while they need no decision and
// returns the position of the first one that does (n when none does).
struct PlainRuns {
    // Text between tags: stops at '<', '&' and whitespace, except a lone space before plain
    // text.
    static size_t Text(const char* s, size_t n, size_t i, char* d, size_t& out) {
        for (; i < n; ++i) {
            const char c = s[i];
            if (c == '<' || c == '&') break;
            if (IsSpace(c) && (c != ' ' || i + 1 == n || IsSpace(s[i + 1]) || s[i + 1] == '<')) {
                break;
            }
            d[out++] = c;
        }
        return i;
    }
    // Inside a tag, outside quoted values: stops at '>', '=' and whitespace, except a lone space.
    static size_t Tag(const char* s, size_t n, size_t i, char* d, size_t& out) {
        for (; i < n; ++i) {
            const char c = s[i];
            if (c == '>' || c == '=') break;
            if (IsSpace(c) && (c != ' ' || i + 1 == n || IsSpace(s[i + 1]))) break;
            d[out++] = c;
        }
        return i;
    }
    // Stops at the byte q.
    static size_t Until(const char* s, size_t n, size_t i, char q, char* d, size_t& out) {
        for (; i < n && s[i] != q; ++i) d[out++] = s[i];
        return i;
    }
    // Text whose whitespace is kept: stops at '<' and '&'.
    static size_t Verbatim(const char* s, size_t n, size_t i, char* d, size_t& out) {
        for (; i < n && s[i] != '<' && s[i] != '&'; ++i) d[out++] = s[i];
        return i;
    }
    // Raw contents: stops at "</" and the first letter of the element's name, and at a '<' too
    // near the end of the text to tell.
    static size_t Raw(const char* s, size_t n, size_t i, char letter, char* d, size_t& out) {
        for (; i < n; ++i) {
            if (s[i] == '<') {
                if (i + 2 >= n) break;
                if (s[i + 1] == '/' && Lower(s[i + 2]) == letter) break;
            }
            d[out++] = s[i];
        }
        return i;
    }
    // Style sheets: stops at quotes, backslashes, "/*", "--", a '/' or '-' that ends the text,
    // whitespace and ';'.
    static size_t Css(const char* s, size_t n, size_t i, char* d, size_t& out) {
        for (; i < n; ++i) {
            const char c = s[i];
            if (c == '"' || c == '\'' || c == '\\' || c == ';' || IsSpace(c)) break;
            if (c == '/' && (i + 1 == n || s[i + 1] == '*')) break;
            if (c == '-' && (i + 1 == n || s[i + 1] == '-')) break;
            d[out++] = c;
        }
        return i;
    }
    // The end of the whitespace run from i: the first other byte (n when none).
    static size_t SpaceEnd(const char* s, size_t n, size_t i) {
        while (i < n && IsSpace(s[i])) ++i;
        return i;
    }
    // Where the name of the tag from the '<' at i ends (its first whitespace, '>' or '/' from
    // name_at on), and where the tag ends when none of its bytes changes (0: not known, the
    // machine reads it). The plain kernel leaves every tag to the machine.
    static TagScan ScanTag(const char* s, size_t n, size_t, size_t name_at) {
        size_t k = name_at;
        while (k < n && !IsSpace(s[k]) && s[k] != '>' && s[k] != '/') ++k;
        return {k, 0};
    }
    static void CopyTag(const char* s, size_t length, char* d) { std::memcpy(d, s, length); }
    // The plain kernel leaves every tag to TidyTag.
    static size_t QuickTidy(const char*, size_t, size_t, char*) { return 0; }
    // The first position k >= i where s[k] == a and s[k + 1] == b; n when there is none.
    static size_t FindPair(const char* s, size_t n, size_t i, char a, char b) {
        for (; i + 1 < n; ++i) {
            if (s[i] == a && s[i + 1] == b) return i;
        }
        return n;
    }
};

}  // namespace
}  // namespace tersanova::kernels::safe
