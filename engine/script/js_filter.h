// The safe profile's JavaScript filter: comments go, and the whitespace no token needs; every
// token stays exactly as written, in its order.
//
// Comments stay where they carry something: /*! notices, /*@ and //@ (conditional compilation,
// old source map lines), //# sourceMappingURL= and //# sourceURL= lines, HTML-like comments
// and a hashbang line. Between two tokens a whitespace run (comments included) goes where the
// tokens read the same side by side, becomes a space where they would join, and becomes one
// line feed where it holds a line terminator and a line break may matter (js_spacing.h).
// Whitespace outside ASCII (U+00A0, U+FEFF, U+2028, ...) stays as it is.
//
// A text the tokenizer cannot read with certainty is copied as it is (ReadResult says why).
#pragma once

#include <cstddef>

#include "engine/script/lexer_options.h"
#include "engine/script/read_result.h"

namespace tersanova {

// Filters src[0, n) into dst, which has room for n bytes (the output is never longer), with the
// active kernel (safe_filter.h).
ReadResult FilterJavaScript(const char* src, std::size_t n, char* dst,
                            script::LexerOptions options = {});

// The same with the plain tokenizer: the reference every kernel's must equal.
ReadResult FilterJavaScriptReference(const char* src, std::size_t n, char* dst,
                                     script::LexerOptions options = {});

}  // namespace tersanova
