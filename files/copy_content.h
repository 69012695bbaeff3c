// Copying a file's bytes into another file, inside the kernel where the system allows.
#pragma once

#include <cstdint>

namespace tersanova {

// Copies bytes [0, length) of from into to at the same places: shared blocks where the file
// system offers them (a reflink), an in-kernel copy, or reads and writes. False on failure
// (errno tells why).
bool CopyContent(int from, int to, std::uint64_t length);

}  // namespace tersanova
