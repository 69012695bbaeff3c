// Two means together: the signals are blocked in the thread that stores, and while any store is
// under way a handler of ours keeps them for later in every other thread (the window program's
// toolkit runs threads of its own, and a signal sent to the process goes to any thread that does
// not block it). The handler is installed only for signals left at their default action; once
// no store is under way it gives the signal its default action again and raises it.
#include "system/held_signals.h"

#include <pthread.h>

#include <atomic>
#include <utility>

namespace tersanova {
namespace {

std::atomic<int> stores_under_way{0};
std::atomic<int> kept_signal{0};
std::atomic<bool> handlers_installed{false};

void EndWithDefaultAction(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

void KeepForLater(int signal) {
    int expected = 0;
    kept_signal.compare_exchange_strong(expected, signal);
    if (stores_under_way.load() == 0) {
        // No store (any more): whoever takes the kept signal first ends the process with it.
        const int taken = kept_signal.exchange(0);
        if (taken != 0) {
            EndWithDefaultAction(taken);
        }
    }
}

void InstallHandlers(const sigset_t& held) {
    if (handlers_installed.exchange(true)) {
        return;
    }
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&held, signal) != 1 || signal == SIGXFSZ) {
            continue;
        }
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
            current.sa_handler != SIG_DFL) {
            continue;  // someone else's choice, kept
        }
        struct sigaction keep {};
        keep.sa_handler = KeepForLater;
        keep.sa_flags = SA_RESTART;
        sigfillset(&keep.sa_mask);
        sigaction(signal, &keep, nullptr);
    }
}

}  // namespace

sigset_t HeldSignals::Held() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                             SIGVTALRM, SIGPROF, SIGPOLL, SIGXCPU, SIGXFSZ, SIGPWR, SIGSTKFLT}) {
        sigaddset(&held, signal);
    }
    // Real-time signals end the process too unless handled.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        sigaddset(&held, signal);
    }
    return held;
}

HeldSignals::HeldSignals() {
    const sigset_t held = Held();
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
    stores_under_way.fetch_add(1);
    InstallHandlers(held);
}

HeldSignals::~HeldSignals() {
    if (stores_under_way.fetch_sub(1) == 1) {
        const int taken = kept_signal.exchange(0);
        if (taken != 0) {
            pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
            EndWithDefaultAction(taken);
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

std::thread ThreadWithSignalsHeld(std::function<void()> work) {
    // The new thread takes the mask of the one that starts it.
    struct Mask {
        Mask() {
            const sigset_t held = HeldSignals::Held();
            pthread_sigmask(SIG_BLOCK, &held, &previous);
        }
        ~Mask() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
        sigset_t previous{};
    } const mask;
    return std::thread(std::move(work));
}

void IgnoreFileSizeLimitSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace tersanova
