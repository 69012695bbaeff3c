#include "system/file_lock.h"

#include <fcntl.h>

#include <cerrno>

namespace tersanova {

bool TryLockFile(int fd, LockKind kind) {
    struct flock lock {};
    lock.l_type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end of the file, however long it grows
    lock.l_pid = 0;  // required for open-file-description locks
    int result;
    do {
        result = ::fcntl(fd, F_OFD_SETLK, &lock);
    } while (result < 0 && errno == EINTR);
    if (result != 0 && (errno == EAGAIN || errno == EACCES)) {
        errno = EBUSY;  // held by another open: "busy" says it better than "try again"
    }
    return result == 0;
}

}  // namespace tersanova
