#include "system/file_lease.h"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>

namespace tersanova {

FileLease::~FileLease() {
    if (fd_ >= 0) {
        ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    }
}

FileLease::Result FileLease::Take(int fd, int kind) {
    if (::fcntl(fd, F_SETSIG, SIGURG) != 0) {
        return Result::Unavailable;
    }
    if (::fcntl(fd, F_SETLEASE, kind) == 0) {
        fd_ = fd;
        kind_ = kind;
        return Result::Held;
    }
    return errno == EAGAIN ? Result::Conflict : Result::Unavailable;
}

FileLease::Result FileLease::TakeForReading(int read_only_fd) {
    return Take(read_only_fd, F_RDLCK);
}

FileLease::Result FileLease::TakeForWriting(int writable_fd) { return Take(writable_fd, F_WRLCK); }

bool FileLease::Broken() const { return fd_ >= 0 && ::fcntl(fd_, F_GETLEASE) != kind_; }

}  // namespace tersanova
