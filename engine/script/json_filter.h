// The safe profile's JSON filter: the whitespace between tokens goes; strings, numbers and the
// literals stay byte for byte. A text that is not one JSON value (RFC 8259) is copied as it is,
// and ReadResult says why. A byte order mark at the start stays.
#pragma once

#include <cstddef>

#include "engine/script/read_result.h"

namespace tersanova {

// Filters src[0, n) into dst, which has room for n bytes (the output is never longer).
ReadResult FilterJson(const char* src, std::size_t n, char* dst);

}  // namespace tersanova
