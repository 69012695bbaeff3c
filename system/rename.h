// Giving a file another name in its folder without ever replacing what stands under that name.
#pragma once

namespace tersanova {

// Renames `from` to `to` (both in the folder open on `folder`) only when `to` is free: fails with
// EEXIST otherwise. Where the file system cannot promise that in one step (renameat2's
// RENAME_NOREPLACE), a hard link and an unlink do it; where it has no hard links either (FAT), the
// name is looked at right before a plain rename. False on failure; errno tells why.
bool RenameNoReplace(int folder, const char* from, const char* to);

}  // namespace tersanova
