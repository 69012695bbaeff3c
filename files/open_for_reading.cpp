#include "files/open_for_reading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "files/save_backup.h"
#include "system/exceptions.h"
#include "system/file_lock.h"

namespace tersanova {

FileDescriptor OpenForReading(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        throw EFOpenError(path);
    }
    // Only a regular file is opened: a FIFO, a socket or a device is refused from stat, before
    // an open could block, or take data meant for someone else.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
        throw EFOpenError(path);
    }
    // O_NONBLOCK keeps a FIFO swapped in meanwhile from stalling the open.
    FileDescriptor file = OpenFile(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw EFOpenError(path);
    }
    // What an interrupted store left of the file goes back before anything else is done with it.
    RestoreLeftoverBackup(file.Get(), false, path);
    if (!TryLockFile(file.Get(), LockKind::Shared)) {
        throw EFOpenError(path);
    }
    return file;
}

}  // namespace tersanova
