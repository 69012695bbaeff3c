/*
 * Passes a text through unchanged and turns the position where reading stopped into a line number.
 */
#include "engine/script/read_result.h"

#include <algorithm>
#include <cstring>

namespace tersanova {

ReadResult KeptAsIs(const char* src, std::size_t n, char* dst, const char* why, std::size_t at) {
    if (n > 0) std::memcpy(dst, src, n);
    return {n, why, 1 + static_cast<std::size_t>(std::count(src, src + std::min(at, n), '\n'))};
}

}  // namespace tersanova
