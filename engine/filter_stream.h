// The markup filter over a text that comes in pieces and is never held whole: each piece goes
// through the active kernel as soon as it comes, with the filter's state and the few bytes it
// could not settle yet carried to the next. The output, joined, is exactly FilterMarkup of the
// whole text; the stream holds one piece and at most three bytes more.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "engine/filter_markup.h"

namespace tersanova {

class MarkupFilterStream {
  public:
    // Receives each non-empty piece of output, in order; the piece lives until the next one.
    using Emit = std::function<void(std::string_view)>;

    explicit MarkupFilterStream(std::size_t chunk_bytes = std::size_t{256} << 10);

    // Where the next bytes of the text go: room for chunk_bytes of them.
    std::span<char> Room();
    // Takes the `count` bytes just written to the start of Room() and hands out the output they
    // settle.
    void Put(std::size_t count, const Emit& emit);
    // The text has ended: hands out the rest of the output and starts over for a new text.
    void Finish(const Emit& emit);

    // The whole text at once, fed chunk_bytes at a time.
    void Run(std::string_view text, const Emit& emit);

  private:
    void Filter(std::size_t length, bool last, const Emit& emit);

    std::size_t chunk_bytes_;
    std::unique_ptr<char[]> buffer_;  // the bytes not yet consumed, then the room
    std::size_t held_ = 0;
    MarkupFilterState state_;
};

}  // namespace tersanova
