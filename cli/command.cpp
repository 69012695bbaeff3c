/*
 * Turns an argument list into an exit status. RunCommand works in two stages: it first parses the
 * options and, for a run, checks the operands and output folder, answering a UsageError with
 * status 2. It then prints the help or version text, or makes the output folder, and answers an
 * Exception with status 1. Only a run gets past both stages, to a batch whose result is returned
 * as it is. Locale and terminal facts come in ready made from UserEnvironment, and output goes to
 * the descriptors in Streams, so a caller can supply both.
 */
#include "cli/command.h"

#include <unistd.h>

#include <cstdlib>

#include "cli/batch.h"
#include "cli/folder_walk.h"
#include "cli/known_types.h"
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

// Used for messages about a failure that is already decided. If the write fails too, there is
// nowhere left to report it, and an Exception escaping from here would leave RunCommand's catch
// blocks before they return their exit status. Normal output goes through WriteAll directly, so
// that its failure does count.
void TryWrite(int fd, const std::string& text) {
    try {
        WriteAll(fd, text);
    } catch (const Exception&) {
    }
}

// The text in lines of at most 79 columns, broken at spaces.
std::string Wrapped(std::string_view text) {
    // Compared with byte counts from size(), which equal columns for ASCII text.
    constexpr std::size_t kWidth = 79;
    std::string out;
    // Bytes already on the current output line. Zero means that no word stands on it yet, so
    // neither a space nor a line break goes before the next one.
    std::size_t line = 0;
    while (!text.empty()) {
        // For the last word find gives npos, and substr(0, npos) then takes all the rest, so that
        // word needs no case of its own.
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // The 1 is the space that would join the word to the line. With 70 bytes on the line, a
        // word of 8 makes 79 and stays; a word of 9 makes 80 and moves down. Testing line > 0
        // first lets a word longer than the width stand whole on its own line, without an empty
        // line before it.
        if (line > 0 && line + 1 + word.size() > kWidth) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            // Two spaces in a row give an empty word between them, so inside a line both are kept,
            // while a space at the start of the text is dropped because line is still zero.
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
        // Each pass removes a word and the space after it, and the last pass leaves an empty view,
        // which ends the loop. A space at the very end gives substr(size()), which is valid and
        // empty.
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    }
    // The line feed is added even for empty text, so the help text can go on directly with a new
    // line.
    return out + '\n';
}

}  // namespace

Environment UserEnvironment(const Streams& streams) {
    Environment environment;
    environment.charset = Charset::FromEnvironment();
    environment.decimal_separator = UserDecimalSeparator();
    // isatty returns 0 both for a descriptor that is no terminal and for one that is not open, so
    // both count as no terminal.
    environment.error_is_terminal = isatty(streams.err) == 1;
    // getenv gives null when TERM is not set, and the pointer is passed on unchanged, so an unset
    // TERM and an empty one reach the test as different values.
    environment.terminal_takes_escapes = Progress::TerminalTakesEscapes(std::getenv("TERM"));
    return environment;
}

