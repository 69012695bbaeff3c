#include "engine/filter_stream.h"

#include <algorithm>
#include <cstring>

namespace tersanova {

FilterStream::FilterStream(FilterKind kind, std::size_t chunk_bytes, const PageStyle& style)
    : kind_(kind),
      chunk_bytes_(std::max<std::size_t>(chunk_bytes, 1)),
      style_(style),
      state_(StartOf(kind, style)) {}

void FilterStream::Expect(std::uint64_t total) {
    if (!ReadsWholeText(kind_) || total > (std::uint64_t{1} << 40)) return;
    // A byte more: the read that finds the end needs room too.
    input_.Grow(static_cast<std::size_t>(total) + 1, held_);
}

std::span<char> FilterStream::Room() {
    // A text read whole fills the room made ready for it (Expect) before more is made, a piece
    // at a time (each piece is looked at while it is still in the cache).
    if (ReadsWholeText(kind_) && input_.size() > held_) {
        return {input_.data() + held_, std::min(input_.size() - held_, chunk_bytes_)};
    }
    // Bytes held back (a long comment, an unclosed tag) at least double with each piece, so
    // looking at them again costs no more than once more in all.
    const std::size_t room = std::max(chunk_bytes_, held_);
    input_.Grow(held_ + room, held_);
    return {input_.data() + held_, room};
}

void FilterStream::Put(std::size_t count, const Emit& emit) {
    held_ += std::min(count, input_.size() - held_);
    Filter(false, emit);
}

void FilterStream::Finish(const Emit& emit) {
    Filter(true, emit);
    unreadable_ = UnreadableText(kind_, state_);
    held_ = 0;
    state_ = StartOf(kind_, style_);
}

void FilterStream::Filter(bool last, const Emit& emit) {
    if (!last && ReadsWholeText(kind_)) return;  // no output memory made ready for nothing
    // The default markup filter works in place, its output never overtaking its input; the
    // others write to memory of their own.
    char* out = input_.data();
    if (kind_ != FilterKind::DefaultMarkup) {
        output_.Grow(held_, 0);
        out = output_.data();
    }
    const FilterResult result = FilterPiece(kind_, input_.data(), held_, out, state_, last);
    if (result.written > 0) emit(std::string_view(out, result.written));
    std::memmove(input_.data(), input_.data() + result.consumed, held_ - result.consumed);
    held_ -= result.consumed;
}

void FilterStream::Run(std::string_view text, const Emit& emit) {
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
