// The site style sheets a run reads for the safe profile, made from the options, and what -v
// says of those that could not be read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/options.h"
#include "files/site_style_sheets.h"

namespace tersanova::cli {

// The sheets of a run; none under --classic, whose rule reads no style.
std::unique_ptr<SiteStyleSheets> SiteSheetsFor(const Options& options);

// One message for each sheet that could not be read: its page keeps its whitespace.
std::vector<std::string> UnreadSheetMessages(const SiteStyleSheets& sheets);

}  // namespace tersanova::cli
