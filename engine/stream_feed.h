// Feeds a whole text to a filter stream (Room, Put, Finish) a room at a time.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace tersanova {

template <typename Stream, typename Emit>
void FeedWhole(Stream& stream, std::string_view text, const Emit& emit) {
    while (!text.empty()) {
        const std::span<char> room = stream.Room();
        const std::size_t count = std::min(room.size(), text.size());
        std::memcpy(room.data(), text.data(), count);
        text.remove_prefix(count);
        stream.Put(count, emit);
    }
    stream.Finish(emit);
}

}  // namespace tersanova
