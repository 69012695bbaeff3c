// Opening a file to read its text.
#pragma once

#include <string>

#include "system/file_descriptor.h"

namespace tersanova {

// Opens a regular file for reading with a shared lock, so that nobody writes it meanwhile.
// Throws EFOpenError when it cannot be opened or locked or is no regular file.
FileDescriptor OpenForReading(const std::string& path);

}  // namespace tersanova
