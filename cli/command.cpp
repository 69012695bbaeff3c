#include "cli/command.h"

#include <unistd.h>

#include "cli/batch.h"
#include "cli/options.h"
#include "engine/error_text.h"
#include "system/decimal_separator.h"
#include "system/exceptions.h"
#include "tersanova/version_record.h"

namespace tersanova::cli {
namespace {

void TryWrite(int fd, const std::string& text) {
    try {
        WriteAll(fd, text);
    } catch (const Exception&) {
    }
}

}  // namespace

Environment UserEnvironment(const Streams& streams) {
    Environment environment;
    environment.charset = Charset::FromEnvironment();
    environment.decimal_separator = UserDecimalSeparator();
    environment.error_is_terminal = isatty(streams.err) == 1;
    return environment;
}

std::string HelpText() {
    return std::string("Usage: ") + kProgramName + " [OPTION]... [FILE]...\n" +
           "Make web source files smaller in place. Each FILE is rewritten with its\n"
           "compressed text and reported in one row.\n"
           "\n"
           "The default profile (the window program's) removes everything between <!-- and\n"
           "-->, all but the last space of every run of spaces, and every line feed, carriage\n"
           "return and tab: it joins lines, also inside pre, script and style, and removes\n"
           "conditional comments. --safe keeps what pages show and run: whitespace runs in\n"
           "text and tags become one space (none beside block elements such as p, div, li);\n"
           "quoted attribute values, pre, textarea, script and style contents, <?...?>,\n"
           "<%...%>, CDATA, conditional comments and <!--#...--> stay byte for byte; other\n"
           "comments go; anything left unclosed is kept as it is. With --safe, .css files\n"
           "lose their comments (not /*! */) and extra whitespace outside strings, and .txt\n"
           "files are left unchanged.\n"
           "\n"
           "  -c, --stdout         write the compressed text to standard output and change no\n"
           "                       file; the report goes to standard error\n"
           "  -n, --dry-run        do everything but store the files\n"
           "      --format=FORMAT  report as 'table' (the default), 'tsv' or 'json'\n"
           "  -r, --recursive      take the web source files in folders and their subfolders\n"
           "  -k, --keep-going     report a file that fails and go on with the next\n"
           "  -q, --quiet          print no report\n"
           "  -s, --safe           keep what pages show and run (see above)\n"
           "      --help           show this help and exit\n"
           "      --version        show the version and exit\n"
           "\n"
           "With no FILE, or when FILE is -, read standard input (with -c or -n only).\n"
           "Folders are searched for *.htm, *.html, *.jhtml, *.jhtm, *.php, *.php3, *.php4,\n"
           "*.phtm, *.pht, *.css, *.txt, *.shtml, *.shtm, *.sht, *.asp, *.cfml, *.cfm and\n"
           "*.xml files; symbolic links to folders are not followed.\n"
           "Sizes are counted in the charset of the user's locale and written with its\n"
           "decimal separator.\n"
           "\n"
           "Exit status: 0 when every file was done, 1 when a file failed, 2 for a usage error.\n"
           "\n"
           "Home page: " +
           std::string(version::kMakerUrl) + "\n";
}

std::string VersionText() {
    return std::string(version::kProductName) + " " + std::string(version::kProductVersionText) +
           "\n" + std::string(version::kLegalCopyright) + "\n";
}

int RunCommand(const std::vector<std::string>& args, const Streams& streams,
               const Environment& environment) {
    Options options;
    try {
        options = ParseOptions(args);
        if (options.action == Action::Run) {
            CheckOperands(options);
        }
    } catch (const UsageError& error) {
        TryWrite(streams.err, std::string(kProgramName) + ": " + WithFinalStop(error.what()) +
                                  "\nTry '" + kProgramName + " --help' for more information.\n");
        return kExitUsage;
    }
    try {
        switch (options.action) {
            case Action::Help:
                WriteAll(streams.out, HelpText());
                return kExitDone;
            case Action::Version:
                WriteAll(streams.out, VersionText());
                return kExitDone;
            case Action::Run:
                break;
        }
    } catch (const Exception& error) {
        TryWrite(streams.err,
                 std::string(kProgramName) + ": " + WithFinalStop(error.Message()) + "\n");
        return kExitFileFailed;
    }
    Batch batch(options, streams, environment);
    return batch.Run(ExpandOperands(options));
}

}  // namespace tersanova::cli
