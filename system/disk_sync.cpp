#include "system/disk_sync.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tersanova {

bool SyncFile(int fd, bool data_only) {
    int result;
    do {
        result = data_only ? ::fdatasync(fd) : ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool SyncFileSystems(const std::vector<int>& fds) {
    std::vector<dev_t> done;
    bool ok = true;
    for (const int fd : fds) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            ok = false;
            continue;
        }
        if (std::find(done.begin(), done.end(), info.st_dev) == done.end()) {
            done.push_back(info.st_dev);
            ok = ::syncfs(fd) == 0 && ok;
        }
    }
    return ok;
}

bool SyncFolders(const std::vector<int>& folders) {
    std::vector<std::pair<dev_t, ino_t>> done;
    bool ok = true;
    for (const int fd : folders) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            ok = false;
            continue;
        }
        const std::pair<dev_t, ino_t> key{info.st_dev, info.st_ino};
        if (std::find(done.begin(), done.end(), key) == done.end()) {
            done.push_back(key);
            ok = SyncFile(fd) && ok;
        }
    }
    return ok;
}

}  // namespace tersanova
