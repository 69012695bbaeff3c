// tersanova-cli as a whole: parses its arguments, runs the batch and reports, returning the exit
// status (0 every file done, 1 a file failed, 2 the command line could not be used).
#pragma once

#include <string>
#include <vector>

#include "cli/streams.h"
#include "system/charset.h"

namespace tersanova::cli {

inline constexpr const char* kProgramName = "tersanova-cli";

enum ExitStatus : int { kExitDone = 0, kExitFileFailed = 1, kExitUsage = 2 };

// What the command takes from the user's locale and terminal.
struct Environment {
    Charset charset;
    std::string decimal_separator = ".";
    bool error_is_terminal = false;
    bool terminal_takes_escapes = false;  // TERM names a terminal that is not "dumb"
};

// The user's environment: charset and decimal separator of the user's locale, and whether
// standard error is a terminal.
Environment UserEnvironment(const Streams& streams);

// args: the arguments after the program name.
int RunCommand(const std::vector<std::string>& args, const Streams& streams,
               const Environment& environment);

// The --help text.
std::string HelpText();

// The --version text.
std::string VersionText();

}  // namespace tersanova::cli
