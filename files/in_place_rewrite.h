// Rewriting a file in place, for the files that a new file taking their name would not be the
// same file to (more than one link, an owner or attribute a new file cannot be given).
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace tersanova {

// Rewrites the file open on `file` (read-write, locked exclusively by the caller), named `name` in
// the folder open on `folder`, with exactly `text`. Its old bytes first go to a visible copy beside
// it (interrupted_save.h), which with `durable` is on the disk before the file is touched, and
// which goes once the new bytes are. A write that fails puts the old bytes back from the copy at
// once; only when even that fails is the copy left, and the error says so. `path` is for messages.
// Throws EFCreateError or EWriteError.
void RewriteInPlace(int folder, const std::string& name, int file, const struct stat& info,
                    std::string_view text, bool durable, const std::string& path);

}  // namespace tersanova
