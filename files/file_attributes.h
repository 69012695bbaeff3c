// What a file is besides its bytes: owner, group, permission bits and extended attributes (ACLs,
// security labels, user attributes). A new file that is to replace another takes all of them.
#pragma once

#include <sys/stat.h>

namespace tersanova {

// Gives the file open on `to` the owner, group, permission bits and extended attributes of the
// file open on `from` (described by from_info), and drops extended attributes `to` has that
// `from` has not. False when one of them cannot be given (errno tells why): a new file with
// that result would not be the same file to its users.
bool GiveAttributes(int from, const struct stat& from_info, int to);

}  // namespace tersanova
