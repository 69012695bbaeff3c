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
#include "files/store_entry.h"
#include "system/disk_sync.h"
#include "system/exceptions.h"
#include "system/file_closer.h"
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
// Without durability a group is smaller: its files are reported when it is stored, and only its
// writes out are waited for together.
constexpr std::size_t kUnsyncedGroupFiles = 32;
constexpr std::uint64_t kUnsyncedGroupBytes = std::uint64_t{16} << 20;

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

}  // namespace

std::string MirrorTarget::Path() const {
    if (root.empty() || root.back() == '/') {
        return root + relative;
    }
    return root + "/" + relative;
}

StoreGroup::StoreGroup(Durability durability, bool stop_at_failure, IdenticalFiles identical)
    : durability_(durability),
      stop_at_failure_(stop_at_failure),
      identical_(identical),
      closer_(std::make_unique<FileCloser>()) {}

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
    if (entry->kind != Entry::Kind::Sibling) {
        anchor_ = entries_.size();
    }
    entries_.push_back(std::move(entry));
}

void StoreGroup::Keep(std::string path, const FileIdentity& source) {
    auto entry = std::make_unique<Entry>();
    entry->path = std::move(path);
    entry->kind = Entry::Kind::Keep;
    Guarded(*entry, [&] { entry->PrepareKeep(source); });
    Add(std::move(entry), 0);
}

void StoreGroup::AddSibling(const Sibling& sibling) {
    auto entry = std::make_unique<Entry>();
    entry->kind = Entry::Kind::Sibling;
    entry->anchor = anchor_;
    if (anchor_) {
        const auto sweep = [this](int folder) { SweepOnce(folder); };
        Guarded(*entry, [&] { entry->PrepareSibling(*entries_[*anchor_], sibling, sweep); });
    }
    Add(std::move(entry), sibling.bytes.size());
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
                            const std::function<bool(int, const struct stat&)>& holds) {
    auto entry = std::make_unique<Entry>();
    const auto sweep = [this](int folder) { SweepOnce(folder); };
    Guarded(*entry, [&] { entry->PrepareCreate(target, fill, holds, sweep); });
    Add(std::move(entry), length);
}

void StoreGroup::Create(const MirrorTarget& target, std::string_view bytes) {
    AddCreated(
        target, bytes.size(),
        [&](int fd) { return WriteAt(fd, bytes.data(), bytes.size(), 0) == bytes.size(); },
        [&](int fd, const struct stat& info) { return HoldsText(fd, info, bytes); });
}

void StoreGroup::CreateCopy(const MirrorTarget& target, int from, std::uint64_t length) {
    AddCreated(
        target, length, [&](int fd) { return CopyContent(from, fd, length); },
        [&](int fd, const struct stat& info) { return HoldsCopy(fd, info, from, length); });
}

bool StoreGroup::Full() const {
    const bool durable = durability_ == Durability::Synced;
    const std::size_t files = durable ? GroupFiles() : std::min(GroupFiles(), kUnsyncedGroupFiles);
    return entries_.size() >= files || bytes_ >= (durable ? kGroupBytes : kUnsyncedGroupBytes) ||
           (stop_at_failure_ && failed_);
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
        // Every file's writing out is started before the first is waited for, so that the
        // device takes them together.
        const auto waits = [](const Entry& entry) {
            return entry.ready && entry.new_file.IsOpen() &&
                   (entry.kind == Entry::Kind::Replace || entry.kind == Entry::Kind::Sibling);
        };
        for (const auto& entry : entries) {
            if (waits(*entry)) {
                StartWriteback(entry->new_file.Get());
            }
        }
        for (const auto& entry : entries) {
            if (waits(*entry) && !WaitForWriteback(entry->new_file.Get())) {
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
                    if (entry->kind == Entry::Kind::Sibling) {
                        entry->PublishSibling(*entries[*entry->anchor], durable);
                    } else {
                        entry->Publish(durable);
                        if (entry->kind == Entry::Kind::Replace) {
                            closer_->Close(std::move(entry->old_file));
                        }
                    }
                    if (entry->outcome.result == SaveResult::NotStored && entry->ready) {
                        entry->outcome.result = SaveResult::Stored;
                    }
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
            if (entry->outcome.result == SaveResult::Stored ||
                entry->outcome.result == SaveResult::Removed) {
                entry->outcome = {SaveResult::Failed,
                                  std::make_exception_ptr(EWriteError(entry->path, error)), 0};
            }
        }
    }

    // With durability the replaced files are closed by now too (the wait for the folders covers
    // it), and the room they took is free for the next group; without, a few may still be on
    // their way (the closer holds no more than a few dozen).
    if (durable) {
        closer_->Wait();
    }
    std::vector<SaveOutcome> outcomes;
    outcomes.reserve(entries.size());
    for (const auto& entry : entries) {
        outcomes.push_back(entry->same_as ? outcomes[*entry->same_as] : entry->outcome);
    }
    return outcomes;
}

}  // namespace tersanova
