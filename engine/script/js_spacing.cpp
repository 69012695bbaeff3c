#include "engine/script/js_spacing.h"

#include <algorithm>
#include <initializer_list>

#include "engine/script/js_chars.h"
#include "engine/script/js_lexer.h"

namespace tersanova::script {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool MustSeparate(const Token& a, const Token& b) {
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

bool JoinsIntoMarker(std::string_view written, std::string_view next, bool inline_script) {
    constexpr std::size_t kLongest = 8;  // "</script"
    constexpr std::string_view kMarkers[] = {"<!--", "-->", "<script", "</script"};
    if (written.empty() || next.empty() ||
        !MayJoinIntoMarker(written.back(), next.front(), inline_script)) {
        return false;
    }
    const std::string_view tail =
        written.substr(written.size() - std::min(written.size(), kLongest));
    bool may_start = false;  // a byte markers start with
    for (const char c : tail) may_start = may_start || c == '<' || c == '-';
    if (!may_start) return false;
    char joined[2 * kLongest + 1];
    const std::size_t from_next = std::min(next.size(), kLongest + 1);
    std::copy_n(tail.begin(), tail.size(), joined);
    std::copy_n(next.begin(), from_next, joined + tail.size());
    const std::size_t length = tail.size() + from_next;
    const bool next_whole = next.size() <= kLongest + 1;
    for (std::size_t at = 0; at < tail.size(); ++at) {
        if (joined[at] != '<' && joined[at] != '-') continue;
        for (const std::string_view marker : kMarkers) {
            if (marker.size() > 4 && !inline_script) continue;  // tags matter to a page only
            if (at + marker.size() <= tail.size()) continue;    // written already, not by the join
            std::size_t k = 0;
            while (k < marker.size() && at + k < length && Lower(joined[at + k]) == marker[k]) ++k;
            // Whole, or cut short only by the end of `next`, which more tokens may follow.
            if (k == marker.size() || (at + k == length && next_whole)) return true;
        }
    }
    return false;
}

bool LineBreakMatters(const Token& a, const Token& b) {
    if (b.kind == TokenKind::Punctuator && IsOneOf(b.text, {"++", "--"})) return true;
    // The rest of a template literal, after a substitution.
    if ((b.kind == TokenKind::Template || b.kind == TokenKind::TemplateOpen) && b.text[0] == '}') {
        return false;
    }
    if (a.kind == TokenKind::TemplateOpen) return false;
    // After a punctuator that needs more to follow.
    if (a.kind == TokenKind::Punctuator && !IsOneOf(a.text, {")", "]", "}", "++", "--"})) {
        return false;
    }
    if (a.kind == TokenKind::Word &&
        IsOneOf(a.text, {"return", "break", "continue", "throw", "yield", "async", "await"})) {
        return true;
    }
    // Before a punctuator that continues what comes before it and starts no statement or class
    // member: all but '{', '(', '[' (a block, a call), '*' (a generator method), the prefix
    // operators and "=>" (which no line break may come before).
    return b.kind != TokenKind::Punctuator ||
           IsOneOf(b.text, {"{", "(", "[", "*", "!", "~", "...", "@", "=>"});
}

}  // namespace tersanova::script
