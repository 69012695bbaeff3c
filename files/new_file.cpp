#include "files/new_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <utility>

namespace tersanova {
namespace {

// Room kept for the dot, the hash and the suffix within the longest name (255 bytes).
constexpr std::size_t kKeptNameBytes = 200;

// Removes a leftover of a stopped run under the temporary name: a regular file or a link, never
// a folder, and never what a link points to.
void RemoveLeftover(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) {
        ::unlinkat(folder, name.c_str(), 0);
    }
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
    return temporary + kTemporarySuffix;
}

bool IsTemporaryName(const std::string& name) {
    const std::string_view suffix = kTemporarySuffix;
    return name.size() > suffix.size() + 1 && name.front() == '.' && name.ends_with(suffix);
}

void RemoveLeftoverFor(int folder, const std::string& name) {
    RemoveLeftover(folder, TemporaryNameFor(name));
}

bool NewFile::Make(int folder, const std::string& name, mode_t mode) {
    folder_ = folder;
    name_ = name;
    temporary_ = TemporaryNameFor(name);
    file_ = FileDescriptor(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (file_.IsOpen()) {
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return false;  // the folder takes no new file at all
    }
    RemoveLeftover(folder, temporary_);
    file_ = FileDescriptor(::openat(folder, temporary_.c_str(),
                                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    named_ = file_.IsOpen();
    return file_.IsOpen();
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

namespace {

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

}  // namespace

bool NewFile::Link() {
    if (named_) {
        return true;
    }
    RemoveLeftover(folder_, temporary_);
    if (!LinkOpenFile(file_.Get(), folder_, temporary_)) {
        return false;
    }
    named_ = true;
    return true;
}

bool NewFile::TakeName(bool replace) {
    if (!replace && !named_) {
        // An unnamed file takes a free name in one step, with no temporary name at all.
        if (!LinkOpenFile(file_.Get(), folder_, name_)) {
            return false;
        }
        done_ = true;
        return true;
    }
    if (!Link()) {
        return false;
    }
    if (!replace) {
        if (::renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_NOREPLACE) !=
            0) {
            if (errno != EINVAL ||
                ::linkat(folder_, temporary_.c_str(), folder_, name_.c_str(), 0) != 0) {
                return false;
            }
            ::unlinkat(folder_, temporary_.c_str(), 0);
        }
    } else if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        return false;
    }
    named_ = false;
    done_ = true;
    return true;
}

bool NewFile::SwapNames() {
    if (!Link()) {
        return false;
    }
    if (::renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_EXCHANGE) != 0) {
        return false;
    }
    done_ = true;  // the temporary name now holds the earlier file: Drop or PutBack decide
    return true;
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

void NewFile::Remove() {
    if (!done_ && named_) {
        ::unlinkat(folder_, temporary_.c_str(), 0);
    }
    named_ = false;
    done_ = true;
    file_ = FileDescriptor();
}

}  // namespace tersanova
