// The pieces of tersanova-cli that are pure functions: option parsing, the known types, the
// report texts and the progress line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>

#include "cli/command.h"
#include "cli/folder_walk.h"
#include "cli/known_types.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/report.h"

namespace tersanova::cli {
namespace {

TEST(ParseOptions, MixesClustersLongNamesPrefixesAndOperands) {
    // "-cq" is two short options in one word, "--rec" a prefix that fits one long name, and "json"
    // a value given as its own argument. A lone "-" is an operand, and operands may stand before
    // options.
    const Options o = ParseOptions({"a.html", "-cq", "--rec", "--format", "json", "-",
                                    "--keep-going", "--", "-n", "--dry-run"});
    EXPECT_TRUE(o.to_stdout);
    EXPECT_TRUE(o.quiet);
    EXPECT_TRUE(o.recursive);
    EXPECT_TRUE(o.keep_going);
    EXPECT_FALSE(o.dry_run);  // after "--" these are file names
    EXPECT_EQ(o.format, ReportFormat::Json);
    EXPECT_EQ(o.operands, (std::vector<std::string>{"a.html", "-", "-n", "--dry-run"}));
}

TEST(ParseOptions, EveryOptionReachesItsField) {
    // Repeated options either replace or add up. The later of -s and -w and of -q and -v wins,
    // while --exclude and --types collect over all their uses. "--type" is also the start of
    // "--types", but an exact name is taken before a prefix.
    const Options o =
        ParseOptions({"-sLa", "--no-s", "-o", "dist", "--exclude=node_modules", "site", "--exc",
                      "*.min.*", "--types=html,.CSS,*.js", "--min-saving", "5", "-j3", "--types",
                      "txt", "-wp", "--type", "css", "-qv"});
    EXPECT_EQ(o.profile, Profile::Default);  // -w after -s: the last one counts
    EXPECT_TRUE(o.preserve);
    EXPECT_EQ(o.input_type, FileType::StyleSheet);
    EXPECT_TRUE(o.verbose);
    EXPECT_FALSE(o.quiet);  // -v after -q
    EXPECT_TRUE(o.dereference);
    EXPECT_TRUE(o.all);
    EXPECT_TRUE(o.no_sync);
    EXPECT_EQ(o.output_dir, "dist");
    EXPECT_EQ(o.excludes, (std::vector<std::string>{"node_modules", "*.min.*"}));
    // A leading "." or "*." is dropped and the letter case kept: "html,.CSS,*.js" gives html, CSS
    // and js, and the second --types adds txt.
    EXPECT_EQ(o.types, (std::vector<std::string>{"html", "CSS", "js", "txt"}));
    EXPECT_EQ(o.min_saving, 5);
    EXPECT_EQ(o.jobs, 3u);
    EXPECT_EQ(o.operands, (std::vector<std::string>{"site"}));

    const Options defaults = ParseOptions({"a.html"});
    EXPECT_EQ(defaults.profile, Profile::Safe);
    EXPECT_EQ(defaults.input_type, FileType::Markup);
    EXPECT_FALSE(defaults.no_sync || defaults.dereference || defaults.all || defaults.preserve ||
                 defaults.verbose);
    EXPECT_TRUE(defaults.output_dir.empty() && defaults.excludes.empty() && defaults.types.empty());
    // Not given is something other than 0: CheckOperands refuses -c with --min-saving=0 but takes
    // -c alone, so the field has to tell the two apart.
    EXPECT_FALSE(defaults.min_saving.has_value());
    EXPECT_EQ(defaults.jobs, 0u);
    EXPECT_TRUE(defaults.precompress.empty() && ReportedEncodings(defaults).empty());
}

TEST(ParseOptions, PrecompressTakesEncodingsWithTheirLevels) {
    using wire::Codec;
    // Cuts each encoding down to codec and level, so that a whole list can be compared at once,
    // order included.
    const auto encodings = [](const std::vector<std::string>& args) {
        std::vector<std::pair<Codec, int>> found;
        for (const wire::Encoding& e : ReportedEncodings(ParseOptions(args))) {
            found.emplace_back(e.codec, e.level);
        }
        return found;
    };
    using Found = std::vector<std::pair<Codec, int>>;
    // The value of --precompress is optional and counts only after "=". Here "a" is therefore an
    // operand, and the default encodings apply: Brotli at 11 and gzip at 9.
    EXPECT_EQ(encodings({"--precompress", "a"}), (Found{{Codec::Brotli, 11}, {Codec::Gzip, 9}}));
    // The order of the list is kept, and an encoding without a level gets its default, as gz gets
    // 9 here.
    EXPECT_EQ(encodings({"--precompress=zstd:3,br:5,gz"}),
              (Found{{Codec::Zstd, 3}, {Codec::Brotli, 5}, {Codec::Gzip, 9}}));
    // --wire alone reports the same two encodings as a bare --precompress. Where both are given,
    // the list of --precompress decides, so the next line finds gzip at level 1 and no Brotli.
    EXPECT_EQ(encodings({"--wire"}), (Found{{Codec::Brotli, 11}, {Codec::Gzip, 9}}));
    EXPECT_EQ(encodings({"--wire", "--precompress=gz:1"}), (Found{{Codec::Gzip, 1}}));
    const Options o = ParseOptions({"--precompress-min-saving=25", "--overwrite-siblings"});
    EXPECT_EQ(o.precompress_min_saving, 25);
    EXPECT_TRUE(o.overwrite_siblings);
    // Without the option the smallest saving for siblings is 10, whether or not --precompress is
    // given.
    EXPECT_EQ(ParseOptions({"a"}).precompress_min_saving, 10);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-c", "--precompress", "a"}, {"-c", "--wire", "a"}}) {
        // Both lines begin with -c, so the second argument names the one that failed.
        EXPECT_THROW(CheckOperands(ParseOptions(args)), UsageError) << args[1];
    }
}

TEST(ParseOptions, HelpAndVersionEndTheParsingWhereTheyStand) {
    // What follows the option is faulty in the first three lines, an unknown option or an unknown
    // format, and must not be reported. A prefix such as "--vers" and a letter inside a cluster
    // such as "-qh" end the parsing just the same.
    for (const auto& [args, action] : std::vector<std::pair<std::vector<std::string>, Action>>{
             {{"-h", "--bogus"}, Action::Help},
             {{"--help", "-x"}, Action::Help},
             {{"a.html", "-V", "--format=xml"}, Action::Version},
             {{"--vers"}, Action::Version},
             {{"-qh"}, Action::Help}}) {
        EXPECT_EQ(ParseOptions(args).action, action) << args.front();
    }
}

TEST(ParseOptions, CanBeRunAgainInOneProcess) {
    // getopt_long keeps its place in globals; each parse starts afresh.
    EXPECT_THROW(ParseOptions({"-cx"}), UsageError);
    // The throw above left the first parse unfinished. If its place were kept, "-n" could be
    // skipped or taken for a file name; the two checks rule out both.
    EXPECT_EQ(ParseOptions({"-n", "b.html"}).operands, (std::vector<std::string>{"b.html"}));
    EXPECT_TRUE(ParseOptions({"-n", "b.html"}).dry_run);
}

// The message is the complete text of the UsageError, without the program's name.
struct BadLine {
    std::vector<std::string> args;
    const char* message;
};

class ParseErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ParseErrors, SayWhatIsWrong) {
    // The text has to be compared, which EXPECT_THROW alone cannot do. Without ADD_FAILURE a line
    // that is accepted by mistake would pass unnoticed.
    try {
        ParseOptions(GetParam().args);
        ADD_FAILURE() << "no error";
    } catch (const UsageError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// Numbers are tried just past their ends: 1025 jobs, a saving of 101, Brotli level 12. An
// ambiguous prefix is named without its value, "--s=1" as '--s', and "-1" after -j is taken as the
// value, not as another option. Lists refuse an empty item, as in "html,,css", and an encoding
// named twice, as in "br,br".
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseErrors,
    ::testing::Values(
        BadLine{{"--d"}, "option '--d' is ambiguous; possibilities: '--dry-run' '--dereference'"},
        BadLine{{"--s=1"},
                "option '--s' is ambiguous; possibilities: '--stdout' '--safe' '--site-root'"},
        BadLine{{"--dry-runs"}, "unrecognized option '--dry-runs'"},
        BadLine{{"--=x"}, "unrecognized option '--=x'"}, BadLine{{"-qz"}, "invalid option -- 'z'"},
        BadLine{{"--all=yes"}, "option '--all' doesn't allow an argument"},
        BadLine{{"-o"}, "option requires an argument -- 'o'"},
        BadLine{{"a", "--output"}, "option '--output' requires an argument"},
        BadLine{{"--exclude"}, "option '--exclude' requires an argument"},
        BadLine{{"--output="}, "invalid argument '' for '--output'; give the folder to write to"},
        BadLine{{"--exclude="},
                "invalid argument '' for '--exclude'; give a pattern of names or paths"},
        BadLine{{"--types=html,,css"},
                "invalid argument 'html,,css' for '--types'; give file name extensions separated "
                "by commas, such as 'html,css'"},
        BadLine{{"--type=ts"},
                "invalid argument 'ts' for '--type'; valid arguments are 'html', 'css', 'txt', "
                "'js', 'json' and 'svg'"},
        BadLine{{"--ty=css"}, "option '--ty' is ambiguous; possibilities: '--type' '--types'"},
        BadLine{{"--types=a/b"},
                "invalid argument 'a/b' for '--types'; give file name extensions separated by "
                "commas, such as 'html,css'"},
        BadLine{{"-j", "-1"},
                "invalid argument '-1' for '--jobs'; valid arguments are whole numbers from 0 to "
                "1024"},
        BadLine{{"--jobs=1025"},
                "invalid argument '1025' for '--jobs'; valid arguments are whole numbers from 0 "
                "to 1024"},
        BadLine{{"--min-saving=101"},
                "invalid argument '101' for '--min-saving'; valid arguments are whole numbers "
                "from 0 to 100"},
        BadLine{{"--precompress=br,br"},
                "invalid argument 'br,br' for '--precompress'; give encodings 'br', 'gz' or 'zst' "
                "separated by commas, each with an optional level, such as 'br:11,gz:9'"},
        BadLine{{"--precompress=lzma"},
                "invalid argument 'lzma' for '--precompress'; give encodings 'br', 'gz' or 'zst' "
                "separated by commas, each with an optional level, such as 'br:11,gz:9'"},
        BadLine{{"--precompress=br:12"},
                "invalid argument 'br:12' for '--precompress'; br levels are 0 to 11"},
        BadLine{{"--precompress=gz:"},
                "invalid argument 'gz:' for '--precompress'; gz levels are 1 to 12"},
        BadLine{{"--min-saving=5%"},
                "invalid argument '5%' for '--min-saving'; valid arguments are whole numbers "
                "from 0 to 100"}));

TEST(CheckOperands, RefusesContradictionsAndWhatThisVersionDoesNotDoYet) {
    // Standard output goes neither with an output folder nor with a least saving. The second line
    // uses 0 to show that giving the option is what counts, not its value.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-c", "-o", "dist", "a"}, {"-c", "--min-saving=0", "a"}}) {
        EXPECT_THROW(CheckOperands(ParseOptions(args)), UsageError) << args.front();
    }
    // These have to pass, among them a least saving of 0 in a dry run, which is refused above when
    // it comes with -c.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-j1", "a"},
                                                 {"-j0", "a"},
                                                 {"-j2", "a"},
                                                 {"-o", "dist", "a"},
                                                 {"-n", "--min-saving=0", "a"},
                                                 {"--no-sync", "-L", "-a", "a"},
                                                 {"-s", "a"}}) {
        EXPECT_NO_THROW(CheckOperands(ParseOptions(args))) << args.front();
    }
}

