// Whether a file already holds given bytes, compared byte for byte: a store that would write the
// same bytes again leaves the file alone. Only the bytes tell, not lengths or times.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

namespace tersanova {

// True when the file open on fd holds exactly the bytes of text, no more and no fewer. `info` is
// what fstat said of it, just before.
bool HoldsText(int fd, const struct stat& info, std::string_view text);

// True when the file open on fd holds exactly the first length bytes of the file open on from.
bool HoldsCopy(int fd, const struct stat& info, int from, std::uint64_t length);

}  // namespace tersanova
