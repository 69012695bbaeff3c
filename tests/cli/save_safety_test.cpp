// tersanova-cli under what can break a store: the file-size limit, kills at random moments of a
// batch, a copy left by an interrupted in-place rewrite, and names made to upset a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "cli_fixture.h"
#include "engine/filter_markup.h"
#include "files/text_file.h"

namespace tersanova::testing {
namespace {

std::string Page(std::size_t bytes, int seed = 0) {
    std::string page;
    while (page.size() < bytes) {
        page += "<p>  page " + std::to_string(seed) + "  line " + std::to_string(page.size()) +
                "  </p>\n<!-- note -->\n";
    }
    return page;
}

// The compressed text of a page as the load leaves it (line breaks made CR LF).
std::string Compressed(const std::string& page) {
    std::string loaded;
    for (const char c : page) {
        if (c == '\n') {
            loaded += '\r';
        }
        loaded += c;
    }
    return FilterMarkup(loaded);
}

// What the program left in the folder: temporary files, copies.
std::size_t LeftoversIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        count += entry.path().filename().string().find("tersanova") != std::string::npos ? 1 : 0;
    }
    return count;
}

// The name of the i-th page of a batch.
std::string PageName(int i) {
    std::string name = "p";
    name += std::to_string(i);
    name += ".html";
    return name;
}

// Starts tersanova-cli with the arguments, its output thrown away, and kills it after the delay.
void RunKilledAfter(std::vector<std::string> args, std::chrono::microseconds delay) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(TERSANOVA_CLI_PATH)};
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

class SaveSafety : public CliTest {};

TEST_F(SaveSafety, AWriteOverTheFileSizeLimitFailsAndKeepsTheFile) {
    const std::string page = Page(3 << 20);
    Write("page.html", page + page);  // a longer old page: the new text crosses the limit too
    const std::string before = Read("page.html");
    // SIGXFSZ at its default action, as a shell leaves it.
    const ProcessResult result = RunProcess(
        "/bin/sh", {"-c", "trap - XFSZ; ulimit -f 2048; exec \"$0\" page.html", TERSANOVA_CLI_PATH},
        {}, {"LC_ALL=C.UTF-8"}, folder_.string());
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "tersanova-cli: page.html: Stream write error: File too large.\n");
    EXPECT_TRUE(Read("page.html") == before);
    EXPECT_EQ(LeftoversIn(folder_), 0u);
}

TEST_F(SaveSafety, ACopyLeftByAnInterruptedRewriteIsNeverPutBack) {
    // What an in-place rewrite killed half way leaves: the file cut short, its old bytes beside it.
    const std::string page = Page(4 << 10);
    Write("page.html", page.substr(0, 1000));
    Write("page.html.tersanova-backup", page);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-n", "page.html"}, {"page.html"}, {"-c", "page.html"}}) {
        const ProcessResult result = Cli(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "tersanova-cli: Cannot open file page.html: an interrupted save left the old "
                  "content in page.html.tersanova-backup.\n");
        EXPECT_TRUE(Read("page.html") == page.substr(0, 1000));
        EXPECT_TRUE(Read("page.html.tersanova-backup") == page);
    }
    // The user looks, then puts it back by hand: the next run works on it.
    std::filesystem::rename(Path("page.html.tersanova-backup"), Path("page.html"));
    EXPECT_EQ(Cli({"-q", "page.html"}).status, 0);
    EXPECT_EQ(LeftoversIn(folder_), 0u);
}

