// Tags made as short as the HTML tokenizer allows: values without the quotes they do not need
// and with their character references written as characters where they read the same,
// whitespace that separates nothing taken out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/kernels/safe/bytes.h"
#include "engine/kernels/safe/keepers.h"
#include "engine/kernels/safe/references.h"

namespace tersanova::kernels::safe {
namespace {

// True for the bytes an attribute value without quotes cannot hold: whitespace, quotes, '=',
// '<', '>' and '`'.
inline constexpr auto kNeedsQuotes = [] {
    std::array<bool, 256> table{};
    for (const char c : {' ', '\t', '\n', '\r', '\f', '"', '\'', '=', '<', '>', '`'}) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}();

// What the bytes of an attribute value hold.
struct ValueBytes {
    bool needs_quotes;  // it cannot stand without quotes (an empty value cannot either)
    bool ampersand;     // a reference may start in it
};
inline ValueBytes ValueBytesOf(const char* v, size_t length) {
    bool needs = length == 0;
    bool ampersand = false;
    for (size_t k = 0; k < length; ++k) {
        needs |= kNeedsQuotes[static_cast<unsigned char>(v[k])];
        ampersand |= v[k] == '&';
    }
    return {needs, ampersand};
}

// Calls emit(byte) for each byte of the value v[0, length) with its references replaced where
// they may be (ReplaceReference); returns whether any was. emit may write over the bytes before
// the one it is given.
template <typename Emit>
inline bool EachDecodedByte(const char* v, size_t length, bool utf8, Emit emit) {
    bool replaced = false;
    char before = '=';
    for (size_t k = 0; k < length;) {
        if (v[k] == '&') {
            // The value is whole: no answer waits for more text.
            const Replacement r = *ReplaceReference(v, length, k, true, before, utf8, true);
            if (r.end != 0) {
                for (size_t b = 0; b < r.length; ++b) emit(r.bytes[b]);
                before = r.bytes[r.length - 1];
                k = r.end;
                replaced = true;
                continue;
            }
        }
        before = v[k];
        emit(v[k++]);
    }
    return replaced;
}

// How a value was written.
struct ValueForm {
    size_t length;  // its bytes, quotes included
    bool bare;      // without quotes
};

// Writes the value v[0, length) at out (at or before v) with its references replaced, when that
// and the quotes it then needs make it shorter than `as_is` bytes: without quotes where it may
// stand so and `bare_ok`, else with '"', or with '\'' when it holds '"' and no '\'', or else with
// '"' and each '"' written as "&quot;". Returns how it was written ({0, ...}: it was not).
// Kept out of line: few values hold references.
[[gnu::noinline]] inline ValueForm WriteDecodedValue(const char* v, size_t length, bool bare_ok,
                                                     bool utf8, size_t as_is, char* out) {
    size_t decoded = 0;
    size_t double_quotes = 0;
    bool single_quote = false;
    bool needs_quotes = false;
    const bool replaced = EachDecodedByte(v, length, utf8, [&](char c) {
        ++decoded;
        double_quotes += c == '"';
        single_quote |= c == '\'';
        needs_quotes |= kNeedsQuotes[static_cast<unsigned char>(c)];
    });
    const bool bare = bare_ok && decoded > 0 && !needs_quotes;
    const char mark = bare ? 0 : double_quotes > 0 && !single_quote ? '\'' : '"';
    const size_t escapes = mark == '"' ? double_quotes : 0;
    const size_t total = decoded + (bare ? 0 : 2) + escapes * 5;
    if (!replaced || total >= as_is) return {0, false};
    size_t w = 0;
    EachDecodedByte(v, length, utf8, [&](char c) { out[w++] = c; });
    if (!bare) {  // moved on by its opening quote, from the end: ahead of what it reads
        size_t to = total;
        out[--to] = mark;
        for (size_t from = decoded; from-- > 0;) {
            if (out[from] == '"' && mark == '"') {
                to -= 6;
                std::memcpy(out + to, "&quot;", 6);
            } else {
                out[--to] = out[from];
            }
        }
        out[0] = mark;
    }
    return {total, bare};
}

// Writes an attribute value, v[0, length) as it stood between the quotes `quote` (0: none), at
// out (at or before v) in its shortest form: without quotes where it may stand so and `bare_ok`
// (what follows it cannot join it), and with its references replaced when that makes it
// shorter. Nothing written goes past v + length and its closing quote.
inline ValueForm WriteValue(const char* v, size_t length, char quote, bool bare_ok, bool utf8,
                            char* out) {
    const ValueBytes bytes = ValueBytesOf(v, length);
    const bool as_is_bare = quote == 0 || (bare_ok && !bytes.needs_quotes);
    const size_t as_is = as_is_bare ? length : length + 2;
    if (bytes.ampersand) {
        const ValueForm decoded = WriteDecodedValue(v, length, bare_ok, utf8, as_is, out);
        if (decoded.length != 0) return decoded;
    }
    if (as_is_bare) {
        std::memmove(out, v, length);
    } else {
        std::memmove(out, v - 1, length + 2);
    }
    return {as_is, as_is_bare};
}

// What TidyTag saw in a tag.
struct TagNotes {
    bool self_closing = false;  // it ends in "/>"
    bool whitespace = false;    // a style attribute names white-space, or xml:space is set
    bool misread = false;       // the tokenizer ends the tag elsewhere than the machine read it
};

// A finished tag made as short as the tokenizer allows, in place; returns its new length. The
// tag runs from its '<' to its '>' (the last byte), and has its whitespace outside quoted values
// made single spaces already. Values lose their quotes where they may, an empty quoted value its
// '=' too (the attribute's value is empty either way); whitespace goes around
// '=', before '>' and before "/>" (kept after an unquoted value, which would take the '/'). A
// void element's "/>" is a '>': the parser ignores the slash. `self_closing` tells whether the
// tag ended in "/>". Characters outside ASCII replace references only in a `utf8` page.
//
// A style attribute's quoted value is made short as a style sheet by `shorten` (a function of the
// value's bytes and their count that writes the short form to its third argument and returns its
// length), unless it holds character references or is longer than kLongestStyle; a last ';'
// goes.
inline constexpr size_t kLongestStyle = 4096;

// A tag made short in place, read at r and written at w (never after r).
template <typename StyleFilter>
class TagTidier {
  public:
    TagTidier(char* t, size_t n, bool void_element, bool utf8, TagNotes& notes,
              StyleFilter& shorten)
        : t_(t), n_(n), void_(void_element), utf8_(utf8), notes_(notes), shorten_(shorten) {}