struct TypeCase {
    const char* name;
    bool known;       // by both profiles
    bool known_safe;  // by the safe profile
};

class KnownTypes : public ::testing::TestWithParam<TypeCase> {};

// The window program's types under either profile; scripts, JSON and SVG under the safe one.
TEST_P(KnownTypes, FollowTheDialogPatternsAndTheSafeProfilesOwn) {
    // The result is optional, and the test looks at whether there is a type, not at which one it
    // is.
    EXPECT_EQ(KnownTypeOf(GetParam().name, Profile::Default).has_value(), GetParam().known);
    EXPECT_EQ(KnownTypeOf(GetParam().name, Profile::Safe).has_value(), GetParam().known_safe);
}

// The last extension decides, in any letter case: "a.html.bak" is unknown, and so is "html", which
// has no dot. ".htm" is known, since nothing needs to stand before the dot. No line is known to
// the default profile and unknown to the safe one, because the safe profile adds types and takes
// none away.
INSTANTIATE_TEST_SUITE_P(
    Names, KnownTypes,
    ::testing::Values(TypeCase{"index.html", true, true}, TypeCase{"INDEX.HTM", true, true},
                      TypeCase{"a.jhtml", true, true}, TypeCase{"a.php3", true, true},
                      TypeCase{"a.php5", false, false}, TypeCase{"a.phtml", false, false},
                      TypeCase{"a.pht", true, true}, TypeCase{"s.css", true, true},
                      TypeCase{"r.txt", true, true}, TypeCase{"i.sht", true, true},
                      TypeCase{"d.asp", true, true}, TypeCase{"d.aspx", false, false},
                      TypeCase{"c.cfm", true, true}, TypeCase{"f.xml", true, true},
                      TypeCase{".htm", true, true}, TypeCase{"a.html.bak", false, false},
                      TypeCase{"html", false, false}, TypeCase{"a.md", false, false},
                      TypeCase{"", false, false}, TypeCase{"app.js", false, true},
                      TypeCase{"a.MJS", false, true}, TypeCase{"b.cjs", false, true},
                      TypeCase{"d.json", false, true}, TypeCase{"site.webmanifest", false, true},
                      TypeCase{"i.svg", false, true}, TypeCase{"a.jsx", false, false}));