// A hard-linked page gets a new file under the name given; the other name keeps the old bytes,
// and every report format says so.
TEST_F(SaveSafety, AHardLinkedPageGetsANewFileAndItsRowSaysSo) {
    const std::string page = Page(1 << 10);
    for (const char* format : {"table", "tsv", "json"}) {
        SCOPED_TRACE(format);
        std::filesystem::remove(Path("page.html"));
        std::filesystem::remove(Path("copy.html"));
        Write("page.html", page);
        std::filesystem::create_hard_link(Path("page.html"), Path("copy.html"));
        const ProcessResult result = Cli({"--format=" + std::string(format), "page.html"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(Read("page.html"), page);
        EXPECT_EQ(Read("copy.html"), page);
        const std::string said = std::string(format) == "json" ? "\"other_names_kept\":1"
                                                               : "1 other name keeps the old bytes";
        EXPECT_NE(result.out.find(said), std::string::npos) << result.out;
    }
    EXPECT_EQ(LeftoversIn(folder_), 0u);
}

// Writing into a full output tree names the file being written, not its source.
TEST_F(SaveSafety, AFullDiskNamesTheFileBeingWritten) {
    Write("src/page.html", Page(1 << 10));
    const ProcessResult result =
        RunProcess("/bin/sh",
                   {"-c", "trap - XFSZ; ulimit -f 0; exec \"$0\" -q -o dist src/page.html",
                    TERSANOVA_CLI_PATH},
                   {}, {"LC_ALL=C.UTF-8"}, folder_.string());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tersanova-cli: dist/page.html: Stream write error: File too large.\n");
    EXPECT_EQ(LeftoversIn(folder_), 0u);
}

// Kills batches of 150 pages at random moments; every page must be old, new, or put back by the
// next run. TERSANOVA_KILL_TRIALS sets how many kills (default 10).
class BatchKills : public CliTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BatchKills, LeaveEveryPageOldOrNew) {
    int trials = 10;
    if (const char* asked = std::getenv("TERSANOVA_KILL_TRIALS")) {
        trials = std::atoi(asked);
    }
    const bool no_sync = GetParam();
    constexpr int kPages = 150;
    std::vector<std::string> pages;
    std::vector<std::string> args;
    if (no_sync) {
        args.push_back("--no-sync");
    }
    args.push_back("-q");
    args.push_back("--classic");  // the pages are checked against the window program's text
    for (int i = 0; i < kPages; ++i) {
        pages.push_back(Page(24 << 10, i));
        args.push_back(Path(PageName(i)));
    }
    const auto write_all = [&] {
        for (int i = 0; i < kPages; ++i) {
            Write(PageName(i), pages[static_cast<std::size_t>(i)]);
        }
    };
    write_all();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunProcess(TERSANOVA_CLI_PATH, args).status, 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();

    std::mt19937 random(150);
    int old_pages = 0, new_pages = 0, left_behind = 0;
    for (int trial = 0; trial < trials; ++trial) {
        write_all();
        RunKilledAfter(args, std::chrono::microseconds(
                                 std::uniform_int_distribution<long long>(0, whole)(random)));
        // Every page is old or new; nothing waits to be put back.
        for (int i = 0; i < kPages; ++i) {
            const std::string now = Read(PageName(i));
            const std::string& old_page = pages[static_cast<std::size_t>(i)];
            ASSERT_TRUE(now == old_page || now == Compressed(old_page))
                << "trial " << trial << ": page " << i << " damaged";
            (now == old_page ? old_pages : new_pages) += 1;
        }
        left_behind += LeftoversIn(folder_) > 0 ? 1 : 0;
        // One more run leaves nothing of the stopped one.
        ASSERT_EQ(RunProcess(TERSANOVA_CLI_PATH, args).status, 0);
        ASSERT_EQ(LeftoversIn(folder_), 0u) << "trial " << trial;
    }
    std::cout << "batch kills" << (no_sync ? " (--no-sync)" : "") << ": " << trials << " of "
              << kPages << " pages, pages old " << old_pages << ", new " << new_pages
              << ", runs that left a temporary name " << left_behind << ", damaged 0\n";
}

INSTANTIATE_TEST_SUITE_P(Durability, BatchKills, ::testing::Values(false, true),
                         [](const auto& tested) { return tested.param ? "NoSync" : "Synced"; });

// Kills runs that mirror a tree into an output folder (two workers, a flush per group or none):
// every file there is absent or whole, never cut short; only hidden temporary files may be left.
class OutputKills : public CliTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OutputKills, LeaveEveryOutputFileAbsentOrWhole) {
    constexpr int kPages = 60;
    std::vector<std::string> pages;
    for (int i = 0; i < kPages; ++i) {
        pages.push_back(Page(96 << 10, i));
        Write("src/" + PageName(i), pages.back());
        Write("src/data" + std::to_string(i) + ".bin", pages.back());  // copied as it is
    }
    std::vector<std::string> args{"-q", "--classic", "-j2", "-r", "-o", Path("dist"), Path("src")};
    if (GetParam()) {
        args.insert(args.begin(), "--no-sync");
    }
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunProcess(TERSANOVA_CLI_PATH, args).status, 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    std::mt19937 random(60);
    int present = 0;
    int leftovers = 0;
    for (int trial = 0; trial < 8; ++trial) {
        std::filesystem::remove_all(Path("dist"));
        RunKilledAfter(args, std::chrono::microseconds(
                                 std::uniform_int_distribution<long long>(0, whole)(random)));
        if (!std::filesystem::exists(Path("dist"))) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(Path("dist"))) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(".") && name.ends_with(".tersanova-tmp")) {
                ++leftovers;
                continue;
            }
            const int i = std::atoi(name.c_str() + (name.starts_with("p") ? 1 : 4));
            const std::string& page = pages[static_cast<std::size_t>(i)];
            const std::string now = Read("dist/" + name);
            ASSERT_TRUE(now == (name.starts_with("p") ? Compressed(page) : page))
                << "trial " << trial << ": " << name << " cut short";
            ++present;
        }
    }
    for (int i = 0; i < kPages; ++i) {
        ASSERT_TRUE(Read("src/" + PageName(i)) == pages[static_cast<std::size_t>(i)]);
    }
    // A whole run over what the last kill left replaces its temporary files.
    ASSERT_EQ(RunProcess(TERSANOVA_CLI_PATH, args).status, 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("dist")),
                            std::filesystem::directory_iterator()),
              2 * kPages);
    std::cout << "output kills: 8 runs, whole files " << present << ", temporary files left "
              << leftovers << ", files cut short 0\n";
}

