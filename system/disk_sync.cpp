#include "system/disk_sync.h"

#include <fcntl.h>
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

bool WaitForWriteback(int fd) {
    int result;
    do {
        result = ::sync_file_range(
            fd, 0, 0,
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    } while (result != 0 && errno == EINTR);
    // A file system that cannot do it has a flush that does more.
    return result == 0 || ((errno == ESPIPE || errno == EINVAL) && SyncFile(fd, true));
}

void StartWriteback(int fd) { ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

namespace {

// Calls act(fd) for the first descriptor of each distinct key (key_of its fstat). False when a
// descriptor could not be looked at or one act failed; the others are done all the same.
template <typename KeyOf, typename Act>
bool EachDistinct(const std::vector<int>& fds, KeyOf key_of, Act act) {
    std::vector<decltype(key_of(std::declval<const struct stat&>()))> done;
    bool ok = true;
    for (const int fd : fds) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            ok = false;
            continue;
        }
        const auto key = key_of(info);
        if (std::find(done.begin(), done.end(), key) == done.end()) {
            done.push_back(key);
            ok = act(fd) && ok;
        }
    }
    return ok;
}

}  // namespace

bool SyncFileSystems(const std::vector<int>& fds) {
    return EachDistinct(
        fds, [](const struct stat& info) { return info.st_dev; },
        [](int fd) { return ::syncfs(fd) == 0; });
}

bool SyncFolders(const std::vector<int>& folders) {
    return EachDistinct(
        folders, [](const struct stat& info) { return std::pair(info.st_dev, info.st_ino); },
        [](int fd) { return SyncFile(fd); });
}

}  // namespace tersanova
