// Holds back the signals that end a process from a terminal or a session (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) while a file is being rewritten, so an interrupt never leaves a file half
// written: a signal that comes meanwhile takes effect as soon as the store is over. They are held
// for the calling thread; a program with other threads must hold them there too.
#pragma once

#include <signal.h>

namespace tersanova::batch {

class HeldSignals {
  public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t previous_{};
};

}  // namespace tersanova::batch
