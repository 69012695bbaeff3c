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
        FileDescriptor next(OpenAt(base, std::string(path.substr(0, cut)).c_str(),
                                   O_PATH | O_DIRECTORY, 0));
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

ssize_t ReadAt(int fd, char* buffer, std::size_t n, off_t offset) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, buffer + done, n - done, offset + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

std::size_t WriteAt(int fd, const char* buffer, std::size_t n, off_t offset) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put =
            ::pwrite(fd, buffer + done, n - done, offset + static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (put == 0) {
            // Nothing taken and no error: the device is full in all but name.
            errno = ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    return done;
}

}  // namespace tersanova
