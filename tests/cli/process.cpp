/*
 * Runs a child program over three pipes and returns what it wrote and how it ended. The argument
 * and environment arrays are built before the fork, so the child only rewires descriptors,
 * optionally changes user and folder, and executes. The parent then polls until both outputs reach
 * end of file, and only after that reaps the child.
 */
#include "process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace tersanova::testing {
namespace {

// Inherited entries whose name matches an addition are dropped, then the additions follow in their
// own order: with LC_ALL=C.UTF-8 added, an inherited LC_ALL=C disappears.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& additions) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string current = *entry;
        const std::string name = current.substr(0, current.find('='));
        bool replaced = false;
        for (const std::string& addition : additions) {
            replaced = replaced || addition.substr(0, addition.find('=')) == name;
        }
        if (!replaced) {
            merged.push_back(current);
        }
    }
    merged.insert(merged.end(), additions.begin(), additions.end());
    return merged;
}

void MakePipe(int fds[2]) {
    // Close-on-exec drops the child's spare pipe ends at execve; otherwise it would hold the write
    // end of its own standard input and never see end of file. The dup2 copies do not carry the
    // flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, const std::vector<std::string>& environment,
                         const std::string& working_folder, int uid) {
    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers borrow from argv_strings, which must not change before execve.
    for (std::string& arg : argv_strings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings = MergedEnvironment(environment);
    std::vector<char*> envp;
    for (std::string& entry : env_strings) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int in[2], out[2], err[2];
    MakePipe(in);
    MakePipe(out);
    MakePipe(err);
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // An ignored signal stays ignored across execve, and an earlier call leaves SIGPIPE
        // ignored in the parent.
        signal(SIGPIPE, SIG_DFL);
        // The user goes last, since groups can no longer be changed once root is given up.
        if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(uid)) != 0 ||
                         setuid(static_cast<uid_t>(uid)) != 0)) {
            _exit(125);
        }
        if (!working_folder.empty() && chdir(working_folder.c_str()) != 0) {
            _exit(126);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a write end of an output pipe, reading it would never reach end of
    // file.
    close(in[0]);
    close(out[1]);
    close(err[1]);

    // Feed standard input and drain both outputs together, so no pipe fills up and blocks.
    signal(SIGPIPE, SIG_IGN);
    ProcessResult result;
    std::size_t fed = 0;
    int in_fd = in[1];
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    int out_fd = out[0];
    int err_fd = err[0];
    while (out_fd >= 0 || err_fd >= 0) {
        // poll skips negative descriptors and gives them zero revents, so closed streams need no
        // special case.
        pollfd fds[3] = {{in_fd, POLLOUT, 0}, {out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (in_fd >= 0 && fds[0].revents != 0) {
            const ssize_t n = write(in_fd, input.data() + fed, input.size() - fed);
            if (n > 0) fed += static_cast<std::size_t>(n);
            if (n < 0 || fed == input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        const auto drain = [](int& fd, short revents, std::string& sink) {
            if (fd < 0 || revents == 0) return;
            char buffer[65536];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                sink.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fd);
                fd = -1;
            }
        };
        drain(out_fd, fds[1].revents, result.out);
        drain(err_fd, fds[2].revents, result.err);
    }
    if (in_fd >= 0) close(in_fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by signal 9 gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace tersanova::testing
