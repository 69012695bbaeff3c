// tersanova-cli: the command-line companion of the window program.
#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/report.h"
#include "cli/streams.h"
#include "engine/kernels.h"
#include "system/held_signals.h"
#include "system/memory_reuse.h"
#include "system/write_all.h"

int main(int argc, char** argv) {
    // A write over the file-size limit fails and is reported; the file stays as it was.
    tersanova::IgnoreFileSizeLimitSignal();
    // A batch stores its files in groups that keep several descriptors a file open.
    if (struct rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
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
