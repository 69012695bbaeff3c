// Tags made as short as the HTML tokenizer allows: values without the quotes they do not need,
// whitespace that separates nothing taken out.
//
// A part of safe_machine.h, which includes it after its table of names.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include "engine/kernels/safe_whitespace_rules.h"

namespace tersanova::kernels::safe {
namespace {

// True when an attribute value may stand without quotes: not empty, and none of whitespace,
// quotes, '=', '<', '>' or '`'.
inline constexpr auto kNeedsQuotes = [] {
    std::array<bool, 256> table{};
    for (const char c : {' ', '\t', '\n', '\r', '\f', '"', '\'', '=', '<', '>', '`'}) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}();
inline bool Unquotable(const char* v, size_t length) {
    if (length == 0) return false;
    bool needs = false;
    for (size_t k = 0; k < length; ++k) needs |= kNeedsQuotes[static_cast<unsigned char>(v[k])];
    return !needs;
}

// What TidyTag saw in a tag.
struct TagNotes {
    bool self_closing = false;  // it ends in "/>"
    bool whitespace = false;    // a style attribute names white-space, or xml:space is set
};

// A finished tag made as short as the tokenizer allows, in place; returns its new length. The
// tag runs from its '<' to its '>' (the last byte), and has its whitespace outside quoted values
// made single spaces already. Values lose their quotes where they may; whitespace goes around
// '=', before '>' and before "/>" (kept after an unquoted value, which would take the '/'). A
// void element's "/>" is a '>': the parser ignores the slash. `self_closing` tells whether the
// tag ended in "/>".
//
// A style attribute's quoted value is made short as a style sheet by `shorten` (a function of the
// value's bytes and their count that writes the short form to its third argument and returns its
// length), unless it holds character references or is longer than kLongestStyle; a last ';'
// goes.
inline constexpr size_t kLongestStyle = 4096;

template <typename StyleFilter>
size_t TidyTag(char* t, size_t n, bool void_element, TagNotes& notes, StyleFilter&& shorten) {
    size_t r = 1;
    size_t w = 1;
    if (t[r] == '/') t[w++] = t[r++];
    while (t[r] != ' ' && t[r] != '/' && t[r] != '>') t[w++] = t[r++];  // the name
    bool space = false;           // whitespace before what comes next
    bool after_unquoted = false;  // what was written last is an unquoted value
    while (r < n) {
        const char c = t[r];
        if (c == ' ') {
            space = true;
            ++r;
            continue;
        }
        if (c == '>') break;
        if (c == '/' && t[r + 1] == '>') {
            notes.self_closing = true;
            ++r;
            if (void_element) break;
            if (space && after_unquoted) t[w++] = ' ';
            t[w++] = '/';
            break;
        }
        if (space) t[w++] = ' ';
        space = false;
        after_unquoted = false;
        if (c == '/') {  // a lone '/' separates attributes
            t[w++] = '/';
            ++r;
            continue;
        }
        // An attribute's name: its first byte whatever it is, then up to whitespace, '/', '>'
        // or '='.
        const size_t name = w;
        t[w++] = t[r++];
        while (t[r] != ' ' && t[r] != '/' && t[r] != '>' && t[r] != '=') t[w++] = t[r++];
        const size_t name_length = w - name;
        if (name_length == 9 && StartsNoCase(t + name, 9, "xml:space", 9)) notes.whitespace = true;
        const bool style = name_length == 5 && StartsNoCase(t + name, 5, "style", 5);
        const size_t eq = t[r] == ' ' ? r + 1 : r;
        if (t[eq] != '=') continue;  // no value
        r = eq + 1;
        if (t[r] == ' ') ++r;
        t[w++] = '=';
        if (t[r] == '"' || t[r] == '\'') {
            const char quote = t[r];
            const void* found = std::memchr(t + r + 1, quote, n - r - 1);
            if (found == nullptr) {  // not closed here: left as it is
                std::memmove(t + w, t + r, n - r);
                return w + (n - r);
            }
            const size_t end = static_cast<size_t>(static_cast<const char*>(found) - t);
            size_t length = end - r - 1;
            if (style && KeepsWhitespace(t + r + 1, length)) notes.whitespace = true;
            if (style && length <= kLongestStyle &&
                std::memchr(t + r + 1, '&', length) == nullptr) {
                // The short form is put right before the closing quote, with the quote before it.
                char sheet[kLongestStyle];
                size_t written = shorten(t + r + 1, length, sheet);
                if (written > 0 && sheet[written - 1] == ';' &&
                    (written == 1 || sheet[written - 2] != '\\')) {
                    --written;
                }
                r = end - written - 1;
                t[r] = quote;
                std::memcpy(t + r + 1, sheet, written);
                length = written;
            }
            const bool ends_tag = t[end + 1] == ' ' || t[end + 1] == '>' ||
                                  (void_element && t[end + 1] == '/' && t[end + 2] == '>');
            if (Unquotable(t + r + 1, length) && ends_tag) {
                std::memmove(t + w, t + r + 1, length);
                w += length;
                after_unquoted = true;
            } else {
                std::memmove(t + w, t + r, length + 2);
                w += length + 2;
            }
            r = end + 1;
        } else {
            const size_t value = w;
            while (t[r] != ' ' && t[r] != '>') t[w++] = t[r++];
            if (style && KeepsWhitespace(t + value, w - value)) notes.whitespace = true;
            after_unquoted = true;
        }
    }
    t[w++] = '>';
    return w;
}

}  // namespace
}  // namespace tersanova::kernels::safe
