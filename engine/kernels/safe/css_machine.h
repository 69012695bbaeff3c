// Style sheets as one state machine over a text, on a kernel's runs: comments go (not /*! */),
// whitespace runs outside strings become one space and go beside punctuation that needs none,
// a block's last ';' goes; strings, escapes and custom properties stay as written.
#pragma once

#include <cstddef>
#include <cstring>

#include "engine/kernels/safe/bytes.h"
#include "engine/kernels/safe/finders.h"
#include "engine/kernels/safe/machine_place.h"
#include "engine/kernels/safe/need_more.h"
#include "engine/resumable.h"
#include "engine/safe_state.h"

namespace tersanova::kernels::safe {
namespace {

// Style sheet punctuation that whitespace before or after it never separates from anything: a
// run goes after one of the first set and before one of the second (before ':' it would not:
// "a :hover" is not "a:hover").
inline bool GluesAfter(char c) {
    return c == '{' || c == '}' || c == ';' || c == ',' || c == '>' || c == ':' || c == '(';
}
inline bool GluesBefore(char c) {
    return c == '{' || c == '}' || c == ';' || c == ',' || c == '>' || c == ')' || c == '!';
}

template <typename Runs>
class CssMachine : MachinePlace {
  public:
    using MachinePlace::MachinePlace;

    FilterResult Run() {
        while (i_ < n_) {
            if (!Next()) return Stop(i_);
        }
        if (!last_) return Stop(n_);
        if (space_open_) out_ = back_out_;
        state_ = SafeState{};
        return {n_, out_};
    }

  private:
    FilterResult Stop(size_t at) {
        if (space_open_) {
            state_.boundary = false;
            out_ = back_out_;
            at = back_in_;
        }
        state_.css.after_name = LastWasName();
        state_.css.after_glue = LastGlues();
        return {at, out_};
    }

    bool LastWasName() const { return out_ > 0 ? IsNameByte(d_[out_ - 1]) : state_.css.after_name; }
    // The output ends in punctuation a following run may join (not a byte of a string, an
    // escape or a kept comment).
    bool LastGlues() const {
        return out_ > 0 ? !kept_ && GluesAfter(d_[out_ - 1]) : state_.css.after_glue;
    }

    void Copy(size_t from, size_t to) {
        std::memcpy(d_ + out_, s_ + from, to - from);
        out_ += to - from;
        space_open_ = false;
        state_.boundary = false;
    }
    Step Keep(size_t end) {
        if (end == 0) {
            if (!last_) return kNeedMoreText;
            end = n_;
        }
        Copy(i_, end);
        i_ = end;
        kept_ = true;
        return kTaken;
    }

    Step Next() {
        if (!(state_.boundary || space_open_) || !IsSpace(s_[i_])) {
            const size_t start = i_;
            i_ = Runs::Css(s_, n_, i_, d_, out_);
            if (i_ != start) {
                space_open_ = false;
                state_.boundary = false;
                kept_ = false;
            }
            if (i_ == n_) return kTaken;
        }
        const char c = s_[i_];
        if (c == ';') return Semicolon();
        if (c == '-') return Dash();
        if (c == '"' || c == '\'') return Keep(StringEnd(i_ + 1, c));
        if (c == '\\') return Keep(i_ + 2 <= n_ ? i_ + 2 : (last_ ? n_ : 0));
        if (c == '/') {
            if (i_ + 2 > n_) return Keep(last_ ? n_ : 0);  // a '/' that ends the text
            if (i_ + 2 < n_ && s_[i_ + 2] == '!') {
                return Keep(AfterPair<Runs>(s_, n_, i_ + 2, '*', '/'));  // kept: /*! ... */
            }
            const size_t end = AfterPair<Runs>(s_, n_, i_ + 2, '*', '/');
            if (end == 0) return Keep(0);
            if (end == n_ && !last_)
                return kNeedMoreText;  // what follows tells whether it separates
            // A comment between two name characters keeps them apart: it stays, emptied.
            const bool separates = !space_open_ && LastWasName() && end < n_ && IsNameByte(s_[end]);
            if (separates) {
                std::memcpy(d_ + out_, "/**/", 4);
                out_ += 4;
                space_open_ = false;
            }
            i_ = end;
            return kTaken;
        }
        size_t j = i_;
        while (j < n_ && IsSpace(s_[j])) ++j;
        if (j == n_ && !last_) return kNeedMoreText;
        const bool glued = j < n_ && GluesBefore(s_[j]);
        if (glued && space_open_) {  // a space written before a comment: taken back
            out_ = back_out_;
            space_open_ = false;
        } else if (!state_.boundary && !space_open_ && !glued && !LastGlues()) {
            back_in_ = i_;
            back_out_ = out_;
            space_open_ = true;
            d_[out_++] = ' ';
        }
        i_ = j;
        return kTaken;
    }

