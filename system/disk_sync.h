// Waiting for the disk: what a store calls so that its bytes and names survive a power cut.
#pragma once

#include <vector>

namespace tersanova {

// fsync(2) (or fdatasync with data_only), going on after interruptions. False on failure; errno
// tells why.
bool SyncFile(int fd, bool data_only = false);

// Writes the file's data out and waits for it (sync_file_range(2)): on the device, though not past
// its cache, and with the size that data gives the file known to the file system before any later
// change of names. False on failure; errno tells why.
bool WaitForWriteback(int fd);

// Starts writing the file's data out without waiting for it; WaitForWriteback then waits. Only a
// hint: nothing is reported.
void StartWriteback(int fd);

// Flushes every file system that one of the descriptors lies on, each once (syncfs(2)).
// False when one of them failed.
bool SyncFileSystems(const std::vector<int>& fds);

// Flushes each of the folders, each distinct folder once (by device and inode).
bool SyncFolders(const std::vector<int>& folders);

}  // namespace tersanova
