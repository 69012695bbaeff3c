// The command line of tersanova-cli: GNU-style options and the files to work on.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/filter_choice.h"
#include "wire/codecs.h"

namespace tersanova::cli {

enum class ReportFormat { Table, Tsv, Json };

enum class Action {
    Run,      // work on the files
    Help,     // -h, --help
    Version,  // -V, --version
};

struct Options {
    Action action = Action::Run;
    bool to_stdout = false;   // -c, --stdout
    bool dry_run = false;     // -n, --dry-run
    bool recursive = false;   // -r, --recursive
    bool keep_going = false;  // -k, --keep-going
    bool quiet = false;       // -q, --quiet
    bool verbose = false;     // -v, --verbose: the report even where it is not printed unasked
    bool no_sync = false;     // --no-sync: stores are crash-safe but not waited for on the disk
    ReportFormat format = ReportFormat::Table;
    bool format_given = false;  // --format was on the command line
    // -s, --safe (the default) or -w, --classic (the window program's rule).
    Profile profile = Profile::Safe;
    FileType input_type = FileType::Markup;  // --type: what standard input holds
    bool preserve = false;                   // -p, --preserve: output files keep the sources' times
    bool dereference = false;                // -L, --dereference: follow links found inside trees
    bool all = false;                        // -a, --all: walk hidden files and folders too
    std::string output_dir;                  // -o, --output: mirror the operands into this folder
    std::vector<std::string> excludes;       // --exclude, in the order given
    std::vector<std::string> types;          // --types: extensions; empty means the known types
    std::optional<int> min_saving;           // --min-saving: write only where the ratio is above
    unsigned jobs = 0;                       // -j, --jobs: workers; 0 means one per processor
    std::string site_root;                   // --site-root: where a page's "/..." style sheets are
    bool ignore_remote_sheets = false;       // --ignore-remote-sheets: they keep no whitespace
    bool xhtml = false;                      // --xhtml: .html and .htm pages are XHTML (XML)
    // --precompress: the compressed siblings kept beside each file (none: not asked for).
    std::vector<wire::Encoding> precompress;
    int precompress_min_saving = 10;    // --precompress-min-saving: per cent a sibling must save
    bool overwrite_siblings = false;    // --overwrite-siblings: replace siblings not written by us
    bool wire = false;                  // --wire: the report's columns of bytes sent compressed
    std::vector<std::string> operands;  // files, folders and "-", in the order given
};

// A command line that cannot be run; the message says why (without the program name).
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name with getopt_long. Options and operands may be mixed
// and operands keep their order; "--" ends the options; "-" is an operand (standard input). Long
// options may be shortened to any unambiguous prefix, and take their value as "--format=json" or
// "--format json". --help and --version end the parsing where they stand. Throws UsageError.
Options ParseOptions(const std::vector<std::string>& args);

// True when the run prints its report: unless --quiet, and with --stdout or standard input only
// when asked for (--verbose or --format), so that a filter in a pipeline stays silent.
bool ReportWanted(const Options& options);

// The encodings the report gives sizes for: those of --precompress, or with --wire alone brotli
// and gzip (counted, not written).
std::vector<wire::Encoding> ReportedEncodings(const Options& options);

// Checks what the options allow together: standard input is read only when nothing is stored,
// and options that contradict each other (--output, --min-saving or --precompress with --stdout)
// are refused.
// Throws UsageError.
void CheckOperands(const Options& options);

}  // namespace tersanova::cli
