// The files of the command line, in batch order.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli/options.h"

namespace tersanova::cli {

// One thing to work on, in batch order.
struct WorkItem {
    enum class Kind { File, StandardInput, UnreadableFolder };
    Kind kind = Kind::File;
    std::string path;  // "-" for standard input
    int error = 0;     // errno when the walk could not read the folder or look at the file
    bool page = true;      // false: an other file of a mirrored tree, copied as it is
    std::string relative;  // its place below the output folder
    struct stat info {};   // mode and times as found
};

// The files of the command line in batch order: operands as given, folders (with --recursive)
// replaced by the files of the chosen types below them, each file once; no operand means
// standard input. See FindFiles.
std::vector<WorkItem> ExpandOperands(const Options& options);

}  // namespace tersanova::cli
