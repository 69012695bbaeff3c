// Rewriting a file in place, for the files that a new file taking their name would not be the
// same file to (an owner a new file cannot be given: another user's file in a folder one may
// write).
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace tersanova {

// Rewrites the file open on `file` (read-write, locked exclusively by the caller), named `name` in
// the folder open on `folder`, with exactly `text`. Its old bytes first go to a visible copy beside
// it (interrupted_save.h), which with `durable` is on the disk before the file is touched, and
// which goes once the new bytes are. While it is rewritten the file carries the program's mark
// (program_marks.h), so that a run through any of its names leaves it alone; a file with more
// than one name is refused where it cannot be marked. The caller holds a write lease where the
// system grants one, so that no other program opens the file meanwhile. A write that fails puts the
// old bytes back from the copy at once; only when even that fails do the copy and the mark stay,
// and the error says so. `path` is for messages. Throws EFCreateError or EWriteError.
void RewriteInPlace(int folder, const std::string& name, int file, const struct stat& info,
                    std::string_view text, bool durable, const std::string& path);

}  // namespace tersanova
