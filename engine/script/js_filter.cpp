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

// The whitespace outside ASCII that a gap holds, which stays, after a line feed when one is
// wanted and none of it ends a line.
void PutWide(const Gap& gap, bool line, Writer& out) {
    bool ends_line = false;
    const std::string_view s = gap.text;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (static_cast<unsigned char>(s[k]) < 0x80) continue;
        bool line_break = false;
        const std::size_t length = script::WideSpaceLength(s.data() + k, s.size() - k, line_break);
        if (length == 0) continue;  // inside a comment that went
        ends_line = ends_line || line_break;
        k += length - 1;
    }
    if (line && !ends_line) out.Put('\n');
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (static_cast<unsigned char>(s[k]) < 0x80) continue;
        bool line_break = false;
        const std::size_t length = script::WideSpaceLength(s.data() + k, s.size() - k, line_break);
        if (length == 0) continue;
        out.Put(s.substr(k, length));
        k += length - 1;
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
        if (gap.wide) PutWide(gap, false, out);  // a byte order mark, say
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
        PutWide(gap, line, out);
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
