#include "files/same_bytes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "system/file_descriptor.h"

namespace tersanova {
namespace {

// True when the file's length (in info) is `length` and its bytes are those that
// reads(buffer, n, offset) gives piece by piece. Anything that cannot be read counts as different.
template <typename Reads>
bool Holds(int fd, const struct stat& info, std::uint64_t length, Reads&& reads) {
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) != length) {
        return false;
    }
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    const auto mine = std::make_unique_for_overwrite<char[]>(kPiece);
    const auto theirs = std::make_unique_for_overwrite<char[]>(kPiece);
    for (std::uint64_t offset = 0; offset < length;) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, length - offset));
        const auto at = static_cast<off_t>(offset);
        if (ReadAt(fd, mine.get(), want, at) != static_cast<ssize_t>(want) ||
            !reads(theirs.get(), want, at) || std::memcmp(mine.get(), theirs.get(), want) != 0) {
            return false;
        }
        offset += want;
    }
    return true;
}

}  // namespace

bool HoldsText(int fd, const struct stat& info, std::string_view text) {
    return Holds(fd, info, text.size(), [text](char* buffer, std::size_t n, off_t offset) {
        text.copy(buffer, n, static_cast<std::size_t>(offset));
        return true;
    });
}

bool HoldsCopy(int fd, const struct stat& info, int from, std::uint64_t length) {
    return Holds(fd, info, length, [from](char* buffer, std::size_t n, off_t offset) {
        return ReadAt(from, buffer, n, offset) == static_cast<ssize_t>(n);
    });
}

}  // namespace tersanova
