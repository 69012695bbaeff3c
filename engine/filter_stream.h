// The markup filter over a text that comes in pieces and is never held whole. The text is cut
// where no pattern can straddle the cut, and each stretch between cuts is filtered by itself
// with the comment state carried from the one before; the output, joined, is exactly
// FilterMarkup of the whole text.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace tersanova {

// The last position b (0 to the text's length) where a stretch of the text may end: one whose
// three bytes before it hold no '<', '-' or ' ', so that no pattern and no closer's jump reaches
// across b. 0 when there is none.
std::size_t LastFilterCut(std::string_view text);

// The comment state after a stretch of text that starts in state `in_comment`: set when the last
// pattern that matches in it is an opener, cleared when it is a closer, unchanged when none does.
bool CommentStateAfter(std::string_view stretch, bool in_comment);

class MarkupFilterStream {
  public:
    // Receives each non-empty piece of output, in order; the piece lives until the next one.
    using Emit = std::function<void(std::string_view)>;

    explicit MarkupFilterStream(std::size_t chunk_bytes = std::size_t{256} << 10);

    // Where the next bytes of the text go: room for chunk_bytes of them.
    std::span<char> Room();
    // Takes the `count` bytes just written to the start of Room() and hands out all the output
    // they settle. Bytes just before the last allowed cut wait for the bytes that follow.
    void Put(std::size_t count, const Emit& emit);
    // The text has ended: hands out the rest of the output and starts over for a new text.
    void Finish(const Emit& emit);

    // The whole text at once, fed chunk_bytes at a time.
    void Run(std::string_view text, const Emit& emit);

  private:
    void Filter(std::size_t length, const Emit& emit);

    std::size_t chunk_bytes_;
    std::vector<char> input_;  // the bytes not yet filtered, then the room
    std::size_t held_ = 0;
    std::vector<char> output_;
    bool in_comment_ = false;
};

}  // namespace tersanova
