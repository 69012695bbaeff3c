#include "cli/site_sheets.h"

namespace tersanova::cli {

std::unique_ptr<SiteStyleSheets> SiteSheetsFor(const Options& options) {
    if (options.profile != Profile::Safe) return nullptr;
    return std::make_unique<SiteStyleSheets>(
        SiteStyleOptions{options.site_root, options.ignore_remote_sheets});
}

std::vector<std::string> UnreadSheetMessages(const SiteStyleSheets& sheets) {
    std::vector<std::string> messages;
    for (const UnreadSheet& sheet : sheets.Unread()) {
        messages.push_back(sheet.page + ": cannot read style sheet '" + sheet.href +
                           "'; the page keeps its whitespace as written");
    }
    return messages;
}

}  // namespace tersanova::cli
