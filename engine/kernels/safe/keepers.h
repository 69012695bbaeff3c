// Where a page's own style keeps whitespace as written. The white-space property (and
// white-space-collapse) keeps it with any value but normal, nowrap and collapse; SVG's xml:space
// attribute keeps it too. A style attribute that keeps it keeps it from its element on. A style
// element's rules are read: a rule that keeps whitespace for elements of a class, an id or an
// element name (the last part of each of its selectors) keeps it from the first start tag that
// has them on; a rule the machine cannot read that way (nested, selectors with brackets,
// parentheses or escapes, no class, id or name to go by) keeps it from the style element on.
// Whitespace inside pre and listing is kept anyway, so a rule for them changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/kernels/safe/attributes.h"
#include "engine/kernels/safe/bytes.h"
#include "engine/safe_state.h"

namespace tersanova::kernels::safe {
namespace {

// True when a white-space value keeps whitespace: anything but normal, nowrap and collapse
// (unknown words too).
inline bool ValueKeepsWhitespace(const char* v, size_t n) {
    while (n > 0 && IsSpace(*v)) ++v, --n;
    while (n > 0 && IsSpace(v[n - 1])) --n;
    return !(IsNoCase(v, n, "normal") || IsNoCase(v, n, "nowrap") || IsNoCase(v, n, "collapse"));
}

// True when declarations or a tag's bytes keep whitespace: a white-space property with such a
// value (up to ';', '}', '!', a quote or '>'), or xml:space.
inline bool KeepsWhitespace(const char* p, size_t length) {
    for (size_t k = 0; k + 9 <= length; ++k) {
        const char c = Lower(p[k]);
        if (c == 'x' && StartsNoCase(p + k, length - k, "xml:space", 9)) return true;
        if (c != 'w' || !StartsNoCase(p + k, length - k, "white-space", 11)) continue;
        size_t j = k + 11;
        if (StartsNoCase(p + j, length - j, "-collapse", 9)) j += 9;
        while (j < length && IsSpace(p[j])) ++j;
        if (j >= length || p[j] != ':') continue;  // a word in a name or a value, no property
        const size_t value = ++j;
        while (j < length && p[j] != ';' && p[j] != '}' && p[j] != '!' && p[j] != '"' &&
               p[j] != '\'' && p[j] != '>') {
            ++j;
        }
        if (ValueKeepsWhitespace(p + value, j - value)) return true;
    }
    return false;
}

// Adds what the last part of one selector names to the page's keepers; false when it names no
// class, id or element the machine can go by.
inline bool AddKeeper(const char* sel, size_t n, WhitespaceKeepers& keepers) {
    while (n > 0 && IsSpace(sel[n - 1])) --n;
    size_t start = n;
    while (start > 0 && !IsSpace(sel[start - 1]) && sel[start - 1] != '>' &&
           sel[start - 1] != '+' && sel[start - 1] != '~') {
        --start;
    }
    const char* part = sel + start;
    const size_t length = n - start;
    // Its element name, then its first class or else its first id.
    size_t k = 0;
    while (k < length && IsNameByte(part[k])) ++k;
    const size_t name_length = k;
    WhitespaceKeepers::Kind kind = WhitespaceKeepers::Kind::Element;
    const char* name = part;
    size_t keeper_length = name_length;
    for (size_t j = k; j < length; ++j) {
        if (part[j] != '.' && part[j] != '#') continue;
        size_t e = j + 1;
        while (e < length && IsNameByte(part[e])) ++e;
        if (e == j + 1) return false;
        if (part[j] == '.' || kind == WhitespaceKeepers::Kind::Element) {
            kind = part[j] == '.' ? WhitespaceKeepers::Kind::Class : WhitespaceKeepers::Kind::Id;
            name = part + j + 1;
            keeper_length = e - j - 1;
            if (part[j] == '.') break;
        }
    }
    if (keeper_length == 0) return false;  // '*', or pseudo-classes alone
    if (kind == WhitespaceKeepers::Kind::Element) {
        for (const char* kept : {"pre", "listing", "textarea", "xmp", "plaintext"}) {
            if (IsNoCase(name, keeper_length, kept)) return true;  // kept as written anyway
        }
    }
    if (keepers.count == WhitespaceKeepers::kMost || keeper_length > WhitespaceKeepers::kLongest) {
        return false;
    }
    WhitespaceKeepers::Keeper& keeper = keepers.keeper[keepers.count++];
    keeper.kind = kind;
    keeper.length = static_cast<std::uint8_t>(keeper_length);
    for (size_t j = 0; j < keeper_length; ++j) keeper.name[j] = Lower(name[j]);
    return true;
}

// Adds the keepers of a style rule that keeps whitespace, by its selectors sel[0, length);
// false when one of them cannot be read so (brackets, parentheses, escapes, nesting marks, or
// no class, id or name to go by): then the rule may keep it anywhere.
inline bool AddRuleKeepers(const char* sel, size_t length, WhitespaceKeepers& keepers) {
    for (size_t j = 0; j < length; ++j) {
        if (sel[j] == '[' || sel[j] == '(' || sel[j] == '\\' || sel[j] == '&') return false;
    }
    size_t from = 0;
    for (size_t j = 0; j <= length; ++j) {
        if (j < length && sel[j] != ',') continue;
        if (!AddKeeper(sel + from, j - from, keepers)) return false;
        from = j + 1;
    }
    return true;
}

// The position just past the comment that opens at css[k] ("/*"), or 0 when it is not closed.
inline size_t AfterCssComment(const char* css, size_t n, size_t k) {
    size_t end = k + 2;
    while (end + 1 < n && !(css[end] == '*' && css[end + 1] == '/')) ++end;
    return end + 1 >= n ? 0 : end + 2;
}

// Reads a filtered style sheet for rules that keep whitespace. Returns true when one of them
// keeps it everywhere from here on; adds the others' keepers.
inline bool SheetKeepsWhitespace(const char* css, size_t n, WhitespaceKeepers& keepers) {
    if (!KeepsWhitespace(css, n)) return false;
    constexpr size_t kDeepest = 8;
    bool rule_block[kDeepest]{};  // per open block: a style rule's (else an at-rule's)
    size_t prelude_at[kDeepest]{};
    size_t prelude_end[kDeepest]{};
    size_t depth = 0;
    size_t statement = 0;  // where the current prelude or declaration starts
    for (size_t k = 0; k < n; ++k) {
        const char c = css[k];
        if (c == '"' || c == '\'') {
            for (++k; k < n && css[k] != c; ++k) {
                if (css[k] == '\\') ++k;
            }
            continue;
        }
        if (c == '/' && k + 1 < n && css[k + 1] == '*') {
            const size_t end = AfterCssComment(css, n, k);
            if (end == 0) return true;
            k = end - 1;
            continue;
        }
        if (c == '{') {
            if (depth == kDeepest) return true;
            while (statement < k && IsSpace(css[statement])) ++statement;
            rule_block[depth] = css[statement] != '@';
            prelude_at[depth] = statement;
            prelude_end[depth] = k;
            ++depth;
            statement = k + 1;
        } else if (c == '}' || c == ';') {
            if (depth > 0 && rule_block[depth - 1] &&
                KeepsWhitespace(css + statement, k - statement)) {
                if (depth > 1 && rule_block[depth - 2]) return true;  // a nested rule
                const size_t at = prelude_at[depth - 1];
                if (!AddRuleKeepers(css + at, prelude_end[depth - 1] - at, keepers)) return true;
            }
            if (c == '}' && depth > 0) --depth;
            statement = k + 1;
        }
    }
    return false;
}

// True when the start tag t[0, n) (made short, its name at 1) has a class, id or name one of
// the page's keepers names.
inline bool TagHasKeeper(const char* t, size_t n, const WhitespaceKeepers& keepers) {
    size_t name_end = 1;
    while (name_end < n && !IsSpace(t[name_end]) && t[name_end] != '/' && t[name_end] != '>') {
        ++name_end;
    }
    const auto same = [](const char* a, size_t length, const WhitespaceKeepers::Keeper& keeper) {
        if (length != keeper.length) return false;
        for (size_t j = 0; j < length; ++j) {
            if (Lower(a[j]) != keeper.name[j]) return false;
        }
        return true;
    };
    for (size_t q = 0; q < keepers.count; ++q) {
        const WhitespaceKeepers::Keeper& keeper = keepers.keeper[q];
        if (keeper.kind == WhitespaceKeepers::Kind::Element) {
            if (same(t + 1, name_end - 1, keeper)) return true;
            continue;
        }
        const bool class_names = keeper.kind == WhitespaceKeepers::Kind::Class;
        const bool found = ForEachAttribute(
            t, n, [&](const char* name, size_t length, const char* value, size_t value_length) {
                if (!IsNoCase(name, length, class_names ? "class" : "id")) return false;
                // Character references may spell any name: such a value may be the one.
                if (std::memchr(value, '&', value_length) != nullptr) return true;
                // A class attribute holds names apart by whitespace; an id is one name.
                size_t from = 0;
                for (size_t j = 0; j <= value_length; ++j) {
                    if (j < value_length && !(class_names && IsSpace(value[j]))) continue;
                    if (same(value + from, j - from, keeper)) return true;
                    from = j + 1;
                }
                return false;
            });
        if (found) return true;
    }
    return false;
}

}  // namespace
}  // namespace tersanova::kernels::safe
