#include "files/save_group.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <set>
#include <utility>

#include "files/save_backup.h"
#include "system/exceptions.h"
#include "system/file_descriptor.h"
#include "system/file_lock.h"

namespace tersanova {
namespace {

// A group is stored once it holds this many files or bytes of new text. Each file of a group keeps
// three descriptors open (the file, its backup, the backup's folder), so the count also stays
// well within the process's limit of open files.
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

// A file of the group on its way to the disk.
struct Page {
    const std::string* path = nullptr;
    std::string_view text;
    FileDescriptor file;
    bool created = false;
    SaveBackup backup;
    SaveOutcome outcome;
    bool active = false;  // still on its way: opened, not failed, not left alone

    void Fail(std::exception_ptr error) {
        outcome.result = SaveResult::Failed;
        outcome.error = std::move(error);
        active = false;
    }
};

bool Retry(int result) { return result != 0 && errno == EINTR; }

bool Sync(int fd, bool data_only) {
    int result;
    do {
        result = data_only ? ::fdatasync(fd) : ::fsync(fd);
    } while (Retry(result));
    return result == 0;
}

bool Truncate(int fd, std::size_t length) {
    int result;
    do {
        result = ::ftruncate(fd, static_cast<off_t>(length));
    } while (Retry(result));
    return result == 0;
}

// Opens the file for rewriting: only a regular file, only the file that was loaded, unchanged,
// and only one that nobody else holds. Throws EFCreateError and touches nothing.
void Open(Page& page, const std::optional<FileIdentity>& source) {
    const std::string& path = *page.path;
    if (path.find('\0') != std::string::npos) {
        throw EFCreateError(path);
    }
    // The type and the file come from what the path names before any open for writing (an
    // O_PATH descriptor opens nothing, and reaches a path longer than PATH_MAX): a FIFO, a socket
    // or a device is never opened, and a path that now names another file is refused as it
    // stands.
    struct stat named {};
    const FileDescriptor named_file = OpenFile(path.c_str(), O_PATH);
    if (named_file.IsOpen() && ::fstat(named_file.Get(), &named) == 0) {
        if (!S_ISREG(named.st_mode)) {
            throw EFCreateError(path, S_ISDIR(named.st_mode) ? EISDIR : 0);
        }
        if (source && !source->SameFile(named)) {
            throw EFCreateError(path);
        }
        page.file = OpenFile(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    } else if (errno == ENOENT && !source) {
        // A dangling symbolic link is not followed to create its target.
        page.file = OpenFile(path.c_str(), O_RDWR | O_NOCTTY | O_CREAT | O_EXCL, 0666);
        page.created = page.file.IsOpen();
    }
    if (!page.file.IsOpen()) {
        throw EFCreateError(path, errno);
    }
    const int fd = page.file.Get();
    struct stat info {};
    // The exclusive lock comes before the file is looked at again, so it cannot change under us.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        (!page.created && (info.st_dev != named.st_dev || info.st_ino != named.st_ino)) ||
        !TryLockFile(fd, LockKind::Exclusive)) {
        throw EFCreateError(path);
    }
    // Whatever an interrupted store left of this file goes back first.
    try {
        RestoreLeftoverBackup(fd, true, path);
    } catch (const EFOpenError&) {
        throw EFCreateError(path);
    }
    if (::fstat(fd, &info) != 0 || (source && !source->Unchanged(info))) {
        throw EFCreateError(path);  // changed since it was loaded: the other change is kept
    }
    // A file with no write permission bit is read-only for everyone, the superuser included.
    if (!page.created && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        throw EFCreateError(path, EACCES);
    }
}

// True when the file open on fd (locked) holds exactly the bytes of text. Compared byte for byte
// rather than judged from the lengths: whatever the filter did, only the bytes tell.
bool HoldsExactly(int fd, std::string_view text) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) != text.size()) {
        return false;
    }
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    char buffer[kPiece];
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
        const std::size_t want = std::min(kPiece, text.size() - at);
        if (ReadAt(fd, buffer, want, static_cast<off_t>(at)) != static_cast<ssize_t>(want) ||
            text.compare(at, want, std::string_view(buffer, want)) != 0) {
            return false;
        }
    }
    return true;
}

