// A new file written beside the one it is to replace (or the name it is to take), in the same
// folder, then given that name in one step: whoever opens the name sees the old file or the new
// one, never a mix. Until then it is the program's alone: permission bits 0600, no name at all
// where the file system allows that, else a hidden temporary name and the program's mark (so that
// a later run can tell it from a user's file), and an exclusive lock (so that no other run takes
// it for a leftover while it is in use).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "system/file_descriptor.h"
#include "system/file_lock.h"

namespace tersanova {

// The suffix of the temporary names the program gives its new files while they take their place.
inline constexpr const char* kTemporarySuffix = ".tersanova-tmp";

// A fresh hidden temporary name for a new file that is to take `name`:
// ".NAME.XXXXXXXX.tersanova-tmp" (XXXXXXXX random), with a long NAME shortened (and told apart by
// a hash) to stay within the system's name limit.
std::string TemporaryNameFor(const std::string& name);

// True for a name the program gives its new files while they take their place.
bool IsTemporaryName(const std::string& name);

// Gives the file open on fd the permission bits of mode, where the file system keeps any: one
// that has none (FAT) takes the call as done. False on failure, errno telling why.
bool GiveMode(int fd, mode_t mode);

class NewFile {
  public:
    NewFile() = default;
    // Makes the file in the folder open on `folder` (which must stay open), for the name `name`.
    // `locks` tells how the folder's file system keeps whole-file locks, where the caller knows
    // already. False on failure, errno telling why.
    bool Make(int folder, const std::string& name,
              std::optional<WholeFileLocks> locks = std::nullopt);
    ~NewFile();
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int Get() const { return file_.Get(); }
    bool IsOpen() const { return file_.IsOpen(); }
    const std::string& TemporaryName() const { return temporary_; }

    // Gives the file the name, replacing whatever stood there (unless `replace` is false: then
    // a name that was taken meanwhile fails with EEXIST), with the permission bits of mode, given
    // right before. False on failure (errno tells why); the file is then still ours and removed
    // when this object goes.
    bool TakeName(mode_t mode, bool replace = true);

    // Gives the file the name (and right before, the permission bits of mode), and keeps the file
    // that stood there under the temporary name, so that it can still be looked at, then given
    // its name back (PutBack) or dropped (Drop). False when that failed or the file system cannot
    // swap two names; nothing changed then.
    bool SwapNames(mode_t mode);
    // After SwapNames: the earlier file takes its name back, and this one goes.
    bool PutBack();
    // After SwapNames: the file now under the temporary name, which the caller looked at and
    // found to be the one it replaced, goes.
    void Drop();

  private:
    bool Link();   // gives an unnamed file the temporary name
    bool Named();  // the file stands under its name: the mark goes
    // True when the temporary name still stands for this file.
    bool OwnsTemporaryName() const;
    void Remove();

    int folder_ = -1;
    std::string name_;
    std::string temporary_;
    FileDescriptor file_;
    bool named_ = false;  // the temporary name is taken, by this file or (swapped) the old one
    bool done_ = false;   // nothing left to remove
};

}  // namespace tersanova