TEST(TypeFilter, TakesTheGivenExtensionsInAnyCaseAndNothingElse) {
    // The extensions come as ParseOptions stores them, without "*." and in the case they were
    // typed.
    const TypeFilter filter({"js", "MJS", "x[1]"});
    EXPECT_TRUE(filter.Takes("app.js"));
    EXPECT_TRUE(filter.Takes("APP.JS"));
    EXPECT_TRUE(filter.Takes("a.b.mjs"));
    EXPECT_TRUE(filter.Takes("f.x[1]"));  // pattern characters in an extension are plain
    // Read as a pattern, "x[1]" would match "x1"; refusing this name proves that the brackets are
    // taken literally.
    EXPECT_FALSE(filter.Takes("f.x1"));
    EXPECT_FALSE(filter.Takes("index.html"));  // the known types are replaced
    // The dot is part of the match, so a file called "js" is not a script. The whole extension has
    // to fit, so "json" is not taken for "js".
    EXPECT_FALSE(filter.Takes("js"));
    EXPECT_FALSE(filter.Takes("app.json"));
}

// The name is the last part of the relative path. Both are passed because a pattern may fit either
// one.
struct ExcludeCase {
    const char* pattern;
    const char* name;
    const char* relative_path;
    bool excluded;
};

class Excludes : public ::testing::TestWithParam<ExcludeCase> {};

