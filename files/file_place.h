// Where a file lives: the folder that holds it and its name there, links resolved, so that a new
// file can be made beside it and take its name.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "system/file_descriptor.h"

namespace tersanova {

struct FilePlace {
    FileDescriptor folder;  // open for reading, so that it can be flushed
    std::string name;       // the file's own name in it, never a link
};

// The folder part of a path ("." without a slash, "/" for a name at the root) and its last name.
void SplitPath(const std::string& path, std::string& folder, std::string& name);

// The place of the file open on fd (`file` is what fstat said of it), which `path` named (through
// links or not). Empty when the file has no name any more, or its place cannot be told; errno
// tells why.
std::optional<FilePlace> PlaceOf(int fd, const struct stat& file, const std::string& path);

// Looks at what `path` names, links followed, without opening it: a FIFO or a device is never
// opened, and a path longer than PATH_MAX is reached too. Fills `info`, and for a regular file
// `place`, where it lives (empty when that cannot be told; errno then tells why, as PlaceOf).
// False when nothing can be looked at under the path; errno tells why.
bool LookAt(const std::string& path, struct stat& info, std::optional<FilePlace>& place);

}  // namespace tersanova
