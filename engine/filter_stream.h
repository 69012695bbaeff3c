// A filter over a text that comes in pieces and is never held whole: each piece goes through the
// filter of its kind (FilterPiece) as soon as it comes, with the filter's state and the bytes it
// could not settle yet carried to the next. The output, joined, is exactly FilterText of the
// whole text. The default markup filter holds back at most three bytes; a safe filter may hold
// back a construct still open (a comment, a tag), and the room then grows to take it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/filter_text.h"
#include "engine/large_text.h"

namespace tersanova {

class FilterStream {
  public:
    // Receives each non-empty piece of output, in order; the piece lives until the next one.
    using Emit = std::function<void(std::string_view)>;

    explicit FilterStream(FilterKind kind, std::size_t chunk_bytes = std::size_t{256} << 10,
                          const PageStyle& style = PageStyle{});

    // The text will be `total` bytes long in all: a filter that reads it whole makes room for
    // all of them at once. Only a hint.
    void Expect(std::uint64_t total);

    // Where the next bytes of the text go: room for chunk_bytes of them, or for fewer where the
    // room Expect made ready is nearly filled.
    std::span<char> Room();
    // Takes the `count` bytes just written to the start of Room() and hands out the output they
    // settle.
    void Put(std::size_t count, const Emit& emit);
    // The text has ended: hands out the rest of the output and starts over for a new text.
    void Finish(const Emit& emit);

    // The whole text at once, fed a room at a time.
    void Run(std::string_view text, const Emit& emit);

    // Why the filter kept the text that ended last as it was, where it could not read it
    // (UnreadableText); empty otherwise.
    const std::string& Unreadable() const { return unreadable_; }

  private:
    void Filter(bool last, const Emit& emit);

    FilterKind kind_;
    std::size_t chunk_bytes_;
    PageStyle style_;
    GrowingBytes input_;  // the bytes not yet consumed, then the room
    std::size_t held_ = 0;
    GrowingBytes output_;  // the output of the filters that do not work in place
    FilterState state_;
    std::string unreadable_;
};

}  // namespace tersanova
