// The entries of a store group that stand beside another file: a file left as it is (for its
// siblings), and a sibling (a compressed form of the file, say). A sibling replaces only what the
// program wrote (its mark says so) unless told otherwise, and a stale one goes only once it was
// checked to be the one looked at.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_attributes.h"
#include "files/program_marks.h"
#include "files/store_entry.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"
#include "system/rename.h"

namespace tersanova {

using namespace store_detail;

namespace {

constexpr const char* kNoMarks =
    "the file system keeps no extended attributes, by which the program knows its own siblings";

// Gives the open file the modification time (its access time stays).
bool GiveTime(int fd, const struct timespec& mtime) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, mtime};
    return ::futimens(fd, times) == 0;
}

}  // namespace

void StoreGroup::Entry::ReadyForSiblings() {
    if (!final_known) {
        if (!new_file.IsOpen()) {
            final_info = old_info;
        } else if (::fstat(new_file.Get(), &final_info) != 0) {
            throw EFCreateError(path, errno);
        }
        final_known = true;
    }
    // A file found to hold its text already was let go then: it is opened again, read-only, for
    // its attributes, and must still be the file looked at.
    if (!new_file.IsOpen() && !old_file.IsOpen()) {
        old_file =
            FileDescriptor(::openat(place.folder.Get(), place.name.c_str(),
                                    O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat now {};
        if (!old_file.IsOpen() || ::fstat(old_file.Get(), &now) != 0 || !SameInode(now, old_info)) {
            throw EFCreateError(path, kReplaced);
        }
    }
}

int StoreGroup::Entry::AttributesFile() const {
    return kind == Kind::Create && new_file.IsOpen() ? new_file.Get() : old_file.Get();
}

const struct stat& StoreGroup::Entry::AttributesInfo() const {
    return kind == Kind::Create && new_file.IsOpen() ? final_info : old_info;
}

mode_t StoreGroup::Entry::FileMode() const {
    return kind == Kind::Create ? mode : old_info.st_mode & 07777;
}

void StoreGroup::Entry::PrepareKeep(const FileIdentity& loaded) {
    kind = Kind::Keep;
    // As for a file to replace: what the path names is looked at before anything is opened, so
    // that a FIFO or a device that took the name is never opened.
    struct stat named_info {};
    std::optional<FilePlace> found;
    if (!LookAt(path, named_info, found)) {
        throw EFCreateError(path, errno);
    }
    if (!S_ISREG(named_info.st_mode) || !loaded.SameFile(named_info)) {
        throw EFCreateError(path, kReplaced);
    }
    if (!found) {
        throw EFCreateError(path, kReplaced);
    }
    place = std::move(*found);
    old_file = FileDescriptor(::openat(place.folder.Get(), place.name.c_str(),
                                       O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!old_file.IsOpen() || ::fstat(old_file.Get(), &old_info) != 0) {
        throw EFCreateError(path, errno);
    }
    if (!loaded.Unchanged(old_info)) {
        throw EFCreateError(path, kChanged);
    }
    outcome.result = SaveResult::Unchanged;
}

void StoreGroup::Entry::PrepareSibling(Entry& from, const Sibling& sibling,
                                       const std::function<void(int)>& sweep) {
    kind = Kind::Sibling;
    path = from.path + "." + sibling.suffix;
    const SaveResult made = from.outcome.result;
    if (from.same_as || !from.place.folder.IsOpen() ||
        (made != SaveResult::Unchanged && !from.ready)) {
        outcome.result = SaveResult::NotStored;  // its file is not stored
        return;
    }
    from.ReadyForSiblings();
    place.folder = FileDescriptor(::fcntl(from.place.folder.Get(), F_DUPFD_CLOEXEC, 0));
    if (!place.folder.IsOpen()) {
        throw EFCreateError(path, errno);
    }
    place.name = from.place.name + "." + sibling.suffix;
    const int folder = place.folder.Get();

    struct stat existing {};
    const bool exists = ::fstatat(folder, place.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) {
        throw EFCreateError(path, errno);
    }
    bool ours = false;
    if (exists && S_ISDIR(existing.st_mode)) {
        throw EFCreateError(path, EISDIR);
    }
    if (exists && S_ISREG(existing.st_mode)) {
        old_file = FileDescriptor(::openat(
            folder, place.name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (!old_file.IsOpen() || ::fstat(old_file.Get(), &old_info) != 0 ||
            !SameInode(old_info, existing)) {
            throw EFCreateError(path, kReplaced);
        }
        const std::optional<std::string> mark = MarkOf(old_file.Get(), Mark::Sibling);
        ours = mark.has_value();
        if (ours && *mark == sibling.mark && sibling.want != Sibling::Want::Remove) {
            // Up to date: it stays, its mode and time brought in line with its file's.
            mode = from.FileMode();
            touch_only = true;
            ready = true;
            outcome.result = SaveResult::Unchanged;
            return;
        }
    }
    const bool replaces_others = sibling.want == Sibling::Want::Write && sibling.replace_others;
    if (exists && !ours && !replaces_others) {
        old_file = FileDescriptor();
        outcome.result = SaveResult::Kept;
        return;
    }
    switch (sibling.want) {
        case Sibling::Want::UpToDate:
            throw EFCreateError(path, kChangedWhile);  // it was up to date when looked at
        case Sibling::Want::Remove:
            if (!exists) {
                outcome.result = SaveResult::Unchanged;  // none there, none wanted
                return;
            }
            remove = true;
            ready = true;
            return;
        case Sibling::Want::Write:
            break;
    }
    // A regular file there is replaced by a checked swap; anything else (a link, say, when
    // told to replace others) loses its name to the new file.
    replace_existing = exists && !old_file.IsOpen();
    sweep(folder);
    if (!new_file.Make(folder, place.name)) {
        ThrowCannotMake(path, errno);
    }
    if (!GiveAttributes(from.AttributesFile(), from.AttributesInfo(), new_file.Get())) {
        throw EFCreateError(path, errno);
    }
    if (!SetMark(new_file.Get(), Mark::Sibling, sibling.mark)) {
        const int error = errno;
        throw error == ENOTSUP ? EFCreateError(path, kNoMarks) : EFCreateError(path, error);
    }
    const std::string_view bytes = sibling.bytes;
    Fill([&](int fd) { return WriteAt(fd, bytes.data(), bytes.size(), 0) == bytes.size(); });
    if (!GiveTime(new_file.Get(), from.final_info.st_mtim)) {
        throw EFCreateError(path, errno);
    }
    mode = from.FileMode();
    ready = true;
}

void StoreGroup::Entry::PublishSibling(const Entry& from, bool durable) {
    const SaveResult made = from.outcome.result;
    if (made != SaveResult::Stored && made != SaveResult::Unchanged) {
        outcome.result = SaveResult::NotStored;
        ready = false;
        return;
    }
    const int folder = place.folder.Get();
    const struct timespec& mtime = from.final_info.st_mtim;
    if (touch_only) {
        if (!Holds(folder, place.name, old_info)) {
            throw EFCreateError(path, kReplaced);
        }
        const bool retimed = !SameTime(old_info.st_mtim, mtime);
        if (((old_info.st_mode & 07777) != mode && !GiveMode(old_file.Get(), mode)) ||
            (retimed && !GiveTime(old_file.Get(), mtime))) {
            throw EFCreateError(path, errno);
        }
        return;
    }
    if (remove) {
        // Out of the name first, then checked, and only then removed; under the temporary name
        // it carries the program's mark, so that a run stopped right then leaves nothing behind.
        const bool marked = SetMark(old_file.Get(), Mark::Temporary);
        ::flock(old_file.Get(), LOCK_EX | LOCK_NB);
        const std::string temporary = TemporaryNameFor(place.name);
        if (!RenameNoReplace(folder, place.name.c_str(), temporary.c_str())) {
            const int error = errno;
            if (marked) {
                RemoveMark(old_file.Get(), Mark::Temporary);
            }
            throw EFCreateError(path, error);
        }
        if (!Holds(folder, temporary, old_info) || WrittenSince(old_file.Get(), old_info)) {
            if (!RenameNoReplace(folder, temporary.c_str(), place.name.c_str())) {
                throw EFCreateError(
                    path, std::string(kChangedWhile) + "; the other version is in " + temporary);
            }
            if (marked) {
                RemoveMark(old_file.Get(), Mark::Temporary);
            }
            throw EFCreateError(path, kChangedWhile);
        }
        ::unlinkat(folder, temporary.c_str(), 0);
        outcome.result = SaveResult::Removed;
        return;
    }
    // A file rewritten in place got its time only now.
    if (from.in_place && !GiveTime(new_file.Get(), mtime)) {
        throw EFCreateError(path, errno);
    }
    if (old_file.IsOpen()) {
        PublishReplace(durable);
        outcome.other_names = 0;
        return;
    }
    if (!new_file.TakeName(mode, replace_existing)) {
        throw EFCreateError(path, errno);
    }
}

}  // namespace tersanova