    size_t Run() {
        if (t_[r_] == '/') t_[w_++] = t_[r_++];
        while (t_[r_] != ' ' && t_[r_] != '/' && t_[r_] != '>') t_[w_++] = t_[r_++];  // the name
        while (r_ < n_) {
            const char c = t_[r_];
            if (c == ' ') {
                space_ = true;
                ++r_;
                continue;
            }
            if (c == '>') break;
            if (c == '/' && t_[r_ + 1] == '>') {
                SelfClosingEnd();
                break;
            }
            if (space_) t_[w_++] = ' ';
            space_ = false;
            after_unquoted_ = false;
            if (c == '/') {  // a lone '/' separates attributes
                t_[w_++] = '/';
                ++r_;
                continue;
            }
            if (!Attribute()) return w_ + (n_ - r_);
        }
        if (r_ + 1 != n_) notes_.misread = true;  // the tokenizer ends it at an earlier '>'
        t_[w_++] = '>';
        return w_;
    }

  private:
    void SelfClosingEnd() {
        notes_.self_closing = true;
        ++r_;
        if (void_) return;
        if (space_ && after_unquoted_) t_[w_++] = ' ';
        t_[w_++] = '/';
    }

    // An attribute's name: its first byte whatever it is, then up to whitespace, '/', '>' or
    // '='; then its value, if it has one. False when a quote is not closed in the tag: the
    // tokenizer reads on past the '>', and the rest is left as it stands.
    bool Attribute() {
        const size_t name = w_;
        t_[w_++] = t_[r_++];
        while (t_[r_] != ' ' && t_[r_] != '/' && t_[r_] != '>' && t_[r_] != '=') {
            t_[w_++] = t_[r_++];
        }
        const size_t name_length = w_ - name;
        if (IsNoCase(t_ + name, name_length, "xml:space")) notes_.whitespace = true;
        const bool style = IsNoCase(t_ + name, name_length, "style");
        const size_t eq = t_[r_] == ' ' ? r_ + 1 : r_;
        if (t_[eq] != '=') return true;  // no value
        r_ = eq + 1;
        if (t_[r_] == ' ') ++r_;
        t_[w_++] = '=';
        if (t_[r_] == '"' || t_[r_] == '\'') return QuotedValue(style);
        const size_t value = r_;
        while (t_[r_] != ' ' && t_[r_] != '>') ++r_;
        Value(t_ + value, r_ - value, 0, true, style);
        return true;
    }

