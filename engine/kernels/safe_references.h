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
// A part of safe_machine.h, which includes it after its helpers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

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

inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }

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
    bool wait = false;        // the text ends before that is known (and more follows)
};

inline Reference ReadReference(const char* s, size_t n, size_t i, bool last) {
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
        reference.wait = limit == n && !last;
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
    bool wait = false;  // the text must go on before that is known
};

// The character of the reference from the '&' at s[i] where nothing before it changes how it
// reads, `end` just past it; 0 when there is none, 1 when the text must go on first. `before`
// is the byte written just before it.
inline char32_t ReadableCharacter(const char* s, size_t n, size_t i, bool last, char before,
                                  bool utf8, bool in_value, size_t& end) {
    const Reference reference = ReadReference(s, n, i, last);
    end = reference.end;
    if (reference.wait) return 1;
    const char32_t c = reference.code_point;
    if (reference.end == 0 || !Replaceable(c, utf8)) return 0;
    // After a '&', '#', letter or digit it could be part of a reference.
    const bool continues = c < 0x80 && (IsAsciiAlnum(static_cast<char>(c)) || c == '#' ||
                                        c == ';' || (in_value && c == '='));
    if (continues && (IsAsciiAlnum(before) || before == '#' || before == '&')) return 0;
    return c;
}

// The replacement of the reference from the '&' at s[i], in text (`in_value` unset) or in an
// attribute value s[0, n) (with `last` set); `before` is the byte written just before it.
inline Replacement ReplaceReference(const char* s, size_t n, size_t i, bool last, char before,
                                    bool utf8, bool in_value) {
    Replacement replacement;
    size_t end = 0;
    const char32_t c = ReadableCharacter(s, n, i, last, before, utf8, in_value, end);
    replacement.wait = c == 1;
    if (c <= 1) return replacement;
    if (c < 0x80) {
        const auto ascii = static_cast<char>(c);
        if (ascii == '&' || (ascii == '<' && !in_value)) {
            // What follows must not make it a reference or a tag: the byte after it, or the
            // character a reference there becomes after it.
            if (end == n && !last) {
                replacement.wait = true;
                return replacement;
            }
            char after = end < n ? s[end] : '\0';
            if (after == '&') {
                size_t next_end = 0;
                const char32_t next =
                    ReadableCharacter(s, n, end, last, ascii, utf8, in_value, next_end);
                if (next == 1) {
                    replacement.wait = true;
                    return replacement;
                }
                if (next > 1 && next != '&' && next != '<') {
                    after = next < 0x80 ? static_cast<char>(next) : '\x80';
                }
            }
            const bool starts = ascii == '&' ? IsAsciiAlnum(after) || after == '#' || after == ';'
                                             : IsAsciiLetter(after) || after == '/' ||
                                                   after == '!' || after == '?' || after == '%';
            if (starts || after == '&' || after == '<') return replacement;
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

// True when an encoding label names UTF-8 (ASCII whitespace around it ignored).
inline bool IsUtf8Label(const char* p, size_t length) {
    while (length > 0 && IsSpace(p[0])) ++p, --length;
    while (length > 0 && IsSpace(p[length - 1])) --length;
    for (const char* label : {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8",
                              "utf8", "x-unicode20utf8"}) {
        if (IsNoCase(p, length, label)) return true;
    }
    return false;
}

// What a meta tag says of the page's encoding.
enum class Declared : std::uint8_t { Nothing, Utf8, Other };

inline Declared LabelDeclares(const char* p, size_t length) {
    return IsUtf8Label(p, length) ? Declared::Utf8 : Declared::Other;
}

// What a meta element's content value declares: the first "charset" in it followed by '='
// gives the label, quoted or up to whitespace or ';'.
inline Declared ContentDeclares(const char* p, size_t length) {
    for (size_t k = 0; k + 7 <= length; ++k) {
        if (!StartsNoCase(p + k, length - k, "charset", 7)) continue;
        size_t j = k + 7;
        while (j < length && IsSpace(p[j])) ++j;
        if (j == length || p[j] != '=') continue;
        ++j;
        while (j < length && IsSpace(p[j])) ++j;
        if (j < length && (p[j] == '"' || p[j] == '\'')) {
            const void* close = std::memchr(p + j + 1, p[j], length - j - 1);
            if (close == nullptr) return Declared::Nothing;
            return LabelDeclares(p + j + 1,
                                 static_cast<size_t>(static_cast<const char*>(close) - p) - j - 1);
        }
        size_t end = j;
        while (end < length && !IsSpace(p[end]) && p[end] != ';') ++end;
        return LabelDeclares(p + j, end - j);
    }
    return Declared::Nothing;
}

// What a meta tag, as TidyTag leaves it (t[0, n), values quoted or bare), declares: by its
// charset attribute, else by http-equiv="content-type" and a content naming a charset. The first
// of each attribute counts. Kept out of line, as meta elements are few.
[[gnu::noinline]] inline Declared MetaDeclares(const char* t, size_t n) {
    bool charset_seen = false;
    bool pragma_seen = false;
    bool content_seen = false;
    Declared charset = Declared::Nothing;
    Declared content = Declared::Nothing;
    bool pragma = false;
    ForEachAttribute(t, n,
                     [&](const char* name, size_t length, const char* value, size_t value_length) {
                         if (!charset_seen && IsNoCase(name, length, "charset")) {
                             charset_seen = true;
                             charset = LabelDeclares(value, value_length);
                         } else if (!pragma_seen && IsNoCase(name, length, "http-equiv")) {
                             pragma_seen = true;
                             pragma = IsNoCase(value, value_length, "content-type");
                         } else if (!content_seen && IsNoCase(name, length, "content")) {
                             content_seen = true;
                             content = ContentDeclares(value, value_length);
                         }
                         return false;
                     });
    if (charset_seen) return charset;
    return pragma ? content : Declared::Nothing;
}

}  // namespace
}  // namespace tersanova::kernels::safe
