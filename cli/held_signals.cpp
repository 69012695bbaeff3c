/*
 * The constructor blocks four stop signals and saves the earlier mask; the destructor restores it,
 * so nested objects unwind in order.
 */
#include "cli/held_signals.h"

namespace tersanova::cli {

HeldSignals::HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    sigaddset(&held, SIGQUIT);
    sigprocmask(SIG_BLOCK, &held, &previous_);
}

HeldSignals::~HeldSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace tersanova::cli