// Nearly all lines are broken by hand; only the sentence about known types goes through Wrapped,
// because its length follows the type tables. Defaults, level ranges, exit statuses and the
// program name in the examples are plain text here, so a change to any of them elsewhere has to be
// repeated by hand.
std::string HelpText() {
    // The std::string comes first because kProgramName is a plain pointer: two pointers cannot be
    // joined with +.
    return std::string("Usage: ") + kProgramName + " [OPTION]... [FILE]...\n" +
           "Make web source files smaller in place. Each FILE is rewritten with its\n"
           "compressed text and reported in one row.\n"
           "\n"
           "By default the safe profile keeps what pages show and run: whitespace runs in\n"
           "text and tags become one space (none before the body starts; pre text, and all\n"
           "after a style that keeps white-space, as written); values lose quotes they do\n"
           "not need (an empty one its '=' too); tags the HTML parser does not need go;\n"
           "character references become characters where they read the same; style\n"
           "elements and attributes are minified as style sheets, inline JavaScript and\n"
           "JSON scripts as scripts (other types, and scripts in svg or math, as they\n"
           "are; a script ends where browsers end it); textarea and title contents,\n"
           "<?...?>, <%...%>, CDATA, conditional comments and <!--#...--> stay byte for\n"
           "byte; other comments go,\n"
           "but for one between two characters of text; anything left unclosed is kept\n"
           "as it is; .xml files keep quotes and end tags (an <?xml prolog does not make\n"
           "a page XML). The style sheets a page links (and what they @import) are read\n"
           "from its folder tree: what they keep white-space for is kept as written, and\n"
           "a page whose sheet cannot be read (remote, missing, outside the tree) keeps\n"
           "all its whitespace; -v names such sheets.\n"
           "Style sheets lose their comments (not /*! */) and extra whitespace outside\n"
           "strings; plain text files are left unchanged.\n"
           "Scripts lose their comments (not /*! notices, source map lines or HTML-like\n"
           "comments) and the whitespace no token needs; a line feed stays wherever a\n"
           "line break may matter, and no token is changed. JSON loses the whitespace\n"
           "between its tokens; SVG images are made short as XML, the whitespace of their\n"
           "text elements kept. A script or JSON file that cannot be read with certainty\n"
           "is left alone, and its row says why.\n"
           "--classic applies the window program's rule instead, byte for byte: it removes\n"
           "everything between <!-- and -->, all but the last space of every run of spaces,\n"
           "and every line feed, carriage return and tab of every file, plain text and\n"
           "style sheets included; it joins lines also inside pre, script and style, and\n"
           "removes conditional comments and server-side includes.\n"
           "Only the known types below are ever changed. Any other file (such as .md, or\n"
           "with --classic .js, .json or .svg) is left as it is and reported as 'left\n"
           "alone'; with -o it is copied.\n"
           "\n"
           "  -s, --safe           keep what pages show and run (the default)\n"
           "  -w, --classic        the window program's rule (see above)\n"
           "  -c, --stdout         write the compressed text to standard output and change no\n"
           "                       file; a report, if asked for, goes to standard error\n"
           "      --type=TYPE      what standard input holds: 'html' (the default), 'css',\n"
           "                       'txt', 'js', 'json' or 'svg'\n"
           "  -n, --dry-run        do everything but store the files\n"
           "      --format=FORMAT  report as 'table' (the default), 'tsv' or 'json'\n"
           "  -k, --keep-going     report a file that fails and go on with the next\n"
           "  -q, --quiet          print no report\n"
           "  -v, --verbose        print the report also with -c or standard input, and\n"
           "                       the style sheets that could not be read\n"
           "      --site-root=DIR  the folder a style sheet's href '/...' starts from (by\n"
           "                       default the folder walked, or the page's own folder)\n"
           "      --ignore-remote-sheets\n"
           "                       take remote style sheets (http:, https:, //) to keep no\n"
           "                       whitespace, so their pages are made short as usual\n"
           "      --xhtml          read .html and .htm pages as XHTML (keep their quotes and\n"
           "                       end tags), for sites that send them as\n"
           "                       application/xhtml+xml\n"
           "\n"
           "Folders:\n"
           "  -r, --recursive      take the web source files in folders and their subfolders\n"
           "  -L, --dereference    follow symbolic links found inside the folders\n"
           "  -a, --all            take hidden files and folders (name starts with '.')\n"
           "      --exclude=PATTERN\n"
           "                       leave out the files and folders whose name, or path below\n"
           "                       the folder given, matches PATTERN (may be repeated)\n"
           "      --types=LIST     take only files with these extensions (comma-separated,\n"
           "                       such as 'html,css'); a type that is not known is still\n"
           "                       left alone\n"
           "\n"
           "Saving:\n"
           "      --no-sync        do not wait until the stored files are on the disk; a\n"
           "                       stopped run or a power cut still leaves every file\n"
           "                       stored in place old or new (files written with -o may\n"
           "                       be lost to a power cut)\n"
           "  -o, --output=DIR     leave the sources as they are and write a complete copy\n"
           "                       into DIR: each FILE as DIR/its name, the contents of each\n"
           "                       folder (with -r) below DIR; pages compressed, every other\n"
           "                       file copied byte for byte, modes kept; each file written\n"
           "                       whole under a temporary name, then renamed; a file in DIR\n"
           "                       that holds its new bytes already is not rewritten\n"
           "  -p, --preserve       with -o, give the written files their sources' access and\n"
           "                       modification times (without it, the time of the write)\n"
           "      --min-saving=PERCENT\n"
           "                       store only files whose ratio is above PERCENT (0 to 100);\n"
           "                       the others are left alone (copied as they are with -o)\n"
           "                       and marked 'left alone' in the report\n"
           "\n"
           "Ready for the wire:\n"
           "      --precompress[=LIST]\n"
           "                       keep beside each file its compressed forms, FILE.br,\n"
           "                       FILE.gz, FILE.zst, for servers that send them (nginx\n"
           "                       gzip_static); LIST: 'br' (levels 0-11, default 11), 'gz'\n"
           "                       (1-12, default 9), 'zst' (1-22, default 19), each as\n"
           "                       'br:9' for another level, separated by commas;\n"
           "                       without LIST 'br,gz'; stored like the file, with its\n"
           "                       owner, mode and time; one no longer matching is\n"
           "                       replaced; another program's is kept\n"
           "      --precompress-min-saving=PERCENT\n"
           "                       write a sibling only where it saves at least PERCENT\n"
           "                       of the file (default 10); a stale one of ours goes\n"
           "      --overwrite-siblings\n"
           "                       replace a .br, .gz or .zst this program did not write\n"
           "      --wire           add columns for the bytes a visitor downloads in each\n"
           "                       encoding (brotli and gzip unless --precompress says)\n"
           "\n"
           "  -j, --jobs=N         compress with N workers side by side; 0, the default,\n"
           "                       means one per processor; the report, the order and the\n"
           "                       exit status are the same whatever N is\n"
           "\n"
           "  -h, --help           show this help and exit\n"
           "  -V, --version        show the version and exit\n"
           "\n"
           "With no FILE, or when FILE is -, read standard input (with -c or -n only).\n" +
           Wrapped(KnownTypesSentence() +
                   " Folders are searched for them. Symbolic links found "
                   "inside folders are not followed unless -L is given.") +
           "A file reached more than once (a repeated FILE, a hard link, a link and its\n"
           "target) is done once. A file with other hard links gets a new file under the\n"
           "name given; its other names keep the old bytes, and its row says so.\n"
           "A file whose compressed text is exactly what it holds already is not rewritten:\n"
           "its modification time stays.\n"
           "Sizes are counted in the charset of the user's locale and written with its\n"
           "decimal separator. The total counts the files stored, not those left alone.\n"
           "\n"
           "Examples:\n"
           "  tersanova-cli -r public_html           compress a site in place, safely\n"
           "  tersanova-cli -r -o dist src           write a compressed copy of src to dist\n"
           "  tersanova-cli -c --type=css < a.css    compress a style sheet in a pipeline\n"
           "\n"
           "Exit status: 0 when every file was done, 1 when a file failed, 2 for a usage error.\n"
           "\n"
           "Home page: " +
           std::string(version::kMakerUrl) + "\n";
}

