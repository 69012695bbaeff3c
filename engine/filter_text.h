// The filters by kind: the one place a FilterKind becomes the function that filters. The whole
// text and the stream (filter_stream.h) both go through FilterPiece, so they give the same bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/filter_choice.h"
#include "engine/filter_markup.h"
#include "engine/resumable.h"
#include "engine/safe_filter.h"
#include "engine/text.h"

namespace tersanova {

// What any of the filters carries from one piece of a text to the next.
struct FilterState {
    MarkupFilterState markup;
    SafeState safe;
};

// A text's starting state for the filter of that kind; a page's markup with what its site's
// style sheets say of it (site_style.h).
FilterState StartOf(FilterKind kind, const PageStyle& style = PageStyle{});

// One piece of a text (see resumable.h) through the filter of that kind, with the active kernel:
// dst has room for n bytes and does not overlap src, but for the default markup filter it may be
// src itself. The default markup filter leaves at most
// kMaxUnconsumed bytes when not last; the safe filters may leave more (see SafeFilterFunction).
FilterResult FilterPiece(FilterKind kind, const char* src, std::size_t n, char* dst,
                         FilterState& state, bool last);

// The text filtered as `kind` says.
Text FilterText(FilterKind kind, std::string_view text, const PageStyle& style = PageStyle{});

}  // namespace tersanova
