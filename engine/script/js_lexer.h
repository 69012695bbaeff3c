// A JavaScript tokenizer for the script filter: it reads a source text as a browser's would, a
// token at a time, with the whitespace and comments between tokens summed up as a gap. It knows
// no grammar beyond what telling tokens apart needs: a '/' starts a regular expression or is a
// division by the token before it (and, after ')' and '}', by what the bracket closed), and a
// '}' ends a template substitution or a block. Where it cannot read on with certainty (an
// unterminated literal or comment, brackets that do not pair, a character no token starts
// with) it stops and says why.
//
// HTML-like comments ("<!--" anywhere, "-->" at a line's start) are read as a classic script
// reads them, and kept to the line's end as written; a module reads the same line as tokens,
// which then stay as written too, so one reading serves both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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
    End,          // the text ended, or could not be read on (Lexer::Error)
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
};

// The whitespace and the comments that go between two tokens.
struct Gap {
    std::string_view text;
    bool space = false;  // it holds anything at all
    bool line = false;   // it holds a line terminator
    bool wide = false;   // it holds whitespace outside ASCII (which stays)
};

struct LexerOptions {
    // A script inside an HTML page: comments that hold "<!--", "-->" or "<script" stay too, as
    // the page's parser reads them.
    bool inline_script = false;
};

class Lexer {
  public:
    Lexer(std::string_view text, LexerOptions options);

    // Reads the gap from the position up to the next token, comment that stays, or the end.
    Gap SkipGap();
    // Reads the token at the position (SkipGap first). End at the end of the text or on error.
    Token Next();

    // Why the text could not be read on, or null; and the offset where that was found.
    const char* Error() const { return error_; }
    std::size_t ErrorAt() const { return error_at_; }

  private:
    enum class Open : std::uint8_t { Paren, ParenThenRegex, Bracket, Block, Object, Substitution };

    bool RegexAllowed() const;
    bool AfterKeyword(std::initializer_list<std::string_view> words) const;
    bool IsKeptComment(std::size_t begin, std::size_t end, bool block) const;
    Token Fail(const char* why, std::size_t at);
    Token Take(TokenKind kind, std::size_t begin);
    Token ReadWord(std::size_t begin);
    Token ReadNumber();
    Token ReadString();
    Token ReadTemplate(std::size_t begin);
    Token ReadRegex();
    Token ReadPunctuator();
    Token ReadLine(std::size_t begin);
    std::size_t LineEnd(std::size_t from) const;  // where the line that holds `from` ends
    bool Close(Open expected_a, Open expected_b, Open& closed);

    std::string_view s_;
    std::size_t i_ = 0;
    LexerOptions options_;
    std::vector<Open> open_;
    Token last_;                   // the last token that counts for what a '/' is
    bool last_after_dot_ = false;  // ... and it followed '.' or "?." (a property name)
    bool closed_block_ = false;    // the last ')' or '}' closed something a statement may follow
    bool line_start_ = true;       // nothing but whitespace and comments since a line began
    const char* error_ = nullptr;
    std::size_t error_at_ = 0;
};

// The length of the punctuator at the start of p (up to n bytes), or 0 when none starts there.
// A '/' counts only when `division` is set (otherwise it starts a regular expression).
std::size_t PunctuatorLength(const char* p, std::size_t n, bool division);

}  // namespace tersanova::script
