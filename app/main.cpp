#include <cstdio>
#include <string>

#include "app/startup.h"
#include "engine/kernels.h"
#include "system/held_signals.h"

int main(int argc, char** argv) {
    // A write over the file-size limit fails with an error box; the file is put back.
    tersanova::IgnoreFileSizeLimitSignal();
    // A developer's TERSANOVA_KERNEL request that cannot be honoured is said on the terminal.
    if (const std::string& note = tersanova::ActiveKernelNote(); !note.empty()) {
        std::fprintf(stderr, "tersanova: %s\n", note.c_str());
    }
    tersanova::GuardedApplication qt(argc, argv);
    tersanova::TApplication application;
    return tersanova::Project1(application);
}
