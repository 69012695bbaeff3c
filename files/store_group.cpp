#include "files/store_group.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <new>

#include "files/copy_content.h"
#include "files/file_attributes.h"
#include "files/file_place.h"
#include "files/in_place_rewrite.h"
#include "files/interrupted_save.h"
#include "files/leftovers.h"
#include "files/new_file.h"
#include "files/program_marks.h"
#include "files/same_bytes.h"
#include "system/disk_sync.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"
#include "system/file_lease.h"
#include "system/file_lock.h"
#include "system/held_signals.h"
#include "system/make_folders.h"
#include "system/rename.h"

namespace tersanova {
namespace {

// A group is stored once it holds this many files or bytes of new text. Each file of a group keeps
// three descriptors open (the old file, the new one, their folder), so the count also stays well
// within the process's limit of open files.
constexpr std::size_t kGroupFiles = 512;
constexpr std::uint64_t kGroupBytes = std::uint64_t{64} << 20;

std::size_t GroupFiles() {
    static const std::size_t files = [] {
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
            return kGroupFiles;
        }
        const rlim_t usable = limit.rlim_cur > 128 ? (limit.rlim_cur - 64) / 3 : 1;
        return std::max<std::size_t>(1, std::min<std::size_t>(kGroupFiles, usable));
    }();
    return files;
}

constexpr const char* kChanged = "the file changed since it was read";
constexpr const char* kChangedWhile = "the file changed while it was being compressed";
constexpr const char* kReplaced = "the file was replaced since it was read";
constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kOpenForWriting = "the file is open for writing in another program";
constexpr const char* kOpenElsewhere = "the file is open in another program";

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the file open on fd was written since it stood as `was` (its size or modification
// time moved). Its change time does not tell: a swap of names changes it.
bool WrittenSince(int fd, const struct stat& was) {
    struct stat now {};
    return ::fstat(fd, &now) != 0 || now.st_size != was.st_size ||
           !SameTime(now.st_mtim, was.st_mtim);
}

// True when the folder holds, under `name`, the file `expected` describes.
bool Holds(int folder, const std::string& name, const struct stat& expected) {
    struct stat named {};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameInode(named, expected);
}

// A write that failed says "Stream write error" with the system's reason.
[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
    throw EWriteError(path, error);
}

// A new file that could not be made: for want of room (or of a right to more), the same words as
// a write that ran out of it, whichever step found the disk full.
[[noreturn]] void ThrowCannotMake(const std::string& path, int error) {
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) {
        ThrowWriteError(path, error);
    }
    throw EFCreateError(path, error);
}

}  // namespace

std::string MirrorTarget::Path() const {
    if (root.empty() || root.back() == '/') {
        return root + relative;
    }
    return root + "/" + relative;
}

// One file of the group on its way to the disk.
struct StoreGroup::Entry {
    enum class Kind { Replace, Create };
    Kind kind = Kind::Replace;
    std::string path;  // for messages
    std::optional<FileIdentity> source;
    FilePlace place;
    FileDescriptor old_file;  // the file to replace, locked; none when creating
    struct stat old_info {};
    NewFile new_file;               // the new bytes, to take the name
    mode_t mode = 0600;             // the permission bits the new file takes with its name
    bool replace_existing = false;  // a created file replaces what stands under its name
    bool in_place = false;          // rewritten in place instead
    std::string in_place_text;
    std::optional<std::size_t> same_as;  // the same file as this earlier entry of the group
    bool ready = false;                  // prepared and waiting for Commit
    SaveOutcome outcome;

    void Fail(std::exception_ptr error) {
        outcome.result = SaveResult::Failed;
        outcome.error = std::move(error);
        ready = false;
        new_file = NewFile();
        old_file = FileDescriptor();
    }

