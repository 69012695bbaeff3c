// The filter's case table: each input with its output and what it shows. Shared by the engine's
// tests and by the kernel tests, which run it through every kernel.
#pragma once

namespace tersanova::testing {

struct FilterCase {
    const char* input;  // in the notation of notation.h
    const char* output;
    const char* shows;
};

inline constexpr FilterCase kFilterCases[] = {
    {"∅", "∅", "empty text"},
    {"a··b", "a·b", "run of two spaces: the last survives"},
    {"a·····b", "a·b", "longer run"},
    {"··a", "·a", "run at the start"},
    {"a·", "a·", "lone space at the end survives"},
    {"a··", "a·", "run at the end"},
    {"a␍␊b", "ab", "line break removed, nothing put in its place"},
    {"a·␍␊·b", "a··b", "two spaces survive: each ended its own run"},
    {"a⇥b", "ab", "tab removed"},
    {"a·⇥·b", "a··b", "spaces around a tab both survive"},
    {"␍␊⇥·", "·", "only the space survives"},
    {"x<!--·note·-->y", "xy", "comment removed with its spaces"},
    {"x·<!--·note·-->·y", "x··y", "spaces on both sides of a comment survive"},
    {"x··<!--·note·-->y", "x·y", "run before a comment"},
    {"x<!-->y", "xy", "shortest comment"},
    {"x<!--->y", "xy", "closer overlapping the opener's dashes"},
    {"<!---->", "∅", "empty comment with four dashes"},
    {"x<!--·a·<!--·b·-->c-->y", "xcy", "no nesting; second closer removed alone"},
    {"x-->y", "xy", "closer outside a comment is removed"},
    {"x->y", "x->y", "two characters of a closer are ordinary text"},
    {"x--->y", "x-y", "the closer is the last three characters of the dashes"},
    {"x<!--·open", "x", "comment never closed"},
    {"x<!--", "x", "opener at the very end"},
    {"x<!-", "x<!-", "incomplete opener is ordinary text"},
    {"x--", "x--", "incomplete closer is ordinary text"},
    {"x<!--␍␊··-->y", "xy", "line breaks and spaces inside a comment go with it"},
    {"x·-->·y", "x··y", "spaces around a lone closer both survive"},
    {"<p>␍␊··Hello···world␍␊</p>", "<p>·Hello·world</p>", "a typical indented line"},
    // Beyond the documented table.
    {"<!-", "<!-", "incomplete opener alone"},
    {"-->", "∅", "closer alone"},
    {"<!--->", "∅", "six-character comment"},
    {"<!---->x-->", "x", "comment, text, lone closer"},
    {"a·<!-->·b", "a··b", "shortest comment between spaces"},
    {"a\f\vb", "a\f\vb", "form feed and vertical tab are ordinary"},
    {"·", "·", "a single space"},
    {"··", "·", "a run of two only"},
    {"<!--<!--", "∅", "opener inside an open comment"}};

}  // namespace tersanova::testing
