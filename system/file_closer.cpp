#include "system/file_closer.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <system_error>
#include <utility>

#include "system/held_signals.h"

namespace tersanova {
namespace {

// Beyond this many waiting descriptors the caller closes its own, so that the open files the
// closer holds stay few.
constexpr std::size_t kMostWaiting = 64;

}  // namespace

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

void FileCloser::Close(FileDescriptor file) {
    if (!file.IsOpen()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        if (!failed_ && fds_.size() < kMostWaiting) {
            if (!thread_.joinable()) {
                const sigset_t held = HeldSignals::Held();
                sigset_t previous;
                pthread_sigmask(SIG_BLOCK, &held, &previous);
                try {
                    thread_ = std::thread([this] { Work(); });
                } catch (const std::system_error&) {
                    failed_ = true;
                }
                pthread_sigmask(SIG_SETMASK, &previous, nullptr);
            }
            if (!failed_) {
                fds_.push_back(file.Release());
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
    std::vector<int> closing;
    std::unique_lock lock(mutex_);
    for (;;) {
        waiting_.wait(lock, [this] { return stopping_ || !fds_.empty(); });
        if (fds_.empty()) {
            return;  // stopping, nothing left
        }
        closing.swap(fds_);
        closing_ = true;
        lock.unlock();
        for (const int fd : closing) {
            ::close(fd);
        }
        closing.clear();
        lock.lock();
        closing_ = false;
        closed_.notify_all();
    }
}

}  // namespace tersanova
