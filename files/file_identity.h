// What makes a file the one that was loaded: where it lives and how it stood when it was read.
#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace tersanova {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtime_seconds = 0;
    std::int64_t mtime_nanoseconds = 0;
    std::int64_t ctime_seconds = 0;
    std::int64_t ctime_nanoseconds = 0;

    static FileIdentity Of(const struct stat& info) {
        return {static_cast<std::uint64_t>(info.st_dev),
                static_cast<std::uint64_t>(info.st_ino),
                static_cast<std::uint64_t>(info.st_size < 0 ? 0 : info.st_size),
                static_cast<std::int64_t>(info.st_mtim.tv_sec),
                static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                static_cast<std::int64_t>(info.st_ctim.tv_sec),
                static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
    }

    // The same file (device and inode), whatever its content.
    bool SameFile(const struct stat& info) const {
        return device == static_cast<std::uint64_t>(info.st_dev) &&
               inode == static_cast<std::uint64_t>(info.st_ino);
    }

    // The same file, with the same size, modification and change time: nobody wrote it, cut it,
    // renamed it or changed its attributes since.
    bool Unchanged(const struct stat& info) const { return *this == Of(info); }

    bool operator==(const FileIdentity&) const = default;
};

// True when the two describe the same file (device and inode).
inline bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace tersanova
