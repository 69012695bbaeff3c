// Making folders: a folder and the folders above it that are missing, as "mkdir -p" does, and the
// folders of a path below an open folder, without ever following a link on the way.
#pragma once

#include <string>
#include <string_view>

#include "system/file_descriptor.h"

namespace tersanova {

// Makes the folder at path and every missing folder above it (mode 0777 less the umask). True
// when path names a folder on return, one made or one already there; false otherwise, with errno
// telling why (ENOTDIR when a name on the way is something else than a folder).
bool MakeFolders(const std::string& path);

// Opens the folder `relative` (names joined by "/") below the folder open on `base`, one name at
// a time, making the missing ones, and never following a symbolic link below `base`. An empty
// `relative` opens `base` itself. Not open on failure, errno telling why: ELOOP or ENOTDIR where a
// link or a file stands for a folder, EINVAL for an empty, "." or ".." name.
FileDescriptor OpenFoldersBelow(int base, std::string_view relative);

}  // namespace tersanova
