// What a file is besides its bytes: owner, group, permission bits, inode flags and extended
// attributes (ACLs, security labels, user attributes). A new file that is to replace another takes
// all of them.
#pragma once

#include <sys/stat.h>

namespace tersanova {

// Gives the new, still empty file open on `to` the owner, group, inode flags (chattr's d, A, S, c,
// s, u, C, ...) and extended attributes of the file open on `from` (described by from_info), and
// drops extended attributes `to` has that `from` has not; the program's own marks are never
// carried. The permission bits are not given here: the new file keeps 0600 until right before it
// takes its name (NewFile::TakeName, NewFile::SwapNames). False when one of them cannot be given
// (errno tells why): a new file with that result would not be the same file to its users.
bool GiveAttributes(int from, const struct stat& from_info, int to);

}  // namespace tersanova
