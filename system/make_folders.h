// Making a folder and the folders above it that are missing, as "mkdir -p" does.
#pragma once

#include <string>

namespace tersanova {

// Makes the folder at path and every missing folder above it (mode 0777 less the umask). True
// when path names a folder on return, one made or one already there; false otherwise, with errno
// telling why (ENOTDIR when a name on the way is something else than a folder).
bool MakeFolders(const std::string& path);

}  // namespace tersanova
