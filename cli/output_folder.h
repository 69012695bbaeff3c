// The output folder of --output: where the mirrored trees go, checked against the sources.
#pragma once

#include "cli/options.h"

namespace tersanova::cli {

// Refuses an output folder that is one of the folders walked (-r) or lies anywhere inside one,
// and one that is the folder of a file operand, so that nothing written can land on a source.
// Folders are compared by device and inode up the output folder's real path (through "..", not
// by their names), so links and other spellings of a path are seen through; for an output
// folder not made yet its nearest existing folder counts. Throws UsageError.
void CheckOutputFolder(const Options& options);

// Makes the output folder and the folders above it that are missing. Throws Exception
// ("Cannot create folder DIR") with the system's reason.
void MakeOutputFolder(const std::string& folder);

}  // namespace tersanova::cli
