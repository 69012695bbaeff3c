// The command line of tersanova-cli: GNU-style options and the files to work on.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/filter_choice.h"

namespace tersanova::cli {

enum class ReportFormat { Table, Tsv, Json };

enum class Action {
    Run,      // work on the files
    Help,     // --help
    Version,  // --version
};

struct Options {
    Action action = Action::Run;
    bool to_stdout = false;   // -c, --stdout
    bool dry_run = false;     // -n, --dry-run
    bool recursive = false;   // -r, --recursive
    bool keep_going = false;  // -k, --keep-going
    bool quiet = false;       // -q, --quiet
    Profile profile = Profile::Default;  // -s, --safe
    ReportFormat format = ReportFormat::Table;
    std::vector<std::string> operands;  // files, folders and "-", in the order given
};

// A command line that cannot be run; the message says why (without the program name).
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name. Options and operands may be mixed; "--" ends the
// options; "-" is an operand (standard input). Long options may be shortened to any unambiguous
// prefix, and take their value as "--format=json" or "--format json". --help and --version end the
// parsing where they stand. Throws UsageError.
Options ParseOptions(const std::vector<std::string>& args);

// Checks what the options allow together: standard input is read only when nothing is stored.
// Throws UsageError.
void CheckOperands(const Options& options);

}  // namespace tersanova::cli
