// The safe profile's filters: they make pages smaller without changing what browsers show or run.
//
// Markup: between tags every run of whitespace (space, TAB, CR, LF, FF) becomes one space. A run
// goes entirely only before the body starts (before html, between the elements of head, between
// head and body), where the parser drops it or puts it where nothing renders it: any element may
// be made inline by a style sheet, so whitespace beside one may show. The body starts at the
// first text or tag that is not head content. Inside a tag, runs outside quoted values become
// one space, quoted values stay byte for byte but for their references. Comments go, except
// conditional comments (with their downlevel-revealed forms) and server-side include directives.
// Kept byte for byte: the contents of pre, textarea, title, xmp, listing, plaintext, noscript,
// iframe, noembed and noframes elements (a style element's are filtered as a style sheet, an
// HTML script element's as its kind says: engine/script/inline_script.h), server blocks <?...?> and
// <%...%>, CDATA sections, a "</" and no name up to its '>' (a comment to browsers), and every
// construct that is not closed (from its start to the end of the text). A page whose own style
// elements or attributes name the white-space property, or that sets SVG's xml:space, keeps its
// whitespace from there on.
//
// Character references in an HTML page's text and attribute values become the characters they
// stand for where the tokenizer reads the same from both: references that end in ';', numbers
// and the common names, of a character that is no whitespace, control (nor a number browsers
// read as windows-1252), surrogate or noncharacter; outside ASCII only in a page known to be
// UTF-8 (a byte order mark, or a meta element before the body that says so); never where what
// stands next to it would then start or continue a reference, or a tag. A value whose
// references went takes the quotes it then needs, when that makes it shorter.
//
// Style sheets: comments go, except /*! ... */; whitespace runs outside strings become one space,
// and go at the start and end of the text, after { } ; , > : ( and before { } ; , > ) !; the
// last ';' of a block goes. A custom property (--name: value) is kept as written.
//
// Each filter is one resumable operation with its state carried across calls, so a text can be
// fed in pieces of any size; the whole-text call and the stream (filter_text.h,
// filter_stream.h) are thin adapters over it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/resumable.h"
#include "engine/safe_state.h"
#include "engine/script/lexer_options.h"
#include "engine/script/read_result.h"

namespace tersanova {

// One filter operation: filters src[0, n) into dst, which has room for n bytes and does not
// overlap src. With `last` unset it may stop short where what follows decides the output (a
// whitespace run, an unfinished tag or comment); the caller then passes the bytes from
// `consumed` on again, with more text after them. With `last` set it consumes everything.
using SafeFilterFunction = FilterResult (*)(const char* src, std::size_t n, char* dst,
                                            SafeState& state, bool last);

// The script filter (engine/script/js_filter.h): a whole text at a time.
using ScriptFilterFunction = ReadResult (*)(const char* src, std::size_t n, char* dst,
                                            script::LexerOptions options);

struct SafeKernel {
    const char* name;
    SafeFilterFunction markup;
    SafeFilterFunction css;
    ScriptFilterFunction script;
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
