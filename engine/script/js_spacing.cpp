#include "engine/script/js_spacing.h"

#include <initializer_list>
#include <string>

#include "engine/script/js_chars.h"

namespace tersanova::script {
namespace {

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> texts) {
    for (const std::string_view t : texts) {
        if (text == t) return true;
    }
    return false;
}

}  // namespace

bool MustSeparate(const Token& a, const Token& b, bool inline_script) {
    const char last = a.text.back();
    const char first = b.text.front();
    if (IsWordByte(last) && (IsWordByte(first) || first == '#')) return true;
    if (a.kind == TokenKind::Number && first == '.') return true;
    if (last == '/' && (first == '/' || first == '*')) return true;
    if (last == '<' && (first == '!' || inline_script)) return true;
    if (last == '-' && first == '>') return true;
    if (a.kind == TokenKind::Punctuator) {
        std::string joined(a.text);
        joined.append(b.text.substr(0, 3));
        return PunctuatorLength(joined.data(), joined.size(), true) > a.text.size();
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
