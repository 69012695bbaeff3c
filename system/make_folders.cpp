#include "system/make_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace tersanova {
namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// Opens (making it when missing) the folder `name` in the folder open on `folder`.
int OpenOrMake(int folder, const std::string& name) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(folder, name.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) {
        if (::mkdirat(folder, name.c_str(), 0777) != 0 && errno != EEXIST) {
            return -1;
        }
        fd = ::openat(folder, name.c_str(), kFlags);
    }
    return fd;
}

}  // namespace

bool MakeFolders(const std::string& path) {
    if (IsFolder(path)) {
        return true;
    }
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') {
            const std::string part = path.substr(0, at);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    return IsFolder(path);
}

FileDescriptor OpenFoldersBelow(int base, std::string_view relative) {
    FileDescriptor folder(::openat(base, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    while (folder.IsOpen() && !relative.empty()) {
        const std::size_t slash = relative.find('/');
        const std::string part(relative.substr(0, slash));
        relative.remove_prefix(slash == std::string_view::npos ? relative.size() : slash + 1);
        if (part.empty() || part == "." || part == "..") {
            errno = EINVAL;
            return FileDescriptor();
        }
        folder = FileDescriptor(OpenOrMake(folder.Get(), part));
    }
    return folder;
}

}  // namespace tersanova
