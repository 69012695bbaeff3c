// Opening a file to read its text.
#pragma once

#include <sys/stat.h>

#include <string>

#include "system/file_descriptor.h"

namespace tersanova {

// Opens a regular file for reading with a shared lock, so that nobody writes it meanwhile, and
// fills `info` with what fstat said of it once open (before the lock: a change it missed shows as
// one since). Throws EFOpenError when it cannot be opened or locked or is no regular file.
FileDescriptor OpenForReading(const std::string& path, struct stat& info);

}  // namespace tersanova
