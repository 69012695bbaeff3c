// Held signals in a process with more than one thread, as the window program is: a termination
// sent to the process while a store is under way takes effect only once the store is over.
#include "system/held_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tersanova {
namespace {

class HeldInAThreadedProcess : public ::testing::TestWithParam<int> {};

TEST_P(HeldInAThreadedProcess, EndsTheProcessOnlyAfterTheStore) {
    const int signal = GetParam();
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        // Another thread that blocks nothing, like the toolkit's.
        std::atomic<bool> stop{false};
        std::thread other([&] {
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        other.detach();
        {
            const HeldSignals held;
            ::kill(::getpid(), signal);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Still alive: the store ends here.
            if (::write(report[1], "done", 4) != 4) {
                ::_exit(3);
            }
        }
        std::this_thread::sleep_for(std::chrono::seconds(5));
        ::_exit(0);
    }
    ::close(report[1]);
    char buffer[8] = {};
    const ssize_t got = ::read(report[0], buffer, sizeof buffer);
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(got, 4) << "the process ended during the store";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the signal was lost";
    EXPECT_EQ(WTERMSIG(status), signal);
}

INSTANTIATE_TEST_SUITE_P(Terminations, HeldInAThreadedProcess,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGALRM));

// A helper thread holds the signals for its whole life; the thread that started it is as it was.
TEST(ThreadWithSignalsHeld, HoldsThemOnlyInTheNewThread) {
    const sigset_t held = HeldSignals::Held();
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    sigset_t in_thread;
    sigemptyset(&in_thread);
    ThreadWithSignalsHeld([&] { pthread_sigmask(SIG_SETMASK, nullptr, &in_thread); }).join();
    sigset_t after;
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&held, signal) == 1) {
            EXPECT_EQ(sigismember(&in_thread, signal), 1) << signal;
        }
        EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << signal;
    }
}

}  // namespace
}  // namespace tersanova