TEST_P(Excludes, MatchTheNameOrThePathBelowTheFolder) {
    const ExcludeCase& c = GetParam();
    EXPECT_EQ(IsExcluded({c.pattern}, c.name, c.relative_path), c.excluded)
        << c.pattern << " " << c.relative_path;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, Excludes,
    ::testing::Values(ExcludeCase{"node_modules", "node_modules", "a/node_modules", true},
                      ExcludeCase{"*.min.css", "site.min.css", "css/site.min.css", true},
                      ExcludeCase{"css/*.css", "a.css", "css/a.css", true},
                      ExcludeCase{"css/*.css", "a.css", "css/deep/a.css",
                                  false},  // "*" stops at "/"
                      ExcludeCase{"css/*/a.css", "a.css", "css/deep/a.css", true},
                      ExcludeCase{"docs/api", "api", "docs/api", true},
                      ExcludeCase{"docs/api", "api", "src/api", false},
                      ExcludeCase{"Index.html", "index.html", "index.html", false},  // case counts
                      ExcludeCase{"[ab].html", "b.html", "b.html", true}));

// The bytes are a std::string because one case starts with a NUL, where a plain C string would
// end.
struct JsonCase {
    std::string bytes;
    std::string json;
};

class JsonStrings : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStrings, AreAlwaysValidJson) {
    EXPECT_EQ(JsonString(GetParam().bytes), GetParam().json);
}

