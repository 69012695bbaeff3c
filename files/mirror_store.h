// Writing one file of a mirrored tree: a new file below an output folder, written whole beside
// its place and renamed into it, so that nobody ever sees it half-written.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/save_group.h"

namespace tersanova {

struct MirrorTarget {
    std::string root;      // the output folder as given; it is followed if it is a link
    std::string relative;  // the path below root, names joined by "/"; no "." or ".." names
    mode_t mode = 0644;    // permission bits the file gets
    // With keep_times the file gets these access and modification times; without, it keeps the
    // times of its write.
    bool keep_times = true;
    struct timespec atime {};
    struct timespec mtime {};
    // The file the bytes come from: never replaced, even when reached through the output folder.
    dev_t source_device = 0;
    ino_t source_inode = 0;

    // The path messages show: root and relative joined.
    std::string Path() const;
};

// Files of a mirrored tree written in groups, so that the waits for the disk are shared. Each
// file is written whole as it is added, as a new file beside its place (files/new_file.h) with
// the target's mode (and times, with keep_times); Commit waits for the disk once per file system
// (with Durability::Synced), gives every file its name, and flushes each folder once. The
// folders below root are made as needed, each reached without following a symbolic link (a link
// planted below root is refused, never written through); a name is taken by replacing the file
// or link of that name, never what a link points to. A regular file of that name that already
// holds exactly the bytes with the target's mode (and times, with keep_times) is left as it is,
// its outcome Unchanged. A file is never seen under its name before it is whole, and a stopped
// process leaves at most a temporary ".NAME.tersanova-tmp", which the next store of the name
// replaces.
class MirrorGroup {
  public:
    // With stop_at_failure, the first file that fails leaves the later ones of its group unnamed.
    explicit MirrorGroup(Durability durability, bool stop_at_failure = false);
    ~MirrorGroup();
    MirrorGroup(const MirrorGroup&) = delete;
    MirrorGroup& operator=(const MirrorGroup&) = delete;

    // Writes the bytes (or copies length bytes of the open file from) as a new file beside the
    // target. Throws EFCreateError (with the system's reason) or EWriteError; nothing is left
    // behind then.
    void AddText(const MirrorTarget& target, std::string_view bytes);
    void AddCopy(const MirrorTarget& target, int from, std::uint64_t length);

    bool Full() const;
    bool Empty() const { return entries_.empty(); }

    // Names the files of the group and empties it. One outcome per file, in the order added.
    std::vector<SaveOutcome> Commit();

  private:
    struct Entry;
    void Add(const MirrorTarget& target, std::uint64_t length, const std::function<bool(int)>& fill,
             const std::function<bool(int, const std::string&)>& holds_already);

    Durability durability_;
    bool stop_at_failure_;
    std::vector<Entry> entries_;
    std::uint64_t bytes_ = 0;
};

}  // namespace tersanova
