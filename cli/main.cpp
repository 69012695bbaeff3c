// tersanova-cli: the command-line companion of the window program.
#include <clocale>
#include <string>
#include <vector>

#include "cli/command.h"

int main(int argc, char** argv) {
    // The terminal widths of names in the table report follow the user's charset.
    std::setlocale(LC_CTYPE, "");
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const tersanova::cli::Streams streams;
    return tersanova::cli::RunCommand(args, streams, tersanova::cli::UserEnvironment(streams));
}
