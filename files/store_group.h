// Stores files, each in one step: the new bytes go to a new file beside the old one
// (files/new_file.h), which carries the old file's owner, group, mode, inode flags and extended
// attributes and then takes its name. A reader, a stopped process or a power cut sees the old
// file or the new one, never a mix, and nothing is ever left to put back.
//
// A group holds two kinds of entries: one that replaces a file that was loaded (stored in place),
// and one that creates a file of an output tree (or replaces what stands there). It shares the
// waits for the disk: every new file is written as it is added; Commit waits for the disk once per
// file system, gives each new file its name, and then flushes each folder once. Signals that end
// the process are held over that, and only there.
//
// A file that is replaced must still be the one that was loaded, unchanged, right before the
// swap, and nobody may hold it open for writing; the swap exchanges the two names, and what then
// stands under the temporary name must be that file still: a save another program made meanwhile
// takes its name back, nothing of it is lost, and the store is refused. Where the file system
// cannot exchange two names, the old file is moved aside to a name of the program's, checked
// there, and only then does the new one take the name. Nothing unchecked is ever removed.
//
// A file with other names (hard links) gets a new file like any other: the name stored stands
// for the new bytes, the other names keep the old ones, and the outcome says so. Only a file that
// a new file would not stand in for (an owner a new file cannot be given) is rewritten in place,
// with its old bytes kept in a visible copy beside it meanwhile (files/in_place_rewrite.h).
//
// Without durability, the new bytes still reach the device before a file that was loaded takes
// its new name, so that a crash leaves it old or new, never empty; a new file of an output tree
// may be lost to a crash then.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_identity.h"

namespace tersanova {

class FileCloser;

enum class Durability {
    Synced,    // a store is on the disk when it is reported done
    Unsynced,  // the system writes it out in its own time
};

enum class SaveResult {
    Stored,
    Failed,     // the error tells why; the file is as it was
    NotStored,  // left alone because an earlier file of the group failed (stop_at_failure)
    Unchanged,  // the file already held exactly the new bytes and was not rewritten
    // Siblings only:
    Removed,  // a stale sibling of the program's went, as none is wanted now
    Kept,     // a file of the sibling's name that the program did not write was left as it was
};

// What a group does with a file that already holds exactly its new bytes.
enum class IdenticalFiles {
    Rewrite,     // rewritten all the same (its modification time changes)
    LeaveAlone,  // not touched: SaveResult::Unchanged, its times stay
};

struct SaveOutcome {
    SaveResult result = SaveResult::NotStored;
    std::exception_ptr error;  // for Failed: EFCreateError, EWriteError or EOutOfMemory
    // Stored: how many other names the replaced file had; they keep its old bytes.
    std::uint32_t other_names = 0;
};

// A file of an output tree, created (or replaced) by a group.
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

// A file made from the one added last to a group (its compressed form, say), kept beside it under
// its name and a suffix ("page.html" and "br": "page.html.br"). It gets that file's owner, group,
// mode, extended attributes and modification time, and the program's mark, which tells later runs
// that the program wrote it and what it holds.
struct Sibling {
    enum class Want {
        Write,     // bytes are to stand under the name (a sibling of the program's with the same
                   // mark already holds them and stays)
        UpToDate,  // a sibling of the program's with the same mark stands there already and stays
        Remove,    // none is wanted: a sibling of the program's that stands there goes
    };
    Want want = Want::Write;
    std::string suffix;
    std::string_view bytes;  // Write: the sibling's bytes
    std::string mark;        // what the sibling holds (compared whole, never parsed)
    // A file of that name the program did not write is replaced (Write) instead of kept.
    bool replace_others = false;
};

class StoreGroup {
  public:
    // With stop_at_failure, the first file that fails leaves the later ones of its group alone.
    explicit StoreGroup(Durability durability, bool stop_at_failure = false,
                        IdenticalFiles identical = IdenticalFiles::Rewrite);
    ~StoreGroup();
    StoreGroup(const StoreGroup&) = delete;
    StoreGroup& operator=(const StoreGroup&) = delete;

    // Adds a file to replace: text is to be its content. With a source, the file must still be
    // that file, unchanged, when it is stored; without one it is created when missing. The new
    // bytes are written at once (the text is not kept); errors come with Commit's outcomes.
    void Replace(std::string path, std::string_view text, std::optional<FileIdentity> source);

    // Adds a file of an output tree with these bytes (or length bytes of the open file from).
    // The folders below root are made as needed, each reached without following a link (a link
    // planted below root is refused, never written through); the name is taken by replacing the
    // file or link of that name, never what a link points to. A regular file there that already
    // holds exactly the bytes with the target's mode (and times, with keep_times) is left as it
    // is, its outcome Unchanged.
    void Create(const MirrorTarget& target, std::string_view bytes);
    void CreateCopy(const MirrorTarget& target, int from, std::uint64_t length);

    // Adds a file that is not stored but has siblings (a page left as it was): it must still be
    // the file that was loaded (source) when they are.
    void Keep(std::string path, const FileIdentity& source);

    // Adds a sibling of the file added last (by Replace, Create, CreateCopy or Keep). It is
    // stored after that file, in the same Commit, and only when that file was stored or left
    // as it was; its outcome is NotStored otherwise. A sibling never stands for bytes its file
    // did not get: with durability both reach the disk before either takes its name, and
    // without, the sibling's bytes are written out before it does.
    void AddSibling(const Sibling& sibling);

    // True when the group is to be stored now: it holds enough (by count or bytes), or a file
    // failed and stops the rest.
    bool Full() const;
    bool Empty() const { return entries_.empty(); }

    // Stores the group and empties it. One outcome per file, in the order added.
    std::vector<SaveOutcome> Commit();

  private:
    struct Entry;
    void Add(std::unique_ptr<Entry> entry, std::uint64_t bytes);
    // A file of an output tree: fill writes its bytes, holds tells whether a file (with what fstat
    // said of it) holds them.
    void AddCreated(const MirrorTarget& target, std::uint64_t length,
                    const std::function<bool(int)>& fill,
                    const std::function<bool(int, const struct stat&)>& holds);
    // Leftovers of stopped runs go from each folder the group stores in, once.
    void SweepOnce(int folder);
    // The entry siblings are made from: the last one added that is not a sibling.
    std::optional<std::size_t> anchor_;

    Durability durability_;
    bool stop_at_failure_;
    IdenticalFiles identical_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t bytes_ = 0;
    bool failed_ = false;
    std::vector<std::pair<dev_t, ino_t>> swept_;
    // Closes the files that were replaced: the last close of one frees its blocks, which the
    // next file need not wait for.
    std::unique_ptr<FileCloser> closer_;
};

}  // namespace tersanova
