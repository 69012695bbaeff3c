// The markup compression filter: removes markup comments ("<!--" to "-->"), every "-->" outside a
// comment, all but the last space of each run of spaces, and every LF, CR and TAB. One forward
// pass; every other byte is kept in its order.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/resumable.h"
#include "engine/text.h"

namespace tersanova {

// What the filter carries from one piece of a text to the next.
struct MarkupFilterState {
    bool in_comment = false;
};

// The compressed form of a text.
Text FilterMarkup(std::string_view text);

// Replaces the text with its compressed form, in its own memory.
void FilterMarkupInPlace(Text& text);

// Filters n bytes from src into dst and returns the length written. dst must have room for n bytes;
// it may be src itself (the output never overtakes the input), but must not overlap it otherwise.
std::size_t FilterMarkupInto(const char* src, std::size_t n, char* dst);

// One piece of a text (see resumable.h), with the active kernel: dst as for FilterMarkupInto.
// Up to 3 bytes stay unconsumed when the piece is not the last.
FilterResult FilterMarkupPiece(const char* src, std::size_t n, char* dst, MarkupFilterState& state,
                               bool last);

}  // namespace tersanova
