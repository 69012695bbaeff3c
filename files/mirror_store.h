// Writing one file of a mirrored tree: a new file below an output folder, written whole beside
// its place and renamed into it, so that nobody ever sees it half-written.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "files/save_group.h"

namespace tersanova {

struct MirrorTarget {
    std::string root;      // the output folder as given; it is followed if it is a link
    std::string relative;  // the path below root, names joined by "/"; no "." or ".." names
    mode_t mode = 0644;    // permission bits the file gets
    struct timespec atime {};
    struct timespec mtime {};
    // The file the bytes come from: never replaced, even when reached through the output folder.
    dev_t source_device = 0;
    ino_t source_inode = 0;

    // The path messages show: root and relative joined.
    std::string Path() const;
};

// Writes bytes as the file root/relative. The folders below root are made as needed, each
// reached without following a symbolic link (a link planted below root is refused, never
// written through); the bytes go to a new temporary file in the same folder, which gets the
// mode and times and then takes the name (replacing a file or link of that name, never what a
// link points to). With Durability::Synced the file and its folder are on the disk on return.
// Throws EFCreateError (with the system's reason) or EWriteError; a failed write leaves nothing
// behind and the name as it was.
void WriteMirrorFile(const MirrorTarget& target, std::string_view bytes, Durability durability);

// The same with the first length bytes of the open file from, copied in the kernel where the
// system allows.
void CopyMirrorFile(const MirrorTarget& target, int from, std::uint64_t length,
                    Durability durability);

}  // namespace tersanova
