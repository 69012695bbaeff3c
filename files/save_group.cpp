#include "files/save_group.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "files/file_attributes.h"
#include "files/file_place.h"
#include "files/in_place_rewrite.h"
#include "files/interrupted_save.h"
#include "files/new_file.h"
#include "files/same_bytes.h"
#include "system/disk_sync.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"
#include "system/file_lock.h"
#include "system/held_signals.h"
#include "system/read_lease.h"

namespace tersanova {
namespace {

// A group is stored once it holds this many files or bytes of new text. Each file of a group keeps
// three descriptors open (the old file, the new one, their folder), so the count also stays well
// within the process's limit of open files.
constexpr std::size_t kGroupFiles = 512;
constexpr std::size_t kGroupBytes = std::size_t{64} << 20;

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
constexpr const char* kReplaced = "the file was replaced since it was read";
constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kOpenForWriting = "the file is open for writing in another program";

bool Fill(int fd, std::string_view text) {
    return WriteAt(fd, text.data(), text.size(), 0) == text.size();
}

}  // namespace

// One file of the group on its way to the disk.
struct SaveGroup::Entry {
    std::string path;
    std::optional<FileIdentity> source;
    FilePlace place;
    FileDescriptor old_file;  // the file to replace, read-write and locked; none when creating
    struct stat old_info {};
    NewFile new_file;       // the new bytes, to take the old file's name
    bool in_place = false;  // rewritten in place instead
    Text in_place_text;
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
    void Prepare(std::string_view text, IdenticalFiles identical);
    // Makes a file where none was.
    void PrepareNew(std::string_view text);
    // True when the name still stands for the file that was loaded, unchanged.
    void CheckStillLoaded() const;
    // Gives the new bytes the file's name. Throws EFCreateError or EWriteError.
    void Publish(bool durable);
};

void SaveGroup::Entry::Prepare(std::string_view text, IdenticalFiles identical) {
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
            PrepareNew(text);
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
        throw EFCreateError(path, errno == ESTALE ? std::string(kReplaced) : SystemReason(errno));
    }
    place = std::move(*found);
    old_file = FileDescriptor(::openat(place.folder.Get(), place.name.c_str(),
                                       O_RDWR | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!old_file.IsOpen()) {
        throw EFCreateError(path, errno);
    }
    if (::fstat(old_file.Get(), &old_info) != 0 || !S_ISREG(old_info.st_mode) ||
        old_info.st_dev != named_info.st_dev || old_info.st_ino != named_info.st_ino) {
        throw EFCreateError(path, kReplaced);
    }
    // A file with no write permission bit is read-only for everyone, the superuser included.
    if ((old_info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        throw EFCreateError(path, EACCES);
    }
    if (!TryLockFile(old_file.Get(), LockKind::Exclusive)) {
        throw EFCreateError(path, errno);
    }
    if (HasInterruptedSave(place.folder.Get(), place.name)) {
        throw EFCreateError(path, InterruptedSaveReason(BackupNameFor(place.name)));
    }
    // Looked at again under the lock: a change made before it is kept, and the store refused.
    if (::fstat(old_file.Get(), &old_info) != 0 || (source && !source->Unchanged(old_info))) {
        throw EFCreateError(path, kChanged);
    }
    // What a run stopped between naming its new file and the swap left beside this one.
    RemoveLeftoverFor(place.folder.Get(), place.name);
    if (identical == IdenticalFiles::LeaveAlone && HoldsText(old_file.Get(), text)) {
        outcome.result = SaveResult::Unchanged;
        old_file = FileDescriptor();
        return;
    }
    if (old_info.st_nlink == 1) {
        if (!new_file.Make(place.folder.Get(), place.name)) {
            throw EFCreateError(path, errno);
        }
        if (!Fill(new_file.Get(), text)) {
            throw EWriteError(errno);
        }
        if (GiveAttributes(old_file.Get(), old_info, new_file.Get())) {
            ready = true;
            return;
        }
        new_file = NewFile();  // it would not be the same file to its users
    }
    in_place = true;
    in_place_text.assign(text);
    ready = true;
}

void SaveGroup::Entry::PrepareNew(std::string_view text) {
    std::string folder;
    SplitPath(path, folder, place.name);
    place.folder = OpenFile(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (!place.folder.IsOpen() || !new_file.Make(place.folder.Get(), place.name, 0666)) {
        throw EFCreateError(path, errno);
    }
    if (!Fill(new_file.Get(), text)) {
        throw EWriteError(errno);
    }
    ready = true;
}

void SaveGroup::Entry::CheckStillLoaded() const {
    struct stat named {};
    struct stat now {};
    if (::fstatat(place.folder.Get(), place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != old_info.st_dev || named.st_ino != old_info.st_ino) {
        throw EFCreateError(path, kReplaced);
    }
    if (::fstat(old_file.Get(), &now) != 0 || !FileIdentity::Of(old_info).Unchanged(now)) {
        throw EFCreateError(path, kChanged);
    }
}

void SaveGroup::Entry::Publish(bool durable) {
    if (!old_file.IsOpen()) {
        // A new file: it takes a name that nothing else took meanwhile.
        if (!new_file.TakeName(false)) {
            throw EFCreateError(path, errno);
        }
        return;
    }
    CheckStillLoaded();
    if (in_place) {
        RewriteInPlace(place.folder.Get(), place.name, old_file.Get(), old_info, in_place_text,
                       durable, path);
        return;
    }
    // Only this program's read-only open stays, so that the system can tell whether anyone else
    // holds the file open for writing, and keep anyone from starting to over the swap. The lock
    // passes to it without a gap: made shared (which still keeps every writer that locks out),
    // taken by the read-only open, then the read-write open goes.
    FileDescriptor reader(::openat(place.folder.Get(), place.name.c_str(),
                                   O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat reader_info {};
    if (!reader.IsOpen() || ::fstat(reader.Get(), &reader_info) != 0 ||
        reader_info.st_ino != old_info.st_ino || reader_info.st_dev != old_info.st_dev) {
        throw EFCreateError(path, kReplaced);
    }
    if (!TryLockFile(old_file.Get(), LockKind::Shared) ||
        !TryLockFile(reader.Get(), LockKind::Shared)) {
        throw EFCreateError(path, errno);
    }
    old_file = std::move(reader);
    ReadLease lease;
    if (lease.Take(old_file.Get()) == ReadLease::Result::Writers) {
        throw EFCreateError(path, kOpenForWriting);
    }
    CheckStillLoaded();
    if (!new_file.SwapNames()) {
        // A file system that cannot swap two names: the check above is the last word.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            throw EFCreateError(path, errno);
        }
        if (!new_file.TakeName()) {
            throw EFCreateError(path, errno);
        }
        return;
    }
    // Whoever wrote the old file between the check and the swap wrote to a file that no longer
    // has the name, and whoever is opening it for writing now would: it takes its name back, and
    // the store is refused. (The swap itself changed the old file's change time, so size and
    // modification time tell.)
    struct stat now {};
    const bool written = ::fstat(old_file.Get(), &now) != 0 || now.st_size != old_info.st_size ||
                         now.st_mtim.tv_sec != old_info.st_mtim.tv_sec ||
                         now.st_mtim.tv_nsec != old_info.st_mtim.tv_nsec;
    if ((written || lease.Broken()) && new_file.PutBack()) {
        throw EFCreateError(path, written ? kChanged : kOpenForWriting);
    }
    new_file.Drop();
}

SaveGroup::SaveGroup(Durability durability, bool stop_at_failure, IdenticalFiles identical)
    : durability_(durability), stop_at_failure_(stop_at_failure), identical_(identical) {}

SaveGroup::~SaveGroup() = default;

void SaveGroup::Add(std::string path, Text text, std::optional<FileIdentity> source) {
    AddBorrowed(std::move(path), text, source);
}

void SaveGroup::AddBorrowed(std::string path, std::string_view text,
                            std::optional<FileIdentity> source) {
    auto entry = std::make_unique<Entry>();
    entry->path = std::move(path);
    entry->source = source;
    // A file reached twice in one group (a link and its target, a repeated name) was loaded
    // twice as it stood, so both texts are the same: it is stored once, and both get that
    // outcome.
    for (std::size_t j = 0; j < entries_.size() && source; ++j) {
        if (entries_[j]->source == source) {
            entry->same_as = entries_[j]->same_as.value_or(j);
            break;
        }
    }
    if (!entry->same_as) {
        try {
            entry->Prepare(text, identical_);
        } catch (const std::bad_alloc&) {
            entry->Fail(std::make_exception_ptr(EOutOfMemory()));
        } catch (...) {
            entry->Fail(std::current_exception());
        }
    }
    bytes_ += text.size();
    entries_.push_back(std::move(entry));
}

bool SaveGroup::Full() const {
    // Without waits for the disk there is nothing to share: each file is stored at once.
    return durability_ == Durability::Unsynced || entries_.size() >= GroupFiles() ||
           bytes_ >= kGroupBytes;
}

std::vector<SaveOutcome> SaveGroup::Commit() {
    std::vector<std::unique_ptr<Entry>> entries = std::exchange(entries_, {});
    bytes_ = 0;
    const bool durable = durability_ == Durability::Synced;

    // The new bytes reach the disk before any of them takes a name.
    if (durable) {
        std::vector<int> written;
        for (const auto& entry : entries) {
            if (entry->ready && entry->new_file.IsOpen()) {
                written.push_back(entry->new_file.Get());
            }
        }
        const bool synced =
            written.size() == 1 ? SyncFile(written.front()) : SyncFileSystems(written);
        if (!synced) {
            const int error = errno;
            for (const auto& entry : entries) {
                if (entry->ready && entry->new_file.IsOpen()) {
                    entry->Fail(std::make_exception_ptr(EWriteError(error)));
                }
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
                try {
                    entry->Publish(durable);
                    entry->outcome.result = SaveResult::Stored;
                    folders.push_back(entry->place.folder.Get());
                } catch (const std::bad_alloc&) {
                    entry->Fail(std::make_exception_ptr(EOutOfMemory()));
                } catch (...) {
                    entry->Fail(std::current_exception());
                }
            }
            stopped = stop_at_failure_ && entry->outcome.result == SaveResult::Failed;
        }
    }
    // The new names reach the disk.
    if (durable && !folders.empty() && !SyncFolders(folders)) {
        const int error = errno;
        for (const auto& entry : entries) {
            if (entry->outcome.result == SaveResult::Stored) {
                entry->outcome = {SaveResult::Failed, std::make_exception_ptr(EWriteError(error))};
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

void SaveText(const std::string& path, std::string_view text, std::optional<FileIdentity> source,
              Durability durability) {
    SaveGroup group(durability);
    group.AddBorrowed(path, text, source);
    const SaveOutcome outcome = group.Commit().front();
    if (outcome.result == SaveResult::Failed) {
        std::rethrow_exception(outcome.error);
    }
}

}  // namespace tersanova