// Control characters below 0x20 are escaped and 0x7F is passed through, as JSON allows. In broken
// UTF-8 each byte is replaced on its own: the overlong pair gives two U+FFFD, the surrogate three
// and the value above the range four.
INSTANTIATE_TEST_SUITE_P(
    Bytes, JsonStrings,
    ::testing::Values(
        JsonCase{"", "\"\""}, JsonCase{"a\"b\\c", "\"a\\\"b\\\\c\""},
        JsonCase{"t\tn\nr\r", "\"t\\tn\\nr\\r\""},
        JsonCase{std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        JsonCase{"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE2\x82\xAC \xF0\x9F\x98\x80",
                 "\"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        // A byte that is not part of valid UTF-8 becomes U+FFFD, never a character it might
        // stand for in another charset: "\xE9" must not read as the UTF-8 name "\xC3\xA9".
        JsonCase{"\xE9t\xE9", "\"\uFFFDt\uFFFD\""},                      // Latin-1
        JsonCase{"\xC5", "\"\uFFFD\""},                                  // cut sequence
        JsonCase{"\xC0\xAF", "\"\uFFFD\uFFFD\""},                        // overlong
        JsonCase{"\xED\xA0\x80", "\"\uFFFD\uFFFD\uFFFD\""},              // surrogate
        JsonCase{"\xF4\x90\x80\x80", "\"\uFFFD\uFFFD\uFFFD\uFFFD\""}));  // above U+10FFFF

TEST(TsvLine, EscapesSeparatorsSoEveryLineHasSevenCells) {
    // The seventh cell is the note, empty here, so the line ends with a tab before its line break.
    // The backslash is escaped as well, or a name holding a backslash and a "t" could not be told
    // from one holding a tab.
    FileRow row;
    row.caption = "a\tb\\c";
    row.path = "/x/a\tb\\c\nd\r";
    row.size_in = "0.01 KB";
    row.size_out = "0.00 KB";
    row.release_size = "0.00 KB";
    row.ratio = "50 %";
    EXPECT_EQ(TsvLine(row),
              "a\\tb\\\\c\t/x/a\\tb\\\\c\\nd\\r\t0.01 KB\t0.00 KB\t0.00 KB\t50 %\t\n");
}

TEST(TableReport, AlignsByTerminalColumnsAndSumsTheCounts) {
    // Column widths depend on the locale's character type. The first name takes 11 bytes but 8
    // columns, and counting bytes would push its row out of line.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const FileRow wide = MakeFileRow("/\xC5\xBC\xC3\xB3\xC5\x82w.htm", 3000, 1000, ",");
    // The line break is shown as \x0A, so the row stays on one line. One character saved out of
    // 2048 is under 1 % and is shown as 0 %.
    const FileRow control = MakeFileRow("a\nb", 2048, 2047, ",");
    // The total is worked out from the summed counts: 5048 in and 3047 out save 2001, or 39 % once
    // the fraction is cut off. An average of the two ratios would give 33.
    EXPECT_EQ(TableReport({wide, control}, ","),
              "File      Path       Size in  Size out  Release size  Ratio\n"
              "\xC5\xBC\xC3\xB3\xC5\x82w.htm  /\xC5\xBC\xC3\xB3\xC5\x82w.htm  2,93 KB   0,98 KB    "
              "   1,95 KB   66 %\n"
              "a\\x0Ab    a\\x0Ab     2,00 KB   2,00 KB       0,00 KB    0 %\n"
              "Total     2 files    4,93 KB   2,98 KB       1,95 KB   39 %\n");
    // With no rows there is no table at all, not even the heading or a total.
    EXPECT_EQ(TableReport({}, ","), "");
    // The locale belongs to the whole process, so it is set back for the tests that run after this
    // one.
    std::setlocale(LC_CTYPE, "C");
}

TEST(Progress, ShowsAfterTheDelayAndErasesItself) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const auto start = Progress::Clock::time_point{};
    // A pipe takes the place of the terminal, and the times are passed in, so nothing has to wait.
    // The update at 1050 ms comes 49 ms after one that was shown and is dropped; the one at 1200
    // ms comes 199 ms after it and is written.
    Progress progress(fds[1], true, true, start);
    progress.Update(0, 4, start + std::chrono::milliseconds(500));   // too early
    progress.Update(1, 4, start + std::chrono::milliseconds(1001));  // shown
    progress.Update(2, 4, start + std::chrono::milliseconds(1050));  // too soon after
    progress.Update(3, 4, start + std::chrono::milliseconds(1200));  // shown
    progress.Erase();
    progress.Erase();  // nothing shown any more
    // Closing the write end first lets read return 0 if nothing was written, and the assertion
    // then fails. With that end open, read would wait forever.
    close(fds[1]);
    char buffer[512];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    close(fds[0]);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)),
              "\r\x1b[Ktersanova-cli: 1 of 4 files (25 %)"
              "\r\x1b[Ktersanova-cli: 3 of 4 files (75 %)\r\x1b[K");
}

