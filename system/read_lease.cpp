#include "system/read_lease.h"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>

namespace tersanova {

ReadLease::~ReadLease() {
    if (fd_ >= 0) {
        ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    }
}

ReadLease::Result ReadLease::Take(int read_only_fd) {
    if (::fcntl(read_only_fd, F_SETSIG, SIGURG) != 0) {
        return Result::Unavailable;
    }
    if (::fcntl(read_only_fd, F_SETLEASE, F_RDLCK) == 0) {
        fd_ = read_only_fd;
        return Result::Held;
    }
    return errno == EAGAIN ? Result::Writers : Result::Unavailable;
}

bool ReadLease::Broken() const { return fd_ >= 0 && ::fcntl(fd_, F_GETLEASE) != F_RDLCK; }

}  // namespace tersanova
