#include "files/open_for_reading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/file_identity.h"
#include "files/file_place.h"
#include "files/interrupted_save.h"
#include "system/exceptions.h"
#include "system/file_lock.h"

namespace tersanova {
namespace {

// A missing file whose old self a stopped store left moved aside: the message says where it is.
void ThrowIfMovedAside(const std::string& path, int error) {
    if (error != ENOENT) {
        return;
    }
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    const FileDescriptor open_folder = OpenFile(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const std::string aside = AsideNameFor(name);
    struct stat info {};
    if (open_folder.IsOpen() &&
        ::fstatat(open_folder.Get(), aside.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        throw EFOpenError(path, InterruptedSaveReason(aside));
    }
}

// A folder says so as the system would; a FIFO, a socket or a device in words of our own.
EFOpenError NotARegularFile(const std::string& path, const struct stat& info) {
    if (S_ISDIR(info.st_mode)) {
        return EFOpenError(path, EISDIR);
    }
    return EFOpenError(path, std::string("not a regular file"));
}

}  // namespace

FileDescriptor OpenForReading(const std::string& path, struct stat& info) {
    if (path.find('\0') != std::string::npos) {
        throw EFOpenError(path, EINVAL);
    }
    // Only a regular file is opened: a FIFO, a socket or a device is refused from what the path
    // names, before an open could block or take data meant for someone else.
    struct stat named {};
    std::optional<FilePlace> place;
    if (!LookAt(path, named, place)) {
        const int error = errno;
        ThrowIfMovedAside(path, error);
        throw EFOpenError(path, error);
    }
    if (!S_ISREG(named.st_mode)) {
        throw NotARegularFile(path, named);
    }
    // Opened where it was found (never through a link that took its name since), else by the
    // path. O_NONBLOCK keeps a FIFO swapped in meanwhile from stalling the open. Reading changes
    // no time of the file where the system allows (the owner's own files).
    const auto open = [&](int flags) {
        flags |= O_RDONLY | O_NOCTTY | O_NONBLOCK;
        return place ? FileDescriptor(::openat(place->folder.Get(), place->name.c_str(),
                                               flags | O_NOFOLLOW | O_CLOEXEC))
                     : OpenFile(path.c_str(), flags);
    };
    FileDescriptor file = open(O_NOATIME);
    if (!file.IsOpen() && errno == EPERM) {
        file = open(0);
    }
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0) {
        throw EFOpenError(path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw NotARegularFile(path, info);
    }
    // A file whose rewrite was interrupted is the user's to look at: its old bytes are beside it
    // (or, marked on the file itself, beside another of its names).
    if (const std::string copy = MarkedCopyOf(file.Get()); !copy.empty()) {
        throw EFOpenError(path, InterruptedSaveReason(copy));
    }
    if (info.st_nlink > 0) {
        if (!SameInode(info, named)) {
            place = PlaceOf(file.Get(), info, path);  // another file took the name meanwhile
        }
        if (place) {
            const std::string left = InterruptedSaveOf(place->folder.Get(), place->name);
            if (!left.empty()) {
                throw EFOpenError(path, InterruptedSaveReason(left));
            }
        }
    }
    if (!TryLockFile(file.Get(), LockKind::Shared)) {
        throw EFOpenError(path, errno);
    }
    return file;
}

}  // namespace tersanova