    // Opens and checks the file to replace, and writes the new bytes beside it. Throws
    // EFCreateError or EWriteError; nothing is left behind then.
    void PrepareReplace(std::string_view text, IdenticalFiles identical,
                        const std::function<void(int)>& sweep);
    // Makes a file where none was (a replace entry without a source).
    void PrepareMissing(std::string_view text, const std::function<void(int)>& sweep);
    // Opens the target's folder and writes the new bytes beside the target's name, unless the
    // name holds them already.
    void PrepareCreate(const MirrorTarget& target, const std::function<bool(int)>& fill,
                       const std::function<bool(int)>& holds,
                       const std::function<void(int)>& sweep);

    // Writes the new file whole.
    void Fill(const std::function<bool(int)>& fill) {
        if (!fill(new_file.Get())) {
            ThrowWriteError(path, errno);
        }
    }

    // The name still stands for the file that was loaded, unchanged; throws otherwise.
    void CheckStillLoaded() const;
    // Gives the new bytes the name. Throws EFCreateError or EWriteError.
    void Publish(bool durable);
    void PublishReplace(bool durable);
    // Where names cannot be swapped: the old file steps aside, is checked, and the new one takes
    // the name.
    void MoveAsideAndName(const FileLease& lease);
};

void StoreGroup::Entry::PrepareReplace(std::string_view text, IdenticalFiles identical,
                                       const std::function<void(int)>& sweep) {
    if (path.find('\0') != std::string::npos) {
        throw EFCreateError(path, EINVAL);
    }
    // The type and the file come from what the path names before any open for writing (an
    // O_PATH descriptor opens nothing, and reaches a path longer than PATH_MAX): a FIFO, a socket
    // or a device is never opened.
    const FileDescriptor named = OpenFile(path.c_str(), O_PATH);
    struct stat named_info {};
    if (!named.IsOpen() || ::fstat(named.Get(), &named_info) != 0) {
        if (errno == ENOENT && !source) {
            PrepareMissing(text, sweep);
            return;
        }
        throw EFCreateError(path, errno);
    }
    if (!S_ISREG(named_info.st_mode)) {
        throw S_ISDIR(named_info.st_mode) ? EFCreateError(path, EISDIR)
                                          : EFCreateError(path, kNotRegular);
    }
    if (source && !source->SameFile(named_info)) {
        throw EFCreateError(path, kReplaced);
    }
    std::optional<FilePlace> found = PlaceOf(named.Get(), path);
    if (!found) {
        // The name stands for another file now (or the file lost the name it was reached by).
        const bool replaced = errno == ESTALE || errno == ENOENT;
        throw EFCreateError(path, replaced ? std::string(kReplaced) : SystemReason(errno));
    }
    place = std::move(*found);
    old_file = FileDescriptor(::openat(place.folder.Get(), place.name.c_str(),
                                       O_RDWR | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!old_file.IsOpen()) {
        throw EFCreateError(path, errno);
    }
    if (::fstat(old_file.Get(), &old_info) != 0 || !S_ISREG(old_info.st_mode) ||
        !SameInode(old_info, named_info)) {
        throw EFCreateError(path, kReplaced);
    }
    // A file with no write permission bit is read-only for everyone, the superuser included.
    if ((old_info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        throw EFCreateError(path, EACCES);
    }
    if (!TryLockFile(old_file.Get(), LockKind::Exclusive)) {
        throw EFCreateError(path, errno);
    }
    if (const std::string copy = MarkedCopyOf(old_file.Get()); !copy.empty()) {
        throw EFCreateError(path, InterruptedSaveReason(copy));
    }
    if (const std::string left = InterruptedSaveOf(place.folder.Get(), place.name); !left.empty()) {
        throw EFCreateError(path, InterruptedSaveReason(left));
    }
    // Looked at again under the lock: a change made before it is kept, and the store refused.
    if (::fstat(old_file.Get(), &old_info) != 0 || (source && !source->Unchanged(old_info))) {
        throw EFCreateError(path, kChanged);
    }
    sweep(place.folder.Get());
    if (identical == IdenticalFiles::LeaveAlone && HoldsText(old_file.Get(), text)) {
        outcome.result = SaveResult::Unchanged;
        old_file = FileDescriptor();
        return;
    }
    if (!new_file.Make(place.folder.Get(), place.name)) {
        ThrowCannotMake(path, errno);
    }
    // Everything but the permission bits before the first byte (some inode flags take only then).
    if (!GiveAttributes(old_file.Get(), old_info, new_file.Get())) {
        // A new file would not be the same file to its users: this one is rewritten in place.
        new_file = NewFile();
        in_place = true;
        in_place_text.assign(text);
        ready = true;
        return;
    }
    Fill([&](int fd) { return WriteAt(fd, text.data(), text.size(), 0) == text.size(); });
    mode = old_info.st_mode & 07777;
    ready = true;
}

void StoreGroup::Entry::PrepareMissing(std::string_view text,
                                       const std::function<void(int)>& sweep) {
    kind = Kind::Create;
    std::string folder;
    SplitPath(path, folder, place.name);
    place.folder = OpenFile(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (!place.folder.IsOpen()) {
        throw EFCreateError(path, errno);
    }
    sweep(place.folder.Get());
    if (!new_file.Make(place.folder.Get(), place.name)) {
        ThrowCannotMake(path, errno);
    }
    Fill([&](int fd) { return WriteAt(fd, text.data(), text.size(), 0) == text.size(); });
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
    ready = true;
}

void StoreGroup::Entry::PrepareCreate(const MirrorTarget& target,
                                      const std::function<bool(int)>& fill,
                                      const std::function<bool(int)>& holds,
                                      const std::function<void(int)>& sweep) {
    kind = Kind::Create;
    replace_existing = true;
    path = target.Path();
    FileDescriptor root = OpenFile(target.root.c_str(), O_RDONLY | O_DIRECTORY);
    if (!root.IsOpen() && errno == ENOENT && ::mkdir(target.root.c_str(), 0777) == 0) {
        root = OpenFile(target.root.c_str(), O_RDONLY | O_DIRECTORY);
    }
    if (!root.IsOpen()) {
        throw EFCreateError(path, errno);
    }
    const std::size_t slash = target.relative.rfind('/');
    const std::string_view folders = slash == std::string::npos
                                         ? std::string_view()
                                         : std::string_view(target.relative).substr(0, slash);
    place.name = target.relative.substr(slash == std::string::npos ? 0 : slash + 1);
    if (place.name.empty() || place.name == "." || place.name == "..") {
        throw EFCreateError(path, EINVAL);
    }
    place.folder = OpenFoldersBelow(root.Get(), folders);
    if (!place.folder.IsOpen()) {
        throw EFCreateError(path, errno);  // ELOOP or ENOTDIR: a link or a file stands there
    }
    struct stat existing {};
    if (::fstatat(place.folder.Get(), place.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            throw EFCreateError(path, EISDIR);
        }
        if (existing.st_dev == target.source_device && existing.st_ino == target.source_inode) {
            throw EFCreateError(path, EEXIST);  // that is the source itself
        }
        // A regular file that holds the bytes with the target's mode (and times) already stays.
        const FileDescriptor file(::openat(place.folder.Get(), place.name.c_str(),
                                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (file.IsOpen() && ::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
            (info.st_mode & 07777) == (target.mode & 07777) &&
            (!target.keep_times || SameTime(info.st_mtim, target.mtime)) && holds(file.Get())) {
            outcome.result = SaveResult::Unchanged;
            return;
        }
    }
    sweep(place.folder.Get());
    if (!new_file.Make(place.folder.Get(), place.name)) {
        ThrowCannotMake(path, errno);
    }
    Fill(fill);
    const struct timespec times[2] = {target.atime, target.mtime};
    if (target.keep_times && ::futimens(new_file.Get(), times) != 0) {
        throw EFCreateError(path, errno);
    }
    mode = target.mode & 07777;
    ready = true;
}

void StoreGroup::Entry::CheckStillLoaded() const {
    if (!Holds(place.folder.Get(), place.name, old_info)) {
        throw EFCreateError(path, kReplaced);
    }
    struct stat now {};
    if (::fstat(old_file.Get(), &now) != 0 || !FileIdentity::Of(old_info).Unchanged(now)) {
        throw EFCreateError(path, kChanged);
    }
}

void StoreGroup::Entry::Publish(bool durable) {
    if (kind == Kind::Replace) {
        PublishReplace(durable);
        return;
    }
    // A new file of an output tree: it takes its name, replacing the file or link there. A file
    // made where none was takes a name that nothing else took meanwhile.
    if (!new_file.TakeName(mode, replace_existing)) {
        throw EFCreateError(path, errno);
    }
}

void StoreGroup::Entry::PublishReplace(bool durable) {
    if (in_place) {
        // Where the system grants it, nobody else may open the file until it is rewritten (an
        // open waits for the lease to go), and one that has it open already gets it refused; the
        // check comes after, so that nothing written before it is lost.
        FileLease lease;
        if (lease.TakeForWriting(old_file.Get()) == FileLease::Result::Conflict) {
            throw EFCreateError(path, kOpenElsewhere);
        }
        CheckStillLoaded();
        RewriteInPlace(place.folder.Get(), place.name, old_file.Get(), old_info, in_place_text,
                       durable, path);
        outcome.other_names = static_cast<std::uint32_t>(old_info.st_nlink - 1);
        return;
    }
    CheckStillLoaded();
    // Only this program's read-only open stays, so that the system can tell whether anyone else
    // holds the file open for writing, and keep anyone from starting to over the swap. The lock
    // passes to it without a gap: made shared (which still keeps every writer that locks out),
    // taken by the read-only open, then the read-write open goes.
    FileDescriptor reader(::openat(place.folder.Get(), place.name.c_str(),
                                   O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat reader_info {};
    if (!reader.IsOpen() || ::fstat(reader.Get(), &reader_info) != 0 ||
        !SameInode(reader_info, old_info)) {
        throw EFCreateError(path, kReplaced);
    }
    if (!TryLockFile(old_file.Get(), LockKind::Shared) ||
        !TryLockFile(reader.Get(), LockKind::Shared)) {
        throw EFCreateError(path, errno);
    }
    old_file = std::move(reader);
    FileLease lease;
    if (lease.TakeForReading(old_file.Get()) == FileLease::Result::Conflict) {
        throw EFCreateError(path, kOpenForWriting);
    }
    CheckStillLoaded();
    // For the moment it stands under the temporary name, the old file carries the program's mark,
    // so that a run stopped right then leaves nothing a later run would not take away. (A file
    // with other names shows it through them meanwhile; it goes once the temporary name has.)
    const bool marked = SetMark(old_file.Get(), Mark::Temporary);
    if (!new_file.SwapNames(mode)) {
        const int error = errno;
        if (marked) {
            RemoveMark(old_file.Get(), Mark::Temporary);
        }
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) {
            throw EFCreateError(path, error);
        }
        MoveAsideAndName(lease);
        return;
    }
    // What now stands under the temporary name must be the file that was loaded, unwritten, and
    // nobody may be opening it for writing: a save made the way editors make one (a new file
    // renamed over the page) that came between the check and the swap stands there instead, and
    // whoever wrote the old file meanwhile wrote to a file that no longer has the name. Either
    // way it takes its name back, and the store is refused.
    const bool loaded = Holds(place.folder.Get(), new_file.TemporaryName(), old_info);
    const bool written = WrittenSince(old_file.Get(), old_info);
    if (!loaded || written || lease.Broken()) {
        if (!new_file.PutBack()) {
            throw EFCreateError(path, std::string(kChangedWhile) + "; the other version is in " +
                                          new_file.TemporaryName());
        }
        if (marked) {
            RemoveMark(old_file.Get(), Mark::Temporary);
        }
        throw EFCreateError(path, loaded && !written ? kOpenForWriting : kChangedWhile);
    }
    new_file.Drop();
    if (marked && old_info.st_nlink > 1) {
        RemoveMark(old_file.Get(), Mark::Temporary);
    }
    outcome.other_names = static_cast<std::uint32_t>(old_info.st_nlink - 1);
}

void StoreGroup::Entry::MoveAsideAndName(const FileLease& lease) {
    const int folder = place.folder.Get();
    const std::string aside = AsideNameFor(place.name);
    if (!RenameNoReplace(folder, place.name.c_str(), aside.c_str())) {
        throw EFCreateError(path, errno);
    }
    if (!Holds(folder, aside, old_info) || WrittenSince(old_file.Get(), old_info) ||
        lease.Broken()) {
        // Another file took the name before the move: it gets it back.
        if (!RenameNoReplace(folder, aside.c_str(), place.name.c_str())) {
            throw EFCreateError(path,
                                std::string(kChangedWhile) + "; the other version is in " + aside);
        }
        throw EFCreateError(path, kChangedWhile);
    }
    if (!new_file.TakeName(mode, false)) {
        const int error = errno;
        if (error == EEXIST) {
            // A save took the free name meanwhile: it stays, and the old file aside, checked to
            // be the one loaded, goes as that save would have had it go.
            ::unlinkat(folder, aside.c_str(), 0);
            throw EFCreateError(path, kChangedWhile);
        }
        if (!RenameNoReplace(folder, aside.c_str(), place.name.c_str())) {
            throw EFCreateError(path, SystemReason(error) + "; the old content is in " + aside);
        }
        throw EFCreateError(path, error);
    }
    ::unlinkat(folder, aside.c_str(), 0);
    outcome.other_names = static_cast<std::uint32_t>(old_info.st_nlink - 1);
}

StoreGroup::StoreGroup(Durability durability, bool stop_at_failure, IdenticalFiles identical)
    : durability_(durability), stop_at_failure_(stop_at_failure), identical_(identical) {}

StoreGroup::~StoreGroup() = default;

void StoreGroup::SweepOnce(int folder) {
    struct stat info {};
    if (::fstat(folder, &info) != 0) {
        return;
    }
    const std::pair<dev_t, ino_t> key(info.st_dev, info.st_ino);
    if (std::find(swept_.begin(), swept_.end(), key) == swept_.end()) {
        swept_.push_back(key);
        RemoveLeftovers(folder);
    }
}

namespace {

// Runs prepare, keeping what it throws as the entry's outcome.
template <typename EntryType, typename Prepare>
void Guarded(EntryType& entry, Prepare&& prepare) {
    try {
        prepare();
    } catch (const std::bad_alloc&) {
        entry.Fail(std::make_exception_ptr(EOutOfMemory()));
    } catch (...) {
        entry.Fail(std::current_exception());
    }
}

}  // namespace

void StoreGroup::Add(std::unique_ptr<Entry> entry, std::uint64_t bytes) {
    failed_ = failed_ || entry->outcome.result == SaveResult::Failed;
    bytes_ += bytes;
    entries_.push_back(std::move(entry));
}

void StoreGroup::Replace(std::string path, std::string_view text,
                         std::optional<FileIdentity> source) {
    auto entry = std::make_unique<Entry>();
    entry->path = std::move(path);
    entry->source = source;
    // A file reached twice in one group (a link and its target, a repeated name) was loaded
    // twice as it stood, so both texts are the same: it is stored once, and both get that
    // outcome.
    for (std::size_t j = 0; j < entries_.size() && source; ++j) {
        if (entries_[j]->kind == Entry::Kind::Replace && entries_[j]->source == source) {
            entry->same_as = entries_[j]->same_as.value_or(j);
            break;
        }
    }
    if (!entry->same_as) {
        const auto sweep = [this](int folder) { SweepOnce(folder); };
        Guarded(*entry, [&] { entry->PrepareReplace(text, identical_, sweep); });
    }
    Add(std::move(entry), text.size());
}

void StoreGroup::AddCreated(const MirrorTarget& target, std::uint64_t length,
                            const std::function<bool(int)>& fill,
                            const std::function<bool(int)>& holds) {
    auto entry = std::make_unique<Entry>();
    const auto sweep = [this](int folder) { SweepOnce(folder); };
    Guarded(*entry, [&] { entry->PrepareCreate(target, fill, holds, sweep); });
    Add(std::move(entry), length);
}

void StoreGroup::Create(const MirrorTarget& target, std::string_view bytes) {
    AddCreated(
        target, bytes.size(),
        [&](int fd) { return WriteAt(fd, bytes.data(), bytes.size(), 0) == bytes.size(); },
        [&](int fd) { return HoldsText(fd, bytes); });
}

void StoreGroup::CreateCopy(const MirrorTarget& target, int from, std::uint64_t length) {
    AddCreated(
        target, length, [&](int fd) { return CopyContent(from, fd, length); },
        [&](int fd) { return HoldsCopy(fd, from, length); });
}

bool StoreGroup::Full() const {
    return durability_ == Durability::Unsynced || entries_.size() >= GroupFiles() ||
           bytes_ >= kGroupBytes || (stop_at_failure_ && failed_);
}

std::vector<SaveOutcome> StoreGroup::Commit() {
    std::vector<std::unique_ptr<Entry>> entries = std::exchange(entries_, {});
    bytes_ = 0;
    failed_ = false;
    const bool durable = durability_ == Durability::Synced;

    // The new bytes reach the disk before any of them takes a name: with durability, each file
    // system is flushed once; without, the bytes of each file that replaces one are written out
    // (an output tree's new files may go in a crash then).
    if (durable) {
        std::vector<int> written;
        for (const auto& entry : entries) {
            if (entry->ready && entry->new_file.IsOpen()) {
                written.push_back(entry->new_file.Get());
            }
        }
        const bool synced = written.empty() || (written.size() == 1 ? SyncFile(written.front())
                                                                    : SyncFileSystems(written));
        if (!synced) {
            const int error = errno;
            for (const auto& entry : entries) {
                if (entry->ready && entry->new_file.IsOpen()) {
                    entry->Fail(std::make_exception_ptr(EWriteError(entry->path, error)));
                }
            }
        }
    } else {
        for (const auto& entry : entries) {
            if (entry->ready && entry->kind == Entry::Kind::Replace && entry->new_file.IsOpen() &&
                !WaitForWriteback(entry->new_file.Get())) {
                entry->Fail(std::make_exception_ptr(EWriteError(entry->path, errno)));
            }
        }
    }

    std::vector<int> folders;
    {
        const HeldSignals held;
        bool stopped = false;
        for (const auto& entry : entries) {
            if (stopped || entry->same_as) {
                continue;
            }
            if (entry->ready) {
                Guarded(*entry, [&] {
                    entry->Publish(durable);
                    entry->outcome.result = SaveResult::Stored;
                    folders.push_back(entry->place.folder.Get());
                });
            }
            stopped = stop_at_failure_ && entry->outcome.result == SaveResult::Failed;
        }
    }
    // The new names reach the disk.
    if (durable && !folders.empty() && !SyncFolders(folders)) {
        const int error = errno;
        for (const auto& entry : entries) {
            if (entry->outcome.result == SaveResult::Stored) {
                entry->outcome = {SaveResult::Failed,
                                  std::make_exception_ptr(EWriteError(entry->path, error)), 0};
            }
        }
    }

    std::vector<SaveOutcome> outcomes;
    outcomes.reserve(entries.size());
    for (const auto& entry : entries) {
        outcomes.push_back(entry->same_as ? outcomes[*entry->same_as] : entry->outcome);
    }
    return outcomes;
}

}  // namespace tersanova
