// What a page's site style sheets say of it, for the job that filters it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/file_job.h"
#include "engine/filter_choice.h"
#include "engine/safe_state.h"

namespace tersanova::batch {

// The style of the job's page: nothing unless it goes through the safe markup filter and the
// settings read site style sheets (ReadsPageStyle). A walked page's tree is the folder walked; a
// page named alone has its own folder.
PageStyle PageStyleOf(const FileJob& job, FilterKind kind, const FileSettings& settings,
                      std::string_view page);
// The same, from the hrefs the page links (LinkedSheetsFinder), for a page read in pieces.
PageStyle PageStyleOfLinks(const FileJob& job, FilterKind kind, const FileSettings& settings,
                           const std::vector<std::string>& hrefs);
bool ReadsPageStyle(FilterKind kind, const FileSettings& settings);

}  // namespace tersanova::batch
