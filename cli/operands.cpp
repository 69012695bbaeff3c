#include "cli/operands.h"

#include <sys/stat.h>

#include "cli/folder_walk.h"

namespace tersanova::cli {
namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<WorkItem> ExpandOperands(const Options& options) {
    std::vector<WorkItem> items;
    if (options.operands.empty()) {
        items.push_back({WorkItem::Kind::StandardInput, "-"});
    }
    for (const std::string& operand : options.operands) {
        if (operand == "-") {
            items.push_back({WorkItem::Kind::StandardInput, "-"});
        } else if (options.recursive && IsFolder(operand)) {
            for (FoundFile& found : FindKnownFiles(operand)) {
                items.push_back({found.unreadable_folder ? WorkItem::Kind::UnreadableFolder
                                                         : WorkItem::Kind::File,
                                 std::move(found.path)});
            }
        } else {
            items.push_back({WorkItem::Kind::File, operand});
        }
    }
    return items;
}

}  // namespace tersanova::cli
