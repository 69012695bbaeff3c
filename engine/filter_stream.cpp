#include "engine/filter_stream.h"

#include <algorithm>
#include <cstring>

#include "engine/stream_feed.h"

namespace tersanova {

MarkupFilterStream::MarkupFilterStream(std::size_t chunk_bytes)
    : chunk_bytes_(std::max<std::size_t>(chunk_bytes, 1)),
      buffer_(std::make_unique_for_overwrite<char[]>(kMaxUnconsumed + chunk_bytes_)) {}

std::span<char> MarkupFilterStream::Room() { return {buffer_.get() + held_, chunk_bytes_}; }

void MarkupFilterStream::Put(std::size_t count, const Emit& emit) {
    Filter(held_ + std::min(count, chunk_bytes_), false, emit);
}

void MarkupFilterStream::Finish(const Emit& emit) {
    Filter(held_, true, emit);
    state_ = MarkupFilterState{};
}

void MarkupFilterStream::Filter(std::size_t length, bool last, const Emit& emit) {
    // Filtered in place: the output never overtakes the input, and is handed out before the
    // bytes left over move to the front.
    char* const data = buffer_.get();
    const FilterResult result = FilterMarkupPiece(data, length, data, state_, last);
    if (result.written > 0) emit(std::string_view(data, result.written));
    held_ = length - result.consumed;
    std::memmove(data, data + result.consumed, held_);
}

void MarkupFilterStream::Run(std::string_view text, const Emit& emit) {
    FeedWhole(*this, text, emit);
}

}  // namespace tersanova
