#include "files/store_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "files/file_attributes.h"
#include "files/in_place_rewrite.h"
#include "files/interrupted_save.h"
#include "files/program_marks.h"
#include "files/same_bytes.h"
#include "system/exceptions.h"
#include "system/file_lock.h"
#include "system/make_folders.h"
#include "system/rename.h"

namespace tersanova::store_detail {

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool WrittenSince(int fd, const struct stat& was) {
    struct stat now {};
    return ::fstat(fd, &now) != 0 || now.st_size != was.st_size ||
           !SameTime(now.st_mtim, was.st_mtim);
}

bool Holds(int folder, const std::string& name, const struct stat& expected) {
    struct stat named {};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameInode(named, expected);
}

[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
    throw EWriteError(path, error);
}

[[noreturn]] void ThrowCannotMake(const std::string& path, int error) {
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) {
        ThrowWriteError(path, error);
    }
    throw EFCreateError(path, error);
}

}  // namespace tersanova::store_detail

namespace tersanova {

using namespace store_detail;

void StoreGroup::Entry::PrepareReplace(std::string_view text, IdenticalFiles identical,
                                       const std::function<void(int)>& sweep) {
    if (path.find('\0') != std::string::npos) {
        throw EFCreateError(path, EINVAL);
    }
    // The type and the file come from what the path names before any open for writing: a FIFO, a
    // socket or a device is never opened.
    struct stat named_info {};
    std::optional<FilePlace> found;
    if (!LookAt(path, named_info, found)) {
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
    if (!Lock(old_file.Get(), LockKind::Exclusive)) {
        throw EFCreateError(path, errno);
    }
    // Looked at under the lock: the file opened must be the one looked at (nothing took the name
    // meanwhile), and a change made before the lock is kept, and the store refused.
    if (::fstat(old_file.Get(), &old_info) != 0 || !S_ISREG(old_info.st_mode) ||
        !SameInode(old_info, named_info)) {
        throw EFCreateError(path, kReplaced);
    }
    // A file with no write permission bit is read-only for everyone, the superuser included.
    if ((old_info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        throw EFCreateError(path, EACCES);
    }
    if (const std::string copy = MarkedCopyOf(old_file.Get()); !copy.empty()) {
        throw EFCreateError(path, InterruptedSaveReason(copy));
    }
    if (const std::string left = InterruptedSaveOf(place.folder.Get(), place.name); !left.empty()) {
        throw EFCreateError(path, InterruptedSaveReason(left));
    }
    if (source && !source->Unchanged(old_info)) {
        throw EFCreateError(path, kChanged);
    }
    sweep(place.folder.Get());
    if (identical == IdenticalFiles::LeaveAlone && HoldsText(old_file.Get(), old_info, text)) {
        outcome.result = SaveResult::Unchanged;
        old_file = FileDescriptor();
        return;
    }
    // The new file is on the old one's file system: it is made in the same folder (a file mounted
    // over the name would be another, but that name cannot be swapped at all).
    if (!new_file.Make(place.folder.Get(), place.name, whole_file_locks)) {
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
                                      const std::function<bool(int, const struct stat&)>& holds,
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
            (!target.keep_times || SameTime(info.st_mtim, target.mtime)) &&
            holds(file.Get(), info)) {
            outcome.result = SaveResult::Unchanged;
            old_info = info;
            mode = target.mode & 07777;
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

bool StoreGroup::Entry::Lock(int fd, LockKind lock) {
    if (!whole_file_locks) {
        whole_file_locks = WholeFileLocksOf(fd);
    }
    return TryLockFile(fd, lock, *whole_file_locks);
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

FileDescriptor StoreGroup::Entry::ReadOnlyOpen() const {
    constexpr int kFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    FileDescriptor reader = Reopen(old_file.Get(), kFlags);
    if (reader.IsOpen() || errno != ENOENT) {
        return reader;
    }
    // Without /proc, by the name: it must still stand for the file (a FIFO or a device that took
    // it is never opened), and what is opened must be that file.
    if (!Holds(place.folder.Get(), place.name, old_info)) {
        return {};
    }
    reader = FileDescriptor(::openat(place.folder.Get(), place.name.c_str(), kFlags | O_NOFOLLOW));
    struct stat info {};
    if (!reader.IsOpen() || ::fstat(reader.Get(), &info) != 0 || !SameInode(info, old_info)) {
        return {};
    }
    return reader;
}

void StoreGroup::Entry::Publish(bool durable) {
    if (kind == Kind::Replace) {
        PublishReplace(durable);
        return;
    }
    if (kind == Kind::Keep) {
        return;  // stays as it is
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
        final_known = ::fstat(old_file.Get(), &final_info) == 0;
        outcome.other_names = static_cast<std::uint32_t>(old_info.st_nlink - 1);
        return;
    }
    // Only this program's read-only open stays, so that the system can tell whether anyone else
    // holds the file open for writing, and keep anyone from starting to over the swap. The lock
    // passes to it without a gap: made shared (which still keeps every writer that locks out),
    // taken by the read-only open, then the read-write open goes.
    FileDescriptor reader = ReadOnlyOpen();
    if (!reader.IsOpen()) {
        throw EFCreateError(path, kReplaced);
    }
    if (!Lock(old_file.Get(), LockKind::Shared) || !Lock(reader.Get(), LockKind::Shared)) {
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
    // Nothing more is asked of the old file: its lease goes with this step, and the group closes
    // it.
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

}  // namespace tersanova