INSTANTIATE_TEST_SUITE_P(Durability, OutputKills, ::testing::Values(false, true),
                         [](const auto& tested) { return tested.param ? "NoSync" : "Synced"; });

struct NameCase {
    const char* name;
    const char* locale;
    const char* shown;
};

class TerminalNames : public CliTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(TerminalNames, AreEscapedInMessagesAndTableRows) {
    const std::string name = GetParam().name;
    Write(name + ".html", "<p>  x  </p>");
    const ProcessResult stored = Cli({name + ".html"}, {}, GetParam().locale);
    EXPECT_EQ(stored.status, 0);
    EXPECT_NE(stored.out.find(std::string(GetParam().shown) + ".html"), std::string::npos)
        << stored.out;
    const ProcessResult missing = Cli({name + ".htm"}, {}, GetParam().locale);
    EXPECT_EQ(missing.err, "tersanova-cli: Cannot open file " + std::string(GetParam().shown) +
                               ".htm: No such file or directory.\n");
    for (const std::string& text : {stored.out, missing.err}) {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "a raw control byte reached the terminal";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Names, TerminalNames,
                         ::testing::Values(NameCase{"a\x1b[31mred", "C.UTF-8", "a\\x1B[31mred"},
                                           NameCase{"b\xc2\x9b"
                                                    "31m",
                                                    "C.UTF-8", "b\\xC2\\x9B31m"},
                                           NameCase{"c\x9b"
                                                    "31m",
                                                    "C", "c\\x9B31m"},
                                           NameCase{"d\x7f\t", "C.UTF-8", "d\\x7F\\x09"},
                                           NameCase{"zażółć", "C.UTF-8", "zażółć"}));

}  // namespace
}  // namespace tersanova::testing
