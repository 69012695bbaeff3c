// The signals that end a process wait while a file is stored.
#include "batch/held_signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tersanova::batch {
namespace {

volatile std::sig_atomic_t terminations = 0;

TEST(HeldSignals, DelayATerminationUntilTheStoreIsOver) {
    struct sigaction count {};
    count.sa_handler = [](int) { terminations = terminations + 1; };
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGTERM, &count, &previous), 0);
    terminations = 0;
    {
        const HeldSignals held;
        raise(SIGTERM);
        EXPECT_EQ(terminations, 0);
    }
    EXPECT_EQ(terminations, 1);
    sigaction(SIGTERM, &previous, nullptr);
}

}  // namespace
}  // namespace tersanova::batch
