// What a site's own style sheets tell the safe profile about a page: which elements a linked
// sheet may make keep their whitespace as written. Pure text work; files/ finds and reads the
// sheets and hands their text here.
//
// A page's sheets are the hrefs of its <link> elements whose rel holds "stylesheet", and the
// targets of any @import in its text (over-reading a sheet is safe: it can only keep more). A
// sheet's rules are read as a <style> element's are (engine/kernels/safe/keepers.h): a rule
// whose white-space (or white-space-collapse) keeps whitespace marks the class, id or element
// name of the last part of each selector; one that names none of them (*, attribute or
// pseudo-class alone), or cannot be read so, keeps whitespace in the whole page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/safe_state.h"

namespace tersanova {

// The hrefs of the style sheets a page links and the @import targets in it, as written
// (references such as &amp; made characters), in their order.
std::vector<std::string> LinkedStyleSheets(std::string_view page);

// What one style sheet says.
struct StyleSheetRules {
    bool keeps_everywhere = false;  // a rule keeps whitespace for every element, or is unreadable
    WhitespaceKeepers keepers;      // the elements its rules keep whitespace for
    std::vector<std::string> imports;  // the sheets it @imports, as written
};

StyleSheetRules ReadStyleSheet(std::string_view css);

// Adds a sheet's rules to a page's style; a page whose keepers overflow keeps all.
void AddSheet(PageStyle& page, const StyleSheetRules& sheet);

}  // namespace tersanova
