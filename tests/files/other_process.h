// A real second process: one that holds a lock on a file while the test runs, or one that runs a
// piece of the test under limits the test process itself must not take on.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace tersanova::testing {

// Runs body in a forked child and returns its result (0 to 125), or -1 when the child died of a
// signal. The child never returns into the test framework.
inline int RunInChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        int result = 125;
        try {
            result = body();
        } catch (...) {
        }
        ::_exit(result);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs body in a forked child (RunInChild) whose mount namespace has no /proc, as where none is
// mounted; 77 when that cannot be had (it needs root).
inline int RunInChildWithoutProc(const std::function<int()>& body) {
    return RunInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::umount2("/proc", MNT_DETACH) != 0) {
            return 77;
        }
        return body();
    });
}

// The way another program locks a file: a record lock of its open file description, the classic
// per-process record lock, or a whole-file lock (flock); each must keep us out.
enum class LockStyle { OpenFileDescription, Process, WholeFile };

// A lock another program holds: F_RDLCK or F_WRLCK, taken in one of the two styles.
struct LockCase {
    short type;
    LockStyle style;
};

inline void PrintTo(const LockCase& c, std::ostream* out) {
    *out << (c.type == F_WRLCK ? "write" : "read") << " lock, "
         << (c.style == LockStyle::Process     ? "per process"
             : c.style == LockStyle::WholeFile ? "flock"
                                               : "per open file");
}

inline constexpr std::array kEveryLock{
    LockCase{F_WRLCK, LockStyle::OpenFileDescription}, LockCase{F_WRLCK, LockStyle::Process},
    LockCase{F_RDLCK, LockStyle::OpenFileDescription}, LockCase{F_RDLCK, LockStyle::Process},
    LockCase{F_WRLCK, LockStyle::WholeFile},           LockCase{F_RDLCK, LockStyle::WholeFile}};

// Another process holding a whole-file lock from construction until destruction.
class LockHolder {
  public:
    LockHolder(const std::string& path, short type,
               LockStyle style = LockStyle::OpenFileDescription) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) {
            throw std::runtime_error("pipe failed");
        }
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ < 0) {
            throw std::runtime_error("fork failed");
        }
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(path.c_str(), type == F_RDLCK ? O_RDONLY : O_RDWR);
            struct flock lock {};
            lock.l_type = type;
            lock.l_whence = SEEK_SET;
            const int command = style == LockStyle::OpenFileDescription ? F_OFD_SETLK : F_SETLK;
            const bool locked =
                style == LockStyle::WholeFile
                    ? ::flock(fd, (type == F_RDLCK ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0
                    : ::fcntl(fd, command, &lock) == 0;
            const char answer = fd >= 0 && locked ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) {
                ::_exit(1);
            }
            char ignored;
            while (::read(release[0], &ignored, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char answer = 'n';
        const bool heard = ::read(ready[0], &answer, 1) == 1;
        ::close(ready[0]);
        if (!heard || answer != 'y') {
            Release();
            throw std::runtime_error("the other process could not lock " + path);
        }
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

  private:
    void Release() {
        if (release_ >= 0) {
            ::close(release_);
            release_ = -1;
            int status;
            ::waitpid(pid_, &status, 0);
        }
    }

    pid_t pid_ = -1;
    int release_ = -1;
};

// Caps the address space of the calling process at its current size plus some headroom, so that
// a larger allocation fails. Meant for a child process.
inline void LimitAddressSpace(rlim_t headroom) {
    unsigned long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) {
            pages = 0;
        }
        std::fclose(statm);
    }
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    const struct rlimit limit { now + headroom, now + headroom };
    ::setrlimit(RLIMIT_AS, &limit);
}

}  // namespace tersanova::testing
