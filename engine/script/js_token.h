// What the script tokenizer (js_lexer.h) reads a text into: tokens, and the gaps between them.
#pragma once

#include <cstdint>
#include <string_view>

namespace tersanova::script {

enum class TokenKind : std::uint8_t {
    Word,  // an identifier, keyword or private name
    Number,
    String,
    Template,      // a template literal or its last part: ends with '`'
    TemplateOpen,  // a template literal's part up to a substitution: ends with "${"
    Regex,
    Punctuator,
    KeptComment,  // a block comment that stays: /*! ... */, /*@ ... */ (and, inline, see below)
    KeptLine,     // a line that stays to its end: a kept line comment, an HTML-like comment, a
                  // hashbang; a line break must follow it
    End,          // the text ended, or could not be read on (the lexer's Error)
};

struct Token {
    TokenKind kind = TokenKind::End;
    // A ')' that closes the head of an if, for, while or with: a statement follows it, which
    // no line break before can change.
    bool ends_head = false;
    std::string_view text;
};

// The whitespace and the comments that go between two tokens.
struct Gap {
    std::string_view text;
    bool space = false;  // it holds anything at all
    bool line = false;   // it holds a line terminator
    bool wide = false;   // it holds whitespace outside ASCII (which stays)
};

}  // namespace tersanova::script
