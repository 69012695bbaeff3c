#include "engine/script/js_filter.h"

#include <cstring>
#include <string_view>

#include "engine/script/js_chars.h"
#include "engine/script/js_spacing.h"

namespace tersanova {
namespace {

using script::Gap;
using script::Token;
using script::TokenKind;

class Writer {
  public:
    explicit Writer(char* dst) : dst_(dst) {}
    void Put(char c) { dst_[n_++] = c; }
    void Put(std::string_view text) {
        std::memcpy(dst_ + n_, text.data(), text.size());
        n_ += text.size();
    }
    std::size_t Size() const { return n_; }
    std::string_view Written() const { return {dst_, n_}; }

  private:
    char* dst_;
    std::size_t n_ = 0;
};

// A gap that holds whitespace outside ASCII, which stays: its whitespace as it is (a comment that
// went and held a line terminator as a line feed), or at the text's start that whitespace alone
// (a byte order mark, say).
void PutSpacesOf(const Gap& gap, bool wide_only, Writer& out) {
    const std::string_view s = gap.text;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k] == '/' && k + 1 < s.size() && s[k + 1] == '*') {
            const std::size_t close = s.find("*/", k + 2);
            if (!wide_only && script::HoldsLineBreak(s.substr(k, close + 2 - k))) out.Put('\n');
            k = close + 1;
        } else if (s[k] == '/') {
            while (k + 1 < s.size() &&
                   !script::StartsLineBreak(s.data() + k + 1, s.size() - k - 1)) {
                ++k;  // a line comment: the line terminator after it stays
            }
        } else if (!wide_only || static_cast<unsigned char>(s[k]) >= 0x80) {
            out.Put(s[k]);
        }
    }
}

bool IsComment(const Token& token) {
    return token.kind == TokenKind::KeptComment || token.kind == TokenKind::KeptLine;
}

// What goes between the item written last and the next, for the gap the text had between them.
void PutGap(const Gap& gap, const Token& before, const Token& after, bool inline_script,
            Writer& out) {
    if (!gap.space) return;  // side by side in the text: they stay so
    if (before.kind == TokenKind::End) {
        if (gap.wide) PutSpacesOf(gap, true, out);
        return;
    }
    bool line = gap.line;
    bool space = true;
    if (!IsComment(before) && !IsComment(after)) {
        // Beside a comment that stays the gap stays too, as one character.
        line = line && script::LineBreakMatters(before, after);
        space = !line && (script::MustSeparate(before, after) ||
                          script::JoinsIntoMarker(out.Written(), after.text, inline_script));
    }
    if (gap.wide) {
        PutSpacesOf(gap, false, out);
    } else if (line) {
        out.Put('\n');
    } else if (space) {
        out.Put(' ');
    }
}

}  // namespace

ReadResult FilterJavaScript(const char* src, std::size_t n, char* dst,
                            script::LexerOptions options) {
    script::Lexer lexer(std::string_view(src, n), options);
    Writer out(dst);
    Token before;
    while (true) {
        const Gap gap = lexer.SkipGap();
        const Token token = lexer.Next();
        if (lexer.Error() != nullptr) return KeptAsIs(src, n, dst, lexer.Error(), lexer.ErrorAt());
        if (token.kind == TokenKind::End) break;
        PutGap(gap, before, token, options.inline_script, out);
        out.Put(token.text);
        before = token;
    }
    return {out.Size(), nullptr, 0};
}

}  // namespace tersanova