// Writes the new bytes over the file and gives it its new length. False on failure.
bool WriteNewContent(Page& page) {
    const int fd = page.file.Get();
    const std::size_t half = page.text.size() / 2;
    if (WriteAt(fd, page.text.data(), half, 0) != half) {
        return false;
    }
    ReachSaveStep(SaveStep::PageHalfWritten);
    const std::size_t rest = page.text.size() - half;
    if (WriteAt(fd, page.text.data() + half, rest, static_cast<off_t>(half)) != rest) {
        return false;
    }
    struct stat info {};
    return ::fstat(fd, &info) == 0 &&
           (static_cast<std::uint64_t>(info.st_size) == page.text.size() ||
            Truncate(fd, page.text.size()));
}

// After a failed write: the earlier content goes back, and the backup with it when that worked.
void PutBack(Page& page, bool durable) {
    if (!page.backup.IsMade()) {
        return;  // nothing of the file was touched yet, or it is already done
    }
    if (page.backup.PutBack(page.file.Get(), durable)) {
        page.backup.Remove(durable);
    }
    if (page.created) {
        ::unlink(page.path->c_str());
    }
}

// The waits for the disk of one step. A group of one waits for its own files; a larger group
// flushes each file system it touches once.
class Flusher {
  public:
    Flusher(std::vector<Page>& pages, bool durable) : pages_(pages), durable_(durable) {
        std::size_t active = 0;
        for (const Page& page : pages_) {
            active += page.active ? 1 : 0;
        }
        whole_file_systems_ = active > 1;
    }

    enum class What { BackupData, Backups, Pages, Folders };

    // Flushes what the step wrote; pages whose flush fails fail with EWriteError.
    void Flush(What what) {
        if (!durable_) {
            return;
        }
        if (whole_file_systems_) {
            std::set<dev_t> done;
            bool ok = true;
            for (const Page& page : pages_) {
                if (page.active) {
                    for (const int fd :
                         {page.file.Get(), page.backup.File(), page.backup.Folder()}) {
                        struct stat info {};
                        if (fd >= 0 && ::fstat(fd, &info) == 0 && done.insert(info.st_dev).second) {
                            ok = ::syncfs(fd) == 0 && ok;
                        }
                    }
                }
            }
            if (!ok) {
                FailAll();
            }
            return;
        }
        for (Page& page : pages_) {
            if (!page.active) {
                continue;
            }
            bool ok = true;
            switch (what) {
                case What::BackupData:
                    ok = Sync(page.backup.File(), true);
                    break;
                case What::Backups:
                    ok = Sync(page.backup.File(), false) && Sync(page.backup.Folder(), false);
                    break;
                case What::Pages:
                    ok = Sync(page.file.Get(), false);
                    break;
                case What::Folders:
                    ok = Sync(page.backup.Folder(), false);
                    break;
            }
            if (!ok) {
                Fail(page);
            }
        }
    }

  private:
    void Fail(Page& page) {
        PutBack(page, durable_);
        page.Fail(std::make_exception_ptr(EWriteError()));
    }
    void FailAll() {
        for (Page& page : pages_) {
            if (page.active) {
                Fail(page);
            }
        }
    }

    std::vector<Page>& pages_;
    bool durable_;
    bool whole_file_systems_ = false;
};

}  // namespace

SaveGroup::SaveGroup(Durability durability, bool stop_at_failure, IdenticalFiles identical)
    : durability_(durability), stop_at_failure_(stop_at_failure), identical_(identical) {}

void SaveGroup::Add(std::string path, Text text, std::optional<FileIdentity> source) {
    bytes_ += text.size();
    entries_.push_back({std::move(path), std::move(text), std::nullopt, source});
}

void SaveGroup::AddBorrowed(std::string path, std::string_view text,
                            std::optional<FileIdentity> source) {
    bytes_ += text.size();
    entries_.push_back({std::move(path), Text(), text, source});
}

