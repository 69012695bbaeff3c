#include "files/open_for_reading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/save_backup.h"
#include "system/exceptions.h"
#include "system/file_lock.h"

namespace tersanova {

FileDescriptor OpenForReading(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        throw EFOpenError(path, EINVAL);
    }
    // Only a regular file is opened: a FIFO, a socket or a device is refused from what the path
    // names, before an open could block or take data meant for someone else. An O_PATH descriptor
    // does neither, and reaches a path longer than PATH_MAX too.
    {
        const FileDescriptor named = OpenFile(path.c_str(), O_PATH);
        struct stat info {};
        if (!named.IsOpen() || ::fstat(named.Get(), &info) != 0) {
            throw EFOpenError(path, errno);
        }
        if (!S_ISREG(info.st_mode)) {
            throw EFOpenError(path, S_ISDIR(info.st_mode) ? EISDIR : 0);
        }
    }
    // O_NONBLOCK keeps a FIFO swapped in meanwhile from stalling the open.
    FileDescriptor file = OpenFile(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0) {
        throw EFOpenError(path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw EFOpenError(path, S_ISDIR(info.st_mode) ? EISDIR : 0);
    }
    // What an interrupted store left of the file goes back before anything else is done with it.
    RestoreLeftoverBackup(file.Get(), false, path);
    if (!TryLockFile(file.Get(), LockKind::Shared)) {
        throw EFOpenError(path, errno);
    }
    return file;
}

}  // namespace tersanova
