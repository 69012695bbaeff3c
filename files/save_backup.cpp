#include "files/save_backup.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/copy_content.h"
#include "system/exceptions.h"
#include "system/file_lock.h"

namespace tersanova {
namespace {

constexpr char kMagic[8] = {'T', 'R', 'S', 'N', 'B', 'A', 'K', '1'};

// The trailer at the end of a backup; all fields in the machine's own byte order, as the backup
// is read back only on the machine that wrote it.
struct Trailer {
    char magic[8];
    std::uint64_t device;
    std::uint64_t inode;
    std::uint64_t length;
    std::int64_t mtime_seconds;
    std::int64_t mtime_nanoseconds;
    std::int64_t birth_seconds;
    std::int64_t birth_nanoseconds;
    std::uint64_t reserved;
    std::uint64_t check;
};
static_assert(sizeof(Trailer) == 80);

std::uint64_t CheckSum(const Trailer& trailer) {
    // FNV-1a over every field before the check sum.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&trailer);
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < offsetof(Trailer, check); ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    }
    return hash;
}

// The file's birth time where the file system keeps one; zero elsewhere. It tells a file from a
// later one that was given the same inode number.
struct timespec BirthTime(int fd) {
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_BTIME, &info) == 0 &&
        (info.stx_mask & STATX_BTIME) != 0) {
        return {static_cast<time_t>(info.stx_btime.tv_sec),
                static_cast<long>(info.stx_btime.tv_nsec)};
    }
    return {0, 0};
}

Trailer MakeTrailer(int page_fd, const struct stat& page, std::uint64_t length) {
    Trailer trailer{};
    std::memcpy(trailer.magic, kMagic, sizeof kMagic);
    trailer.device = static_cast<std::uint64_t>(page.st_dev);
    trailer.inode = static_cast<std::uint64_t>(page.st_ino);
    trailer.length = length;
    trailer.mtime_seconds = page.st_mtim.tv_sec;
    trailer.mtime_nanoseconds = page.st_mtim.tv_nsec;
    const struct timespec birth = BirthTime(page_fd);
    trailer.birth_seconds = birth.tv_sec;
    trailer.birth_nanoseconds = birth.tv_nsec;
    trailer.check = CheckSum(trailer);
    return trailer;
}

std::string BackupName(const struct stat& page) {
    char name[64];
    std::snprintf(name, sizeof name, ".tersanova-%llx-%llx.bak",
                  static_cast<unsigned long long>(page.st_dev),
                  static_cast<unsigned long long>(page.st_ino));
    return name;
}

FileDescriptor OpenFolder(const std::string& folder) {
    return OpenFile(folder.c_str(), O_RDONLY | O_DIRECTORY);
}

// The real folder of the file open on fd, links resolved; the folder of path when the system
// does not tell.
FileDescriptor PageFolder(int fd, const std::string& path) {
    std::array<char, 4096> target{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size() - 1);
    std::string real =
        n > 0 && target[0] == '/' ? std::string(target.data(), static_cast<std::size_t>(n)) : path;
    const std::size_t slash = real.rfind('/');
    if (slash == std::string::npos) {
        return OpenFolder(".");
    }
    return OpenFolder(slash == 0 ? "/" : real.substr(0, slash));
}

// The user's state folder for backups; created (private to the user) when create is true.
FileDescriptor StateFolder(bool create) {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.local/state";
    } else {
        return FileDescriptor();
    }
    const std::string folder = base + "/tersanova";
    if (create) {
        std::string partial;
        for (std::size_t at = 1; at != std::string::npos;) {
            at = folder.find('/', at + 1);
            partial = folder.substr(0, at);
            ::mkdir(partial.c_str(), 0700);
        }
    }
    return OpenFolder(folder);
}

