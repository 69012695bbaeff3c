// tersanova-cli run as a process over real files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "cli_fixture.h"
#include "engine/file_row.h"
#include "engine/filter_markup.h"
#include "engine/size_count.h"
#include "files/text_file.h"
#include "system/charset.h"

namespace tersanova::testing {
namespace {

// An indented page with LF-only line breaks; loaded, every LF becomes CR LF.
const std::string kPage = "<p>\n  Hello   world\n</p>\n<!-- c -->\n";
// What the classic filter leaves of kPage: the breaks and the comment go and each run of spaces
// becomes one, so 36 bytes shrink to 19.
const std::string kPageCompressed = "<p> Hello world</p>";
// Every kind of line break, a tab, bytes above 0x7F and a lone closer.
const std::string kMixed = "a\r\nb\rc\n\rd\te \xC5\xBC\xF3\xB1  -->f\r";

// Splits at LF. A final LF adds no empty line, so "a\nb\n" gives two lines and the number of lines
// is the number of rows; an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Without a further LF, end is npos and the length is larger than what is left, so substr
        // takes the rest of the text.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Splits one row at its tabs. Unlike Lines it keeps an empty last cell, so "a\t" gives "a" and "",
// and an empty line still gives one cell. Callers rely on the positions: 1 is the path, 2 the size
// in and 3 the size out.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return cells;
        start = tab + 1;
    }
}

using InPlace = CliTest;

TEST_F(InPlace, StoresTheCompressedTextAndPrintsTheTable) {
    Write("index.html", kPage);
    Write("empty.css", "");
    const ProcessResult r = Cli({"--classic", "index.html", "empty.css"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Read("index.html"), kPageCompressed);
    EXPECT_EQ(Read("empty.css"), "");
    // Loaded text 40 characters (count 41), compressed 19 (count 20).
    EXPECT_EQ(r.out,
              "File        Path        Size in  Size out  Release size  Ratio\n"
              "index.html  index.html  0.04 KB   0.02 KB       0.02 KB   51 %\n"
              "empty.css   empty.css   0.00 KB   0.00 KB       0.00 KB    0 %\n"
              "Total       2 files     0.04 KB   0.02 KB       0.02 KB   50 %\n");
}

TEST_F(InPlace, QuietPrintsNothing) {
    Write("a.htm", kPage);
    const ProcessResult r = Cli({"-q", "--classic", "a.htm"});
    EXPECT_EQ(r.status, 0);
    // Joined so that one check covers both streams.
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(Read("a.htm"), kPageCompressed);
}

TEST_F(InPlace, DryRunChangesNothingAndReportsTheSame) {
    Write("a.html", kMixed);
    Write("b.php", kPage);
    // The dry run goes first, while both files still hold their original bytes; after the real run
    // the two reports could not be compared.
    const ProcessResult dry = Cli({"-n", "a.html", "b.php"});
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(Read("a.html"), kMixed);
    EXPECT_EQ(Read("b.php"), kPage);
    const ProcessResult real = Cli({"a.html", "b.php"});
    EXPECT_EQ(real.status, 0);
    EXPECT_EQ(dry.out, real.out);
    // Shows that the real run did store something, so equal reports do not come from two runs that
    // both left the files alone.
    EXPECT_NE(Read("a.html"), kMixed);
}

using ToStdout = CliTest;

// Works on two equal sets of files, because the in-place run changes its input. The texts on
// standard output follow each other in operand order with nothing between them.
TEST_F(ToStdout, FromFilesIsByteIdenticalToWhatInPlaceStores) {
    Write("one/a.html", kMixed);
    Write("one/b.html", kPage);
    Write("two/a.html", kMixed);
    Write("two/b.html", kPage);
    const ProcessResult c = Cli({"-c", "-v", "--classic", "one/a.html", "one/b.html"});
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(Read("one/a.html"), kMixed);  // no file changed
    EXPECT_EQ(Read("one/b.html"), kPage);
    ASSERT_EQ(Cli({"-q", "--classic", "two/a.html", "two/b.html"}).status, 0);
    EXPECT_EQ(c.out, Read("two/a.html") + Read("two/b.html"));
    // Traces kMixed: every kind of break and the tab vanish without leaving a space, the lone
    // closer is dropped, and the two spaces before it become one. The bytes above 0x7F pass
    // through unchanged.
    EXPECT_EQ(Read("two/a.html"), "abcde \xC5\xBC\xF3\xB1 f");
    // The report went to standard error.
    EXPECT_NE(c.err.find("one/a.html"), std::string::npos);
}

// The last set of arguments has no quiet option and still expects an empty standard error: with
// --stdout the report is printed only when asked for, as other tests do with -v or --format.
TEST_F(ToStdout, ReadsStandardInputWithoutFileOrWithDash) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-cw", "-q"}, std::vector<std::string>{"-cqw", "-"},
          std::vector<std::string>{"--classic", "-c"}}) {
        const ProcessResult r = Cli(args, kPage);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, kPageCompressed);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(ToStdout, StandardInputIsNormalisedAsAFileIs) {
    Write("same.html", kMixed);
    const ProcessResult from_stdin = Cli({"-c", "--format=tsv"}, kMixed);
    const ProcessResult from_file = Cli({"-c", "--format=tsv", "same.html"});
    EXPECT_EQ(from_stdin.out, from_file.out);
    // Standard input has no path, so the row shows a dash in its place.
    EXPECT_EQ(Cells(Lines(from_stdin.err).at(0)).at(1), "-");
    // Equal sizes in show that the breaks of standard input are turned into CR LF before counting,
    // just as for a file.
    EXPECT_EQ(Cells(Lines(from_stdin.err).at(0)).at(2), Cells(Lines(from_file.err).at(0)).at(2));
}

