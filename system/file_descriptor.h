// An open file of the operating system, and the plain reads and writes the file layer builds on.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace tersanova {

// Owns one file descriptor and closes it when it goes. Move-only.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    ~FileDescriptor();

    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const noexcept { return fd_; }
    bool IsOpen() const noexcept { return fd_ >= 0; }
    // Gives the descriptor up to the caller, who closes it; this one is then not open.
    int Release() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_ = -1;
};

// open(2) with the given flags plus O_CLOEXEC, going on after interruptions. A path longer than
// PATH_MAX (a file deep in a tree) is opened too. On failure the result is not open and errno
// tells why.
FileDescriptor OpenFile(const char* path, int flags, mode_t mode = 0);

// A new open of the file open on fd (an open file description of its own), through /proc: the
// very file, whatever its names stand for now. Flags as for OpenFile, links not refused. On
// failure the result is not open and errno tells why (ENOENT where /proc is missing).
FileDescriptor Reopen(int fd, int flags);

// Reads n bytes from the offset on, going on after partial reads and interruptions. Returns the
// count read, less than n only at the end of the file, or -1 on an error (errno tells which).
ssize_t ReadAt(int fd, char* buffer, std::size_t n, off_t offset);

// The same from where the descriptor stands (standard input, a pipe).
ssize_t ReadOn(int fd, char* buffer, std::size_t n);

// Writes n bytes from the offset on, going on after partial writes and interruptions. Returns the
// count written; less than n means an error stopped it, and errno tells which.
std::size_t WriteAt(int fd, const char* buffer, std::size_t n, off_t offset);

// The same at where the descriptor stands (standard output, a pipe).
std::size_t WriteOn(int fd, const char* buffer, std::size_t n);

// ftruncate(2), going on after interruptions. False on failure; errno tells why.
bool Truncate(int fd, std::uint64_t length);

}  // namespace tersanova
