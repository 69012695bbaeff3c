#include "system/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <string_view>
#include <utility>

namespace tersanova {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        // The descriptor is gone whatever close says, so it is never closed twice.
        ::close(fd_);
    }
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        FileDescriptor old(std::exchange(fd_, std::exchange(other.fd_, -1)));
    }
    return *this;
}

namespace {

int OpenAt(int folder, const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::openat(folder, path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::string_view WithoutLeadingSlashes(std::string_view path) {
    while (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    return path;
}

// A path too long for one call (a file deep in a tree), opened a piece at a time: each piece is
// whole names and shorter than PATH_MAX, resolved from the folder that the pieces before it
// reached, so the names mean what they mean in the whole path (links followed, ".." as it stands).
int OpenLongPath(std::string_view path, int flags, mode_t mode) {
    FileDescriptor folder;
    int base = AT_FDCWD;
    if (path.starts_with('/')) {
        folder = FileDescriptor(OpenAt(AT_FDCWD, "/", O_PATH | O_DIRECTORY, 0));
        if (!folder.IsOpen()) {
            return -1;
        }
        base = folder.Get();
    }
    path = WithoutLeadingSlashes(path);
    while (path.size() >= PATH_MAX) {
        const std::size_t cut = path.rfind('/', PATH_MAX - 1);
        if (cut == std::string_view::npos) {
            errno = ENAMETOOLONG;  // one name longer than any the system takes
            return -1;
        }
        FileDescriptor next(
            OpenAt(base, std::string(path.substr(0, cut)).c_str(), O_PATH | O_DIRECTORY, 0));
        if (!next.IsOpen()) {
            return -1;
        }
        folder = std::move(next);
        base = folder.Get();
        path = WithoutLeadingSlashes(path.substr(cut));
    }
    return OpenAt(base, std::string(path).c_str(), flags, mode);
}

}  // namespace

FileDescriptor OpenFile(const char* path, int flags, mode_t mode) {
    int fd = OpenAt(AT_FDCWD, path, flags, mode);
    if (fd < 0 && errno == ENAMETOOLONG) {
        fd = OpenLongPath(path, flags, mode);
    }
    return FileDescriptor(fd);
}

FileDescriptor Reopen(int fd, int flags) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return FileDescriptor(OpenAt(AT_FDCWD, self.c_str(), flags, 0));
}

namespace {

// Calls transfer(done) (a read or write of the bytes from `done` on, returning the count moved)
// until n bytes are moved, the end is reached or an error other than an interruption stops it.
// Returns the count moved, and whether an error stopped it (errno tells which).
template <typename Transfer>
std::pair<std::size_t, bool> Repeat(std::size_t n, Transfer transfer) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t moved = transfer(done);
        if (moved < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {done, true};
        }
        if (moved == 0) {
            break;
        }
        done += static_cast<std::size_t>(moved);
    }
    return {done, false};
}

ssize_t CountOrFailure(std::pair<std::size_t, bool> result) {
    return result.second ? -1 : static_cast<ssize_t>(result.first);
}

std::size_t CountWritten(std::pair<std::size_t, bool> result, std::size_t n) {
    if (!result.second && result.first < n) {
        // Nothing taken and no error: the device is full in all but name.
        errno = ENOSPC;
    }
    return result.first;
}

}  // namespace

ssize_t ReadAt(int fd, char* buffer, std::size_t n, off_t offset) {
    return CountOrFailure(Repeat(n, [&](std::size_t done) {
        return ::pread(fd, buffer + done, n - done, offset + static_cast<off_t>(done));
    }));
}

ssize_t ReadOn(int fd, char* buffer, std::size_t n) {
    return CountOrFailure(
        Repeat(n, [&](std::size_t done) { return ::read(fd, buffer + done, n - done); }));
}

std::size_t WriteAt(int fd, const char* buffer, std::size_t n, off_t offset) {
    return CountWritten(Repeat(n,
                               [&](std::size_t done) {
                                   return ::pwrite(fd, buffer + done, n - done,
                                                   offset + static_cast<off_t>(done));
                               }),
                        n);
}

std::size_t WriteOn(int fd, const char* buffer, std::size_t n) {
    return CountWritten(
        Repeat(n, [&](std::size_t done) { return ::write(fd, buffer + done, n - done); }), n);
}

bool Truncate(int fd, std::uint64_t length) {
    int result;
    do {
        result = ::ftruncate(fd, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace tersanova
