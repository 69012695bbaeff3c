#include "cli/command.h"

#include <unistd.h>

#include <cstdlib>

#include "cli/batch.h"
#include "cli/operands.h"
#include "cli/options.h"
#include "cli/output_folder.h"
#include "cli/progress.h"
#include "cli/report.h"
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
    environment.terminal_takes_escapes = Progress::TerminalTakesEscapes(std::getenv("TERM"));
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
           "text and tags become one space (none before the body starts; all kept as they\n"
           "are after a style that names white-space); values lose quotes they do not need,\n"
           "and end tags the HTML parser does not need go; style elements are minified as\n"
           "style sheets; pre, textarea, script and title contents, <?...?>, <%...%>, CDATA,\n"
           "conditional comments and <!--#...--> stay byte for byte; other comments go;\n"
           "anything left unclosed is kept as it is; .xml files keep quotes and end tags.\n"
           "With --safe, .css files lose their comments (not /*! */) and extra whitespace\n"
           "outside strings, and .txt files are left unchanged.\n"
           "\n"
           "  -c, --stdout         write the compressed text to standard output and change no\n"
           "                       file; the report goes to standard error\n"
           "  -n, --dry-run        do everything but store the files\n"
           "      --format=FORMAT  report as 'table' (the default), 'tsv' or 'json'\n"
           "  -k, --keep-going     report a file that fails and go on with the next\n"
           "  -q, --quiet          print no report\n"
           "\n"
           "Folders:\n"
           "  -r, --recursive      take the web source files in folders and their subfolders\n"
           "  -L, --dereference    follow symbolic links found inside the folders\n"
           "  -a, --all            take hidden files and folders (name starts with '.')\n"
           "      --exclude=PATTERN\n"
           "                       leave out the files and folders whose name, or path below\n"
           "                       the folder given, matches PATTERN (may be repeated)\n"
           "      --types=LIST     take the files with these extensions instead of the known\n"
           "                       types (comma-separated, such as 'html,css,js')\n"
           "\n"
           "Saving:\n"
           "      --no-sync        do not wait until the stored files are on the disk; a\n"
           "                       stopped run still leaves every file whole or restorable,\n"
           "                       a power cut may not\n"
           "  -s, --safe           keep what pages show and run (see above)\n"
           "  -o, --output=DIR     leave the sources as they are and write a complete copy\n"
           "                       into DIR: each FILE as DIR/its name, the contents of each\n"
           "                       folder (with -r) below DIR; pages compressed, every other\n"
           "                       file copied byte for byte, modes and times kept; each file\n"
           "                       written whole under a temporary name, then renamed\n"
           "      --min-saving=PERCENT\n"
           "                       store only files whose ratio is above PERCENT (0 to 100);\n"
           "                       the others are left alone (copied as they are with -o)\n"
           "                       and marked 'left alone' in the report\n"
           "  -j, --jobs=N         compress with N workers side by side; 0, the default,\n"
           "                       means one per processor; the report, the order and the\n"
           "                       exit status are the same whatever N is\n"
           "\n"
           "  -h, --help           show this help and exit\n"
           "  -V, --version        show the version and exit\n"
           "\n"
           "With no FILE, or when FILE is -, read standard input (with -c or -n only).\n"
           "Folders are searched for *.htm, *.html, *.jhtml, *.jhtm, *.php, *.php3, *.php4,\n"
           "*.phtm, *.pht, *.css, *.txt, *.shtml, *.shtm, *.sht, *.asp, *.cfml, *.cfm and\n"
           "*.xml files, in any letter case. Symbolic links found inside them are not\n"
           "followed unless -L is given. A file reached more than once (a repeated FILE, a\n"
           "hard link, a link and its target) is done once.\n"
           "A file whose compressed text is exactly what it holds already is not rewritten:\n"
           "its modification time stays.\n"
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
            if (!options.output_dir.empty()) {
                CheckOutputFolder(options);
            }
        }
    } catch (const UsageError& error) {
        TryWrite(streams.err, std::string(kProgramName) + ": " +
                                  ForTerminal(WithFinalStop(error.what())) + "\nTry '" +
                                  kProgramName + " --help' for more information.\n");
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
                if (!options.output_dir.empty() && !options.dry_run) {
                    MakeOutputFolder(options.output_dir);
                }
                break;
        }
    } catch (const Exception& error) {
        TryWrite(streams.err,
                 std::string(kProgramName) + ": " + ForTerminal(ErrorText(error)) + "\n");
        return kExitFileFailed;
    }
    Batch batch(options, streams, environment);
    return batch.Run(ExpandOperands(options));
}

}  // namespace tersanova::cli
