#include "files/open_for_reading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "system/exceptions.h"
#include "system/file_lock.h"

namespace tersanova {

FileDescriptor OpenForReading(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        throw EFOpenError(path, EINVAL);
    }
    // O_NONBLOCK keeps a named pipe from stalling the open; it changes nothing for a regular file.
    FileDescriptor file = OpenFile(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (!file.IsOpen() || !TryLockFile(file.Get(), LockKind::Shared)) {
        throw EFOpenError(path, errno);
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        throw EFOpenError(path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw EFOpenError(path, S_ISDIR(info.st_mode) ? EISDIR : 0);
    }
    return file;
}

}  // namespace tersanova
