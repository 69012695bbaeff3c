// Character references written as the characters they stand for, where the HTML tokenizer
// reads the same characters from both: in text between tags and in attribute values.
//
// Only references that end in ';' are read: decimal and hexadecimal ones and the names of
// kNamedReferences. A character replaces its reference when it is no whitespace, control,
// surrogate or noncharacter (numbers 0x80 to 0x9F name other characters in HTML), when it is
// ASCII or the page is known to be UTF-8, and when nothing around it makes it read otherwise:
// a letter, digit, '#', ';' (and in a value '=') after a '&', a letter or digit that could
// continue a reference; a '&' before what could make it one; a '<' before what could make it a
// tag or a comment.
//
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "engine/kernels/safe/bytes.h"
#include "engine/kernels/safe/need_more.h"

namespace tersanova::kernels::safe {
namespace {

// The names replaced, in byte order, with the code points of the HTML named character reference
// table. Any other name stays as written.
struct NamedReference {
    std::string_view name;
    char32_t code_point;
};
inline constexpr NamedReference kNamedReferences[] = {
    {"Dagger", 0x2021}, {"Eacute", 0xC9},   {"Prime", 0x2033},  {"aacute", 0xE1},
    {"acirc", 0xE2},    {"agrave", 0xE0},   {"amp", 0x26},      {"apos", 0x27},
    {"asymp", 0x2248},  {"auml", 0xE4},     {"bdquo", 0x201E},  {"bull", 0x2022},
    {"ccedil", 0xE7},   {"cent", 0xA2},     {"copy", 0xA9},     {"dagger", 0x2020},
    {"darr", 0x2193},   {"deg", 0xB0},      {"divide", 0xF7},   {"eacute", 0xE9},
    {"ecirc", 0xEA},    {"egrave", 0xE8},   {"euro", 0x20AC},   {"frac12", 0xBD},
    {"frac14", 0xBC},   {"frac34", 0xBE},   {"ge", 0x2265},     {"gt", 0x3E},
    {"harr", 0x2194},   {"hearts", 0x2665}, {"hellip", 0x2026}, {"iacute", 0xED},
    {"iexcl", 0xA1},    {"infin", 0x221E},  {"iquest", 0xBF},   {"laquo", 0xAB},
    {"larr", 0x2190},   {"ldquo", 0x201C},  {"le", 0x2264},     {"lsaquo", 0x2039},
    {"lsquo", 0x2018},  {"lt", 0x3C},       {"mdash", 0x2014},  {"micro", 0xB5},
    {"middot", 0xB7},   {"minus", 0x2212},  {"nbsp", 0xA0},     {"ndash", 0x2013},
    {"ne", 0x2260},     {"ntilde", 0xF1},   {"oacute", 0xF3},   {"oelig", 0x153},
    {"ouml", 0xF6},     {"para", 0xB6},     {"permil", 0x2030}, {"plusmn", 0xB1},
    {"pound", 0xA3},    {"prime", 0x2032},  {"quot", 0x22},     {"raquo", 0xBB},
    {"rarr", 0x2192},   {"rdquo", 0x201D},  {"reg", 0xAE},      {"rsaquo", 0x203A},
    {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"sect", 0xA7},     {"sup2", 0xB2},
    {"sup3", 0xB3},     {"szlig", 0xDF},    {"times", 0xD7},    {"trade", 0x2122},
    {"uarr", 0x2191},   {"uuml", 0xFC},     {"yen", 0xA5},
};
static_assert(std::is_sorted(std::begin(kNamedReferences), std::end(kNamedReferences),
                             [](const NamedReference& a, const NamedReference& b) {
                                 return a.name < b.name;
                             }));

// References longer than this, from '&' to ';', stay as written (leading zeros are all a longer
// one could add).
inline constexpr size_t kLongestReference = 32;

// The code point a named reference's name stands for; 0 when kNamedReferences lacks it.
inline char32_t NamedCodePoint(std::string_view name) {
    const auto* found = std::lower_bound(
        std::begin(kNamedReferences), std::end(kNamedReferences), name,
        [](const NamedReference& entry, std::string_view key) { return entry.name < key; });
    return found != std::end(kNamedReferences) && found->name == name ? found->code_point : 0;
}

// The value of a digit in base 10 or 16; -1 for any other byte.
inline int DigitValue(char c, bool hex) {
    if (IsAsciiDigit(c)) return c - '0';
    if (!hex) return -1;
    const char lower = Lower(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// A reference read from the '&' at s[i].
struct Reference {
    size_t end = 0;           // just past its ';'; 0 when none is read there
    char32_t code_point = 0;  // what it stands for (more than 0x10FFFF: too large)
};

// The reference from the '&' at s[i]; more text when the text ends before that is known.
inline OrMore<Reference> ReadReference(const char* s, size_t n, size_t i, bool last) {
    Reference reference;
    const size_t limit = std::min(n, i + kLongestReference);
    size_t k = i + 1;
    size_t from = k;  // the first digit or letter of the name
    char32_t value = 0;
    if (k < limit && s[k] == '#') {
        ++k;
        const bool hex = k < limit && (s[k] == 'x' || s[k] == 'X');
        if (hex) ++k;
        from = k;
        for (int digit; k < limit && (digit = DigitValue(s[k], hex)) >= 0; ++k) {
            value = std::min<char32_t>(value * (hex ? 16 : 10) + static_cast<char32_t>(digit),
                                       0x110000);
        }
    } else {
        while (k < limit && IsAsciiAlnum(s[k])) ++k;
    }
    if (k == limit) {
        if (limit == n && !last) return kNeedMoreText;
        return reference;
    }
    if (s[k] != ';' || k == from) return reference;
    if (s[i + 1] != '#') {
        value = NamedCodePoint(std::string_view(s + from, k - from));
        if (value == 0) return reference;
    }
    reference.end = k + 1;
    reference.code_point = value;
    return reference;
}

// True when a character may stand for its reference whatever is around it: not whitespace, a
// control, NUL, a surrogate or a noncharacter; outside ASCII only in a UTF-8 page.
inline bool Replaceable(char32_t c, bool utf8) {
    if (c <= 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c > 0x10FFFF || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return false;
    return c < 0x80 || utf8;
}

// What the reference from a '&' is written as.
struct Replacement {
    size_t end = 0;  // just past the reference, whose bytes become `bytes`; 0: the '&' stays
    char bytes[4]{};
    size_t length = 0;
};

// The character of the reference from the '&' at s[i] where nothing before it changes how it
// reads, `end` just past it; 0 when there is none. `before` is the byte written just before it.
inline OrMore<char32_t> ReadableCharacter(const char* s, size_t n, size_t i, bool last, char before,
                                          bool utf8, bool in_value, size_t& end) {
    const OrMore<Reference> reference = ReadReference(s, n, i, last);
    if (!reference) return kNeedMoreText;
    end = reference->end;
    const char32_t c = reference->code_point;
    if (reference->end == 0 || !Replaceable(c, utf8)) return 0;
    // After a '&', '#', letter or digit it could be part of a reference.
    const bool continues = c < 0x80 && (IsAsciiAlnum(static_cast<char>(c)) || c == '#' ||
                                        c == ';' || (in_value && c == '='));
    if (continues && (IsAsciiAlnum(before) || before == '#' || before == '&')) return 0;
    return c;
}

// The replacement of the reference from the '&' at s[i], in text (`in_value` unset) or in an
// attribute value s[0, n) (with `last` set); `before` is the byte written just before it.
// Whether the '&' or '<' a reference ending at `end` stands for could start a reference or a
// tag with what follows it: the byte after it, or the character a reference there becomes.
inline OrMore<bool> StartsSomething(const char* s, size_t n, size_t end, bool last, char ascii,
                                    bool utf8, bool in_value) {
    if (end == n && !last) return kNeedMoreText;
    char after = end < n ? s[end] : '\0';
    if (after == '&') {
        size_t next_end = 0;
        const OrMore<char32_t> next =
            ReadableCharacter(s, n, end, last, ascii, utf8, in_value, next_end);
        if (!next) return kNeedMoreText;
        if (*next > 0 && *next != '&' && *next != '<') {
            after = *next < 0x80 ? static_cast<char>(*next) : '\x80';
        }
    }
    const bool starts = ascii == '&' ? IsAsciiAlnum(after) || after == '#' || after == ';'
                                     : IsAsciiLetter(after) || after == '/' || after == '!' ||
                                           after == '?' || after == '%';
    return starts || after == '&' || after == '<';
}

inline OrMore<Replacement> ReplaceReference(const char* s, size_t n, size_t i, bool last,
                                            char before, bool utf8, bool in_value) {
    Replacement replacement;
    size_t end = 0;
    const OrMore<char32_t> read = ReadableCharacter(s, n, i, last, before, utf8, in_value, end);
    if (!read) return kNeedMoreText;
    const char32_t c = *read;
    if (c == 0) return replacement;
    if (c < 0x80) {
        const auto ascii = static_cast<char>(c);
        if (ascii == '&' || (ascii == '<' && !in_value)) {
            const OrMore<bool> starts = StartsSomething(s, n, end, last, ascii, utf8, in_value);
            if (!starts) return kNeedMoreText;
            if (*starts) return replacement;
        }
        replacement.bytes[0] = ascii;
        replacement.length = 1;
    } else if (c < 0x800) {
        replacement.bytes[0] = static_cast<char>(0xC0 | c >> 6);
        replacement.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        replacement.length = 2;
    } else if (c < 0x10000) {
        replacement.bytes[0] = static_cast<char>(0xE0 | c >> 12);
        replacement.bytes[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        replacement.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        replacement.length = 3;
    } else {
        replacement.bytes[0] = static_cast<char>(0xF0 | c >> 18);
        replacement.bytes[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        replacement.bytes[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        replacement.bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        replacement.length = 4;
    }
    replacement.end = end;
    return replacement;
}

}  // namespace
}  // namespace tersanova::kernels::safe