std::string VersionText() {
    return std::string(kProgramName) + " (" + std::string(version::kProductName) + ") " +
           std::string(version::kProductVersionText) + "\n" +
           std::string(version::kLegalCopyright) + "\n" + "All rights reserved by " +
           std::string(version::kCompanyName) +
           "; no licence terms are published with this program.\n";
}

int RunCommand(const std::vector<std::string>& args, const Streams& streams,
               const Environment& environment) {
    // Declared outside the try block because the second stage and the batch need it as well.
    Options options;
    try {
        options = ParseOptions(args);
        // Help and version skip the checks, so they are answered even when the operands beside
        // them could not be used.
        if (options.action == Action::Run) {
            CheckOperands(options);
            // An empty output_dir means that no output folder was asked for. The check does not
            // look at dry_run, so a dry run goes through it as well, although it makes no folder
            // later.
            if (!options.output_dir.empty()) {
                CheckOutputFolder(options);
            }
        }
    } catch (const UsageError& error) {
        // Only UsageError ends here with status 2; any other exception from this stage passes to
        // the caller, as the handler further down covers the second stage alone. The line feeds
        // are added after ForTerminal has treated the message, so they are not part of what it
        // sees.
        TryWrite(streams.err, std::string(kProgramName) + ": " +
                                  ForTerminal(WithFinalStop(error.what())) + "\nTry '" +
                                  kProgramName + " --help' for more information.\n");
        return kExitUsage;
    }
    try {
        switch (options.action) {
            case Action::Help:
                // WriteAll and not TryWrite: the text is all the user asked for, so losing it is a
                // failure. With standard output on a full device, --help ends with status 1 rather
                // than 0.
                WriteAll(streams.out, HelpText());
                return kExitDone;
            case Action::Version:
                WriteAll(streams.out, VersionText());
                return kExitDone;
            case Action::Run:
                // The folder is made before any file is searched for, so a failure here ends the
                // command with no source looked at. With -n and -o dist together, dist is checked
                // above but not made.
                if (!options.output_dir.empty() && !options.dry_run) {
                    MakeOutputFolder(options.output_dir);
                }
                // The run is the one case that leaves the switch and goes on to the batch; help
                // and version have returned by now.
                break;
        }
    } catch (const Exception& error) {
        // No hint at --help here, since the command line itself was accepted.
        TryWrite(streams.err,
                 std::string(kProgramName) + ": " + ForTerminal(ErrorText(error)) + "\n");
        return kExitFileFailed;
    }
    Batch batch(options, streams, environment);
    // The list of files is complete before Run starts, because arguments are evaluated first. Keep
    // that order: a folder walk changes the working folder of the whole process until it ends, so
    // nothing that opens relative paths may overlap with it. With no operands the list is one job
    // that reads streams.in.
    return batch.Run(FindFiles(options, streams.in));
}

}  // namespace tersanova::cli
