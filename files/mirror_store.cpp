#include "files/mirror_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "files/copy_content.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"

namespace tersanova {
namespace {

bool Synced(int fd) {
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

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
        int fd = ::openat(folder.Get(), part.c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            if (::mkdirat(folder.Get(), part.c_str(), 0777) != 0 && errno != EEXIST) {
                throw EFCreateError(target.Path(), errno);
            }
            fd = ::openat(folder.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            // ELOOP or ENOTDIR: a link or a file stands where a folder should.
            throw EFCreateError(target.Path(), errno);
        }
        folder = FileDescriptor(fd);
    }
}

// A new file beside the target, named after it (".NAME.tersanova-tmp"); removed again unless
// kept. One that a stopped run left behind is replaced, so the next run over the same tree leaves
// none.
class TemporaryFile {
  public:
    TemporaryFile(int folder, const std::string& name, const MirrorTarget& target)
        : folder_(folder) {
        name_.assign(1, '.');
        name_.append(name, 0, 200);
        name_.append(".tersanova-tmp");
        for (int attempt = 0; attempt < 2 && !file_.IsOpen(); ++attempt) {
            file_ = FileDescriptor(::openat(folder, name_.c_str(),
                                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                            0600));
            if (!file_.IsOpen() && (errno != EEXIST || ::unlinkat(folder, name_.c_str(), 0) != 0)) {
                break;
            }
        }
        if (!file_.IsOpen()) {
            throw EFCreateError(target.Path(), errno);
        }
    }
    ~TemporaryFile() {
        if (!kept_) {
            file_ = FileDescriptor();
            ::unlinkat(folder_, name_.c_str(), 0);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Get() const { return file_.Get(); }
    const std::string& Name() const { return name_; }
    void Keep() { kept_ = true; }
    // Closes the file, keeping it until the object goes.
    void Close() { file_ = FileDescriptor(); }

  private:
    int folder_;
    std::string name_;
    FileDescriptor file_;
    bool kept_ = false;
};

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

// True when the two descriptors' first length bytes are the same; reads calls read(buffer, size,
// offset) for the bytes the other side is compared with.
template <typename Reads>
bool SameBytes(int fd, std::uint64_t length, Reads&& reads) {
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    const auto mine = std::make_unique_for_overwrite<char[]>(kPiece);
    const auto theirs = std::make_unique_for_overwrite<char[]>(kPiece);
    for (std::uint64_t offset = 0; offset < length;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, length - offset));
        const auto at = static_cast<off_t>(offset);
        if (ReadAt(fd, mine.get(), want, at) != static_cast<ssize_t>(want) ||
            !reads(theirs.get(), want, at) || std::memcmp(mine.get(), theirs.get(), want) != 0) {
            return false;
        }
        offset += want;
    }
    return true;
}

// True when the folder's file of that name is a regular file that holds length bytes with the
// target's mode (and times, when it keeps them) and reads gives the same bytes. Anything that
// cannot be read counts as different: the file is then written as usual.
template <typename Reads>
bool HoldsAlready(int folder, const std::string& name, const MirrorTarget& target,
                  std::uint64_t length, Reads&& reads) {
    const FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != length ||
        (info.st_mode & 07777) != (target.mode & 07777) ||
        (target.keep_times && !SameTime(info.st_mtim, target.mtime))) {
        return false;
    }
    return SameBytes(file.Get(), length, reads);
}

// Reads that give the bytes of a text, or of an open file.
auto TextReads(std::string_view bytes) {
    return [bytes](char* buffer, std::size_t n, off_t offset) {
        bytes.copy(buffer, n, static_cast<std::size_t>(offset));
        return true;
    };
}

auto FileReads(int from) {
    return [from](char* buffer, std::size_t n, off_t offset) {
        return ReadAt(from, buffer, n, offset) == static_cast<ssize_t>(n);
    };
}

// Fills the temporary file and gives it the target's mode and times.
void FillTemporary(const TemporaryFile& file, const MirrorTarget& target,
                   const std::function<bool(int)>& fill) {
    if (!fill(file.Get())) {
        throw EWriteError();
    }
    const struct timespec times[2] = {target.atime, target.mtime};
    if (::fchmod(file.Get(), target.mode & 07777) != 0 ||
        (target.keep_times && ::futimens(file.Get(), times) != 0)) {
        throw EFCreateError(target.Path(), errno);
    }
}

void StoreMirrorFile(const MirrorTarget& target, Durability durability,
                     const std::function<bool(int)>& fill,
                     const std::function<bool(int, const std::string&)>& holds_already) {
    std::string name;
    const FileDescriptor folder = OpenCheckedFolder(target, name);
    if (holds_already(folder.Get(), name)) {
        return;
    }
    TemporaryFile file(folder.Get(), name, target);
    FillTemporary(file, target, fill);
    if (durability == Durability::Synced && !Synced(file.Get())) {
        throw EWriteError();
    }
    if (::renameat(folder.Get(), file.Name().c_str(), folder.Get(), name.c_str()) != 0) {
        throw EFCreateError(target.Path(), errno);
    }
    file.Keep();
    if (durability == Durability::Synced && !Synced(folder.Get())) {
        throw EWriteError();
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

void WriteMirrorFile(const MirrorTarget& target, std::string_view bytes, Durability durability) {
    StoreMirrorFile(
        target, durability,
        [&](int fd) { return WriteAt(fd, bytes.data(), bytes.size(), 0) == bytes.size(); },
        [&](int folder, const std::string& name) {
            return HoldsAlready(folder, name, target, bytes.size(), TextReads(bytes));
        });
}

void CopyMirrorFile(const MirrorTarget& target, int from, std::uint64_t length,
                    Durability durability) {
    StoreMirrorFile(
        target, durability, [&](int fd) { return CopyContent(from, fd, length); },
        [&](int folder, const std::string& name) {
            return HoldsAlready(folder, name, target, length, FileReads(from));
        });
}

}  // namespace tersanova

namespace tersanova {

struct MirrorGroup::Entry {
    std::string path;
    std::string name;
    FileDescriptor folder;
    std::unique_ptr<TemporaryFile> file;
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
    entry.file = std::make_unique<TemporaryFile>(entry.folder.Get(), entry.name, target);
    FillTemporary(*entry.file, target, fill);
    entry.file->Close();
    bytes_ += length;
    entries_.push_back(std::move(entry));
}

void MirrorGroup::AddText(const MirrorTarget& target, std::string_view bytes) {
    Add(
        target, bytes.size(),
        [&](int fd) { return WriteAt(fd, bytes.data(), bytes.size(), 0) == bytes.size(); },
        [&](int folder, const std::string& name) {
            return HoldsAlready(folder, name, target, bytes.size(), TextReads(bytes));
        });
}

void MirrorGroup::AddCopy(const MirrorTarget& target, int from, std::uint64_t length) {
    Add(
        target, length, [&](int fd) { return CopyContent(from, fd, length); },
        [&](int folder, const std::string& name) {
            return HoldsAlready(folder, name, target, length, FileReads(from));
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
    // Every file system the group wrote to, flushed once.
    const auto flush = [&] {
        std::vector<dev_t> done;
        bool ok = true;
        for (const Entry& entry : entries) {
            struct stat info {};
            if (entry.file && ::fstat(entry.folder.Get(), &info) == 0 &&
                std::find(done.begin(), done.end(), info.st_dev) == done.end()) {
                done.push_back(info.st_dev);
                ok = ::syncfs(entry.folder.Get()) == 0 && ok;
            }
        }
        return ok;
    };
    std::vector<SaveOutcome> outcomes(entries.size());
    if (durable && !flush()) {
        for (SaveOutcome& outcome : outcomes) {
            outcome.result = SaveResult::Failed;
            outcome.error = std::make_exception_ptr(EWriteError());
        }
        return outcomes;  // the temporary files go with the entries
    }
    bool stopped = false;
    for (std::size_t i = 0; i < entries.size() && !stopped; ++i) {
        Entry& entry = entries[i];
        if (!entry.file) {
            outcomes[i].result = SaveResult::Unchanged;
            continue;
        }
        if (::renameat(entry.folder.Get(), entry.file->Name().c_str(), entry.folder.Get(),
                       entry.name.c_str()) != 0) {
            outcomes[i].result = SaveResult::Failed;
            outcomes[i].error = std::make_exception_ptr(EFCreateError(entry.path, errno));
            stopped = stop_at_failure_;
            continue;
        }
        entry.file->Keep();
        outcomes[i].result = SaveResult::Stored;
    }
    if (durable && !flush()) {
        for (SaveOutcome& outcome : outcomes) {
            if (outcome.result == SaveResult::Stored) {
                outcome.result = SaveResult::Failed;
                outcome.error = std::make_exception_ptr(EWriteError());
            }
        }
    }
    return outcomes;
}

}  // namespace tersanova
