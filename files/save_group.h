// Stores texts over files, each in one step: the new bytes go to a new file beside the old one
// (files/new_file.h), which carries the old file's owner, group, mode and extended attributes and
// then takes its name. A reader, a stopped process or a power cut sees the old file or the new
// one, never a mix, and nothing is ever left to put back.
//
// A group shares the waits for the disk: every new file is written as it is added; Commit waits
// for the disk once per file system, gives each new file its name (checking right before that,
// under the exclusive lock, that the old file is still the one that was loaded, unchanged), and
// then flushes each folder once.
//
// A file that a new file would not stand in for (more than one link, an owner or an attribute a
// new file cannot be given) is rewritten in place instead, after its old bytes are kept in a
// visible copy beside it (files/in_place_rewrite.h).
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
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
    Failed,     // the error tells why; the file is as it was
    NotStored,  // left alone because an earlier file of the group failed (stop_at_failure)
    Unchanged,  // the file already held exactly the new bytes and was not rewritten
};

// What a group does with a file that already holds exactly its new bytes.
enum class IdenticalFiles {
    Rewrite,     // rewritten all the same (its modification time changes)
    LeaveAlone,  // not touched: SaveResult::Unchanged, its times stay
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
    ~SaveGroup();
    SaveGroup(const SaveGroup&) = delete;
    SaveGroup& operator=(const SaveGroup&) = delete;

    // Adds a file to the group: text is to replace its content. With a source, the file must
    // still be that file, unchanged, when it is stored; without one it is created when missing.
    // The new bytes are written at once (the text is not kept); errors come with Commit's outcomes.
    void Add(std::string path, Text text, std::optional<FileIdentity> source);
    void AddBorrowed(std::string path, std::string_view text, std::optional<FileIdentity> source);

    // True when the group holds enough to be stored now (by count or bytes; without durability,
    // any file).
    bool Full() const;
    bool Empty() const { return entries_.empty(); }

    // Stores the group and empties it. One outcome per file, in the order added.
    std::vector<SaveOutcome> Commit();

  private:
    struct Entry;

    Durability durability_;
    bool stop_at_failure_;
    IdenticalFiles identical_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::size_t bytes_ = 0;
};

// Stores one text over one file, durably: a group of one.
// Throws EFCreateError, EWriteError or EOutOfMemory.
void SaveText(const std::string& path, std::string_view text, std::optional<FileIdentity> source,
              Durability durability);

}  // namespace tersanova
