// The filters by kind: the one place a FilterKind becomes the function that filters. The whole
// text and the stream (filter_stream.h) both go through FilterPiece, so they give the same bytes.
#pragma once

#include <cstddef>
#include <string>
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
    // The script and JSON filters read a text whole: they consume nothing until its last piece.
    // Then, when they could not read it and kept it as it was, why (and on which line).
    const char* unreadable = nullptr;
    std::size_t unreadable_line = 0;
};

// A text's starting state for the filter of that kind; a page's markup with what its site's
// style sheets say of it (site_style.h).
FilterState StartOf(FilterKind kind, const PageStyle& style = PageStyle{});

// Whether the filter of that kind reads a text only whole (scripts and JSON: what it cannot read
// to the end it leaves as it is), consuming nothing until the last piece.
bool ReadsWholeText(FilterKind kind);

// One piece of a text (see resumable.h) through the filter of that kind, with the active kernel:
// dst has room for n bytes and does not overlap src, but for the default markup filter it may be
// src itself. The default markup filter leaves at most
// kMaxUnconsumed bytes when not last; the safe filters may leave more (see SafeFilterFunction),
// the script and JSON filters everything.
FilterResult FilterPiece(FilterKind kind, const char* src, std::size_t n, char* dst,
                         FilterState& state, bool last);

// The text filtered as `kind` says.
Text FilterText(FilterKind kind, std::string_view text, const PageStyle& style = PageStyle{});

// The same, with the reason a filter kept the text as it was because it could not read it.
struct FilteredText {
    Text text;
    // Empty when the text was read; else why it was kept as it was, for the user ("not read as
    // JavaScript: an unterminated string on line 3").
    std::string unreadable;
};
FilteredText FilterWholeText(FilterKind kind, std::string_view text,
                             const PageStyle& style = PageStyle{});

// Why a filter of that kind kept the text it ended as it was (FilteredText::unreadable), or empty.
std::string UnreadableText(FilterKind kind, const FilterState& state);

}  // namespace tersanova
