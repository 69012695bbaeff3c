#include "files/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/new_file.h"
#include "files/program_marks.h"
#include "system/file_descriptor.h"

namespace tersanova {
namespace {

// True when the file of that name is a leftover: a regular file with the mark that nobody holds
// (a running store keeps its files locked; flock needs no right to write).
bool IsLeftover(int folder, const char* name, struct stat& info) {
    const FileDescriptor file(
        ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return file.IsOpen() && ::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
           MarkOf(file.Get(), Mark::Temporary) && ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

void RemoveLeftovers(int folder) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) {
        return;
    }
    DIR* dir = ::fdopendir(listed);
    if (dir == nullptr) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) {
            continue;
        }
        if (!IsTemporaryName(entry->d_name)) {
            continue;
        }
        struct stat info {};
        struct stat named {};
        if (IsLeftover(folder, entry->d_name, info) &&
            ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == info.st_dev && named.st_ino == info.st_ino) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

}  // namespace tersanova
