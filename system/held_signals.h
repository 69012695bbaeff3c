// Holds back the signals whose default is to end the process (from a terminal, a session, a
// timer, a shutdown, another program) while a file is being rewritten, so that none of them can
// stop a store half way: a signal that comes meanwhile takes effect as soon as the store is over.
// SIGKILL and SIGSTOP cannot be held; the store's backup covers them. Faults of the program's own
// (SIGSEGV, SIGBUS, ...) are not held either: they cannot wait.
#pragma once

#include <signal.h>

#include <functional>
#include <thread>

namespace tersanova {

class HeldSignals {
  public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    // The signals held.
    static sigset_t Held();

  private:
    sigset_t previous_{};
};

// Starts a thread that holds those signals for its whole life (a helper of the stores: a worker,
// a closer), so that they reach the program's own threads, which hold them over each store.
// Throws as std::thread does.
std::thread ThreadWithSignalsHeld(std::function<void()> work);

// Makes a write beyond the file-size limit (RLIMIT_FSIZE) fail with EFBIG instead of ending the
// process with SIGXFSZ, so that the store can report it and put the file back.
void IgnoreFileSizeLimitSignal();

}  // namespace tersanova
