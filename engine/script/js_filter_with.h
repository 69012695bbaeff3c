// The script filter over a kernel's runs (js_filter.h says what it does). Tokens are written as
// they stand in the text, so what lies between two gaps is copied in one piece; only the gaps
// are decided on. Internal linkage, as the tokenizer's.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/script/js_chars.h"
#include "engine/script/js_lexer.h"
#include "engine/script/js_spacing.h"
#include "engine/script/read_result.h"

namespace tersanova::script {
namespace {

class ScriptWriter {
  public:
    explicit ScriptWriter(char* dst) : dst_(dst) {}
    void Put(char c) { dst_[n_++] = c; }
    // Most pieces are a few tokens long: they are copied in line, by two loads that may
    // overlap, rather than by a call.
    void Put(const char* from, std::size_t count) {
        char* to = dst_ + n_;
        n_ += count;
        if (count >= 8 && count <= 16) {
            CopyPair<8>(from, to, count);
        } else if (count >= 4 && count < 8) {
            CopyPair<4>(from, to, count);
        } else if (count < 4) {
            for (std::size_t k = 0; k < count; ++k) to[k] = from[k];
        } else {
            std::memcpy(to, from, count);
        }
    }
    std::size_t Size() const { return n_; }
    std::string_view Written() const { return {dst_, n_}; }

  private:
    template <std::size_t kWidth>
    static void CopyPair(const char* from, char* to, std::size_t count) {
        char head[kWidth];
        char tail[kWidth];
        std::memcpy(head, from, kWidth);
        std::memcpy(tail, from + count - kWidth, kWidth);
        std::memcpy(to, head, kWidth);
        std::memcpy(to + count - kWidth, tail, kWidth);
    }

    char* dst_;
    std::size_t n_ = 0;
};

// A gap that holds whitespace outside ASCII, which stays: its whitespace as it is (a comment that
// went and held a line terminator as a line feed), or at the text's start that whitespace alone
// (a byte order mark, say).
inline void PutSpacesOf(const Gap& gap, bool wide_only, ScriptWriter& out) {
    const std::string_view s = gap.text;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k] == '/' && k + 1 < s.size() && s[k + 1] == '*') {
            const std::size_t close = s.find("*/", k + 2);
            if (!wide_only && HoldsLineBreak(s.substr(k, close + 2 - k))) out.Put('\n');
            k = close + 1;
        } else if (s[k] == '/') {
            while (k + 1 < s.size() && !StartsLineBreak(s.data() + k + 1, s.size() - k - 1)) {
                ++k;  // a line comment: the line terminator after it stays
            }
        } else if (!wide_only || static_cast<unsigned char>(s[k]) >= 0x80) {
            out.Put(s[k]);
        }
    }
}

inline bool IsComment(const Token& token) {
    return token.kind == TokenKind::KeptComment || token.kind == TokenKind::KeptLine;
}

// What goes between the item written last and the next, for the gap the text had between them.
inline void PutGap(const Gap& gap, const Token& before, const Token& after, bool inline_script,
                   ScriptWriter& out) {
    if (before.kind == TokenKind::End) {
        if (gap.wide) PutSpacesOf(gap, true, out);
        return;
    }
    bool line = gap.line;
    bool space = true;
    if (!IsComment(before) && !IsComment(after)) {
        // Beside a comment that stays the gap stays too, as one character.
        line = line && LineBreakMatters(before, after);
        space =
            !line && (MustSeparate(before, after) ||
                      (MayJoinIntoMarker(out.Written().back(), after.text.front(), inline_script) &&
                       JoinsIntoMarker(out.Written(), after.text, inline_script)));
    }
    if (gap.wide) {
        PutSpacesOf(gap, false, out);
    } else if (line) {
        out.Put('\n');
    } else if (space) {
        out.Put(' ');
    }
}

template <typename Runs>
ReadResult FilterJavaScriptWith(const char* src, std::size_t n, char* dst, LexerOptions options) {
    BasicLexer<Runs> lexer(std::string_view(src, n), options);
    ScriptWriter out(dst);
    // The token before, kept field by field: a token copied whole is read back as one piece
    // from memory written a field at a time, which waits for those writes to land.
    TokenKind before_kind = TokenKind::End;
    bool before_ends_head = false;
    const char* before_data = nullptr;
    std::size_t before_size = 0;
    std::size_t copied = 0;  // the text before this is written
    while (true) {
        const Gap gap = lexer.SkipGap();
        const Token token = lexer.Next();
        if (lexer.Error() != nullptr) return KeptAsIs(src, n, dst, lexer.Error(), lexer.ErrorAt());
        if (token.kind == TokenKind::End) break;
        if (gap.space) {
            // Side by side in the text, tokens stay so; a gap is decided on.
            const std::size_t gap_at = static_cast<std::size_t>(gap.text.data() - src);
            out.Put(src + copied, gap_at - copied);
            PutGap(gap,
                   Token{before_kind, before_ends_head, std::string_view(before_data, before_size)},
                   token, options.inline_script, out);
            copied = gap_at + gap.text.size();
        }
        before_kind = token.kind;
        before_ends_head = token.ends_head;
        before_data = token.text.data();
        before_size = token.text.size();
    }
    if (before_kind != TokenKind::End) {
        const std::size_t end = static_cast<std::size_t>(before_data - src) + before_size;
        out.Put(src + copied, end - copied);
    }
    return {out.Size(), nullptr, 0};
}

}  // namespace
}  // namespace tersanova::script
