// Scripts inside an HTML page: which <script> elements hold JavaScript or JSON, and their text
// made small so that the page's parser still ends the element where it did.
//
// The parser reads a script's text for "<!--", "-->", "<script" and "</script" (in any letter
// case): they decide where the element ends. The output never holds one of them, or one
// followed by another character, where the input did not, and keeps the ones it had in their
// order: comments that hold one stay, '<' is never joined to what follows it, and a result that
// would differ anyway is given up for the text as it was.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/script/read_result.h"

namespace tersanova {

enum class InlineScript {
    JavaScript,  // a classic script or a module
    Json,        // application/json, application/ld+json, importmap
    Data,        // any other type (templates and the like): kept byte for byte
};

// The kind of a script element's text from its type and language attributes (their values as
// written, or none when the element has no such attribute), as the HTML standard decides it:
// no type (or an empty one) and no language (or an empty one) is JavaScript; a type that is,
// without regard to ASCII case and with ASCII whitespace around it dropped, a JavaScript MIME
// type essence (text/javascript, application/ecmascript, ..., no parameters) or "module" is
// JavaScript; without a type, language="X" stands for the type "text/X". A value that holds
// '&' (a character reference) is Data.
InlineScript InlineScriptOf(std::optional<std::string_view> type,
                            std::optional<std::string_view> language);

// The text of a script element of that kind made small into dst (room for n bytes; the output
// is never longer). Data, and a text that cannot be read with certainty, is copied as it is
// (ReadResult says why, for a text that could not be read).
ReadResult FilterInlineScript(InlineScript kind, const char* src, std::size_t n, char* dst);

}  // namespace tersanova