TEST(Progress, WithoutEscapesWritesSpacesOverTheLine) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const auto start = Progress::Clock::time_point{};
    // The third argument is now false, for a terminal that takes no escapes; the test before
    // passes true.
    Progress progress(fds[1], true, false, start);
    progress.Update(9, 10, start + std::chrono::milliseconds(1001));
    progress.Update(10, 10, start + std::chrono::milliseconds(1200));  // a longer line
    progress.Erase();
    close(fds[1]);
    char buffer[512];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    close(fds[0]);
    ASSERT_GT(n, 0);
    const std::string written(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(written.find('\x1b'), std::string::npos);
    // A longer line covers the shorter one by itself, 37 characters over 35. Erasing writes as
    // many spaces as the last line was long, between two returns, so the cursor ends in the first
    // column.
    EXPECT_EQ(written,
              "\rtersanova-cli: 9 of 10 files (90 %)"
              "\rtersanova-cli: 10 of 10 files (100 %)"
              "\r" +
                  std::string(37, ' ') + "\r");
}

TEST(Progress, EscapesOnlyForATerminalThatIsNamedAndNotDumb) {
    // A null pointer is what getenv gives for a variable that is not set; it must be answered with
    // false like an empty name.
    EXPECT_FALSE(Progress::TerminalTakesEscapes(nullptr));
    EXPECT_FALSE(Progress::TerminalTakesEscapes(""));
    EXPECT_FALSE(Progress::TerminalTakesEscapes("dumb"));
    EXPECT_TRUE(Progress::TerminalTakesEscapes("xterm-256color"));
    EXPECT_TRUE(Progress::TerminalTakesEscapes("linux"));
}

TEST(UserEnvironment, TakesEscapesOnlyWhenTermNamesATerminalThatIsNotDumb) {
    const char* const saved = std::getenv("TERM");
    // The text is copied because the calls below may change or free what getenv pointed to. The
    // old pointer is later compared with null and not read again.
    const std::string before = saved != nullptr ? saved : "";
    unsetenv("TERM");
    EXPECT_FALSE(UserEnvironment(Streams{}).terminal_takes_escapes);
    setenv("TERM", "dumb", 1);
    EXPECT_FALSE(UserEnvironment(Streams{}).terminal_takes_escapes);
    setenv("TERM", "xterm", 1);
    EXPECT_TRUE(UserEnvironment(Streams{}).terminal_takes_escapes);
    // Later tests must find the variable as it was. If it was not set it is removed again, since
    // an empty TERM is not the same as none.
    if (saved != nullptr) {
        setenv("TERM", before.c_str(), 1);
    } else {
        unsetenv("TERM");
    }
}

// The byte numbers differ on purpose from the character counts, by 7 more in and 1 less out, so a
// report that mixes them up fails. 2048 and 1024 give 2055 and 1023 bytes. The output count has to
// be at least 1, or the unsigned subtraction wraps around.
FileRow Row(const std::string& path, std::int32_t in, std::int32_t out, bool left_alone) {
    FileRow row = MakeFileRow(path, in, out, ".");
    row.bytes_in = static_cast<std::uint64_t>(in) + 7;
    row.bytes_out = static_cast<std::uint64_t>(out) - 1;
    row.left_alone = left_alone;
    return row;
}

TEST(LeftAlone, IsMarkedInEveryFormatAndLeftOutOfTheTotal) {
    const std::vector<FileRow> rows = {Row("a.html", 2048, 1024, false),
                                       Row("b.html", 2048, 2048, true)};
    // The Note column appears because a row has something to say; the table without notes above
    // has no such column. The total counts a.html alone: with both rows it would be 2 files and
    // 4.00 KB in.
    EXPECT_EQ(TableReport(rows, "."),
              "File    Path    Size in  Size out  Release size  Ratio  Note\n"
              "a.html  a.html  2.00 KB   1.00 KB       1.00 KB   50 %\n"
              "b.html  b.html  2.00 KB   2.00 KB       0.00 KB    0 %  left alone\n"
              "Total   1 file  2.00 KB   1.00 KB       1.00 KB   50 %\n");
    EXPECT_EQ(TsvLine(rows[0]), "a.html\ta.html\t2.00 KB\t1.00 KB\t1.00 KB\t50 %\t\n");
    EXPECT_EQ(TsvLine(rows[1]), "b.html\tb.html\t2.00 KB\t2.00 KB\t0.00 KB\t0 %\tleft alone\n");
    const std::string json = JsonReport(rows, {}, ".");
    EXPECT_NE(json.find("\"ratio\":50,\"left_alone\":false,\"other_names_kept\":0}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"ratio\":0,\"left_alone\":true,\"other_names_kept\":0}"),
              std::string::npos)
        << json;
    // The sums in bytes are those of the first row as well. In a row "left_alone" is true or
    // false, while in the total it is the number of such files.
    EXPECT_NE(json.find("\"total\":{\"files\":1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"bytes_in\":2055,\"bytes_out\":1023,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"ratio\":50,\"left_alone\":1,\"failed\":0}}"), std::string::npos) << json;
}

