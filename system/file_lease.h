// A lease on a file (fcntl F_SETLEASE). The system grants a read lease only while no open of the
// file can write it, and a write lease only while nobody else has it open at all; an open that
// conflicts with a lease held waits for it to go, which the holder sees as the lease being broken.
// A store holds a read lease over the moment it swaps a file's name, so that no writer can be left
// writing to the file that lost its name, and a write lease while it rewrites a file in place, so
// that nobody reads it half-written or writes it meanwhile.
#pragma once

namespace tersanova {

class FileLease {
  public:
    enum class Result {
        Held,
        Conflict,     // the file is open for writing somewhere (for a write lease: open at all)
        Unavailable,  // not the owner, or a file system without leases: nothing is known
    };

    FileLease() = default;
    ~FileLease();
    FileLease(const FileLease&) = delete;
    FileLease& operator=(const FileLease&) = delete;

    // Takes a read lease on a descriptor opened read-only. The notice of a break is sent as
    // SIGURG, which is ignored unless the program says otherwise, so that it never ends the
    // process.
    Result TakeForReading(int read_only_fd);
    // Takes a write lease on a descriptor opened for writing, the only open of the file.
    Result TakeForWriting(int writable_fd);

    // True when a conflicting open has come since the lease was taken (and waits for it).
    bool Broken() const;

  private:
    Result Take(int fd, int kind);

    int fd_ = -1;
    int kind_ = 0;
};

}  // namespace tersanova
