#include "engine/script/js_spacing.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "engine/script/js_chars.h"

namespace tersanova::script {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> texts) {
    for (const std::string_view t : texts) {
        if (text == t) return true;
    }
    return false;
}

}  // namespace

bool MustSeparate(const Token& a, const Token& b) {
    const char last = a.text.back();
    const char first = b.text.front();
    if (IsWordByte(last) && (IsWordByte(first) || first == '#')) return true;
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
        std::string joined(a.text);
        joined.append(b.text.substr(0, 3));
        return PunctuatorLength(joined.data(), joined.size(), true) != a.text.size();
    }
    return false;
}

bool JoinsIntoMarker(std::string_view written, std::string_view next, bool inline_script) {
    constexpr std::size_t kLongest = 8;  // "</script"
    const std::string_view markers[] = {"<!--", "-->", "<script", "</script"};
    const std::string_view tail =
        written.substr(written.size() - std::min(written.size(), kLongest));
    std::string joined(tail);
    joined.append(next.substr(0, kLongest + 1));
    const bool next_whole = next.size() <= kLongest + 1;
    for (std::size_t at = 0; at < tail.size(); ++at) {
        for (const std::string_view marker : markers) {
            if (marker[1] != '!' && marker[0] != '-' && !inline_script) continue;
            if (at + marker.size() <= tail.size()) continue;  // written already, not by the join
            std::size_t k = 0;
            while (k < marker.size() && at + k < joined.size() &&
                   Lower(joined[at + k]) == marker[k]) {
                ++k;
            }
            // Whole, or cut short only by the end of `next`, which more tokens may follow.
            if (k == marker.size() || (at + k == joined.size() && next_whole)) return true;
        }
    }
    return false;
}

bool LineBreakMatters(const Token& a, const Token& b) {
    if (b.kind == TokenKind::Punctuator && (b.text == "++" || b.text == "--")) return true;
    // The rest of a template literal, after a substitution.
    if ((b.kind == TokenKind::Template || b.kind == TokenKind::TemplateOpen) && b.text[0] == '}') {
        return false;
    }
    if (a.kind == TokenKind::TemplateOpen) return false;
    if (a.kind == TokenKind::Punctuator && !IsOneOf(a.text, {")", "]", "}", "++", "--"})) {
        return false;
    }
    if (a.kind == TokenKind::Word &&
        IsOneOf(a.text, {"return", "break", "continue", "throw", "yield", "async", "await"})) {
        return true;
    }
    // Punctuators that continue what comes before them and start no statement or class member
    // ('*', '(', '[' and '`' may: a generator method, a call or a new statement).
    return b.kind != TokenKind::Punctuator || !IsOneOf(b.text, {")",
                                                                "]",
                                                                "}",
                                                                ",",
                                                                ";",
                                                                ":",
                                                                "?",
                                                                "?.",
                                                                ".",
                                                                "=",
                                                                "==",
                                                                "===",
                                                                "!=",
                                                                "!==",
                                                                "<",
                                                                "<=",
                                                                ">",
                                                                ">=",
                                                                "<<",
                                                                ">>",
                                                                ">>>",
                                                                "&",
                                                                "&&",
                                                                "|",
                                                                "||",
                                                                "^",
                                                                "%",
                                                                "**",
                                                                "??",
                                                                "+",
                                                                "-",
                                                                "/",
                                                                "+=",
                                                                "-=",
                                                                "*=",
                                                                "/=",
                                                                "%=",
                                                                "**=",
                                                                "<<=",
                                                                ">>=",
                                                                ">>>=",
                                                                "&=",
                                                                "|=",
                                                                "^=",
                                                                "&&=",
                                                                "||=",
                                                                "??"
                                                                "="});
}

}  // namespace tersanova::script
