#include "files/mirror_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "files/copy_content.h"
#include "files/new_file.h"
#include "files/same_bytes.h"
#include "system/disk_sync.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"

namespace tersanova {
namespace {

// Opens (making it when missing) the folder that holds the target, one name at a time from the
// root on, never following a link below the root. Leaves the file's own name in name.
FileDescriptor OpenTargetFolder(const MirrorTarget& target, std::string& name) {
    FileDescriptor folder = OpenFile(target.root.c_str(), O_RDONLY | O_DIRECTORY);
    if (!folder.IsOpen() && errno == ENOENT && ::mkdir(target.root.c_str(), 0777) == 0) {
        folder = OpenFile(target.root.c_str(), O_RDONLY | O_DIRECTORY);
    }
    if (!folder.IsOpen()) {
        throw EFCreateError(target.Path(), errno);
    }
    std::string_view rest = target.relative;
    for (;;) {
        const std::size_t slash = rest.find('/');
        const std::string part(rest.substr(0, slash));
        if (part.empty() || part == "." || part == "..") {
            throw EFCreateError(target.Path(), EINVAL);
        }
        if (slash == std::string_view::npos) {
            name = part;
            return folder;
        }
        rest.remove_prefix(slash + 1);
        int fd =
            ::openat(folder.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            if (::mkdirat(folder.Get(), part.c_str(), 0777) != 0 && errno != EEXIST) {
                throw EFCreateError(target.Path(), errno);
            }
            fd = ::openat(folder.Get(), part.c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            // ELOOP or ENOTDIR: a link or a file stands where a folder should.
            throw EFCreateError(target.Path(), errno);
        }
        folder = FileDescriptor(fd);
    }
}

// Opens the target's folder and checks the target's name: no folder, not the source itself.
FileDescriptor OpenCheckedFolder(const MirrorTarget& target, std::string& name) {
    FileDescriptor folder = OpenTargetFolder(target, name);
    struct stat existing {};
    if (::fstatat(folder.Get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            throw EFCreateError(target.Path(), EISDIR);
        }
        if (existing.st_dev == target.source_device && existing.st_ino == target.source_inode) {
            throw EFCreateError(target.Path(), EEXIST);  // that is the source itself
        }
    }
    return folder;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// True when the folder's file of that name is a regular file with the target's mode (and times,
// when it keeps them) and holds(fd) says it holds the bytes already. Anything that cannot be read
// counts as different: the file is then written as usual.
template <typename Holds>
bool HoldsAlready(int folder, const std::string& name, const MirrorTarget& target, Holds&& holds) {
    const FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        (info.st_mode & 07777) != (target.mode & 07777) ||
        (target.keep_times && !SameTime(info.st_mtim, target.mtime))) {
        return false;
    }
    return holds(file.Get());
}

// Fills the new file and gives it the target's mode and times.
void FillNewFile(const NewFile& file, const MirrorTarget& target,
                 const std::function<bool(int)>& fill) {
    if (!fill(file.Get())) {
        throw EWriteError(errno);
    }
    const struct timespec times[2] = {target.atime, target.mtime};
    if (::fchmod(file.Get(), target.mode & 07777) != 0 ||
        (target.keep_times && ::futimens(file.Get(), times) != 0)) {
        throw EFCreateError(target.Path(), errno);
    }
}

// A group is named once it holds this many files or bytes; each file keeps its folder open.
constexpr std::size_t kGroupFiles = 256;
constexpr std::uint64_t kGroupBytes = std::uint64_t{64} << 20;

}  // namespace

std::string MirrorTarget::Path() const {
    if (root.empty() || root.back() == '/') {
        return root + relative;
    }
    return root + "/" + relative;
}

}  // namespace tersanova

namespace tersanova {

struct MirrorGroup::Entry {
    std::string path;
    std::string name;
    FileDescriptor folder;
    std::unique_ptr<NewFile> file;  // none for a target left as it is
};

MirrorGroup::MirrorGroup(Durability durability, bool stop_at_failure)
    : durability_(durability), stop_at_failure_(stop_at_failure) {}

MirrorGroup::~MirrorGroup() = default;

void MirrorGroup::Add(const MirrorTarget& target, std::uint64_t length,
                      const std::function<bool(int)>& fill,
                      const std::function<bool(int, const std::string&)>& holds_already) {
    Entry entry;
    entry.path = target.Path();
    entry.folder = OpenCheckedFolder(target, entry.name);
    if (holds_already(entry.folder.Get(), entry.name)) {
        entries_.push_back(std::move(entry));  // no file: left as it is
        return;
    }
    entry.file = std::make_unique<NewFile>();
    if (!entry.file->Make(entry.folder.Get(), entry.name)) {
        throw EFCreateError(entry.path, errno);
    }
    FillNewFile(*entry.file, target, fill);
    bytes_ += length;
    entries_.push_back(std::move(entry));
}

void MirrorGroup::AddText(const MirrorTarget& target, std::string_view bytes) {
    Add(
        target, bytes.size(),
        [&](int fd) { return WriteAt(fd, bytes.data(), bytes.size(), 0) == bytes.size(); },
        [&](int folder, const std::string& name) {
            return HoldsAlready(folder, name, target, [&](int fd) { return HoldsText(fd, bytes); });
        });
}

void MirrorGroup::AddCopy(const MirrorTarget& target, int from, std::uint64_t length) {
    Add(
        target, length, [&](int fd) { return CopyContent(from, fd, length); },
        [&](int folder, const std::string& name) {
            return HoldsAlready(folder, name, target,
                                [&](int fd) { return HoldsCopy(fd, from, length); });
        });
}

bool MirrorGroup::Full() const {
    return durability_ == Durability::Unsynced || entries_.size() >= kGroupFiles ||
           bytes_ >= kGroupBytes;
}

std::vector<SaveOutcome> MirrorGroup::Commit() {
    std::vector<Entry> entries = std::exchange(entries_, {});
    bytes_ = 0;
    const bool durable = durability_ == Durability::Synced;
    std::vector<int> written;
    for (const Entry& entry : entries) {
        if (entry.file) {
            written.push_back(entry.file->Get());
        }
    }
    std::vector<SaveOutcome> outcomes(entries.size());
    // The new bytes reach the disk before any of them takes a name.
    if (durable && !SyncFileSystems(written)) {
        const int error = errno;
        for (SaveOutcome& outcome : outcomes) {
            outcome.result = SaveResult::Failed;
            outcome.error = std::make_exception_ptr(EWriteError(error));
        }
        return outcomes;  // the new files go with the entries
    }
    std::vector<int> folders;
    bool stopped = false;
    for (std::size_t i = 0; i < entries.size() && !stopped; ++i) {
        Entry& entry = entries[i];
        if (!entry.file) {
            outcomes[i].result = SaveResult::Unchanged;
            continue;
        }
        if (!entry.file->TakeName()) {
            outcomes[i].result = SaveResult::Failed;
            outcomes[i].error = std::make_exception_ptr(EFCreateError(entry.path, errno));
            stopped = stop_at_failure_;
            continue;
        }
        outcomes[i].result = SaveResult::Stored;
        folders.push_back(entry.folder.Get());
    }
    // The new names reach the disk.
    if (durable && !folders.empty() && !SyncFolders(folders)) {
        const int error = errno;
        for (SaveOutcome& outcome : outcomes) {
            if (outcome.result == SaveResult::Stored) {
                outcome.result = SaveResult::Failed;
                outcome.error = std::make_exception_ptr(EWriteError(error));
            }
        }
    }
    return outcomes;
}

}  // namespace tersanova
