// Storing the holder's text over a file: a durable store of one file (save_group.h). The file is
// rewritten in place, so it stays the same file: same inode, owner, mode and links, and a
// symbolic link keeps pointing at it.
#include <new>
#include <string>

#include "files/save_group.h"
#include "files/text_file.h"
#include "system/exceptions.h"

namespace tersanova {

void SaveTextFile(const std::string& path, const TextHolder& holder) {
    try {
        SaveText(path, holder.Read(), holder.Source(), Durability::Synced);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

}  // namespace tersanova
