// tersanova-cli run as a process: --output trees, files left alone, and workers side by side.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "cli_fixture.h"

namespace tersanova::testing {
namespace {

// The page is 36 characters with four line breaks, the compressed text 19 with none. Comparing a
// file with one of the two therefore tells whether it was compressed or copied.
const std::string kPage = "<p>\n  Hello   world\n</p>\n<!-- c -->\n";
const std::string kPageCompressed = "<p> Hello world</p>";
// Bytes no load would take (a NUL) and every line break: copied as they are.
const std::string kPicture = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

// stat follows a link, so the time is that of the file behind it. A failed call is reported but
// does not end the test: the zeroed struct goes back to the caller as time 0.
struct timespec ModificationTime(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mtim;
}

// lstat looks at the entry itself. A link to a regular file would otherwise pass the S_ISREG check
// below as if it had been replaced.
mode_t Mode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Sets both times of the file to a fixed moment in the past (with nanoseconds).
void MakeOld(const std::string& path, long seconds = 1'000'000'000) {
    // utimensat takes the access time first and the modification time second, so with the default
    // the file was last modified at 1'000'000'007 s and 987654321 ns. The odd nanoseconds let
    // SameTime notice a time that was cut to whole seconds.
    const struct timespec times[2] = {{seconds, 123456789}, {seconds + 7, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Every entry below the folder, as relative paths.
std::set<std::string> Entries(const std::string& folder) {
    // The iterator lists folders as well as files and does not go down into linked folders. The
    // set puts the names in order, so the order of the directory does not matter to a comparison.
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        entries.insert(std::filesystem::relative(entry.path(), folder).string());
    }
    return entries;
}

class Output : public CliTest {
  protected:
    void MakeSite() {
        Write("site/index.html", kPage);
        Write("site/style/main.css", kPage);
        Write("site/img/logo.png", kPicture);
        Write("site/robots", "User-agent: *\n");
        // This one is there to be left out: no entry of .git is expected in the mirror.
        Write("site/.git/config", "[core]\n");
        ::chmod(Path("site/img/logo.png").c_str(), 0604);
        ::chmod(Path("site/style/main.css").c_str(), 0640);
        // The times are set last because a later write would move them to the present. "robots" is
        // not aged, and the comparison of times below leaves it out.
        for (const char* file : {"site/index.html", "site/style/main.css", "site/img/logo.png"}) {
            MakeOld(Path(file));
        }
    }
};

TEST_F(Output, MirrorsTheFolderContentsCompressingPagesAndCopyingTheRest) {
    MakeSite();
    // Taken before the run, so that the last check can show that reading the source and writing
    // its mirror did not touch it.
    const struct timespec index_time = ModificationTime(Path("site/index.html"));
    const ProcessResult r = Cli({"-rwp", "-o", "dist/web", "--format=tsv", "site"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Rows for the pages only, in walk order.
    EXPECT_EQ(r.out.substr(0, r.out.find('\t')), "index.html");
    // Line breaks inside names are escaped in TSV, so each one ends a row. There are two, for
    // index.html and main.css; the picture and "robots" are copied without a row.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
    EXPECT_EQ(Entries(Path("dist/web")),
              (std::set<std::string>{"index.html", "style", "style/main.css", "img", "img/logo.png",
                                     "robots"}));
    EXPECT_EQ(Read("dist/web/index.html"), kPageCompressed);
    EXPECT_EQ(Read("dist/web/style/main.css"), kPageCompressed);
    EXPECT_EQ(Read("dist/web/img/logo.png"), kPicture);
    EXPECT_EQ(Read("dist/web/robots"), "User-agent: *\n");
    // Modes kept, and with -p times, compressed or copied.
    EXPECT_EQ(Mode(Path("dist/web/img/logo.png")) & 07777, 0604u);
    EXPECT_EQ(Mode(Path("dist/web/style/main.css")) & 07777, 0640u);
    for (const char* file : {"index.html", "style/main.css", "img/logo.png"}) {
        EXPECT_TRUE(SameTime(ModificationTime(Path(std::string("dist/web/") + file)),
                             ModificationTime(Path(std::string("site/") + file))))
            << file;
    }
    // The sources are as they were, times included.
    EXPECT_EQ(Read("site/index.html"), kPage);
    EXPECT_TRUE(SameTime(ModificationTime(Path("site/index.html")), index_time));

    // Again over the same folder: every file replaced whole, nothing else left there.
    Write("site/index.html", kPage + "<b>new</b>");
    // This run has no -p and finds the tree of the first one in place. The text added after the
    // comment must show up at the end of the compressed page.
    const ProcessResult again = Cli({"-rw", "-q", "-o", "dist/web", "site"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Read("dist/web/index.html"), kPageCompressed + "<b>new</b>");
    // Four files and the two folders "style" and "img" make six. A temporary file left behind
    // would be a seventh.
    EXPECT_EQ(Entries(Path("dist/web")).size(), 6u);
}

TEST_F(Output, AFileGoesInByItsNameAndOnlyWithDryRunNothingIsWritten) {
    Write("a/b.html", kPage);
    // The dry run comes first, while "out" does not exist yet, so that even an empty output folder
    // made by it would be noticed.
    EXPECT_EQ(Cli({"-qw", "-n", "-o", "out", "a/b.html"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(Path("out")));
    const ProcessResult r = Cli({"-qw", "-o", "out", "a/b.html"});
    EXPECT_EQ(r.status, 0) << r.err;
    // A file given as an operand loses its folder: a/b.html becomes out/b.html, not out/a/b.html.
    EXPECT_EQ(Entries(Path("out")), (std::set<std::string>{"b.html"}));
    EXPECT_EQ(Read("out/b.html"), kPageCompressed);
    EXPECT_EQ(Read("a/b.html"), kPage);
}

// The message is the middle of what is printed. The test puts the program's name before it and the
// hint about --help after it.
struct RefusedCase {
    std::vector<std::string> args;
    const char* message;
};

class RefusedOutput : public Output, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedOutput, ExitsWithTwoAndTouchesNothing) {
    Write("site/index.html", kPage);
    // The link's target is relative to the folder that holds the link, so "alias" is a second name
    // for "site".
    std::filesystem::create_directory_symlink("site", Path("alias"));
    const ProcessResult r = Cli(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("tersanova-cli: ") + GetParam().message +
                         "\nTry 'tersanova-cli --help' for more information.\n");
    // An output folder made before the refusal would show here, also for "alias/dist", which would
    // lie in "site".
    EXPECT_EQ(Entries(Path("site")), (std::set<std::string>{"index.html"}));
    EXPECT_EQ(Read("site/index.html"), kPage);
}

// Messages repeat both paths as they were typed, even where the clash shows up only once links are
// resolved. In the "alias" case the file would be written to alias/index.html, which is the source
// itself.
INSTANTIATE_TEST_SUITE_P(
    Sources, RefusedOutput,
    ::testing::Values(
        RefusedCase{{"-r", "-o", "site", "site"},
                    "output folder 'site' is inside the source folder 'site'"},
        RefusedCase{{"-r", "-o", "site/dist/new", "site"},
                    "output folder 'site/dist/new' is inside the source folder 'site'"},
        // Another spelling of the same folder is seen through.
        RefusedCase{{"-r", "-o", "alias/dist", "./site/"},
                    "output folder 'alias/dist' is inside the source folder './site/'"},
        RefusedCase{{"-o", "alias", "site/index.html"},
                    "output folder 'alias' holds the source file 'site/index.html'"},
        RefusedCase{{"-c", "-o", "out", "site/index.html"},
                    "--output cannot be used with --stdout."}));

TEST_F(Output, NeverWritesThroughALinkPlantedInTheOutputFolder) {
    MakeSite();
    Write("outside/victim.html", "keep");
    std::filesystem::create_directories(Path("dist"));
    // Both targets are relative to "dist". Followed, the first link would put logo.png into
    // "outside" and the second would overwrite victim.html.
    std::filesystem::create_directory_symlink("../outside", Path("dist/img"));
    std::filesystem::create_symlink("../outside/victim.html", Path("dist/index.html"));
    // With -k the run goes on past the picture that cannot be created, so one run shows both the
    // refusal and the replaced page; the failure still makes the status 1.
    const ProcessResult r = Cli({"-rw", "-k", "-q", "-o", "dist", "site"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tersanova-cli: Cannot create file dist/img/logo.png: Not a directory.\n");
    EXPECT_EQ(Entries(Path("outside")), (std::set<std::string>{"victim.html"}));
    EXPECT_EQ(Read("outside/victim.html"), "keep");
    // The link named like a page is replaced by the page itself.
    EXPECT_TRUE(S_ISREG(Mode(Path("dist/index.html"))));
    EXPECT_EQ(Read("dist/index.html"), kPageCompressed);
}

using NotStored = CliTest;

TEST_F(NotStored, AFileThatWouldNotChangeKeepsItsTimeAndItsRow) {
    Write("done.html", kPageCompressed);
    Write("new.html", kPage);
    MakeOld(Path("done.html"));
    const struct timespec before = ModificationTime(Path("done.html"));
    // new.html is compressed in the first round and not written again, so in the second round
    // neither file has anything to gain.
    for (const char* sync : {"--no-sync", "-k"}) {
        const ProcessResult r = Cli({sync, "-w", "--format=tsv", "done.html", "new.html"});
        EXPECT_EQ(r.status, 0) << r.err;
        // The last cell is empty: a file with nothing to save is not marked "left alone", which is
        // the mark for a saving below the asked minimum.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
                  "done.html\tdone.html\t0.02 KB\t0.02 KB\t0.00 KB\t0 %\t");
        EXPECT_TRUE(SameTime(ModificationTime(Path("done.html")), before)) << sync;
        EXPECT_EQ(Read("new.html"), kPageCompressed);
    }
}

TEST_F(NotStored, MinSavingStoresOnlyAboveItAndMarksTheRestInEveryFormat) {
    // little saves 8 % (counts 12 and 11): not above 8, so left alone, and its row says it
    // saved nothing; kPage saves 51 %.
    const std::string little = "<b>x</b>  y";
    struct Case {
        std::string format;
        std::string mark;
    };
    // Both files are written anew for each format, since the round before has compressed
    // page.html. The TSV mark includes the cells before it, to show that the small saving is
    // reported as none.
    for (const Case& c : {Case{"tsv", "0.00 KB\t0 %\tleft alone\n"},
                          Case{"json", "\"left_alone\":true"}, Case{"table", "  left alone\n"}}) {
        Write("little.html", little);
        Write("page.html", kPage);
        MakeOld(Path("little.html"));
        const struct timespec before = ModificationTime(Path("little.html"));
        // One of 12 is 8.33 %, which counts as 8, and 8 is not above 8.
        const ProcessResult r =
            Cli({"-w", "--min-saving=8", "--format=" + c.format, "little.html", "page.html"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.mark), std::string::npos) << r.out;
        EXPECT_EQ(Read("little.html"), little);
        EXPECT_TRUE(SameTime(ModificationTime(Path("little.html")), before));
        EXPECT_EQ(Read("page.html"), kPageCompressed);
    }
    // With an output folder the page left alone is copied as it is.
    Write("little.html", little);
    // page.html is still compressed from the last round, so it has nothing left to save and is
    // copied like little.html.
    const ProcessResult r = Cli({"-qw", "--min-saving=8", "-o", "out", "little.html", "page.html"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("out/little.html"), little);
    EXPECT_EQ(Read("out/page.html"), Read("page.html"));
}

// Runs the same batch with one worker and with two over fresh copies of the same files.
class Workers : public CliTest {
  protected:
    void MakeFiles() {
        // In the first round there is no "site" yet. The overloads with an error code keep that
        // from throwing.
        std::error_code ignored;
        std::filesystem::permissions(Path("site/f17.html"), std::filesystem::perms::owner_all,
                                     ignored);
        std::filesystem::remove_all(Path("site"), ignored);
        for (int i = 0; i < 40; ++i) {
            std::string text;
            // File i gets i * 37 + 1 lines: f00 has one, f39 has 1444. With sizes this uneven, two
            // workers need not finish in the order of the arguments.
            for (int k = 0; k <= i * 37; ++k) text += "<p>  line " + std::to_string(k) + "\n";
            Write("site/f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".html", text);
        }
        ::chmod(Path("site/f17.html").c_str(), 0444);  // cannot be stored
        ::unlink(Path("site/f05.html").c_str());       // cannot be loaded
    }
};

TEST_F(Workers, TwoGiveExactlyWhatOneGives) {
    std::vector<std::string> files;
    // The names are built as in MakeFiles, and f05 stays in the list although it is deleted, so
    // each run meets a file it cannot load.
    for (int i = 0; i < 40; ++i) {
        files.push_back("site/f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".html");
    }
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--format=tsv"},
                                                    {"-k", "--format=json"},
                                                    {"-k", "--no-sync"},
                                                    {"--format=json", "--no-sync"}}) {
        std::vector<ProcessResult> results;
        std::vector<std::string> stored;
        for (const char* jobs : {"-j1", "-j2"}) {
            // Each run needs fresh files, because the one before has stored its results over them.
            MakeFiles();
            std::vector<std::string> args = options;
            args.push_back(jobs);
            args.insert(args.end(), files.begin(), files.end());
            results.push_back(Cli(args));
            std::string all;
            // The contents are compared too, so both runs must also have changed the same files by
            // the time they ended. The bar keeps text from moving unnoticed from one file to the
            // next.
            for (const std::string& file : files) all += Read(file) + "|";
            stored.push_back(all);
        }
        const std::string what = options.front() + " " + options.back();
        // Shows first that the run with one worker did fail and say so; otherwise the comparisons
        // below would not cover errors.
        EXPECT_EQ(results[0].status, 1) << what;
        EXPECT_NE(results[0].err, "") << what;
        EXPECT_EQ(results[1].status, results[0].status) << what;
        EXPECT_EQ(results[1].out, results[0].out) << what;
        EXPECT_EQ(results[1].err, results[0].err) << what;
        EXPECT_EQ(stored[1], stored[0]) << what;
    }
}

}  // namespace
}  // namespace tersanova::testing
