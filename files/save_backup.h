// The backup a store keeps of a file's earlier content while it rewrites the file in place, and
// the putting back of a backup that an interrupted store left behind.
//
// The backup is a hidden file in the file's own folder (the real folder, links resolved), named
// after the file's device and inode, so that it lies on the same file system and can share the
// file's blocks where the file system offers that (a reflink); elsewhere the bytes are copied.
// When that folder takes no new file, the backup goes to the user's state folder
// ($XDG_STATE_HOME/tersanova, else ~/.local/state/tersanova). It holds the file's whole earlier
// content followed by a trailer: the file's device, inode, length, modification time and birth
// time, and a check sum. The trailer is written only once the content is in place, so a backup
// without a sound trailer was never finished, and the file was never touched.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "system/file_descriptor.h"

namespace tersanova {

class SaveBackup {
  public:
    SaveBackup() = default;

    // Makes a backup of the whole content of the file open on page_fd (locked exclusively by the
    // caller), without its trailer yet. Throws EWriteError when it cannot be made; nothing is
    // left behind then.
    static SaveBackup Make(int page_fd, const std::string& path, const struct stat& page);

    // Writes the trailer that makes the backup complete. Throws EWriteError.
    void Finish();

    // The backup's file and its folder, for flushing.
    int File() const { return file_.Get(); }
    int Folder() const { return folder_.Get(); }
    bool IsMade() const { return file_.IsOpen(); }

    // Puts the backed-up content back into the file: its bytes, length and modification time.
    // False when that failed (the backup is then kept).
    bool PutBack(int page_fd, bool durable) const;

    // Removes the backup; with durable, waits until the removal is on the disk. False on failure.
    bool Remove(bool durable);

  private:
    FileDescriptor folder_;
    std::string name_;
    FileDescriptor file_;
    std::uint64_t length_ = 0;
    std::string trailer_;
    struct stat page_ {};
};

// Looks for a backup that an interrupted store left of the file open on page_fd (any mode). When
// a sound one is found it is put back into the file: through page_fd when writable is true (the
// caller then holds the exclusive lock), else through a new open of the same file. A backup that
// was never finished is removed; one that belongs to nobody trusted or to another file is left
// alone and never written over the file. Returns true when the file was put back. Throws
// EFOpenError when a sound backup exists but cannot be put back, so that the damaged file is not
// used meanwhile.
bool RestoreLeftoverBackup(int page_fd, bool writable, const std::string& path);

// Called with the path of every file that RestoreLeftoverBackup put back; none by default. The
// command-line program says so on standard error, the window program says nothing.
using RestoreNotice = void (*)(const std::string& path);
void SetRestoreNotice(RestoreNotice notice);

// Points along a store where a test may stop the process.
enum class SaveStep {
    BackupMade,       // every backup of the group is complete, no file touched yet
    PageHalfWritten,  // the first half of a file's new bytes is written
    PageWritten,      // every file has its new content and length, the backups are still there
};
using SaveStepHook = void (*)(SaveStep step);
void SetSaveStepHook(SaveStepHook hook);
void ReachSaveStep(SaveStep step);

}  // namespace tersanova
