// tersanova-cli run as a process over real files.
#include <sys/stat.h>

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
const std::string kPageCompressed = "<p> Hello world</p>";
// Every kind of line break, a tab, bytes above 0x7F and a lone closer.
const std::string kMixed = "a\r\nb\rc\n\rd\te \xC5\xBC\xF3\xB1  -->f\r";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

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
    const ProcessResult r = Cli({"index.html", "empty.css"});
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
    const ProcessResult r = Cli({"-q", "a.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(Read("a.htm"), kPageCompressed);
}

TEST_F(InPlace, DryRunChangesNothingAndReportsTheSame) {
    Write("a.html", kMixed);
    Write("b.php", kPage);
    const ProcessResult dry = Cli({"-n", "a.html", "b.php"});
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(Read("a.html"), kMixed);
    EXPECT_EQ(Read("b.php"), kPage);
    const ProcessResult real = Cli({"a.html", "b.php"});
    EXPECT_EQ(real.status, 0);
    EXPECT_EQ(dry.out, real.out);
    EXPECT_NE(Read("a.html"), kMixed);
}

using ToStdout = CliTest;

TEST_F(ToStdout, FromFilesIsByteIdenticalToWhatInPlaceStores) {
    Write("one/a.html", kMixed);
    Write("one/b.html", kPage);
    Write("two/a.html", kMixed);
    Write("two/b.html", kPage);
    const ProcessResult c = Cli({"-c", "one/a.html", "one/b.html"});
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(Read("one/a.html"), kMixed);  // no file changed
    EXPECT_EQ(Read("one/b.html"), kPage);
    ASSERT_EQ(Cli({"-q", "two/a.html", "two/b.html"}).status, 0);
    EXPECT_EQ(c.out, Read("two/a.html") + Read("two/b.html"));
    EXPECT_EQ(Read("two/a.html"), "abcde \xC5\xBC\xF3\xB1 f");
    // The report went to standard error.
    EXPECT_NE(c.err.find("one/a.html"), std::string::npos);
}

TEST_F(ToStdout, ReadsStandardInputWithoutFileOrWithDash) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-c", "-q"}, std::vector<std::string>{"-cq", "-"}}) {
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
    EXPECT_EQ(Cells(Lines(from_stdin.err).at(0)).at(1), "-");
    EXPECT_EQ(Cells(Lines(from_stdin.err).at(0)).at(2), Cells(Lines(from_file.err).at(0)).at(2));
}

