#include "engine/filter_stream.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/filter_markup.h"

namespace tersanova {

namespace {

bool MayEndBefore(char c) { return c != '<' && c != '-' && c != ' '; }

// The position after the first closer of the stretch, or npos when none matches in it.
std::size_t AfterFirstCloser(std::string_view stretch) {
    const std::size_t at = stretch.find("-->");
    return at == std::string_view::npos ? at : at + 3;
}

}  // namespace

std::size_t LastFilterCut(std::string_view text) {
    std::size_t b = text.size();
    // A byte that forbids the cut at b forbids the three cuts after it: step before it.
    while (b >= 3) {
        if (!MayEndBefore(text[b - 1])) {
            b -= 1;
        } else if (!MayEndBefore(text[b - 2])) {
            b -= 2;
        } else if (!MayEndBefore(text[b - 3])) {
            b -= 3;
        } else {
            return b;
        }
    }
    return 0;
}

bool CommentStateAfter(std::string_view stretch, bool in_comment) {
    // Every match holds "--" (at k, k + 1): a closer starts there and has '>' after it, an
    // opener has "<!" before it. Walking the "--" pairs backwards, the first match found is the
    // last one; where both match, the closer starts later.
    const char* const d = stretch.data();
    const std::size_t n = stretch.size();
    enum class Match { None, Opener, Closer };
    const auto match_at = [d, n](std::size_t k) {
        if (k + 2 < n && d[k + 2] == '>') return Match::Closer;
        if (k >= 2 && d[k - 2] == '<' && d[k - 1] == '!') return Match::Opener;
        return Match::None;
    };
    std::size_t i = n < 2 ? 0 : n - 1;  // the pairs still to look at start before i
#if defined(__SSE2__)
    const __m128i dash = _mm_set1_epi8('-');
    while (i >= 16) {
        const std::size_t p = i - 16;
        const auto* block = reinterpret_cast<const __m128i*>(d + p);
        const auto* next = reinterpret_cast<const __m128i*>(d + p + 1);
        auto pairs =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(block), dash)) &
                                  _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(next), dash)));
        while (pairs != 0) {
            const int bit = 31 - __builtin_clz(pairs);
            const Match m = match_at(p + static_cast<std::size_t>(bit));
            if (m != Match::None) return m == Match::Opener;
            pairs &= ~(1u << bit);
        }
        i = p;
    }
#endif
    while (i > 0) {
        --i;
        if (d[i] == '-' && d[i + 1] == '-') {
            const Match m = match_at(i);
            if (m != Match::None) return m == Match::Opener;
        }
    }
    return in_comment;
}

MarkupFilterStream::MarkupFilterStream(std::size_t chunk_bytes)
    : chunk_bytes_(std::max<std::size_t>(chunk_bytes, 1)) {}

std::span<char> MarkupFilterStream::Room() {
    if (input_.size() < held_ + chunk_bytes_) input_.resize(held_ + chunk_bytes_);
    return {input_.data() + held_, chunk_bytes_};
}

void MarkupFilterStream::Put(std::size_t count, const Emit& emit) {
    held_ += std::min(count, chunk_bytes_);
    const std::size_t cut = LastFilterCut(std::string_view(input_.data(), held_));
    if (cut == 0) return;  // no cut yet: the stretch goes on
    Filter(cut, emit);
    std::memmove(input_.data(), input_.data() + cut, held_ - cut);
    held_ -= cut;
}

void MarkupFilterStream::Finish(const Emit& emit) {
    Filter(held_, emit);
    held_ = 0;
    in_comment_ = false;
}

void MarkupFilterStream::Filter(std::size_t length, const Emit& emit) {
    std::string_view stretch(input_.data(), length);
    const bool state_after = CommentStateAfter(stretch, in_comment_);
    if (in_comment_) {
        // The comment goes on up to and with the first closer.
        const std::size_t after = AfterFirstCloser(stretch);
        stretch.remove_prefix(after == std::string_view::npos ? stretch.size() : after);
    }
    in_comment_ = state_after;
    if (output_.size() < stretch.size()) output_.resize(stretch.size());
    const std::size_t written = FilterMarkupInto(stretch.data(), stretch.size(), output_.data());
    if (written > 0) emit(std::string_view(output_.data(), written));
}

void MarkupFilterStream::Run(std::string_view text, const Emit& emit) {
    while (!text.empty()) {
        const std::span<char> room = Room();
        const std::size_t count = std::min(room.size(), text.size());
        std::memcpy(room.data(), text.data(), count);
        text.remove_prefix(count);
        Put(count, emit);
    }
    Finish(emit);
}

}  // namespace tersanova
