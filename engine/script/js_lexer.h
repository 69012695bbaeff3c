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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/script/js_chars.h"
#include "engine/script/js_token.h"
#include "engine/script/lexer_options.h"
#include "engine/script/script_runs.h"

namespace tersanova::script {

// The tokenizer's code has internal linkage: each vector kernel compiles its own copy over its
// own runs (engine/kernels/script_runs.inc), the plain one over PlainScriptRuns.
namespace {

inline bool ContainsNoCase(std::string_view s, std::string_view lower_needle) {
    if (s.size() < lower_needle.size()) return false;
    for (std::size_t k = 0; k + lower_needle.size() <= s.size(); ++k) {
        std::size_t j = 0;
        while (j < lower_needle.size()) {
            char c = s[k + j];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != lower_needle[j]) break;
            ++j;
        }
        if (j == lower_needle.size()) return true;
    }
    return false;
}

template <typename Runs>
class BasicLexer {
  public:
    BasicLexer(std::string_view text, LexerOptions options) : s_(text), options_(options) {}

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
    // Whether the last token is a keyword (not a property name) with that role.
    bool AfterKeyword(KeywordRole role) const;
    bool IsKeptComment(std::size_t begin, std::size_t end, bool block) const;
    Token Fail(const char* why, std::size_t at);
    Token Take(TokenKind kind, std::size_t begin);
    // In line: a token returned through memory from a call is read back before its writes
    // land, which costs more than reading the word.
    [[gnu::always_inline]] Token ReadWord(std::size_t begin);
    [[gnu::noinline]] Token ReadWideWord(std::size_t begin);  // a word with escapes or wide bytes
    Token ReadNumber();
    Token ReadString();
    Token ReadTemplate(std::size_t begin);
    Token ReadRegex();
    Token ReadPunctuator();
    Token ReadLine(std::size_t begin);
    std::size_t LineEnd(std::size_t from) const;  // where the line that holds `from` ends
    // Where the block comment whose text starts at `from` closes (its "*/"), or the text's end;
    // line_break set when a line terminator comes before.
    std::size_t CommentClose(std::size_t from, bool& line_break) const;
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

template <typename Runs>
Gap BasicLexer<Runs>::SkipGap() {
    Gap gap;
    const std::size_t begin = i_;
    const std::size_t n = s_.size();
    if (i_ < n && !MayStartGap(s_[i_])) {
        gap.text = s_.substr(i_, 0);  // tokens side by side, the commonest case
        return gap;
    }
    if (i_ + 1 < n && s_[i_] == ' ' && !MayStartGap(s_[i_ + 1])) {
        ++i_;  // one space between two tokens, the next commonest
        gap.text = s_.substr(begin, 1);
        gap.space = true;
        return gap;
    }
    while (i_ < n && error_ == nullptr) {
        const char c = s_[i_];
        if (c == ' ' || c == '\t') {
            ++i_;  // most runs are one blank: the runs look only at longer ones
            if (i_ < n && (s_[i_] == ' ' || s_[i_] == '\t')) i_ = Runs::BlanksEnd(s_.data(), n, i_);
        } else if (IsAsciiSpace(c)) {
            ++i_;
        } else if (IsAsciiLineBreak(c)) {
            gap.line = true;
            line_start_ = true;
            ++i_;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            bool line_break = false;
            const std::size_t length = WideSpaceLength(s_.data() + i_, n - i_, line_break);
            if (length == 0) break;
            gap.wide = true;
            gap.line = gap.line || line_break;
            line_start_ = line_start_ || line_break;
            i_ += length;
        } else if (c == '/' && StartsWith(s_, i_, "/*")) {
            bool line_break = false;
            const std::size_t close = CommentClose(i_ + 2, line_break);
            if (close == n) {
                Fail("an unterminated comment", i_);
                break;
            }
            if (IsKeptComment(i_, close + 2, true)) break;
            if (line_break) {
                gap.line = true;
                line_start_ = true;
            }
            i_ = close + 2;
        } else if (c == '/' && StartsWith(s_, i_, "//")) {
            const std::size_t end = LineEnd(i_ + 2);
            if (IsKeptComment(i_, end, false)) break;
            i_ = end;
        } else {
            break;
        }
    }
    gap.text = s_.substr(begin, i_ - begin);
    gap.space = !gap.text.empty();
    return gap;
}

template <typename Runs>
bool BasicLexer<Runs>::IsKeptComment(std::size_t begin, std::size_t end, bool block) const {
    const std::string_view text = s_.substr(begin, end - begin);
    if (block && (StartsWith(text, 0, "/*!") || StartsWith(text, 0, "/*@"))) return true;
    if (!block && StartsWith(text, 0, "//@")) return true;
    if (!block && StartsWith(text, 0, "//#") && text.size() > 3 &&
        (text[3] == ' ' || text[3] == '\t') &&
        (StartsWith(text, 4, "sourceMappingURL=") || StartsWith(text, 4, "sourceURL="))) {
        return true;
    }
    // The page's parser reads these in a script's text (they decide where it ends).
    return options_.inline_script &&
           (ContainsNoCase(text, "<!--") || ContainsNoCase(text, "-->") ||
            ContainsNoCase(text, "<script") || ContainsNoCase(text, "</script"));
}

template <typename Runs>
Token BasicLexer<Runs>::Fail(const char* why, std::size_t at) {
    if (error_ == nullptr) {
        error_ = why;
        error_at_ = at;
    }
    return {};
}

template <typename Runs>
Token BasicLexer<Runs>::Take(TokenKind kind, std::size_t begin) {
    // Set a field at a time: a token copied whole from the memory it was just written to would
    // wait for those writes to land.
    const std::string_view text(s_.data() + begin, i_ - begin);
    if (kind == TokenKind::KeptComment || kind == TokenKind::KeptLine) return {kind, false, text};
    // Only a word asks what it followed (AfterKeyword).
    if (kind == TokenKind::Word) {
        last_after_dot_ =
            last_.kind == TokenKind::Punctuator && last_.text.back() == '.' &&
            (last_.text.size() == 1 || (last_.text.size() == 2 && last_.text[0] == '?'));
    }
    last_.kind = kind;
    last_.text = text;
    line_start_ = false;
    return {kind, false, text};
}

template <typename Runs>
bool BasicLexer<Runs>::AfterKeyword(KeywordRole role) const {
    return last_.kind == TokenKind::Word && !last_after_dot_ &&
           (KeywordRoles(last_.text) & role) != 0;
}

template <typename Runs>
bool BasicLexer<Runs>::RegexAllowed() const {
    switch (last_.kind) {
        case TokenKind::End:
        case TokenKind::TemplateOpen:
            return true;
        case TokenKind::Punctuator:
            if (IsOneOf(last_.text, {")", "]", "}"})) return closed_block_;
            return !IsOneOf(last_.text, {"++", "--"});
        case TokenKind::Word:
            return AfterKeyword(kRegexAfter);
        default:
            return false;
    }
}

template <typename Runs>
Token BasicLexer<Runs>::Next() {
    if (error_ != nullptr) return {};
    const std::size_t n = s_.size();
    const std::size_t begin = i_;
    if (i_ >= n) {
        if (!open_.empty()) return Fail("brackets that do not pair", n);
        return {};
    }
    const char c = s_[i_];
    // The commonest tokens first: what else they could start is told by other bytes.
    if (IsAsciiLetter(c) || c == '_' || c == '$') return ReadWord(begin);
    if (c == '"' || c == '\'') return ReadString();
    if (c == ',' || c == ':' || c == ';') {
        ++i_;  // a punctuator of one byte always, and no bracket
        return Take(TokenKind::Punctuator, begin);
    }
    const char next = i_ + 1 < n ? s_[i_ + 1] : '\0';
    if (c == '/' && next == '*') {
        i_ = s_.find("*/", i_ + 2) + 2;  // SkipGap found its end
        const bool line_break = HoldsLineBreak(s_.substr(begin, i_ - begin));
        const Token token = Take(TokenKind::KeptComment, begin);
        line_start_ = line_start_ || line_break;
        return token;
    }
    const bool hashbang = i_ == 0 && c == '#' && next == '!';
    const bool html_comment = (c == '<' && StartsWith(s_, i_, "<!--")) ||
                              (c == '-' && line_start_ && StartsWith(s_, i_, "-->"));
    if ((c == '/' && next == '/') || hashbang || html_comment) return ReadLine(begin);
    if (c == '"' || c == '\'') return ReadString();
    if (c == '`') {
        ++i_;
        return ReadTemplate(begin);
    }
    if (IsDigit(c) || (c == '.' && IsDigit(next))) return ReadNumber();
    if (c == '#' && IsWordByte(next) && !IsDigit(next)) {
        bool line_break = false;  // a private name, unless whitespace outside ASCII follows
        if (WideSpaceLength(s_.data() + i_ + 1, n - i_ - 1, line_break) == 0) {
            ++i_;
            return ReadWord(begin);
        }
    }
    if (IsWordByte(c)) return ReadWord(begin);
    if (c == '/' && RegexAllowed()) return ReadRegex();
    if (c == '}' && !open_.empty() && open_.back() == Open::Substitution) {
        open_.pop_back();
        ++i_;
        return ReadTemplate(begin);
    }
    return ReadPunctuator();
}

template <typename Runs>
inline Token BasicLexer<Runs>::ReadWord(std::size_t begin) {
    const std::size_t n = s_.size();
    i_ = Runs::WordEnd(s_.data(), n, i_);
    if (i_ < n && IsWordByte(s_[i_])) return ReadWideWord(begin);
    return Take(TokenKind::Word, begin);
}

template <typename Runs>
Token BasicLexer<Runs>::ReadWideWord(std::size_t begin) {
    const std::size_t n = s_.size();
    while (i_ < n) {
        const char c = s_[i_];
        if (c == '\\') {
            // \uXXXX or \u{X...}: hexadecimal digits only.
            const auto hex = [&](std::size_t k) {
                return k < n && (IsDigit(s_[k]) || (s_[k] >= 'a' && s_[k] <= 'f') ||
                                 (s_[k] >= 'A' && s_[k] <= 'F'));
            };
            std::size_t end = i_ + 2;
            if (i_ + 1 < n && s_[i_ + 1] == 'u' && end < n && s_[end] == '{') {
                ++end;
                while (hex(end)) ++end;
                end = end > i_ + 3 && end < n && s_[end] == '}' ? end + 1 : 0;
            } else if (i_ + 1 < n && s_[i_ + 1] == 'u' && hex(end) && hex(end + 1) &&
                       hex(end + 2) && hex(end + 3)) {
                end += 4;
            } else {
                end = 0;
            }
            if (end == 0) return Fail("an escape that is not valid", i_);
            i_ = end;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            bool line_break = false;
            if (WideSpaceLength(s_.data() + i_, n - i_, line_break) > 0) break;
            i_ += CharacterLength(s_.data() + i_, n - i_);
        } else if (IsWordByte(c)) {
            ++i_;
        } else {
            break;
        }
    }
    return Take(TokenKind::Word, begin);
}

template <typename Runs>
Token BasicLexer<Runs>::ReadNumber() {
    const std::size_t begin = i_;
    const std::size_t n = s_.size();
    const char lower = i_ + 1 < n ? static_cast<char>(s_[i_ + 1] | 0x20) : '\0';
    const bool radix = s_[i_] == '0' && (lower == 'x' || lower == 'b' || lower == 'o');
    ++i_;
    while (true) {
        while (i_ < n && (IsPlainWordByte(s_[i_]) || s_[i_] == '.')) ++i_;
        // An exponent's sign goes on with the number.
        if (i_ < n && (s_[i_] == '+' || s_[i_] == '-') && !radix &&
            (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E')) {
            ++i_;
            continue;
        }
        break;
    }
    return Take(TokenKind::Number, begin);
}

template <typename Runs>
Token BasicLexer<Runs>::ReadString() {
    const std::size_t begin = i_;
    const char quote = s_[i_++];
    const std::size_t n = s_.size();
    while (i_ < n) {
        i_ = Runs::FindAny(s_.data(), n, i_, quote, '\\', '\n', '\r');
        if (i_ >= n) break;
        const char c = s_[i_];
        if (c == quote) {
            ++i_;
            return Take(TokenKind::String, begin);
        }
        if (IsAsciiLineBreak(c)) break;
        if (c == '\\') {
            // An escape, or a line continuation (CR LF counts as one line terminator).
            i_ += i_ + 2 < n && s_[i_ + 1] == '\r' && s_[i_ + 2] == '\n' ? 3 : 2;
        } else {
            ++i_;
        }
    }
    return Fail("an unterminated string", begin);
}

template <typename Runs>
Token BasicLexer<Runs>::ReadTemplate(std::size_t begin) {
    const std::size_t n = s_.size();
    while (i_ < n) {
        i_ = Runs::FindAny(s_.data(), n, i_, '`', '\\', '$', '$');
        if (i_ >= n) break;
        const char c = s_[i_];
        if (c == '\\') {
            i_ += 2;
        } else if (c == '`') {
            ++i_;
            return Take(TokenKind::Template, begin);
        } else if (c == '$' && i_ + 1 < n && s_[i_ + 1] == '{') {
            i_ += 2;
            open_.push_back(Open::Substitution);
            return Take(TokenKind::TemplateOpen, begin);
        } else {
            ++i_;
        }
    }
    return Fail("an unterminated template literal", begin);
}

template <typename Runs>
Token BasicLexer<Runs>::ReadRegex() {
    const std::size_t begin = i_++;
    const std::size_t n = s_.size();
    bool in_class = false;
    while (true) {
        if (i_ >= n) return Fail("an unterminated regular expression", begin);
        const char c = s_[i_];
        if (StartsLineBreak(s_.data() + i_, n - i_)) {
            return Fail("an unterminated regular expression", begin);
        }
        if (c == '\\') {
            if (i_ + 1 >= n || StartsLineBreak(s_.data() + i_ + 1, n - i_ - 1)) {
                return Fail("an unterminated regular expression", begin);
            }
            i_ += 2;
            continue;
        }
        ++i_;
        if (c == '[') {
            in_class = true;
        } else if (c == ']') {
            in_class = false;
        } else if (c == '/' && !in_class) {
            break;
        }
    }
    while (i_ < n && IsWordByte(s_[i_]) && static_cast<unsigned char>(s_[i_]) < 0x80 &&
           s_[i_] != '\\') {
        ++i_;  // flags
    }
    return Take(TokenKind::Regex, begin);
}

template <typename Runs>
bool BasicLexer<Runs>::Close(Open a, Open b, Open& closed) {
    if (open_.empty() || (open_.back() != a && open_.back() != b)) return false;
    closed = open_.back();
    open_.pop_back();
    return true;
}

template <typename Runs>
Token BasicLexer<Runs>::ReadPunctuator() {
    const std::size_t begin = i_;
    const char c = s_[i_];
    // Brackets are punctuators of one byte always: only the others need the table.
    const bool bracket = c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}';
    const std::size_t length = bracket ? 1 : PunctuatorLength(s_.data() + i_, s_.size() - i_, true);
    if (length == 0) return Fail("a character no token starts with", i_);
    Open closed = Open::Paren;
    if (c == '(') {
        open_.push_back(AfterKeyword(kHeadAfter) ? Open::ParenThenRegex : Open::Paren);
    } else if (c == '[') {
        open_.push_back(Open::Bracket);
    } else if (c == '{') {
        // An object literal where an expression is expected; a block (or a body) elsewhere.
        bool object = false;
        if (last_.kind == TokenKind::TemplateOpen) {
            object = true;
        } else if (last_.kind == TokenKind::Punctuator) {
            object = !IsOneOf(last_.text, {")", "]", "}", ";", "{", "=>", "++", "--"});
        } else if (last_.kind == TokenKind::Word) {
            object = AfterKeyword(kObjectAfter);
        }
        open_.push_back(object ? Open::Object : Open::Block);
    } else if (c == ')') {
        if (!Close(Open::Paren, Open::ParenThenRegex, closed)) {
            return Fail("brackets that do not pair", i_);
        }
        closed_block_ = closed == Open::ParenThenRegex;
    } else if (c == ']') {
        if (!Close(Open::Bracket, Open::Bracket, closed)) {
            return Fail("brackets that do not pair", i_);
        }
        closed_block_ = false;
    } else if (c == '}') {
        if (!Close(Open::Block, Open::Object, closed)) {
            return Fail("brackets that do not pair", i_);
        }
        closed_block_ = closed == Open::Block;
    }
    i_ += length;
    Token token = Take(TokenKind::Punctuator, begin);
    token.ends_head = c == ')' && closed == Open::ParenThenRegex;
    return token;
}

template <typename Runs>
std::size_t BasicLexer<Runs>::CommentClose(std::size_t from, bool& line_break) const {
    const std::size_t n = s_.size();
    while (!line_break) {
        from = Runs::FindAny(s_.data(), n, from, '*', '\n', '\r', '\xE2');
        if (from + 1 >= n) return n;
        const char c = s_[from];
        if (c == '*' && s_[from + 1] == '/') return from;
        line_break = c != '*' && StartsLineBreak(s_.data() + from, n - from);
        ++from;
    }
    // A line terminator seen, only the close is looked for.
    const std::size_t close = Runs::FindPair(s_.data(), n, from, '*', '/');
    return close + 1 >= n ? n : close;
}

template <typename Runs>
std::size_t BasicLexer<Runs>::LineEnd(std::size_t from) const {
    const std::size_t n = s_.size();
    while (true) {
        from = Runs::FindAny(s_.data(), n, from, '\n', '\r', '\xE2', '\xE2');
        if (from >= n || StartsLineBreak(s_.data() + from, n - from)) return std::min(from, n);
        ++from;
    }
}

template <typename Runs>
Token BasicLexer<Runs>::ReadLine(std::size_t begin) {
    i_ = LineEnd(i_);
    return Take(TokenKind::KeptLine, begin);
}

// The tokenizer over the plain runs: the reference.
using Lexer = BasicLexer<PlainScriptRuns>;

}  // namespace

}  // namespace tersanova::script
