#include "system/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/vfs.h>

#include <cerrno>

namespace tersanova {
namespace {

// The record lock over the whole file, of the open file description.
int SetRecordLock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end of the file, however long it grows
    lock.l_pid = 0;  // required for open-file-description locks
    int result;
    do {
        result = ::fcntl(fd, F_OFD_SETLK, &lock);
    } while (result < 0 && errno == EINTR);
    return result;
}

int SetWholeFileLock(int fd, int operation) {
    int result;
    do {
        result = ::flock(fd, operation | LOCK_NB);
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace

WholeFileLocks WholeFileLocksOf(int fd) {
    // The file systems that make whole-file (flock) locks out of record locks.
    constexpr long kNfs = 0x6969;
    constexpr long kSmb = 0x517B;
    constexpr long kCifs = 0xFF534D42;
    constexpr long kSmb2 = 0xFE534D42;
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return WholeFileLocks::Apart;
    const long type = static_cast<long>(info.f_type);
    const bool record = type == kNfs || type == kSmb || type == kCifs || type == kSmb2;
    return record ? WholeFileLocks::AsRecordLocks : WholeFileLocks::Apart;
}

bool TryLockFile(int fd, LockKind kind) { return TryLockFile(fd, kind, WholeFileLocksOf(fd)); }

bool TryLockFile(int fd, LockKind kind, WholeFileLocks way) {
    const bool shared = kind == LockKind::Shared;
    bool locked = SetRecordLock(fd, shared ? F_RDLCK : F_WRLCK) == 0;
    if (locked && way == WholeFileLocks::Apart) {
        locked = SetWholeFileLock(fd, shared ? LOCK_SH : LOCK_EX) == 0;
        if (!locked) {
            const int error = errno;
            SetRecordLock(fd, F_UNLCK);
            errno = error;
        }
    }
    if (!locked && (errno == EAGAIN || errno == EACCES || errno == EWOULDBLOCK)) {
        errno = EBUSY;  // held by another open: "busy" says it better than "try again"
    }
    return locked;
}

}  // namespace tersanova
