// A read lease (fcntl F_SETLEASE): the system grants it only while no open of the file can write
// it, and an open for writing that comes while it is held waits for it to go, which the holder
// sees as the lease being broken. A store holds one over the moment it swaps a file's name, so
// that no writer can be left writing to the file that lost its name.
#pragma once

namespace tersanova {

class ReadLease {
  public:
    enum class Result {
        Held,
        Writers,      // the file is open for writing somewhere
        Unavailable,  // not the owner, or a file system without leases: nothing is known
    };

    ReadLease() = default;
    ~ReadLease();
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;

    // Takes the lease on a descriptor opened read-only. The notice of a break is sent as SIGURG,
    // which is ignored unless the program says otherwise, so that it never ends the process.
    Result Take(int read_only_fd);

    // True when an open for writing has come since the lease was taken (and waits for it).
    bool Broken() const;

  private:
    int fd_ = -1;
};

}  // namespace tersanova
