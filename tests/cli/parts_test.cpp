// The pieces of tersanova-cli that are pure functions: option parsing, the known types, the
// report texts and the progress line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <csignal>

#include "system/held_signals.h"
#include "cli/known_types.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/report.h"

namespace tersanova::cli {
namespace {

TEST(ParseOptions, MixesClustersLongNamesPrefixesAndOperands) {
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

TEST(ParseOptions, TakesShortenedLongNamesAndRejectsUnknownOnes) {
    EXPECT_TRUE(ParseOptions({"--d"}).dry_run);
    EXPECT_EQ(ParseOptions({"--form=tsv"}).format, ReportFormat::Tsv);
    EXPECT_EQ(ParseOptions({"--help", "--bogus"}).action, Action::Help);  // help ends the parsing
    EXPECT_THROW(ParseOptions({"--dry-runs"}), UsageError);
    EXPECT_THROW(ParseOptions({"--=x"}), UsageError);  // an empty name would fit every option
}

struct TypeCase {
    const char* name;
    bool known;
};

class KnownTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(KnownTypes, FollowTheDialogPatterns) {
    EXPECT_EQ(IsKnownType(GetParam().name), GetParam().known);
}

INSTANTIATE_TEST_SUITE_P(Names, KnownTypes,
                         ::testing::Values(TypeCase{"index.html", true},
                                           TypeCase{"INDEX.HTM", true}, TypeCase{"a.jhtml", true},
                                           TypeCase{"a.php3", true}, TypeCase{"a.php5", false},
                                           TypeCase{"a.phtml", false}, TypeCase{"a.pht", true},
                                           TypeCase{"s.css", true}, TypeCase{"r.txt", true},
                                           TypeCase{"i.sht", true}, TypeCase{"d.asp", true},
                                           TypeCase{"d.aspx", false}, TypeCase{"c.cfm", true},
                                           TypeCase{"f.xml", true}, TypeCase{".htm", true},
                                           TypeCase{"a.html.bak", false}, TypeCase{"html", false},
                                           TypeCase{"a.md", false}, TypeCase{"", false}));

TEST(MatchesPattern, StarsAndQuestionMarks) {
    EXPECT_TRUE(MatchesPattern("abc.htm", "a*.h?m"));
    EXPECT_TRUE(MatchesPattern("a.b.c", "*.c"));
    EXPECT_FALSE(MatchesPattern("a.b.c", "*.b"));
    EXPECT_TRUE(MatchesPattern("", "*"));
    EXPECT_FALSE(MatchesPattern("x", ""));
}

struct JsonCase {
    std::string bytes;
    std::string json;
};

class JsonStrings : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStrings, AreAlwaysValidJson) {
    EXPECT_EQ(JsonString(GetParam().bytes), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, JsonStrings,
    ::testing::Values(
        JsonCase{"", "\"\""}, JsonCase{"a\"b\\c", "\"a\\\"b\\\\c\""},
        JsonCase{"t\tn\nr\r", "\"t\\tn\\nr\\r\""},
        JsonCase{std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        JsonCase{"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE2\x82\xAC \xF0\x9F\x98\x80",
                 "\"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        JsonCase{"\xE9t\xE9", "\"\\u00e9t\\u00e9\""},                        // Latin-1
        JsonCase{"\xC5", "\"\\u00c5\""},                                     // cut sequence
        JsonCase{"\xC0\xAF", "\"\\u00c0\\u00af\""},                          // overlong
        JsonCase{"\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},               // surrogate
        JsonCase{"\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""}));  // above U+10FFFF

TEST(TsvLine, EscapesSeparatorsSoEveryLineHasSixCells) {
    FileRow row;
    row.caption = "a\tb\\c";
    row.path = "/x/a\tb\\c\nd\r";
    row.size_in = "0.01 KB";
    row.size_out = "0.00 KB";
    row.release_size = "0.00 KB";
    row.ratio = "50 %";
    EXPECT_EQ(TsvLine(row), "a\\tb\\\\c\t/x/a\\tb\\\\c\\nd\\r\t0.01 KB\t0.00 KB\t0.00 KB\t50 %\n");
}

TEST(TableReport, AlignsByTerminalColumnsAndSumsTheCounts) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const FileRow wide = MakeFileRow("/\xC5\xBC\xC3\xB3\xC5\x82w.htm", 3000, 1000, ",",
                                     PathRule::Posix, Charset::Utf8());
    const FileRow control = MakeFileRow("a\nb", 2048, 2047, ",", PathRule::Posix, Charset::Utf8());
    EXPECT_EQ(TableReport({wide, control}, ","),
              "File      Path       Size in  Size out  Release size  Ratio\n"
              "\xC5\xBC\xC3\xB3\xC5\x82w.htm  /\xC5\xBC\xC3\xB3\xC5\x82w.htm  2,93 KB   0,98 KB    "
              "   1,95 KB   66 %\n"
              "a\\x0Ab    a\\x0Ab     2,00 KB   2,00 KB       0,00 KB    0 %\n"
              "Total     2 files    4,93 KB   2,98 KB       1,95 KB   39 %\n");
    EXPECT_EQ(TableReport({}, ","), "");
    std::setlocale(LC_CTYPE, "C");
}

TEST(Progress, ShowsAfterTheDelayAndErasesItself) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const auto start = Progress::Clock::time_point{};
    Progress progress(fds[1], true, start);
    progress.Update(0, 4, start + std::chrono::milliseconds(500));   // too early
    progress.Update(1, 4, start + std::chrono::milliseconds(1001));  // shown
    progress.Update(2, 4, start + std::chrono::milliseconds(1050));  // too soon after
    progress.Update(3, 4, start + std::chrono::milliseconds(1200));  // shown
    progress.Erase();
    progress.Erase();  // nothing shown any more
    close(fds[1]);
    char buffer[512];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    close(fds[0]);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)),
              "\r\x1b[Ktersanova-cli: 1 of 4 files (25 %)"
              "\r\x1b[Ktersanova-cli: 3 of 4 files (75 %)\r\x1b[K");
}

volatile std::sig_atomic_t terminations = 0;

TEST(HeldSignals, DelayATerminationUntilTheStoreIsOver) {
    struct sigaction count {};
    count.sa_handler = [](int) { terminations = terminations + 1; };
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGTERM, &count, &previous), 0);
    terminations = 0;
    {
        const HeldSignals held;
        raise(SIGTERM);
        EXPECT_EQ(terminations, 0);
    }
    EXPECT_EQ(terminations, 1);
    sigaction(SIGTERM, &previous, nullptr);
}

}  // namespace
}  // namespace tersanova::cli
