// A new file written beside the one it is to replace, in the same folder, then given that file's
// name in one step: whoever opens the name sees the old file or the new one, never a mix.
#pragma once

#include <sys/types.h>

#include <string>

#include "system/file_descriptor.h"

namespace tersanova {

// The suffix of the temporary names the program gives its new files while they take their place.
inline constexpr const char* kTemporarySuffix = ".tersanova-tmp";

// The hidden temporary name for a new file that is to take `name`: ".NAME.tersanova-tmp", with a
// long NAME shortened (and told apart by a hash) to stay within the system's name limit.
std::string TemporaryNameFor(const std::string& name);

// True for a name the program gives its new files while they take their place.
bool IsTemporaryName(const std::string& name);

// Removes what a stopped run left under the temporary name for `name` in the folder open on
// `folder`: a regular file or a link, never a folder, never what a link points to.
void RemoveLeftoverFor(int folder, const std::string& name);

class NewFile {
  public:
    NewFile() = default;
    // Makes the file in the folder open on `folder` (which must stay open), for the name `name`,
    // with the permission bits `mode` (less the process's umask) until told otherwise. It has no
    // name at all where the file system allows that, else the temporary name for `name`, replacing
    // what a stopped run left there (a regular file only; a link of that name is removed, never
    // followed). False on failure, errno telling why.
    bool Make(int folder, const std::string& name, mode_t mode = 0600);
    ~NewFile();
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int Get() const { return file_.Get(); }
    bool IsOpen() const { return file_.IsOpen(); }

    // Gives the file the name, replacing whatever stood there (unless `replace` is false: then
    // a name that was taken meanwhile fails with EEXIST). False on failure (errno tells why); the
    // file is then still ours and removed when this object goes.
    bool TakeName(bool replace = true);

    // Gives the file the name and keeps the file that stood there under the temporary name, so
    // that it can still be looked at, then given its name back (PutBack) or dropped (Drop).
    // False when that failed or the file system cannot swap two names; nothing changed then.
    bool SwapNames();
    // After SwapNames: the earlier file takes its name back, and this one goes.
    bool PutBack();
    // After SwapNames: the earlier file, now under the temporary name, goes.
    void Drop();

  private:
    bool Link();  // gives an unnamed file the temporary name
    void Remove();

    int folder_ = -1;
    std::string name_;
    std::string temporary_;
    FileDescriptor file_;
    bool named_ = false;  // the temporary name is taken, by this file or (swapped) the old one
    bool done_ = false;   // nothing left to remove
};

}  // namespace tersanova
