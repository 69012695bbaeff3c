// What the script filter writes between two tokens that had whitespace or comments between them:
// nothing where the tokens read the same side by side and a line break cannot matter, a line
// feed where one may, a space where the two would join.
#pragma once

#include <algorithm>
#include <string_view>

#include "engine/script/js_chars.h"
#include "engine/script/js_token.h"

namespace tersanova::script {

// Whether a and b, written with nothing between them, would be read otherwise: as one token
// (a + +b, 1 .x, a - -b, a ?. 5) or as a comment (a / /re/).
inline bool MustSeparate(const Token& a, const Token& b);

// Whether `next`, written right after the output so far (of which `written` is the end), would
// make or begin a marker across the join: an HTML-like comment ("<!--", "-->": a < !--b,
// a-- >b) or, in a script inside a page, a tag the page's parser reads ("<script", "</script",
// without regard to case).
bool JoinsIntoMarker(std::string_view written, std::string_view next, bool inline_script);

// The quick look before it: whether a marker may go on from `last` (the last byte written) to
// `first` (next's first byte), as one must to be made across the join.
inline bool MayJoinIntoMarker(char last, char first, bool inline_script) {
    const auto in = [](char c, std::string_view bytes) {
        return bytes.find(c) != std::string_view::npos;
    };
    if (inline_script) {
        const char lower_last = last >= 'A' && last <= 'Z' ? static_cast<char>(last + 32) : last;
        const char lower_first =
            first >= 'A' && first <= 'Z' ? static_cast<char>(first + 32) : first;
        return in(lower_last, "<!-/scrip") && in(lower_first, "!->/script");
    }
    return (last == '<' || last == '!' || last == '-') &&
           (first == '!' || first == '-' || first == '>');
}

// Whether a line break between a and b may change how the script is read: automatic semicolon
// insertion, the productions that allow no line break (after return, break, continue, throw,
// yield and async; before ++ and --), "-->" at a line's start. False only where the grammar is
// certain: after a punctuator that needs more to follow or the ')' that ends the head of an if,
// for, while or with, or before one that cannot start a statement or a class member.
inline bool LineBreakMatters(const Token& a, const Token& b);

// In line: they are asked at nearly every gap.

inline bool MustSeparate(const Token& a, const Token& b) {
    const char last = a.text.back();
    const char first = b.text.front();
    // (A word may end in an escape's '}': \u{61})
    if ((IsWordByte(last) || a.kind == TokenKind::Word) && (IsWordByte(first) || first == '#')) {
        return true;
    }
    if (a.kind == TokenKind::Number &&
        (first == '.' || IsWordByte(first) ||
         ((last == 'e' || last == 'E') && (first == '+' || first == '-')))) {
        return true;
    }
    if (last == '/' && (first == '/' || first == '*')) return true;
    // a . 5 is no .5, and . . . no spread ("..." is the one punctuator whose start is none)
    if (last == '.' && (IsDigit(first) || first == '.')) return true;
    if (a.kind == TokenKind::Regex && IsWordByte(first)) return true;  // /re/ in b: no flags
    if (a.kind == TokenKind::Punctuator) {
        // No punctuator goes on with a word's byte or a quote.
        if (IsWordByte(first) || first == '"' || first == '\'' || first == '`') return false;
        char joined[8];  // a punctuator is 4 bytes at most, and 3 of b decide
        const std::size_t from_a = std::min<std::size_t>(a.text.size(), 4);
        const std::size_t from_b = std::min<std::size_t>(b.text.size(), 3);
        std::copy_n(a.text.end() - from_a, from_a, joined);
        std::copy_n(b.text.begin(), from_b, joined + from_a);
        return PunctuatorLength(joined, from_a + from_b, true) != from_a;
    }
    return false;
}

inline bool LineBreakMatters(const Token& a, const Token& b) {
    if (b.kind == TokenKind::Punctuator && IsOneOf(b.text, {"++", "--"})) return true;
    if (a.ends_head) return false;  // no semicolon goes in after it: it would be a statement
    // The rest of a template literal, after a substitution.
    if ((b.kind == TokenKind::Template || b.kind == TokenKind::TemplateOpen) && b.text[0] == '}') {
        return false;
    }
    if (a.kind == TokenKind::TemplateOpen) return false;
    // After a punctuator that needs more to follow.
    if (a.kind == TokenKind::Punctuator && !IsOneOf(a.text, {")", "]", "}", "++", "--"})) {
        return false;
    }
    if (a.kind == TokenKind::Word && (KeywordRoles(a.text) & kNoBreakAfter) != 0) return true;
    // Before a punctuator that continues what comes before it and starts no statement or class
    // member: all but '{', '(', '[' (a block, a call), '*' (a generator method), the prefix
    // operators and "=>" (which no line break may come before).
    return b.kind != TokenKind::Punctuator ||
           IsOneOf(b.text, {"{", "(", "[", "*", "!", "~", "...", "@", "=>"});
}

}  // namespace tersanova::script
