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

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/safe_state.h"

namespace tersanova {

// The hrefs of the style sheets a page links and the @import targets in it, as written
// (references such as &amp; made characters), in their order.
std::vector<std::string> LinkedStyleSheets(std::string_view page);

// The same, the page given a piece at a time: only what may run on into the next piece (a link
// tag or an @import not yet ended, and the few bytes that may begin one) is held.
class LinkedSheetsFinder {
  public:
    void Add(std::string_view piece);
    // The page has ended: its sheets, as LinkedStyleSheets gives them. Starts over.
    std::vector<std::string> Finish();

  private:
    // Reads what starts in text before the place it returns, from which the text is held.
    std::size_t Scan(std::string_view text, bool last);

    std::string carried_;
    std::size_t held_ = 0;  // what the last look held back
    std::vector<std::string> links_;
    std::vector<std::string> imports_;
};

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
