// Stores texts over files in groups, so that the waits for the disk are shared by the whole group
// while every file stays whole or restorable at every moment.
//
// A store of a group goes in steps, each over every file of the group before the next:
//   1. open each file, check that it is still the file that was loaded, lock it exclusively, and
//      put back any backup an interrupted store left of it; when asked, a file that already holds
//      exactly its new bytes is left alone from here on;
//   2. back up each file's whole content (save_backup.h); wait for the disk; finish the backups;
//      wait for the disk;
//   3. write each file's new bytes in place and cut it to its new length; wait for the disk;
//   4. remove the backups; wait for the disk.
// A file whose write fails is put back from its backup at once. Without durability the waits are
// left out: a stopped process still leaves every file whole or restorable, a power cut may not.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text.h"
#include "files/file_identity.h"

namespace tersanova {

enum class Durability {
    Synced,    // a store is on the disk when it is reported done
    Unsynced,  // the system writes it out in its own time
};

enum class SaveResult {
    Stored,
    Failed,     // the error tells why; the file is whole (or restorable)
    NotStored,  // left alone because an earlier file of the group failed (stop_at_failure)
    Unchanged,  // the file already held exactly the new bytes and was not rewritten
};

// What a group does with a file that already holds exactly its new bytes.
enum class IdenticalFiles {
    Rewrite,    // rewritten all the same (its modification time changes)
    LeaveAlone, // not touched: SaveResult::Unchanged, its times stay
};

struct SaveOutcome {
    SaveResult result = SaveResult::NotStored;
    std::exception_ptr error;  // for Failed: EFCreateError, EWriteError or EOutOfMemory
};

class SaveGroup {
  public:
    // With stop_at_failure, the first file that fails leaves the later ones of its group alone.
    explicit SaveGroup(Durability durability, bool stop_at_failure = false,
                       IdenticalFiles identical = IdenticalFiles::Rewrite);

    // Adds a file to the group: text is to replace its content. With a source, the file must
    // still be that file, unchanged, when it is stored; without one it is created when missing.
    void Add(std::string path, Text text, std::optional<FileIdentity> source);
    // The same for a text that the caller keeps unchanged until Commit returns.
    void AddBorrowed(std::string path, std::string_view text, std::optional<FileIdentity> source);

    // True when the group holds enough to be stored now (by count or bytes; without durability,
    // any file).
    bool Full() const;
    bool Empty() const { return entries_.empty(); }

    // Stores the group and empties it. One outcome per file, in the order added.
    std::vector<SaveOutcome> Commit();

  private:
    struct Entry {
        std::string path;
        Text owned;
        std::optional<std::string_view> borrowed;
        std::optional<FileIdentity> source;
    };

    Durability durability_;
    bool stop_at_failure_;
    IdenticalFiles identical_;
    std::vector<Entry> entries_;
    std::size_t bytes_ = 0;
};

// Stores one text over one file, durably: a group of one.
// Throws EFCreateError, EWriteError or EOutOfMemory.
void SaveText(const std::string& path, std::string_view text, std::optional<FileIdentity> source,
              Durability durability);

}  // namespace tersanova
