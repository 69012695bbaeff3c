// Whether a file already holds given bytes, compared byte for byte: a store that would write the
// same bytes again leaves the file alone. Only the bytes tell, not lengths or times.
#pragma once

#include <cstdint>
#include <string_view>

namespace tersanova {

// True when the file open on fd holds exactly the bytes of text, no more and no fewer.
bool HoldsText(int fd, std::string_view text);

// True when the file open on fd holds exactly the first length bytes of the file open on from.
bool HoldsCopy(int fd, int from, std::uint64_t length);

}  // namespace tersanova
