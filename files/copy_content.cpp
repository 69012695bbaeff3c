#include "files/copy_content.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "system/file_descriptor.h"

namespace tersanova {

bool CopyContent(int from, int to, std::uint64_t length) {
    if (length == 0) {
        return true;
    }
    if (::ioctl(to, FICLONE, from) == 0) {
        return true;
    }
    loff_t in = 0;
    loff_t out = 0;
    while (static_cast<std::uint64_t>(in) < length) {
        const ssize_t n =
            ::copy_file_range(from, &in, to, &out,
                              static_cast<std::size_t>(length - static_cast<std::uint64_t>(in)), 0);
        if (n > 0) {
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0 || errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            break;  // the rest by hand
        }
        return false;
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    while (static_cast<std::uint64_t>(in) < length) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(buffer.size(), length - static_cast<std::uint64_t>(in)));
        const ssize_t got = ReadAt(from, buffer.data(), want, in);
        if (got <= 0) {
            if (got == 0) {
                errno = EIO;  // shorter than it was
            }
            return false;
        }
        if (WriteAt(to, buffer.data(), static_cast<std::size_t>(got), out) !=
            static_cast<std::size_t>(got)) {
            return false;
        }
        in += got;
        out += got;
    }
    return true;
}

}  // namespace tersanova
