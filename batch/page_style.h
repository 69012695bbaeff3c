// What a page's site style sheets say of it, for the job that filters it.
#pragma once

#include <optional>
#include <string_view>

#include "batch/file_job.h"
#include "engine/filter_choice.h"
#include "engine/safe_state.h"

namespace tersanova::batch {

// The style of the job's page: nothing unless it goes through the safe markup filter and the
// settings read site style sheets. `page` holds its bytes, or none when the page is to be read
// for it. A walked page's tree is the folder walked; a page named alone has its own folder.
PageStyle PageStyleOf(const FileJob& job, FilterKind kind, const FileSettings& settings,
                      std::optional<std::string_view> page);

}  // namespace tersanova::batch
