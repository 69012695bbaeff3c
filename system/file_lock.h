// Whole-file locks that keep two programs from writing one file at once, or from reading it while
// another writes. They belong to the open file description: two opens of one file conflict even
// in one process, and the lock goes when the last descriptor of that open is closed. Other
// programs lock files in two ways that do not see each other, record locks (fcntl) and whole-file
// locks (flock); ours is taken both ways, so that either kind held elsewhere keeps us out.
#pragma once

namespace tersanova {

enum class LockKind {
    Shared,     // others may read and share the lock, nobody may take it exclusively
    Exclusive,  // nobody else may hold any lock on the file
};

// How a file system keeps whole-file locks: apart from record locks, or (network file systems) as
// record locks, which our record lock already meets and which a whole-file lock of our own would
// meet. The same for every file of one file system.
enum class WholeFileLocks {
    Apart,
    AsRecordLocks,
};

// How the file system of the file open on fd keeps them (Apart when it cannot be told).
WholeFileLocks WholeFileLocksOf(int fd);

// Locks the whole file open on fd without waiting. False when another open file description holds
// a conflicting lock of either kind (errno is then EBUSY), or when the file cannot be locked at all
// (errno tells which); a lock this open held before may then be gone too.
bool TryLockFile(int fd, LockKind kind);

// The same for a file whose file system's way is known already (WholeFileLocksOf a file on it),
// for a caller that locks several files of one file system.
bool TryLockFile(int fd, LockKind kind, WholeFileLocks way);

}  // namespace tersanova
