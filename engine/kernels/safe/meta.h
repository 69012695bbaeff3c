// What a meta tag says of its page's encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/kernels/safe/attributes.h"
#include "engine/kernels/safe/bytes.h"

namespace tersanova::kernels::safe {
namespace {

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
