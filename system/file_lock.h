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

// Locks the whole file open on fd without waiting. False when another open file description holds
// a conflicting lock of either kind (errno is then EBUSY), or when the file cannot be locked at all
// (errno tells which); a lock this open held before may then be gone too.
bool TryLockFile(int fd, LockKind kind);

}  // namespace tersanova
