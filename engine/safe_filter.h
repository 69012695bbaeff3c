// The safe profile's filters: they make pages smaller without changing what browsers show or run.
//
// Markup: between tags every run of whitespace (space, TAB, CR, LF, FF) becomes one space, and
// goes entirely next to the start or end tag of a block-level element and at the start and end
// of the text; inside a tag, runs outside quoted values become one space, quoted values stay byte
// for byte. Comments go, except conditional comments (with their downlevel-revealed forms) and
// server-side include directives. Kept byte for byte: the contents of pre, textarea, script,
// style, xmp, listing and plaintext elements, server blocks <?...?> and <%...%>, CDATA sections,
// and every construct that is not closed (from its start to the end of the text).
//
// Style sheets: comments go, except /*! ... */; whitespace runs outside strings become one space,
// and go at the start and end of the text.
//
// Each filter is one resumable operation with its state carried across calls, so a text can be
// fed in pieces of any size; the whole-text call and the stream (filter_text.h,
// filter_stream.h) are thin adapters over it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/resumable.h"

namespace tersanova {

// Where a text stands between two calls. Starts as a text's beginning; a call with `last` set
// leaves it so again.
struct SafeState {
    enum class Mode : std::uint8_t { Markup, Raw };  // tags and text between them; raw contents
    Mode mode = Mode::Markup;
    std::uint8_t raw = 0;         // the element whose contents are copied (Mode::Raw)
    std::uint32_t pre_depth = 0;  // pre elements open inside one another
    bool boundary = true;         // whitespace here goes: start of text, beside a block tag
    bool after_name = false;      // style sheets: the output so far ends in a name character
};


// One filter operation: filters src[0, n) into dst, which has room for n bytes and does not
// overlap src. With `last` unset it may stop short where what follows decides the output (a
// whitespace run, an unfinished tag or comment); the caller then passes the bytes from
// `consumed` on again, with more text after them. With `last` set it consumes everything.
using SafeFilterFunction = FilterResult (*)(const char* src, std::size_t n, char* dst,
                                            SafeState& state, bool last);

struct SafeKernel {
    const char* name;
    SafeFilterFunction markup;
    SafeFilterFunction css;
};

// The kernel in use: that of the active level (kernels.h), as every level's kernel carries its
// safe filters.
const SafeKernel& ActiveSafeKernel();

// The plain byte-at-a-time definitions; every faster kernel must equal them.
FilterResult SafeMarkupReference(const char* src, std::size_t n, char* dst, SafeState& state,
                                 bool last);
FilterResult SafeCssReference(const char* src, std::size_t n, char* dst, SafeState& state,
                              bool last);

}  // namespace tersanova
