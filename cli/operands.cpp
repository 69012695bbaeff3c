#include "cli/operands.h"

#include "cli/folder_walk.h"

namespace tersanova::cli {
namespace {

WorkItem::Kind KindOf(FoundFile::Kind kind) {
    switch (kind) {
        case FoundFile::Kind::StandardInput:
            return WorkItem::Kind::StandardInput;
        case FoundFile::Kind::UnreadableFolder:
            return WorkItem::Kind::UnreadableFolder;
        case FoundFile::Kind::File:
            break;
    }
    return WorkItem::Kind::File;
}

}  // namespace

std::vector<WorkItem> ExpandOperands(const Options& options) {
    std::vector<WorkItem> items;
    for (FoundFile& found : FindFiles(options)) {
        items.push_back({KindOf(found.kind), std::move(found.path), found.error, found.page,
                         std::move(found.relative), found.info});
    }
    return items;
}

}  // namespace tersanova::cli
