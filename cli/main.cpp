// tersanova-cli: the command-line companion of the window program.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "engine/kernels.h"
#include "system/memory_reuse.h"

int main(int argc, char** argv) {
    // The terminal widths of names in the table report follow the user's charset.
    std::setlocale(LC_CTYPE, "");
    // A batch runs file after file: the memory one file's texts free serves the next.
    tersanova::ReuseFreedMemory();
    if (const std::string& note = tersanova::ActiveKernelNote(); !note.empty()) {
        std::fprintf(stderr, "tersanova-cli: %s\n", note.c_str());
    }
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const tersanova::cli::Streams streams;
    return tersanova::cli::RunCommand(args, streams, tersanova::cli::UserEnvironment(streams));
}