TEST(WireReport, GivesTheBytesSentInEachEncodingInEveryFormat) {
    std::vector<FileRow> rows = {Row("a.html", 2048, 1024, false), Row("b.css", 1024, 512, false),
                                 Row("c.txt", 100, 90, false)};
    // a.html: both siblings stand; b.css: another program's .gz stays and is what is sent, as far
    // as the report can tell, by the file's size; c.txt: siblings would save too little.
    rows[0].wire = {{"br", 300, WireForm::State::Stands}, {"gz", 400, WireForm::State::Stands}};
    // The sibling that is not ours holds 150 bytes as we would compress it, but that is not what
    // is sent. The report uses the 511 bytes of b.css itself in its place.
    rows[1].wire = {{"br", 100, WireForm::State::Stands}, {"gz", 150, WireForm::State::Others}};
    // Both siblings would be larger than the 89 bytes of the file, so the plain file is what is
    // sent in either encoding.
    rows[2].wire = {{"br", 95, WireForm::State::TooLittle}, {"gz", 99, WireForm::State::TooLittle}};
    const std::vector<std::string> wire = {"br", "gz"};
    // Brotli sums 300, 100 and 89 to 489 bytes, which is 0.48 KB; gzip sums 400, 511 and 89 to
    // 1000, which is 0.98 KB.
    EXPECT_EQ(TableReport(rows, ".", wire),
              "File    Path     Size in  Size out  Release size  Ratio   Brotli     Gzip  Note\n"
              "a.html  a.html   2.00 KB   1.00 KB       1.00 KB   50 %  0.29 KB  0.39 KB\n"
              "b.css   b.css    1.00 KB   0.50 KB       0.50 KB   50 %  0.10 KB  0.50 KB  kept "
              "b.css.gz, not written by tersanova\n"
              "c.txt   c.txt    0.10 KB   0.09 KB       0.01 KB   10 %  0.09 KB  0.09 KB\n"
              "Total   3 files  3.10 KB   1.59 KB       1.51 KB   48 %  0.48 KB  0.98 KB\n");
    // The encodings follow the note cell in the order of the list, as plain byte numbers without a
    // unit.
    EXPECT_EQ(TsvLine(rows[0], wire),
              "a.html\ta.html\t2.00 KB\t1.00 KB\t1.00 KB\t50 %\t\t300\t400\n");
    EXPECT_EQ(TsvLine(rows[2], wire), "c.txt\tc.txt\t0.10 KB\t0.09 KB\t0.01 KB\t10 %\t\t89\t89\n");
    const std::string json = JsonReport(rows, {}, ".", wire);
    // "bytes" is the size of our own compressed form and "sent" what goes out, so for gzip the two
    // differ here: 150 and 511.
    EXPECT_NE(
        json.find(
            "\"wire\":[{\"encoding\":\"br\",\"bytes\":100,\"sibling\":\"stands\",\"sent\":100},"
            "{\"encoding\":\"gz\",\"bytes\":150,\"sibling\":\"not ours, kept\",\"sent\":511}]"),
        std::string::npos)
        << json;
    EXPECT_NE(json.find("\"sent\":{\"br\":489,\"gz\":1000}}}"), std::string::npos) << json;
}