bool SaveGroup::Full() const {
    // Without waits for the disk there is nothing to share: each file is stored at once, and no
    // more than one file's text is held.
    return durability_ == Durability::Unsynced || entries_.size() >= GroupFiles() ||
           bytes_ >= kGroupBytes;
}

std::vector<SaveOutcome> SaveGroup::Commit() {
    std::vector<Entry> entries = std::exchange(entries_, {});
    bytes_ = 0;
    const bool durable = durability_ == Durability::Synced;
    std::vector<Page> pages(entries.size());
    bool stopped = false;
    // Marks a failure, and with stop_at_failure leaves every later page alone.
    const auto fail = [&](std::size_t i, std::exception_ptr error) {
        if (pages[i].created && pages[i].file.IsOpen()) {
            ::unlink(pages[i].path->c_str());  // no file is left where none was
        }
        pages[i].Fail(std::move(error));
        if (stop_at_failure_) {
            stopped = true;
            for (std::size_t j = i + 1; j < pages.size(); ++j) {
                if (pages[j].active) {
                    pages[j].backup.Remove(false);
                    pages[j].active = false;
                }
            }
        }
    };

    // A file reached twice in one group (a link and its target, a repeated name) was loaded twice
    // as it stood, so both texts are the same: it is stored once, and both get that outcome.
    std::vector<std::size_t> same_as(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        same_as[i] = i;
        for (std::size_t j = 0; j < i && entries[i].source; ++j) {
            const std::optional<FileIdentity>& earlier = entries[j].source;
            if (earlier && earlier->device == entries[i].source->device &&
                earlier->inode == entries[i].source->inode &&
                earlier->size == entries[i].source->size &&
                earlier->mtime_seconds == entries[i].source->mtime_seconds &&
                earlier->mtime_nanoseconds == entries[i].source->mtime_nanoseconds) {
                same_as[i] = j;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < entries.size() && !stopped; ++i) {
        Page& page = pages[i];
        page.path = &entries[i].path;
        page.text = entries[i].borrowed ? *entries[i].borrowed : std::string_view(entries[i].owned);
        if (same_as[i] != i) {
            continue;
        }
        try {
            Open(page, entries[i].source);
            page.active = true;
            if (identical_ == IdenticalFiles::LeaveAlone && !page.created &&
                HoldsExactly(page.file.Get(), page.text)) {
                page.active = false;
                page.outcome.result = SaveResult::Unchanged;
                page.file = FileDescriptor();
            }
        } catch (...) {
            page.file = FileDescriptor();
            fail(i, std::current_exception());
        }
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i].active) {
            continue;
        }
        try {
            struct stat info {};
            if (::fstat(pages[i].file.Get(), &info) != 0) {
                throw EWriteError();
            }
            pages[i].backup = SaveBackup::Make(pages[i].file.Get(), *pages[i].path, info);
        } catch (...) {
            fail(i, std::current_exception());
        }
    }
    Flusher flusher(pages, durable);
    flusher.Flush(Flusher::What::BackupData);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i].active) {
            continue;
        }
        try {
            pages[i].backup.Finish();
        } catch (...) {
            fail(i, std::current_exception());
        }
    }
    flusher.Flush(Flusher::What::Backups);
    ReachSaveStep(SaveStep::BackupMade);

    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].active && !WriteNewContent(pages[i])) {
            PutBack(pages[i], durable);
            fail(i, std::make_exception_ptr(EWriteError()));
        }
    }
    flusher.Flush(Flusher::What::Pages);
    ReachSaveStep(SaveStep::PageWritten);
    for (Page& page : pages) {
        if (page.active) {
            page.backup.Remove(false);
        }
    }
    flusher.Flush(Flusher::What::Folders);

    std::vector<SaveOutcome> outcomes;
    outcomes.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].active) {
            pages[i].outcome.result = SaveResult::Stored;
        }
        outcomes.push_back(same_as[i] == i ? pages[i].outcome : outcomes[same_as[i]]);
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