TEST_F(ToStdout, RefusesNulBytesOnStandardInput) {
    const ProcessResult r = Cli({"-c"}, std::string("a\0b", 3));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("tersanova-cli: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("NUL"), std::string::npos) << r.err;
}

// A page of several megabytes with LF breaks, Polish and Chinese text, and comments (one of them
// megabytes long) that run across the points where a large file is cut for filtering.
std::string LargePage() {
    std::string page;
    int line = 0;
    while (page.size() < (std::size_t{3} << 20)) {
        page +=
            "  <li>  Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87   \xE4\xBD\xA0\xE5\xA5\xBD "
            "\xF0\x9F\x98\x80 ";
        page += std::to_string(line++);
        page += line % 97 == 0 ? " <!-- note\n -- > -->" : " -> </li>\n";
        if (line == 20000) {
            page += "<!--" + std::string((std::size_t{1} << 20) + 5, '-') + "\n";
        }
        if (line == 20001) page += "-->";
    }
    return page;
}

TEST_F(ToStdout, LargeFileGivesTheInPlaceTextAndReport) {
    const std::string page = LargePage();
    for (const char* locale : {"C.UTF-8", "zh_CN.GBK", "C"}) {
        Write("page.html", page);
        const ProcessResult c = Cli({"-c", "--format=json", "page.html"}, {}, locale);
        ASSERT_EQ(c.status, 0) << c.err;
        EXPECT_EQ(Read("page.html"), page);
        const ProcessResult in_place = Cli({"--format=json", "page.html"}, {}, locale);
        ASSERT_EQ(in_place.status, 0) << in_place.err;
        EXPECT_TRUE(c.out == Read("page.html")) << "outputs differ in " << locale;
        EXPECT_EQ(c.err, in_place.out) << locale;
    }
}

TEST_F(ToStdout, RefusesAFileWithNulBytesBeforeWritingAnything) {
    Write("nul.html", "<p>a</p>" + std::string(70000, 'x') + std::string("\0", 1) + "b");
    const ProcessResult r = Cli({"-c", "nul.html"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tersanova-cli: File nul.html contains NUL bytes.\n");
}

using Formats = CliTest;

// The cells the window program shows for the same file: loaded, counted and written by the
// same calls.
FileRow WindowRow(const std::string& path, const std::string& locale) {
    setenv("LOCPATH", TERSANOVA_TEST_LOCALES, 0);
    const Charset charset = Charset::FromLocale(locale);
    TextHolder holder;
    LoadTextFile(path, holder, charset);
    const std::int32_t in = SizeCount(holder.Read(), charset);
    const std::int32_t out = SizeCount(FilterMarkup(holder.Read()), charset);
    return MakeFileRow(path, in, out, ",", PathRule::Posix, charset);
}

TEST_F(Formats, TsvCellsAreTheWindowRowsCells) {
    // Big enough for figures above 1 KB; the Polish locale writes them with a comma.
    std::string big;
    for (int i = 0; i < 200; ++i) big += "<li>  item \xC5\xBC\xC3\xB3\xC5\x82w  </li>\n";
    Write("site/big.html", big);
    Write("site/mixed.txt", kMixed);
    const std::vector<FileRow> expected = {WindowRow(Path("site/big.html"), "pl_PL.UTF-8"),
                                           WindowRow(Path("site/mixed.txt"), "pl_PL.UTF-8")};
    const ProcessResult r =
        Cli({"-n", "--format", "tsv", Path("site/big.html"), Path("site/mixed.txt")}, {},
            "pl_PL.UTF-8");
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;  // no header, no total
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FileRow& row = expected[i];
        EXPECT_EQ(Cells(lines[i]),
                  (std::vector<std::string>{row.caption, row.path, row.size_in, row.size_out,
                                            row.release_size, row.ratio}));
    }
    EXPECT_NE(lines[0].find(","), std::string::npos);
}

TEST_F(Formats, JsonCarriesTextsAndCounts) {
    Write("index.html", kPage);
    Write("b\xE9.htm", "x");  // a Latin-1 name, not valid UTF-8
    const ProcessResult r = Cli({"--format=json", "index.html", "b\xE9.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.out,
        "{\"files\":[\n"
        "{\"file\":\"index.html\",\"path\":\"index.html\",\"size_in\":\"0.04 KB\","
        "\"size_out\":\"0.02 KB\",\"release_size\":\"0.02 KB\",\"ratio\":\"51 %\","
        "\"in_count\":41,\"out_count\":20},\n"
        "{\"file\":\"b\\u00e9.htm\",\"path\":\"b\\u00e9.htm\",\"size_in\":\"0.00 KB\","
        "\"size_out\":\"0.00 KB\",\"release_size\":\"0.00 KB\",\"ratio\":\"0 %\","
        "\"in_count\":2,\"out_count\":2}\n"
        "],\n"
        "\"total\":{\"files\":2,\"size_in\":\"0.04 KB\",\"size_out\":\"0.02 KB\","
        "\"release_size\":\"0.02 KB\",\"ratio\":\"48 %\",\"in_count\":43,\"out_count\":22}}\n");
}

using Recursive = CliTest;

TEST_F(Recursive, WalksFoldersInSortedOrderTakingKnownTypesOnly) {
    Write("site/index.html", kPage);
    Write("site/b/page.PHP", kPage);  // patterns ignore case
    Write("site/a.css", kPage);
    Write("site/notes.md", kPage);  // not a known type
    Write("site/b/c/deep.xml", kPage);
    Write("outside/linked.html", kPage);
    std::filesystem::create_directory_symlink("../outside", Path("site/link"));
    std::filesystem::create_symlink("index.html", Path("site/alias.htm"));  // a link to a file
    const ProcessResult r = Cli({"-r", "--format=tsv", "site"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> paths;
    for (const std::string& line : Lines(r.out)) paths.push_back(Cells(line).at(1));
    EXPECT_EQ(paths, (std::vector<std::string>{"site/a.css", "site/alias.htm", "site/b/c/deep.xml",
                                               "site/b/page.PHP", "site/index.html"}));
    EXPECT_EQ(Read("site/notes.md"), kPage);
    EXPECT_EQ(Read("outside/linked.html"), kPage);
    EXPECT_EQ(Read("site/b/c/deep.xml"), kPageCompressed);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("site/alias.htm")));
}

TEST_F(Recursive, AFolderWithoutRecursiveFailsLikeAnUnopenableFile) {
    Write("site/index.html", kPage);
    const ProcessResult r = Cli({"site"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tersanova-cli: Cannot open file site.\n");
    EXPECT_EQ(Read("site/index.html"), kPage);
}

class Failures : public CliTest {
  protected:
    void SetUp() override {
        CliTest::SetUp();
        Write("a.html", kPage);
        Write("readonly.html", kPage);
        Write("b.html", kPage);
        chmod(Path("readonly.html").c_str(), 0444);
    }
};

TEST_F(Failures, FirstErrorStopsTheBatchAndEarlierFilesStayDone) {
    const ProcessResult r =
        Cli({"--format=tsv", "a.html", "missing.html", "readonly.html", "b.html"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tersanova-cli: Cannot open file missing.html.\n");
    EXPECT_EQ(Lines(r.out).size(), 1u);
    EXPECT_EQ(Read("a.html"), kPageCompressed);
    EXPECT_EQ(Read("readonly.html"), kPage);
    EXPECT_EQ(Read("b.html"), kPage);
}

TEST_F(Failures, KeepGoingReportsEachFailureAndDoesTheRest) {
    const ProcessResult r = Cli({"-k", "a.html", "missing.html", "readonly.html", "b.html"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tersanova-cli: Cannot open file missing.html.\n"
              "tersanova-cli: Cannot create file readonly.html.\n");
    EXPECT_EQ(Read("a.html"), kPageCompressed);
    EXPECT_EQ(Read("readonly.html"), kPage);
    EXPECT_EQ(Read("b.html"), kPageCompressed);
    EXPECT_NE(r.out.find("Total   2 files"), std::string::npos) << r.out;
}

TEST_F(Failures, MessagesFollowTheFullStopRule) {
    // A path that ends in "." gets no second one.
    const ProcessResult r = Cli({"-k", "gone.", "gone!"});
    EXPECT_EQ(r.err,
              "tersanova-cli: Cannot open file gone.\n"
              "tersanova-cli: Cannot open file gone!\n");
}

struct UsageCase {
    std::vector<std::string> args;
    const char* message;
};

class UsageErrors : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrors, ExitWithTwoAndAHint) {
    Write("a.html", kPage);
    const ProcessResult r = Cli(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("tersanova-cli: ") + GetParam().message +
                         "\nTry 'tersanova-cli --help' for more information.\n");
    EXPECT_EQ(Read("a.html"), kPage);
}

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

// A page with LF line breaks whose pre block and script must stay as they are.
const std::string kSafePage =
    "<ul>\n  <li>One</li>\n  <li>Two  words</li>\n</ul>\n<!-- note -->\n"
    "<pre>\n&gt;&gt;&gt; 2 + 2\n4\n</pre>\n<script>\n// line\nrun();\n</script>\n";
const std::string kSafePageCompressed =
    "<ul><li>One</li><li>Two words</li></ul><pre>\n&gt;&gt;&gt; 2 + 2\n4\n</pre>"
    "<script>\n// line\nrun();\n</script>";

TEST_F(SafeProfile, KeepsPreAndScriptAsTheFileHasThemAndCountsSizeInAsTheDefault) {
    Write("a.html", kSafePage);
    Write("b.html", kSafePage);
    const ProcessResult safe = Cli({"-s", "--format=tsv", "a.html"});
    ASSERT_EQ(safe.status, 0) << safe.err;
    EXPECT_EQ(Read("a.html"), kSafePageCompressed);
    const ProcessResult plain = Cli({"--format=tsv", "b.html"});
    EXPECT_EQ(Cells(Lines(safe.out).at(0)).at(2), Cells(Lines(plain.out).at(0)).at(2));
    // Standard input and -c give the same text and row.
    const ProcessResult from_stdin = Cli({"--safe", "-c", "--format=tsv"}, kSafePage);
    EXPECT_EQ(from_stdin.out, kSafePageCompressed);
    Write("c.html", kSafePage);
    const ProcessResult from_file = Cli({"-cs", "--format=tsv", "c.html"});
    EXPECT_EQ(from_file.out, kSafePageCompressed);
    EXPECT_EQ(Read("c.html"), kSafePage);
    EXPECT_EQ(Cells(Lines(from_file.err).at(0)).at(2), Cells(Lines(safe.out).at(0)).at(2));
    EXPECT_EQ(Cells(Lines(from_file.err).at(0)).at(3), Cells(Lines(safe.out).at(0)).at(3));
}

TEST_F(SafeProfile, FiltersEachTypeItsWayInAWalkedFolder) {
    Write("site/robots.txt", "User-agent: *\nDisallow: /x/\n");
    Write("site/a.css", "/* c */\na  {\n  color: red;\n}\n");
    Write("site/a.php", "<?php  echo 1;  ?>\n<p>\n  x\n</p>\n");
    ASSERT_EQ(Cli({"-s", "-r", "-q", "site"}).status, 0);
    EXPECT_EQ(Read("site/robots.txt"), "User-agent: *\nDisallow: /x/\n");
    EXPECT_EQ(Read("site/a.css"), "a { color: red; }");
    EXPECT_EQ(Read("site/a.php"), "<?php  echo 1;  ?><p>x</p>");
}

TEST_F(SafeProfile, LargeFileToStandardOutputGivesTheInPlaceText) {
    std::string page;
    while (page.size() < (std::size_t{3} << 20)) {
        page += "<p>\n  some   text <!-- a\n comment --> <b>bold</b>\n</p>\n<pre>  x\n  y</pre>\n";
    }
    page += "<!--" + std::string(std::size_t{1} << 20, '-') + "\n-->  <p>end</p>\n";
    Write("page.html", page);
    const ProcessResult c = Cli({"-cs", "--format=json", "page.html"});
    ASSERT_EQ(c.status, 0) << c.err;
    const ProcessResult in_place = Cli({"-s", "--format=json", "page.html"});
    ASSERT_EQ(in_place.status, 0) << in_place.err;
    EXPECT_TRUE(c.out == Read("page.html"));
    EXPECT_EQ(c.err, in_place.out);
}

using Information = CliTest;

TEST_F(Information, HelpAndVersionGoToStandardOutput) {
    const ProcessResult help = Cli({"a.html", "--help", "--bogus"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tersanova-cli [OPTION]... [FILE]...\n", 0), 0u);
    EXPECT_NE(help.out.find("--keep-going"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const ProcessResult version = Cli({"--vers"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(Lines(version.out).at(0), "Tersanova 1.1.0.0");
}

}  // namespace
}  // namespace tersanova::testing
