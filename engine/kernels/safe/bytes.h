// Byte classes and comparisons every part of the safe machine reads text with.
//
// Everything in this folder has internal linkage: each kernel's file compiles its own copy for
// its instruction set, and no copy built for one set can stand in for another's.
#pragma once

#include <cstddef>
#include <cstring>

namespace tersanova::kernels::safe {
namespace {

using std::size_t;

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }
inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the bytes at p equal the lower-case word, letters compared without case.
inline bool StartsNoCase(const char* p, size_t available, const char* word, size_t length) {
    if (available < length) return false;
    for (size_t k = 0; k < length; ++k) {
        if (Lower(p[k]) != word[k]) return false;
    }
    return true;
}

// True when the bytes are the lower-case word, letters compared without case.
inline bool IsNoCase(const char* p, size_t length, const char* word) {
    return length == std::strlen(word) && StartsNoCase(p, length, word, length);
}

// A byte of a CSS name (an identifier, a class or an id).
inline bool IsNameByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '_' || c == '\\' || u >= 0x80;
}

// True when word[0, length) occurs in s[from, to).
inline bool Has(const char* s, size_t from, size_t to, const char* word, size_t length) {
    for (size_t k = from; k + length <= to; ++k) {
        if (std::memcmp(s + k, word, length) == 0) return true;
    }
    return false;
}

}  // namespace
}  // namespace tersanova::kernels::safe
