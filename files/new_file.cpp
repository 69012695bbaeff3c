#include "files/new_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <utility>

#include "files/program_marks.h"
#include "system/file_lock.h"
#include "system/rename.h"

namespace tersanova {
namespace {

// Room kept for the dot, the random part, the hash and the suffix within the longest name (255).
constexpr std::size_t kKeptNameBytes = 200;

// Eight hex digits that no other run is likely to pick: a random start, drawn once a process, and
// a count after it.
std::string RandomPart() {
    static const unsigned int start = [] {
        unsigned int value = 0;
        if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value) {
            value = static_cast<unsigned int>(::getpid()) * 2654435761u;
        }
        return value;
    }();
    static std::atomic<unsigned int> count{0};
    char text[9];
    std::snprintf(text, sizeof text, "%08x", start + 2654435761u * ++count);
    return text;
}

// Gives the open file (one without a name) the name `name` in the folder; fails with EEXIST when
// the name is taken.
bool LinkOpenFile(int fd, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    // Without /proc, only a privileged process can link a file by its descriptor.
    return errno == ENOENT && ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Tries take(name) with fresh temporary names for `name` while the one tried was taken already
// (EEXIST), a few times; true once one worked, with `temporary` holding it.
template <typename Take>
bool WithFreshName(const std::string& name, std::string& temporary, Take&& take) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary = TemporaryNameFor(name);
        if (take(temporary)) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

}  // namespace

std::string TemporaryNameFor(const std::string& name) {
    std::string temporary(1, '.');
    if (name.size() <= kKeptNameBytes) {
        temporary += name;
    } else {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(name));
        temporary.append(name, 0, kKeptNameBytes);
        temporary.append(".").append(hash);
    }
    return temporary + "." + RandomPart() + kTemporarySuffix;
}

bool IsTemporaryName(const std::string& name) {
    const std::string_view suffix = kTemporarySuffix;
    return name.size() > suffix.size() + 1 && name.front() == '.' && name.ends_with(suffix);
}

bool GiveMode(int fd, mode_t mode) {
    if (::fchmod(fd, mode & 07777) == 0) {
        return true;
    }
    const int error = errno;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & 07777) == (mode & 07777)) {
        return true;
    }
    // A file system without permission bits (FAT through FUSE, say) has nothing to set.
    errno = error;
    return error == ENOSYS || error == EOPNOTSUPP;
}

bool NewFile::Make(int folder, const std::string& name, std::optional<WholeFileLocks> locks) {
    folder_ = folder;
    name_ = name;
    file_ = FileDescriptor(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!file_.IsOpen()) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return false;  // the folder takes no new file at all
        }
        // Named from the start: a fresh random name, never one that stands already.
        if (!WithFreshName(name, temporary_, [&](const std::string& fresh) {
                file_ = FileDescriptor(::openat(folder, fresh.c_str(),
                                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                                0600));
                return file_.IsOpen();
            })) {
            return false;
        }
        named_ = true;
    }
    // Best effort: on a file system without extended attributes a later run cannot tell the
    // file from a user's, and leaves it alone. The mark stays until the file has its name.
    SetMark(file_.Get(), Mark::Temporary);
    // Held as long as the file is open: a run that finds it under its name leaves it alone.
    TryLockFile(file_.Get(), LockKind::Exclusive, locks ? *locks : WholeFileLocksOf(file_.Get()));
    return true;
}

NewFile::~NewFile() { Remove(); }

NewFile::NewFile(NewFile&& other) noexcept
    : folder_(other.folder_),
      name_(std::move(other.name_)),
      temporary_(std::move(other.temporary_)),
      file_(std::move(other.file_)),
      named_(other.named_),
      done_(other.done_) {
    other.done_ = true;
}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        Remove();
        folder_ = other.folder_;
        name_ = std::move(other.name_);
        temporary_ = std::move(other.temporary_);
        file_ = std::move(other.file_);
        named_ = other.named_;
        done_ = other.done_;
        other.done_ = true;
    }
    return *this;
}

bool NewFile::Link() {
    if (named_) {
        return true;
    }
    named_ = WithFreshName(name_, temporary_, [&](const std::string& fresh) {
        return LinkOpenFile(file_.Get(), folder_, fresh);
    });
    return named_;
}

bool NewFile::Named() {
    // Off once the file stands under its name: a run stopped before that leaves a marked file.
    RemoveMark(file_.Get(), Mark::Temporary);
    return true;
}

bool NewFile::TakeName(mode_t mode, bool replace) {
    if (!replace && !named_) {
        // An unnamed file takes a free name in one step, with no temporary name at all.
        if (!GiveMode(file_.Get(), mode) || !LinkOpenFile(file_.Get(), folder_, name_)) {
            return false;
        }
        done_ = true;
        return Named();
    }
    if (!Link() || !GiveMode(file_.Get(), mode)) {
        return false;
    }
    if (!replace) {
        if (!RenameNoReplace(folder_, temporary_.c_str(), name_.c_str())) {
            return false;
        }
    } else if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        return false;
    }
    named_ = false;
    done_ = true;
    return Named();
}

bool NewFile::SwapNames(mode_t mode) {
    if (!Link() || !GiveMode(file_.Get(), mode)) {
        return false;
    }
    if (::renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_EXCHANGE) != 0) {
        return false;
    }
    done_ = true;  // the temporary name now holds the earlier file: Drop or PutBack decide
    return Named();
}

bool NewFile::PutBack() {
    if (::renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_EXCHANGE) != 0) {
        return false;
    }
    done_ = false;  // this file is under the temporary name again and goes with the object
    return true;
}

void NewFile::Drop() {
    ::unlinkat(folder_, temporary_.c_str(), 0);
    named_ = false;
}

bool NewFile::OwnsTemporaryName() const {
    struct stat named {};
    struct stat own {};
    return ::fstatat(folder_, temporary_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(file_.Get(), &own) == 0 && named.st_dev == own.st_dev &&
           named.st_ino == own.st_ino;
}

void NewFile::Remove() {
    // Only this file goes: whatever else stands under the name now is left alone.
    if (!done_ && named_ && file_.IsOpen() && OwnsTemporaryName()) {
        ::unlinkat(folder_, temporary_.c_str(), 0);
    }
    named_ = false;
    done_ = true;
    file_ = FileDescriptor();
}

}  // namespace tersanova
