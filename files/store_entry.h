// One file of a store group on its way to the disk, and what its steps share. Only the group's
// own sources include this.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_identity.h"
#include "files/file_place.h"
#include "files/new_file.h"
#include "files/store_group.h"
#include "system/file_descriptor.h"
#include "system/file_lease.h"
#include "system/file_lock.h"

namespace tersanova::store_detail {

inline constexpr const char* kChanged = "the file changed since it was read";
inline constexpr const char* kChangedWhile = "the file changed while it was being compressed";
inline constexpr const char* kReplaced = "the file was replaced since it was read";
inline constexpr const char* kNotRegular = "not a regular file";
inline constexpr const char* kOpenForWriting = "the file is open for writing in another program";
inline constexpr const char* kOpenElsewhere = "the file is open in another program";

bool SameTime(const struct timespec& a, const struct timespec& b);
// True when the file open on fd was written since it stood as `was` (its size or modification
// time moved). Its change time does not tell: a swap of names changes it.
bool WrittenSince(int fd, const struct stat& was);
// True when the folder holds, under `name`, the file `expected` describes.
bool Holds(int folder, const std::string& name, const struct stat& expected);
// A write that failed says "Stream write error" with the system's reason.
[[noreturn]] void ThrowWriteError(const std::string& path, int error);
// A new file that could not be made: for want of room (or of a right to more), the same words as
// a write that ran out of it, whichever step found the disk full.
[[noreturn]] void ThrowCannotMake(const std::string& path, int error);

}  // namespace tersanova::store_detail

namespace tersanova {

// One file of the group on its way to the disk.
struct StoreGroup::Entry {
    enum class Kind {
        Replace,  // a file that was loaded, stored over
        Create,   // a file of an output tree
        Keep,     // a file that was loaded and stays as it is, for its siblings
        Sibling,  // a file made from the entry `anchor`, beside it
    };
    Kind kind = Kind::Replace;
    std::string path;  // for messages
    std::optional<FileIdentity> source;
    FilePlace place;
    FileDescriptor old_file;  // the file to replace, locked; none when creating
    struct stat old_info {};
    // How the file system of the file to replace keeps whole-file locks: told at its first lock,
    // the same for every later one (and for its new self, made in the same folder).
    std::optional<WholeFileLocks> whole_file_locks;
    NewFile new_file;               // the new bytes, to take the name
    mode_t mode = 0600;             // the permission bits the new file takes with its name
    bool replace_existing = false;  // a created file replaces what stands under its name
    bool in_place = false;          // rewritten in place instead
    std::string in_place_text;
    std::optional<std::size_t> same_as;  // the same file as this earlier entry of the group
    // How the file stands (or will stand) under its name once stored: what its siblings take
    // their owner and modification time from. Looked at only for a file that has siblings.
    struct stat final_info {};
    bool final_known = false;
    // Siblings: the entry made from, whether the sibling there stays as it is (its mode and time
    // brought in line), and whether it goes.
    std::optional<std::size_t> anchor;
    bool touch_only = false;
    bool remove = false;
    bool ready = false;  // prepared and waiting for Commit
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
                       const std::function<bool(int, const struct stat&)>& holds,
                       const std::function<void(int)>& sweep);

    // Opens a file that stays as it is (Keep), checking it is still the one loaded.
    void PrepareKeep(const FileIdentity& loaded);
    // Looks at what stands under the sibling's name beside the anchor, and writes its new bytes
    // beside that name where they are to stand there.
    void PrepareSibling(Entry& from, const Sibling& sibling, const std::function<void(int)>& sweep);
    // Stores the sibling, once the entry it is made from was stored (or stayed as it was).
    void PublishSibling(const Entry& from, bool durable);
    // Makes known what siblings take from this entry's file: final_info (the new file as
    // written, or the file that stays as it is) and an open file to read its attributes from.
    void ReadyForSiblings();
    // What a sibling of this entry's file takes from it: the open file with its owner, group and
    // extended attributes (and what fstat said of it), and its permission bits.
    int AttributesFile() const;
    const struct stat& AttributesInfo() const;
    mode_t FileMode() const;

    // Writes the new file whole.
    void Fill(const std::function<bool(int)>& fill) {
        if (!fill(new_file.Get())) {
            store_detail::ThrowWriteError(path, errno);
        }
    }

    // Locks an open of the file to replace (TryLockFile), its file system looked at only once.
    bool Lock(int fd, LockKind lock);
    // The name still stands for the file that was loaded, unchanged; throws otherwise.
    void CheckStillLoaded() const;
    // A read-only open of the file to replace, of its own (through /proc, else by its name,
    // checked); not open when it cannot be had.
    FileDescriptor ReadOnlyOpen() const;
    // Gives the new bytes the name. Throws EFCreateError or EWriteError.
    void Publish(bool durable);
    void PublishReplace(bool durable);
    // Where names cannot be swapped: the old file steps aside, is checked, and the new one takes
    // the name.
    void MoveAsideAndName(const FileLease& lease);
};

}  // namespace tersanova
