#include "system/make_folders.h"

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

}  // namespace tersanova
