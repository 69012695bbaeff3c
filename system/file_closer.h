// Closes descriptors on a thread of its own. The last close of a file that lost its last name
// frees what the file held on the disk, which can keep the file system busy for a while (on a
// disk mounted to discard freed blocks, longer than the rest of a store); a store hands such a
// descriptor over and goes on with the next file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "system/file_descriptor.h"

namespace tersanova {

class FileCloser {
  public:
    FileCloser();
    // Closes what is still waiting, and waits for it.
    ~FileCloser();
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

    // Closes the file soon, on the closer's thread (started at the first call, with the signals
    // that end the process held, so that they reach the program's own threads); where that
    // thread cannot be had or too many wait already, here and now. Never throws.
    void Close(FileDescriptor file) noexcept;

    // Waits until every file handed over is closed.
    void Wait();

  private:
    void Work();

    std::mutex mutex_;
    std::condition_variable waiting_;
    std::condition_variable closed_;
    bool closing_ = false;  // the thread is closing what it took
    std::vector<int> fds_;  // room for all that may wait is made at the start
    bool stopping_ = false;
    bool failed_ = false;  // the thread could not be started
    std::thread thread_;
};

}  // namespace tersanova