bool SyncFile(int fd) {
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool Truncate(int fd, std::uint64_t length) {
    int result;
    do {
        result = ::ftruncate(fd, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

RestoreNotice restore_notice = nullptr;
SaveStepHook save_step_hook = nullptr;

// A backup found beside a file, with what its trailer says.
struct Found {
    FileDescriptor folder;
    std::string name;
    FileDescriptor file;
    Trailer trailer{};
};

enum class Verdict { Sound, Unfinished, Foreign };

Verdict Judge(int backup_fd, int page_fd, const struct stat& page, Trailer& trailer) {
    struct stat info {};
    if (::fstat(backup_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        (info.st_uid != ::geteuid() && info.st_uid != page.st_uid) ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return Verdict::Foreign;  // not made by a store of ours for this file's owner
    }
    if (info.st_size < static_cast<off_t>(sizeof(Trailer)) ||
        ReadAt(backup_fd, reinterpret_cast<char*>(&trailer), sizeof trailer,
               info.st_size - static_cast<off_t>(sizeof trailer)) !=
            static_cast<ssize_t>(sizeof trailer) ||
        std::memcmp(trailer.magic, kMagic, sizeof kMagic) != 0 ||
        trailer.check != CheckSum(trailer) ||
        trailer.length + sizeof(Trailer) != static_cast<std::uint64_t>(info.st_size)) {
        return Verdict::Unfinished;
    }
    if (trailer.device != static_cast<std::uint64_t>(page.st_dev) ||
        trailer.inode != static_cast<std::uint64_t>(page.st_ino)) {
        return Verdict::Foreign;
    }
    const struct timespec birth = BirthTime(page_fd);
    if ((birth.tv_sec != 0 || birth.tv_nsec != 0) &&
        (trailer.birth_seconds != 0 || trailer.birth_nanoseconds != 0) &&
        (trailer.birth_seconds != birth.tv_sec || trailer.birth_nanoseconds != birth.tv_nsec)) {
        return Verdict::Unfinished;  // left by an earlier file with the same inode number: stale
    }
    return Verdict::Sound;
}

bool PutBackContent(int page_fd, int backup_fd, const Trailer& trailer, bool durable) {
    struct stat now {};
    if (::fstat(page_fd, &now) != 0) {
        return false;
    }
    // Shared blocks can only go to the end of the file: drop the new tail beyond the old length.
    if (static_cast<std::uint64_t>(now.st_size) > trailer.length &&
        !Truncate(page_fd, trailer.length)) {
        return false;
    }
    bool copied = trailer.length == 0 || ::ioctl(page_fd, FICLONE, backup_fd) == 0;
    if (!copied && errno == ENOSPC) {
        // A copy-on-write file system that is full: dropping the file's new blocks makes room
        // for sharing the backup's.
        copied = Truncate(page_fd, 0) && ::ioctl(page_fd, FICLONE, backup_fd) == 0;
    }
    if (!copied) {
        copied = true;
        std::vector<char> buffer(std::size_t{1} << 20);
        for (std::uint64_t at = 0; at < trailer.length && copied;) {
            const std::size_t want = static_cast<std::size_t>(
                std::min<std::uint64_t>(buffer.size(), trailer.length - at));
            const ssize_t got = ReadAt(backup_fd, buffer.data(), want, static_cast<off_t>(at));
            copied = got == static_cast<ssize_t>(want) &&
                     WriteAt(page_fd, buffer.data(), want, static_cast<off_t>(at)) == want;
            at += want;
        }
    }
    if (!copied || !Truncate(page_fd, trailer.length)) {
        return false;
    }
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(trailer.mtime_seconds), static_cast<long>(trailer.mtime_nanoseconds)}};
    ::futimens(page_fd, times);
    return !durable || SyncFile(page_fd);
}

bool RemoveEntry(int folder, const std::string& name, bool durable) {
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
        return false;
    }
    return !durable || SyncFile(folder);
}

}  // namespace

SaveBackup SaveBackup::Make(int page_fd, const std::string& path, const struct stat& page) {
    SaveBackup backup;
    backup.name_ = BackupName(page);
    backup.page_ = page;
    backup.length_ = static_cast<std::uint64_t>(page.st_size < 0 ? 0 : page.st_size);
    for (int place = 0; place < 2 && !backup.file_.IsOpen(); ++place) {
        FileDescriptor folder = place == 0 ? PageFolder(page_fd, path) : StateFolder(true);
        if (!folder.IsOpen()) {
            continue;
        }
        FileDescriptor file(::openat(folder.Get(), backup.name_.c_str(),
                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.IsOpen()) {
            if (errno == EACCES || errno == EPERM || errno == EROFS || errno == EEXIST ||
                errno == ENAMETOOLONG) {
                continue;  // this folder takes no backup of ours: the next place
            }
            throw EWriteError();
        }
        backup.folder_ = std::move(folder);
        backup.file_ = std::move(file);
    }
    if (!backup.file_.IsOpen()) {
        throw EFCreateError(path);
    }
    const Trailer trailer = MakeTrailer(page_fd, page, backup.length_);
    backup.trailer_.assign(reinterpret_cast<const char*>(&trailer), sizeof trailer);
    struct stat copy {};
    if (!CopyContent(page_fd, backup.file_.Get(), backup.length_) ||
        ::fstat(backup.file_.Get(), &copy) != 0 ||
        static_cast<std::uint64_t>(copy.st_size) != backup.length_) {
        backup.Remove(false);
        throw EWriteError();
    }
    return backup;
}

void SaveBackup::Finish() {
    if (WriteAt(file_.Get(), trailer_.data(), trailer_.size(), static_cast<off_t>(length_)) !=
        trailer_.size()) {
        Remove(false);
        throw EWriteError();
    }
}

bool SaveBackup::PutBack(int page_fd, bool durable) const {
    Trailer trailer{};
    return Judge(file_.Get(), page_fd, page_, trailer) == Verdict::Sound &&
           PutBackContent(page_fd, file_.Get(), trailer, durable);
}

bool SaveBackup::Remove(bool durable) {
    if (!file_.IsOpen()) {
        return true;
    }
    file_ = FileDescriptor();
    return RemoveEntry(folder_.Get(), name_, durable);
}

bool RestoreLeftoverBackup(int page_fd, bool writable, const std::string& path) {
    struct stat page {};
    if (::fstat(page_fd, &page) != 0 || !S_ISREG(page.st_mode)) {
        return false;
    }
    const std::string name = BackupName(page);
    bool restored = false;
    for (int place = 0; place < 2; ++place) {
        FileDescriptor folder = place == 0 ? PageFolder(page_fd, path) : StateFolder(false);
        if (!folder.IsOpen()) {
            continue;
        }
        FileDescriptor backup(
            ::openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!backup.IsOpen()) {
            continue;
        }
        // Judging and removing a backup needs the file locked exclusively: another store may
        // be making it this very moment.
        FileDescriptor reopened;
        int target = page_fd;
        if (!writable) {
            const std::string self = "/proc/self/fd/" + std::to_string(page_fd);
            reopened = OpenFile(self.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            struct stat again {};
            if (!reopened.IsOpen() || ::fstat(reopened.Get(), &again) != 0 ||
                again.st_dev != page.st_dev || again.st_ino != page.st_ino ||
                !TryLockFile(reopened.Get(), LockKind::Exclusive)) {
                target = -1;
            } else {
                target = reopened.Get();
            }
        }
        Trailer trailer{};
        switch (Judge(backup.Get(), page_fd, page, trailer)) {
            case Verdict::Foreign:
                continue;
            case Verdict::Unfinished:
                // The store stopped before touching the file: the file is whole.
                if (target >= 0) {
                    RemoveEntry(folder.Get(), name, false);
                }
                continue;
            case Verdict::Sound:
                break;
        }
        if (target < 0 || !PutBackContent(target, backup.Get(), trailer, true) ||
            !RemoveEntry(folder.Get(), name, true)) {
            throw EFOpenError(path);
        }
        restored = true;
        if (restore_notice != nullptr) {
            restore_notice(path);
        }
    }
    return restored;
}

void SetRestoreNotice(RestoreNotice notice) { restore_notice = notice; }

void SetSaveStepHook(SaveStepHook hook) { save_step_hook = hook; }

void ReachSaveStep(SaveStep step) {
    if (save_step_hook != nullptr) {
        save_step_hook(step);
    }
}

}  // namespace tersanova
