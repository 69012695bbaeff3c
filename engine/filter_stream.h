// The markup filter over a text too large to copy: the text is cut into chunks where no pattern
// can straddle the cut, and each chunk is filtered by itself with the comment state carried from
// the one before. The pieces of output, joined, are exactly FilterMarkup of the whole text.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace tersanova {

// Where a chunk starting at `from` may end, at or after from + at_least: the first position b
// (up to the end of the text) whose three bytes before it hold no '<', '-' or ' ', so that no
// pattern and no closer's jump reaches across b.
std::size_t NextFilterCut(std::string_view text, std::size_t from, std::size_t at_least);

// The comment state after a stretch of text that starts in state `in_comment`: set when the last
// pattern that matches in it is an opener, cleared when it is a closer, unchanged when none does.
bool CommentStateAfter(std::string_view stretch, bool in_comment);

// Filters the text chunk by chunk (about chunk_bytes each, longer where no cut is allowed) and
// hands each non-empty piece of output to `emit`, in order. The pieces live in a buffer that the
// next piece reuses.
class MarkupFilterStream {
public:
    explicit MarkupFilterStream(std::size_t chunk_bytes = std::size_t{1} << 20);

    void Run(std::string_view text, const std::function<void(std::string_view)>& emit);

private:
    std::size_t chunk_bytes_;
    std::vector<char> buffer_;
};

}  // namespace tersanova