TEST(JsonReport, GivesNumbersBesideTheTextsAndTheFailedFiles) {
    // The row's texts were made with "." when Row built them and are passed on unchanged, while
    // the total is formatted here with ",". That is why 2.93 KB and 2,93 KB stand in one report.
    // Failed files are counted in the total but add nothing to its sizes.
    EXPECT_EQ(
        JsonReport({Row("a.html", 3000, 1000, false)},
                   {{"gone.html", "Cannot open file gone.html: No such file or directory."},
                    {"\x01", "x"}},
                   ","),
        "{\"files\":[\n"
        "{\"file\":\"a.html\",\"path\":\"a.html\",\"size_in\":\"2.93 KB\",\"size_out\":\"0.98 KB\","
        "\"release_size\":\"1.95 KB\",\"ratio_text\":\"66 %\",\"bytes_in\":3007,\"bytes_out\":999,"
        "\"count_in\":3000,\"count_out\":1000,\"ratio\":66,\"left_alone\":false,\"other_names_"
        "kept\":0}\n"
        "],\n"
        "\"failed\":[\n"
        "{\"path\":\"gone.html\",\"error\":\"Cannot open file gone.html: No such file or "
        "directory.\"},\n"
        "{\"path\":\"\\u0001\",\"error\":\"x\"}\n"
        "],\n"
        "\"total\":{\"files\":1,\"size_in\":\"2,93 KB\",\"size_out\":\"0,98 KB\","
        "\"release_size\":\"1,95 KB\",\"ratio_text\":\"66 %\",\"bytes_in\":3007,"
        "\"bytes_out\":999,\"count_in\":3000,\"count_out\":1000,\"ratio\":66,\"left_alone\":0,"
        "\"failed\":2}}\n");
    // Empty lists stay in the output as [], and the ratio of nothing to nothing is given as 0
    // instead of being divided out.
    EXPECT_EQ(JsonReport({}, {}, "."),
              "{\"files\":[],\n\"failed\":[],\n\"total\":{\"files\":0,\"size_in\":\"0.00 KB\","
              "\"size_out\":\"0.00 KB\",\"release_size\":\"0.00 KB\",\"ratio_text\":\"0 %\","
              "\"bytes_in\":0,\"bytes_out\":0,\"count_in\":0,\"count_out\":0,\"ratio\":0,"
              "\"left_alone\":0,\"failed\":0}}\n");
}

TEST(JsonReport, ANameThatIsNotUtf8CarriesItsBytes) {
    // "caf\xC3\xA9" in UTF-8 and "caf\xE9" in Latin-1: two files, never one entry twice.
    const std::string json =
        JsonReport({Row("caf\xC3\xA9.html", 10, 5, false), Row("caf\xE9.html", 10, 5, false)},
                   {{"caf\xE9.htm", "x"}}, ".");
    // A valid name has no "path_bytes": "size_in" follows the path directly.
    EXPECT_NE(json.find("\"path\":\"caf\xC3\xA9.html\",\"size_in\""), std::string::npos) << json;
    // The path is readable but no longer exact, so the bytes follow in hexadecimal: 63 61 66 is
    // "caf", e9 the byte that was replaced, and 2e 68 74 6d 6c is ".html".
    EXPECT_NE(json.find("\"path\":\"caf\uFFFD.html\",\"path_bytes\":\"636166e92e68746d6c\","),
              std::string::npos)
        << json;
    // Failed files get the same treatment, so their real names can be recovered too.
    EXPECT_NE(json.find("{\"path\":\"caf\uFFFD.htm\",\"path_bytes\":\"636166e92e68746d\","),
              std::string::npos)
        << json;
}

TEST(ErrorText, AddsTheSystemsReasonWhereThereIsOne) {
    // The reason for the error number follows a colon, and a full stop closes the sentence.
    EXPECT_EQ(ErrorText(EFOpenError("x.html", ENOENT)),
              "Cannot open file x.html: No such file or directory.");
    EXPECT_EQ(ErrorText(EFCreateError("d", EISDIR)), "Cannot create file d: Is a directory.");
    // Without an error number there is no reason to add, and a name that already ends in a dot
    // does not get a second one.
    EXPECT_EQ(ErrorText(EFOpenError("x.")), "Cannot open file x.");
    EXPECT_EQ(ErrorText(EWriteError()), "Stream write error.");
    // The window program's words for a text too large name a control the command has not.
    EXPECT_EQ(ErrorText(ETextTooLarge()),
              "File too large (more than 2 GiB once its line breaks are CR LF).");
    // What the window program shows stays the message alone.
    EXPECT_STREQ(EFOpenError("x.html", ENOENT).what(), "Cannot open file x.html");
    EXPECT_STREQ(ETextTooLarge().what(), "Text exceeds memo capacity");
}

}  // namespace
}  // namespace tersanova::cli
