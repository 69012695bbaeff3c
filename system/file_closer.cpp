#include "system/file_closer.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>

#include "system/held_signals.h"

namespace tersanova {
namespace {

// Beyond this many waiting descriptors the caller closes its own, so that the open files the
// closer holds stay few.
constexpr std::size_t kMostWaiting = 64;

}  // namespace

FileCloser::FileCloser() { fds_.reserve(kMostWaiting); }

FileCloser::~FileCloser() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    waiting_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    for (const int fd : fds_) {
        ::close(fd);
    }
}

void FileCloser::Close(FileDescriptor file) noexcept {
    if (!file.IsOpen()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        if (!failed_ && fds_.size() < kMostWaiting) {
            if (!thread_.joinable()) {
                try {
                    thread_ = ThreadWithSignalsHeld([this] { Work(); });
                } catch (...) {
                    failed_ = true;
                }
            }
            if (!failed_) {
                fds_.push_back(file.Release());  // within the room made at the start
            }
        }
    }
    waiting_.notify_one();
    // Not handed over: closed when `file` goes.
}

void FileCloser::Wait() {
    std::unique_lock lock(mutex_);
    closed_.wait(lock, [this] { return fds_.empty() && !closing_; });
}

void FileCloser::Work() {
    std::array<int, kMostWaiting> closing{};  // nothing here allocates, so nothing throws
    std::unique_lock lock(mutex_);
    for (;;) {
        waiting_.wait(lock, [this] { return stopping_ || !fds_.empty(); });
        if (fds_.empty()) {
            return;  // stopping, nothing left
        }
        const std::size_t count = fds_.size();
        std::copy(fds_.begin(), fds_.end(), closing.begin());
        fds_.clear();
        closing_ = true;
        lock.unlock();
        for (std::size_t i = 0; i < count; ++i) {
            ::close(closing[i]);
        }
        lock.lock();
        closing_ = false;
        closed_.notify_all();
    }
}

}  // namespace tersanova
