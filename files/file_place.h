// Where a file lives: the folder that holds it and its name there, links resolved, so that a new
// file can be made beside it and take its name.
#pragma once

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

// The place of the file open on fd, which `path` named (through links or not). Empty when the
// file has no name any more, or its place cannot be told; errno tells why.
std::optional<FilePlace> PlaceOf(int fd, const std::string& path);

}  // namespace tersanova