    bool QuotedValue(bool style) {
        const char quote = t_[r_];
        const void* found = std::memchr(t_ + r_ + 1, quote, n_ - r_ - 1);
        if (found == nullptr) {
            notes_.misread = true;
            std::memmove(t_ + w_, t_ + r_, n_ - r_);
            return false;
        }
        const size_t end = static_cast<size_t>(static_cast<const char*>(found) - t_);
        size_t length = end - r_ - 1;
        if (style && length <= kLongestStyle && std::memchr(t_ + r_ + 1, '&', length) == nullptr) {
            length = ShortenStyle(quote, length, end);
        }
        const bool bare_ok = t_[end + 1] == ' ' || t_[end + 1] == '>' ||
                             (void_ && t_[end + 1] == '/' && t_[end + 2] == '>');
        if (length == 0 && bare_ok) {  // a="" is a: the same empty value
            --w_;
            after_unquoted_ = false;
        } else {
            Value(t_ + r_ + 1, length, quote, bare_ok, style);
        }
        r_ = end + 1;
        return true;
    }

    // The style value before the closing quote at `end` made short as a style sheet, its last
    // ';' gone; the short form is put right before the closing quote, with the quote before it
    // at r_. Returns its length.
    size_t ShortenStyle(char quote, size_t length, size_t end) {
        char sheet[kLongestStyle];
        size_t written = shorten_(t_ + r_ + 1, length, sheet);
        if (written > 0 && sheet[written - 1] == ';' &&
            (written == 1 || sheet[written - 2] != '\\')) {
            --written;
        }
        r_ = end - written - 1;
        t_[r_] = quote;
        std::memcpy(t_ + r_ + 1, sheet, written);
        return written;
    }

    void Value(const char* v, size_t length, char quote, bool bare_ok, bool style) {
        const ValueForm form = WriteValue(v, length, quote, bare_ok, utf8_, t_ + w_);
        // The value as written out, references made characters: as the parser reads it.
        if (style && KeepsWhitespace(t_ + w_, form.length)) notes_.whitespace = true;
        w_ += form.length;
        after_unquoted_ = form.bare;
    }

    char* t_;
    size_t n_;
    bool void_;
    bool utf8_;
    TagNotes& notes_;
    StyleFilter& shorten_;
    size_t r_ = 1;
    size_t w_ = 1;
    bool space_ = false;           // whitespace before what comes next
    bool after_unquoted_ = false;  // what was written last is an unquoted value
};

template <typename StyleFilter>
size_t TidyTag(char* t, size_t n, bool void_element, bool utf8, TagNotes& notes,
               StyleFilter&& shorten) {
    return TagTidier<std::remove_reference_t<StyleFilter>>(t, n, void_element, utf8, notes, shorten)
        .Run();
}

}  // namespace
}  // namespace tersanova::kernels::safe