    // A '-' before another (or at the end of the text): where a declaration may start (after
    // punctuation, or at the text's start), a custom property; anywhere else a byte like others.
    Step Dash() {
        if (i_ + 1 == n_ && !last_) return kNeedMoreText;
        if (i_ + 1 < n_ && s_[i_ + 1] == '-' && (LastGlues() || (out_ == 0 && state_.boundary))) {
            return CustomProperty();
        }
        d_[out_++] = '-';
        ++i_;
        space_open_ = false;
        state_.boundary = false;
        kept_ = false;
        return kTaken;
    }

    // A custom property ("--name: value"), byte for byte up to the ';' or '}' that ends it
    // outside strings, comments and brackets: scripts read its value as written.
    Step CustomProperty() {
        size_t depth = 0;
        size_t k = i_;
        for (; k < n_; ++k) {
            const char c = s_[k];
            if (c == '"' || c == '\'') {
                const size_t end = StringEnd(k + 1, c);
                if (end == 0)
                    k = n_ - 1;
                else
                    k = end - 1;
            } else if (c == '\\') {
                ++k;
            } else if (c == '/' && k + 1 < n_ && s_[k + 1] == '*') {
                const size_t end = AfterPair<Runs>(s_, n_, k + 2, '*', '/');
                if (end == 0)
                    k = n_ - 1;
                else
                    k = end - 1;
            } else if (c == '(' || c == '[' || c == '{') {
                ++depth;
            } else if (c == ')' || c == ']') {
                depth -= depth > 0;
            } else if (c == '}') {
                if (depth == 0) break;
                --depth;
            } else if (c == ';' && depth == 0) {
                break;
            }
        }
        if (k >= n_) {
            if (!last_) return kNeedMoreText;
            k = n_;
        }
        return Keep(k);
    }

    // A ';' goes before the '}' that ends its block (whitespace and comments between them too,
    // but for /*! ... */, which stays).
    Step Semicolon() {
        size_t j = i_ + 1;
        for (;;) {
            while (j < n_ && IsSpace(s_[j])) ++j;
            if (j + 2 < n_ && s_[j] == '/' && s_[j + 1] == '*' && s_[j + 2] != '!') {
                const size_t end = AfterPair<Runs>(s_, n_, j + 2, '*', '/');
                if (end == 0) {
                    if (!last_) return kNeedMoreText;
                    break;
                }
                j = end;
                continue;
            }
            if (j + 2 >= n_ && j < n_ && s_[j] == '/' && !last_) return kNeedMoreText;
            break;
        }
        if (j == n_ && !last_) return kNeedMoreText;
        if (space_open_) out_ = back_out_;  // a space before it (a comment between) goes
        space_open_ = false;
        if (j < n_ && s_[j] == '}') {
            i_ = j;
            return kTaken;
        }
        d_[out_++] = ';';
        space_open_ = false;
        state_.boundary = false;
        kept_ = false;
        ++i_;
        return kTaken;
    }

    // The position after the string's closing quote (0: not closed); a backslash escapes the
    // byte after it.
    size_t StringEnd(size_t k, char quote) const {
        for (; k < n_; ++k) {
            if (s_[k] == '\\') {
                ++k;
            } else if (s_[k] == quote) {
                return k + 1;
            }
        }
        return 0;
    }

    bool kept_ = false;  // the output's last bytes are a kept string, escape or comment
};

template <typename Runs>
FilterResult FilterCssWith(const char* src, size_t n, char* dst, SafeState& state, bool last) {
    return CssMachine<Runs>(src, n, dst, state, last).Run();
}

}  // namespace
}  // namespace tersanova::kernels::safe
