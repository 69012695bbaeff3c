// What the script filter writes between two tokens that had whitespace or comments between them:
// nothing where the tokens read the same side by side and a line break cannot matter, a line
// feed where one may, a space where the two would join.
#pragma once

#include <string_view>

#include "engine/script/js_token.h"

namespace tersanova::script {

// Whether a and b, written with nothing between them, would be read otherwise: as one token
// (a + +b, 1 .x, a - -b, a ?. 5) or as a comment (a / /re/).
bool MustSeparate(const Token& a, const Token& b);

// Whether `next`, written right after the output so far (of which `written` is the end), would
// make or begin a marker across the join: an HTML-like comment ("<!--", "-->": a < !--b,
// a-- >b) or, in a script inside a page, a tag the page's parser reads ("<script", "</script",
// without regard to case).
bool JoinsIntoMarker(std::string_view written, std::string_view next, bool inline_script);

// The quick look before it: whether a marker may go on from `last` (the last byte written) to
// `first` (next's first byte), as one must to be made across the join.
inline bool MayJoinIntoMarker(char last, char first, bool inline_script) {
    const auto in = [](char c, std::string_view bytes) {
        return bytes.find(c) != std::string_view::npos;
    };
    if (inline_script) {
        const char lower_last = last >= 'A' && last <= 'Z' ? static_cast<char>(last + 32) : last;
        const char lower_first =
            first >= 'A' && first <= 'Z' ? static_cast<char>(first + 32) : first;
        return in(lower_last, "<!-/scrip") && in(lower_first, "!->/script");
    }
    return (last == '<' || last == '!' || last == '-') &&
           (first == '!' || first == '-' || first == '>');
}

// Whether a line break between a and b may change how the script is read: automatic semicolon
// insertion, the productions that allow no line break (after return, break, continue, throw,
// yield and async; before ++ and --), "-->" at a line's start. False only where the grammar is
// certain: after a punctuator that needs more to follow, or before one that cannot start a
// statement or a class member.
bool LineBreakMatters(const Token& a, const Token& b);

}  // namespace tersanova::script