TEST_F(ToStdout, RefusesNulBytesOnStandardInput) {
    // The length is given because a string built from the literal alone would end at the NUL.
    const ProcessResult r = Cli({"-c"}, std::string("a\0b", 3));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // A result of 0 from rfind with start 0 means that the text begins with this prefix.
    EXPECT_EQ(r.err.rfind("tersanova-cli: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("NUL"), std::string::npos) << r.err;
}

// A page of several megabytes with LF breaks, Polish and Chinese text, and comments (one of them
// megabytes long) that run across the points where a large file is cut for filtering.
std::string LargePage() {
    // Builds at least 3 MiB. Item 20000 is reached after roughly 1 MB, well before the loop ends,
    // so the long comment is sure to be in the page.
    std::string page;
    int line = 0;
    while (page.size() < (std::size_t{3} << 20)) {
        page +=
            "  <li>  Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87   \xE4\xBD\xA0\xE5\xA5\xBD "
            "\xF0\x9F\x98\x80 ";
        page += std::to_string(line++);
        // In every 97th item the "-- >" with its space must not end the comment; only the "-->"
        // after it does. The other items carry a lone "->", which is no closer either.
        page += line % 97 == 0 ? " <!-- note\n -- > -->" : " -> </li>\n";
        if (line == 20000) {
            // Opens a comment of more than a mebibyte that stays open through the whole next item;
            // the check for 20001 below closes it. The two conditions belong together, for without
            // the second the rest of the page would be one open comment.
            page += "<!--" + std::string((std::size_t{1} << 20) + 5, '-') + "\n";
        }
        if (line == 20001) page += "-->";
    }
    return page;
}

TEST_F(ToStdout, LargeFileGivesTheInPlaceTextAndReport) {
    const std::string page = LargePage();
    // The page's bytes stay the same while the locale changes how they are split into characters,
    // so the counts may differ between rounds but never between the two ways of running.
    for (const char* locale : {"C.UTF-8", "zh_CN.GBK", "C"}) {
        // Written anew in each round, because the in-place run of the round before has replaced
        // it.
        Write("page.html", page);
        const ProcessResult c = Cli({"-c", "--format=json", "page.html"}, {}, locale);
        ASSERT_EQ(c.status, 0) << c.err;
        EXPECT_EQ(Read("page.html"), page);
        const ProcessResult in_place = Cli({"--format=json", "page.html"}, {}, locale);
        ASSERT_EQ(in_place.status, 0) << in_place.err;
        // Compared as a plain condition, so a mismatch prints the locale and not megabytes of
        // text.
        EXPECT_TRUE(c.out == Read("page.html")) << "outputs differ in " << locale;
        // With --stdout the report goes to standard error, in place it goes to standard output;
        // the JSON itself must be the same.
        EXPECT_EQ(c.err, in_place.out) << locale;
    }
}

// Empty output for both positions means that the whole file is checked before its first byte is
// passed on. Otherwise the text ahead of a late NUL would already be written when the error is
// found.
TEST_F(ToStdout, RefusesAFileWithNulBytesBeforeWritingAnything) {
    // In the first piece read, and past it.
    for (const std::size_t before : {std::size_t{70000}, std::size_t{600000}}) {
        Write("nul.html", "<p>a</p>" + std::string(before, 'x') + std::string("\0", 1) + "b");
        const ProcessResult r = Cli({"-c", "nul.html"});
        EXPECT_EQ(r.status, 1) << before;
        EXPECT_EQ(r.out, "") << before;
        EXPECT_EQ(r.err, "tersanova-cli: File nul.html contains NUL bytes.\n") << before;
    }
}

using Formats = CliTest;

// The cells the window program shows for the same file: loaded, counted and written by the
// same calls.
FileRow WindowRow(const std::string& path, const std::string& locale) {
    // Set before the locale is looked up, since the C library searches LOCPATH for it. The last
    // argument 0 keeps a value that the environment already has.
    setenv("LOCPATH", TERSANOVA_TEST_LOCALES, 0);
    const Charset charset = Charset::FromLocale(locale);
    TextHolder holder;
    LoadTextFile(path, holder, charset);
    // Counted after loading, so the CR added to each lone LF is part of the size in.
    const std::int32_t in = SizeCount(holder.Read(), charset);
    // Filters the loaded text with the classic rules, which is why the command under test is run
    // with --classic.
    const std::int32_t out = SizeCount(FilterMarkup(holder.Read()), charset);
    return MakeFileRow(path, in, out, ",");
}

TEST_F(Formats, TsvCellsAreTheWindowRowsCells) {
    // Big enough for figures above 1 KB; the Polish locale writes them with a comma.
    std::string big;
    // Each line has more than 20 characters, so 200 of them pass 1024 however the charset counts
    // them.
    for (int i = 0; i < 200; ++i) big += "<li>  item \xC5\xBC\xC3\xB3\xC5\x82w  </li>\n";
    Write("site/big.html", big);
    Write("site/mixed.txt", kMixed);
    // Worked out before the command runs and with the same absolute paths, since the path is one
    // of the cells compared. The command runs with -n, so the files stay as they were.
    const std::vector<FileRow> expected = {WindowRow(Path("site/big.html"), "pl_PL.UTF-8"),
                                           WindowRow(Path("site/mixed.txt"), "pl_PL.UTF-8")};
    const ProcessResult r =
        Cli({"-n", "--classic", "--format", "tsv", Path("site/big.html"), Path("site/mixed.txt")},
            {}, "pl_PL.UTF-8");
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;  // no header, no total
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FileRow& row = expected[i];
        // A file that was done has a seventh cell after the six of the row, and it is empty.
        EXPECT_EQ(Cells(lines[i]),
                  (std::vector<std::string>{row.caption, row.path, row.size_in, row.size_out,
                                            row.release_size, row.ratio, ""}));
    }
    EXPECT_NE(lines[0].find(","), std::string::npos);
}

// The values a JSON report holds, read back by Python's own parser: each line the JSON text of
// one file's, one failure's or the total's values, so a number shows as 12 and a text as "12".
std::string ParsedJson(const std::string& document) {
    const ProcessResult r =
        RunProcess("/usr/bin/env",
                   {"python3", "-c",
                    "import json, sys\n"
                    "d = json.load(sys.stdin)\n"
                    "assert set(d) == {'files', 'failed', 'total'}\n"
                    "keys = ['path', 'bytes_in', 'bytes_out', 'count_in',\n"
                    "        'count_out', 'ratio', 'ratio_text', 'left_alone']\n"
                    "for f in d['files']:\n"
                    "    print(json.dumps([f[k] for k in keys]))\n"
                    "for f in d['failed']:\n"
                    "    print(json.dumps([f['path'], f['error']]))\n"
                    "t = d['total']\n"
                    "print(json.dumps([t[k] for k in ['files', 'failed'] + "
                    "keys[1:7]]))\n"},
                   document);
    // Shows the script's error and the document itself, since a parse failure alone would not tell
    // what was wrong.
    EXPECT_EQ(r.status, 0) << r.err << document;
    return r.out;
}

TEST_F(Formats, JsonIsOneDocumentWithNumbersAndTheFailedFiles) {
    Write("index.html", kPage);  // 36 bytes, 19 after; counts 41 and 20 (loaded with CR LF)
    Write("b\xE9.htm", "x");     // a Latin-1 name, not valid UTF-8
    const ProcessResult r =
        Cli({"-kw", "--format=json", "index.html", "missing.html", "b\xE9.htm"});
    EXPECT_EQ(r.status, 1);
    // Failed files follow all the finished ones, whatever their place among the operands, and add
    // nothing to the sums. Bytes are 36 + 1 and 19 + 1; counts are 41 + 2 and 20 + 2. From 43 and
    // 22 the ratio is 21 / 43 = 48.8 %, shown as 48, so the fraction is cut and not rounded. The
    // invalid byte in the name becomes the replacement character.
    EXPECT_EQ(ParsedJson(r.out),
              "[\"index.html\", 36, 19, 41, 20, 51, \"51 %\", false]\n"
              "[\"b\\ufffd.htm\", 1, 1, 2, 2, 0, \"0 %\", false]\n"
              "[\"missing.html\", \"Cannot open file missing.html: No such file or directory.\"]\n"
              "[2, 1, 37, 20, 43, 22, 48, \"48 %\"]\n");
    // stderr still tells, as in every format.
    EXPECT_EQ(r.err, "tersanova-cli: Cannot open file missing.html: No such file or directory.\n");

    // Stopped by the first failure: still one whole document, with what was done.
    Write("index.html", kPage);
    // Without -k the third operand is never reached, so it appears neither among the files nor
    // among the failures.
    const ProcessResult stopped =
        Cli({"-w", "--format=json", "index.html", "missing.html", "b\xE9.htm"});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(ParsedJson(stopped.out),
              "[\"index.html\", 36, 19, 41, 20, 51, \"51 %\", false]\n"
              "[\"missing.html\", \"Cannot open file missing.html: No such file or directory.\"]\n"
              "[1, 1, 36, 19, 41, 20, 51, \"51 %\"]\n");
}

// bytes_in is 36, the length before LF becomes CR LF, while count_in is 41, taken after it. This
// holds for a file sent to standard output and for standard input alike.
TEST_F(Formats, JsonBytesOfStandardOutputAndInputAreWhatWasReadAndWritten) {
    Write("index.html", kPage);
    const ProcessResult file = Cli({"-cw", "--format=json", "index.html"});
    EXPECT_EQ(file.out, kPageCompressed);
    // Takes exactly the length of the expected beginning, which ends after the two counts; the
    // ratio fields behind it are left out of the comparison.
    EXPECT_EQ(ParsedJson(file.err).substr(0, 30), "[\"index.html\", 36, 19, 41, 20,");
    const ProcessResult input = Cli({"-cw", "--format=json"}, kPage);
    EXPECT_EQ(ParsedJson(input.err).substr(0, 21), "[\"-\", 36, 19, 41, 20,");
}

using Recursive = CliTest;

// A folder is walked at its own place among the sorted names: b comes after a.css and before
// index.html, and its contents are listed there. The files are written in another order, so
// creation order cannot pass for sorting.
TEST_F(Recursive, WalksFoldersInSortedOrderTakingKnownTypesOnly) {
    Write("site/index.html", kPage);
    Write("site/b/page.PHP", kPage);  // patterns ignore case
    Write("site/a.css", kPage);
    Write("site/notes.md", kPage);  // not a known type
    Write("site/b/c/deep.xml", kPage);
    Write("outside/linked.html", kPage);
    // A relative target is resolved from the folder that holds the link, so from site it leads to
    // the outside folder next to it.
    std::filesystem::create_directory_symlink("../outside", Path("site/link"));
    const ProcessResult r = Cli({"-rw", "--format=tsv", "site"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> paths;
    for (const std::string& line : Lines(r.out)) paths.push_back(Cells(line).at(1));
    EXPECT_EQ(paths, (std::vector<std::string>{"site/a.css", "site/b/c/deep.xml", "site/b/page.PHP",
                                               "site/index.html"}));
    EXPECT_EQ(Read("site/notes.md"), kPage);
    EXPECT_EQ(Read("outside/linked.html"), kPage);
    EXPECT_EQ(Read("site/b/c/deep.xml"), kPageCompressed);
}

// The paths of the rows of a tsv report.
std::vector<std::string> RowPaths(const std::string& tsv) {
    std::vector<std::string> paths;
    for (const std::string& line : Lines(tsv)) paths.push_back(Cells(line).at(1));
    return paths;
}

// Covers links found during a walk and a link given as an operand. The second kind is entered even
// without -L, and its rows carry the link's name.
TEST_F(Recursive, LinksInsideTheTreeAreFollowedOnlyWhenAsked) {
    Write("outside/file.html", kPage);
    Write("outside/folder/in.html", kPage);
    Write("site/own.html", kPage);
    std::filesystem::create_symlink("../outside/file.html", Path("site/to-file.html"));
    std::filesystem::create_directory_symlink("../outside/folder", Path("site/to-folder"));
    // Leads back to the folder being walked. With -L the walk must still end, and no row under
    // named/loop may appear.
    std::filesystem::create_directory_symlink(".", Path("site/loop"));  // to the folder it is in
    std::filesystem::create_directory_symlink("site", Path("named"));   // named as an operand

    const ProcessResult walked = Cli({"-rw", "--format=tsv", "site", "named"});
    EXPECT_EQ(walked.status, 0) << walked.err;
    // "named" is the same tree: its files were done already under "site".
    EXPECT_EQ(RowPaths(walked.out), (std::vector<std::string>{"site/own.html"}));
    EXPECT_EQ(Read("outside/file.html"), kPage);
    EXPECT_EQ(Read("outside/folder/in.html"), kPage);

    const ProcessResult followed = Cli({"-rw", "-L", "--format=tsv", "named"});
    EXPECT_EQ(followed.status, 0) << followed.err;
    // own.html was made small by the first run and still gets its row, since each run keeps its
    // own account of the files it has done.
    EXPECT_EQ(RowPaths(followed.out),
              (std::vector<std::string>{"named/own.html", "named/to-file.html",
                                        "named/to-folder/in.html"}));
    EXPECT_EQ(Read("outside/file.html"), kPageCompressed);
    EXPECT_EQ(Read("outside/folder/in.html"), kPageCompressed);
}

// Sameness goes by the file and not by its name: hard links, symbolic links and "./" spellings all
// count as one. The name reached first gets the row, so a.html wins over hard.html, and the walk
// finds x.html before y.html.
TEST_F(Recursive, AFileReachedTwiceIsDoneOnce) {
    Write("a.html", kPage);
    std::filesystem::create_hard_link(Path("a.html"), Path("hard.html"));
    std::filesystem::create_symlink("a.html", Path("soft.html"));
    Write("site/x.html", kPage);
    std::filesystem::create_hard_link(Path("site/x.html"), Path("site/y.html"));
    const ProcessResult r = Cli({"--format=tsv", "-rw", "a.html", "hard.html", "soft.html",
                                 "a.html", "./a.html", "site", "site/y.html", "site/x.html"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RowPaths(r.out), (std::vector<std::string>{"a.html", "site/x.html"}));
    EXPECT_EQ(Read("a.html"), kPageCompressed);
}

// Makes a chain of folders whose path is longer than PATH_MAX, one name at a time, and puts a
// file at its end; returns the file's path relative to the first folder.
std::string WriteDeep(const std::string& folder, const std::string& bytes) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    std::string path;
    const std::string name(200, 'd');
    // Each step adds 201 characters. With a PATH_MAX of 4096, 20 folders give 4020, which is not
    // enough, so a 21st is made and the path has 4221.
    while (path.size() <= PATH_MAX) {
        EXPECT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        // The parent is closed only after the child has been opened through it, so one descriptor
        // is held between steps however deep the chain gets.
        close(fd);
        fd = next;
        path += name + "/";
    }
    const int file = openat(fd, "deep.html", O_WRONLY | O_CREAT, 0644);
    EXPECT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(file);
    close(fd);
    return path + "deep.html";
}

// Goes down one folder per slash in the same way as WriteDeep; the part after the last slash is
// the file.
std::string ReadDeep(const std::string& folder, const std::string& relative) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    std::size_t start = 0;
    for (std::size_t slash; (slash = relative.find('/', start)) != std::string::npos;) {
        const int next =
            openat(fd, relative.substr(start, slash - start).c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        start = slash + 1;
    }
    const int file = openat(fd, relative.substr(start).c_str(), O_RDONLY);
    close(fd);
    // Reads at most 4096 bytes in one call, so a longer file would come back cut. A failed read
    // gives empty text.
    std::string bytes(4096, '\0');
    const ssize_t got = read(file, bytes.data(), bytes.size());
    close(file);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

TEST_F(Recursive, WalksAndCompressesTreesDeeperThanPathMax) {
    Write("site/a.html", kPage);
    Write("site/z.html", kPage);
    const std::string deep = WriteDeep(Path("site"), kPage);
    const ProcessResult r = Cli({"-rw", "--format=tsv", "site"});
    // Cut to 300 characters, since an error message may hold a path of more than 4000.
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 300);
    // The long run of "d" sorts between a.html and z.html, so the deep file stands in the middle,
    // and z.html shows that the walk finds its way back up.
    EXPECT_EQ(RowPaths(r.out),
              (std::vector<std::string>{"site/a.html", "site/" + deep, "site/z.html"}));
    EXPECT_EQ(ReadDeep(Path("site"), deep), kPageCompressed);
    // The fixture's clean-up goes by path; rm takes deep trees apart by itself.
    EXPECT_EQ(RunProcess("/bin/rm", {"-rf", Path("site")}).status, 0);
}

TEST_F(Recursive, AFolderThatCannotBeReadIsReportedInItsPlace) {
    Write("site/a.html", kPage);
    Write("site/locked/b.html", kPage);
    Write("site/z.html", kPage);
    // Permission bits do not stop root, so the command runs as another user in that case. The
    // result is not checked, because false also means that the tests are not run by root and the
    // bits hold anyway.
    RunUnprivileged();
    ASSERT_EQ(chmod(Path("site/locked").c_str(), 0), 0);
    const ProcessResult going_on = Cli({"-n", "-k", "-r", "--format=tsv", "site"});
    EXPECT_EQ(going_on.status, 1);
    EXPECT_EQ(going_on.err, "tersanova-cli: Cannot read folder site/locked: Permission denied.\n");
    // The locked folder sorts between the two files. Going on passes over it to z.html; stopping,
    // as below, leaves only what came before it.
    EXPECT_EQ(RowPaths(going_on.out), (std::vector<std::string>{"site/a.html", "site/z.html"}));
    const ProcessResult stopped = Cli({"-n", "-r", "--format=tsv", "site"});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(RowPaths(stopped.out), (std::vector<std::string>{"site/a.html"}));
}

TEST_F(Recursive, HiddenNamesAreLeftOutUnlessAll) {
    Write("site/.git/x.html", kPage);
    Write("site/.hidden.html", kPage);
    Write("site/a.html", kPage);
    const ProcessResult plain = Cli({"-n", "-r", "--format=tsv", "site"});
    EXPECT_EQ(RowPaths(plain.out), (std::vector<std::string>{"site/a.html"}));
    const ProcessResult all = Cli({"-n", "-ra", "--format=tsv", "site"});
    // A dot sorts before letters, so the hidden names come first. A hidden folder is entered as
    // well as a hidden file taken.
    EXPECT_EQ(RowPaths(all.out),
              (std::vector<std::string>{"site/.git/x.html", "site/.hidden.html", "site/a.html"}));
    // The folder named on the command line is walked whatever its name.
    const ProcessResult here = RunProcess(TERSANOVA_CLI_PATH, {"-n", "-r", "--format=tsv", "."}, {},
                                          {"LC_ALL=C.UTF-8"}, Path("site"));
    // The rows keep the operand "." in front, and the hidden entries below it are still left out.
    EXPECT_EQ(RowPaths(here.out), (std::vector<std::string>{"./a.html"}));
}

TEST_F(Recursive, ExcludesNamesAndPathsAndDoesNotEnterExcludedFolders) {
    Write("site/index.html", kPage);
    Write("site/node_modules/lib/readme.txt", kPage);
    Write("site/app/node_modules/x.html", kPage);
    Write("site/css/site.min.css", kPage);
    Write("site/css/site.css", kPage);
    Write("site/css/old/site.css", kPage);
    Write("site/vendor/page.html", kPage);
    const ProcessResult r = Cli({"-n", "-r", "--format=tsv", "--exclude=node_modules", "--exclude",
                                 "*.min.*", "--exclude=css/*.css", "--exclude=vendor", "site"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RowPaths(r.out),
              (std::vector<std::string>{"site/css/old/site.css", "site/index.html"}));
}

// style.css is dropped although css is a known type, because the list replaces the known types and
// does not add to them. Case is ignored in matching, so PAGE.HTML is taken, but not in sorting,
// where capitals come first. notes.md is done because it is named as an operand.
TEST_F(Recursive, TypesReplaceTheKnownTypesInWalksOnly) {
    Write("site/app.js", kPage);
    Write("site/PAGE.HTML", kPage);
    Write("site/style.css", kPage);
    Write("notes.md", kPage);
    const ProcessResult r =
        Cli({"-n", "-r", "--format=tsv", "--types=js,html", "site", "notes.md"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RowPaths(r.out),
              (std::vector<std::string>{"site/PAGE.HTML", "site/app.js", "notes.md"}));
}

// Without -r the folder is treated as a file to open, and the file inside it stays as it was.
TEST_F(Recursive, AFolderWithoutRecursiveFailsLikeAnUnopenableFile) {
    Write("site/index.html", kPage);
    const ProcessResult r = Cli({"site"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tersanova-cli: Cannot open file site: Is a directory.\n");
    EXPECT_EQ(Read("site/index.html"), kPage);
}

class Failures : public CliTest {
  protected:
    void SetUp() override {
        // Has to come first, because it makes the folder that Write and Path use.
        CliTest::SetUp();
        Write("a.html", kPage);
        Write("readonly.html", kPage);
        Write("b.html", kPage);
        chmod(Path("readonly.html").c_str(), 0444);
    }
};

// Files are done in operand order and nothing is undone: a.html keeps its new text, while the two
// operands after the missing one are never touched.
TEST_F(Failures, FirstErrorStopsTheBatchAndEarlierFilesStayDone) {
    const ProcessResult r =
        Cli({"-w", "--format=tsv", "a.html", "missing.html", "readonly.html", "b.html"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tersanova-cli: Cannot open file missing.html: No such file or directory.\n");
    // The tsv report has neither header nor total, so one line means one finished file.
    EXPECT_EQ(Lines(r.out).size(), 1u);
    EXPECT_EQ(Read("a.html"), kPageCompressed);
    EXPECT_EQ(Read("readonly.html"), kPage);
    EXPECT_EQ(Read("b.html"), kPage);
}

TEST_F(Failures, KeepGoingReportsEachFailureAndDoesTheRest) {
    const ProcessResult r = Cli({"-kw", "a.html", "missing.html", "readonly.html", "b.html"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tersanova-cli: Cannot open file missing.html: No such file or directory.\n"
              "tersanova-cli: Cannot create file readonly.html: Permission denied.\n");
    EXPECT_EQ(Read("a.html"), kPageCompressed);
    EXPECT_EQ(Read("readonly.html"), kPage);
    EXPECT_EQ(Read("b.html"), kPageCompressed);
    // The total counts the two finished files, not the four operands.
    EXPECT_NE(r.out.find("Total   2 files"), std::string::npos) << r.out;
}

TEST_F(Failures, MessagesEndWithTheSystemsReason) {
    std::filesystem::create_directory(Path("folder.html"));
    Write("folder.html/x.html", kPage);
    std::filesystem::create_symlink("nowhere.html", Path("dangling.html"));
    const ProcessResult r = Cli({"-k", "gone.", "folder.html", "dangling.html"});
    // The dangling link exists, but opening it looks for its target, which gives the same reason
    // as a missing file. folder.html has the name of a page and is a folder all the same, and the
    // dot at the end of "gone." is kept.
    EXPECT_EQ(r.err,
              "tersanova-cli: Cannot open file gone.: No such file or directory.\n"
              "tersanova-cli: Cannot open file folder.html: Is a directory.\n"
              "tersanova-cli: Cannot open file dangling.html: No such file or directory.\n");
}

struct UsageCase {
    std::vector<std::string> args;
    // Only the middle of the first line; the test puts the program's name in front and the hint
    // for --help behind it.
    const char* message;
};

// WithParamInterface adds just the parameter, as CliTest already brings the GoogleTest base class.
class UsageErrors : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrors, ExitWithTwoAndAHint) {
    Write("a.html", kPage);
    const ProcessResult r = Cli(GetParam().args);
    // Status 2 tells a wrong command line from a file that failed, which gives 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("tersanova-cli: ") + GetParam().message +
                         "\nTry 'tersanova-cli --help' for more information.\n");
    // In some cases a.html stands before the faulty option, so the whole command line has to be
    // checked before any file is changed.
    EXPECT_EQ(Read("a.html"), kPage);
}

// Having no operand is an error here, although with --stdout it means standard input. In "-cx" a
// valid letter comes first, and the message still names only the x.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageErrors,
    ::testing::Values(
        UsageCase{{"--bogus", "a.html"}, "unrecognized option '--bogus'"},
        UsageCase{{"-x", "a.html"}, "invalid option -- 'x'"},
        UsageCase{{"-cx", "a.html"}, "invalid option -- 'x'"},
        UsageCase{{"a.html", "--format=xml"},
                  "invalid argument 'xml' for '--format'; valid arguments are 'table', 'tsv' "
                  "and 'json'"},
        UsageCase{{"a.html", "--format"}, "option '--format' requires an argument."},
        UsageCase{{"--quiet=yes", "a.html"}, "option '--quiet' doesn't allow an argument."},
        UsageCase{{}, "missing file operand."},
        UsageCase{{"-"}, "standard input ('-') is read only with --stdout or --dry-run."}));

using SafeProfile = CliTest;

// A page with LF line breaks whose pre block must stay as it is, and whose script is made small.
const std::string kSafePage =
    "<ul>\n  <li>One</li>\n  <li>Two  words</li>\n</ul>\n<!-- note -->\n"
    "<pre>\n&gt;&gt;&gt; 2 + 2\n4\n</pre>\n<script>\n// line\nrun();\n</script>\n";
// The comment and the breaks around it leave one space before the pre block, inside which the
// breaks stay LF and each &gt; is written as a plain character. The script loses its comment and
// its outer breaks, and the final LF of the page becomes the space at the end.
const std::string kSafePageCompressed =
    "<ul> <li>One</li> <li>Two words</li> </ul> <pre>\n>>> 2 + 2\n4\n</pre> "
    "<script>run();</script> ";

// Uses a separate copy for each run that reads a file, since the first two runs store their
// result. The comparison run for the size in is the one with --classic.
TEST_F(SafeProfile, KeepsPreAsTheFileHasItMakesScriptsSmallAndCountsSizeInAsTheDefault) {
    Write("a.html", kSafePage);
    Write("b.html", kSafePage);
    const ProcessResult safe = Cli({"-s", "--format=tsv", "a.html"});
    ASSERT_EQ(safe.status, 0) << safe.err;
    EXPECT_EQ(Read("a.html"), kSafePageCompressed);
    const ProcessResult plain = Cli({"--classic", "--format=tsv", "b.html"});
    // Both profiles count the loaded text with CR LF, so the size in agrees although the safe
    // output keeps plain LF in the pre block.
    EXPECT_EQ(Cells(Lines(safe.out).at(0)).at(2), Cells(Lines(plain.out).at(0)).at(2));
    // Standard input and -c give the same text and row.
    const ProcessResult from_stdin = Cli({"--safe", "-c", "--format=tsv"}, kSafePage);
    EXPECT_EQ(from_stdin.out, kSafePageCompressed);
    Write("c.html", kSafePage);
    const ProcessResult from_file = Cli({"-cs", "--format=tsv", "c.html"});
    EXPECT_EQ(from_file.out, kSafePageCompressed);
    EXPECT_EQ(Read("c.html"), kSafePage);
    // The report of the --stdout run is on standard error; its sizes in and out must equal those
    // of the in-place run.
    EXPECT_EQ(Cells(Lines(from_file.err).at(0)).at(2), Cells(Lines(safe.out).at(0)).at(2));
    EXPECT_EQ(Cells(Lines(from_file.err).at(0)).at(3), Cells(Lines(safe.out).at(0)).at(3));
}

// One walk, three sets of rules. The text file keeps its breaks, which carry meaning there. The
// style sheet loses its comment, its spaces and the last semicolon. In the PHP file the code keeps
// its double spaces, while the markup after it is reduced to single ones.
TEST_F(SafeProfile, FiltersEachTypeItsWayInAWalkedFolder) {
    Write("site/robots.txt", "User-agent: *\nDisallow: /x/\n");
    Write("site/a.css", "/* c */\na  {\n  color: red;\n}\n");
    Write("site/a.php", "<?php  echo 1;  ?>\n<p>\n  x\n</p>\n");
    ASSERT_EQ(Cli({"-s", "-r", "-q", "site"}).status, 0);
    EXPECT_EQ(Read("site/robots.txt"), "User-agent: *\nDisallow: /x/\n");
    EXPECT_EQ(Read("site/a.css"), "a{color:red}");
    EXPECT_EQ(Read("site/a.php"), "<?php  echo 1;  ?> <p> x </p> ");
}

TEST_F(SafeProfile, LargeFileToStandardOutputGivesTheInPlaceText) {
    std::string page;
    while (page.size() < (std::size_t{3} << 20)) {
        page += "<p>\n  some   text <!-- a\n comment --> <b>bold</b>\n</p>\n<pre>  x\n  y</pre>\n";
    }
    // A comment of a mebibyte, with text after its closer that still has to come out.
    page += "<!--" + std::string(std::size_t{1} << 20, '-') + "\n-->  <p>end</p>\n";
    Write("page.html", page);
    // Runs before the in-place command, which replaces the page that both must read.
    const ProcessResult c = Cli({"-cs", "--format=json", "page.html"});
    ASSERT_EQ(c.status, 0) << c.err;
    const ProcessResult in_place = Cli({"-s", "--format=json", "page.html"});
    ASSERT_EQ(in_place.status, 0) << in_place.err;
    EXPECT_TRUE(c.out == Read("page.html"));
    EXPECT_EQ(c.err, in_place.out);
}

using Information = CliTest;

TEST_F(Information, HelpAndVersionGoToStandardOutput) {
    // --help takes effect as soon as it is met, so neither the file, which does not exist, nor the
    // unknown option after it causes an error.
    const ProcessResult help = Cli({"a.html", "--help", "--bogus"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tersanova-cli [OPTION]... [FILE]...\n", 0), 0u);
    EXPECT_NE(help.out.find("--keep-going"), std::string::npos);
    EXPECT_EQ(help.err, "");
    // A long option may be shortened while it stays unambiguous: "--vers" can only be --version,
    // whereas "--ver" would also fit --verbose.
    const ProcessResult version = Cli({"--vers"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(Lines(version.out).at(0), "tersanova-cli (Tersanova) 1.1.0.0");
    EXPECT_EQ(Lines(version.out).at(1), "Copyright (C) 2026 Velmora");
    EXPECT_NE(Lines(version.out).at(2).find("licence"), std::string::npos);
    // The short forms must print exactly the same text as the long ones.
    EXPECT_EQ(Cli({"-h"}).out, help.out);
    EXPECT_EQ(Cli({"-V"}).out, version.out);
}

// Looks for each option as it is spelled in the help, short form included, so a renamed option has
// to be changed in this list too.
TEST_F(Information, HelpNamesEveryOption) {
    const std::string help = Cli({"--help"}).out;
    for (const char* option : {"-c, --stdout",
                               "-n, --dry-run",
                               "--format=FORMAT",
                               "-k, --keep-going",
                               "-q, --quiet",
                               "-r, --recursive",
                               "-L, --dereference",
                               "-a, --all",
                               "--exclude=PATTERN",
                               "--types=LIST",
                               "--no-sync",
                               "-s, --safe",
                               "-w, --classic",
                               "--type=TYPE",
                               "-v, --verbose",
                               "-p, --preserve",
                               "-o, --output=DIR",
                               "--min-saving=PERCENT",
                               "-j, --jobs=N",
                               "-h, --help",
                               "-V, --version",
                               "--site-root=DIR",
                               "--ignore-remote-sheets",
                               "--xhtml",
                               "--precompress[=LIST]",
                               "--precompress-min-saving=PERCENT",
                               "--overwrite-siblings",
                               "--wire"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

TEST_F(Information, OptionsAfterFilesCountWhateverTheEnvironmentSays) {
    // getopt stops at the first operand under POSIXLY_CORRECT unless told to keep operands in
    // their place; the command line means the same either way.
    Write("a.html", kPage);
    // Started directly because Cli passes a fixed set of variables and has no way to add
    // POSIXLY_CORRECT.
    const ProcessResult r = RunProcess(TERSANOVA_CLI_PATH, {"a.html", "-n", "--format", "tsv"}, {},
                                       {"LC_ALL=C.UTF-8", "POSIXLY_CORRECT=1"}, folder_.string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RowPaths(r.out), (std::vector<std::string>{"a.html"}));
    // Unchanged only if -n was taken as an option after the file name; read as an operand, it
    // would have let the file be stored.
    EXPECT_EQ(Read("a.html"), kPage);
}

}  // namespace
}  // namespace tersanova::testing
