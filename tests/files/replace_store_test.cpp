// A store puts a new file in the old one's place: what the old file was besides its bytes stays,
// readers and appenders meanwhile never lose or mix anything, and a copy left by an interrupted
// in-place rewrite keeps the file from use until the user has looked at it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "files/store_group.h"
#include "files/text_file.h"
#include "other_process.h"
#include "save_text.h"
#include "system/exceptions.h"
#include "temp_folder.h"

namespace tersanova {
namespace {

using testing::NamesIn;
using testing::ReadBytes;
using testing::StatOf;
using testing::TempFolder;
using testing::WriteBytes;

// Loads the file and stores `text` over it, as the programs do.
void Store(const std::string& path, const std::string& text,
           Durability durability = Durability::Synced) {
    TextHolder holder;
    LoadTextFile(path, holder, Charset());
    SaveText(path, text, holder.Source(), durability);
}

TEST(ReplaceStore, KeepsModeOwnerAndAttributes) {
    TempFolder folder;
    const std::string path = folder.Path("page.html");
    WriteBytes(path, "<p>  old  </p>");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const bool attributes = ::setxattr(path.c_str(), "user.origin", "site", 4, 0) == 0;
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    const struct stat before = StatOf(path);
    Store(path, "<p> new </p>");
    const struct stat after = StatOf(path);
    EXPECT_EQ(ReadBytes(path), "<p> new </p>");
    EXPECT_NE(after.st_ino, before.st_ino) << "not a new file";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (attributes) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(path.c_str(), "user.origin", value, sizeof value), 4);
        EXPECT_STREQ(value, "site");
    }
    EXPECT_EQ(NamesIn(folder.Root()), std::vector<std::string>{"page.html"});
}

// real/page.html with `bytes` in the folder, and links/page.html a link to it.
void MakeLinkedPage(const TempFolder& folder, const std::string& bytes) {
    std::filesystem::create_directories(folder.Root() / "real");
    std::filesystem::create_directories(folder.Root() / "links");
    WriteBytes(folder.Path("real/page.html"), bytes);
    std::filesystem::create_symlink("../real/page.html", folder.Root() / "links/page.html");
}

TEST(ReplaceStore, ALinkKeepsPointingAtTheStoredFile) {
    TempFolder folder;
    MakeLinkedPage(folder, "<p>  old  </p>");
    Store(folder.Path("links/page.html"), "<p> new </p>");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Root() / "links/page.html"));
    EXPECT_EQ(ReadBytes(folder.Path("real/page.html")), "<p> new </p>");
    EXPECT_EQ(NamesIn(folder.Root() / "real"), std::vector<std::string>{"page.html"});
    EXPECT_EQ(NamesIn(folder.Root() / "links"), std::vector<std::string>{"page.html"});
}

// The files of this process's descriptors that lost their last name, below `folder`.
std::vector<std::string> OpenDeletedFilesIn(const std::string& folder) {
    std::vector<std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.rfind(folder, 0) == 0 &&
            target.find(" (deleted)") != std::string::npos) {
            held.push_back(target);
        }
    }
    return held;
}

// The replaced files are closed on a thread of their own; a durable group has let go of them by
// the time it reports, so that the room they took is free.
TEST(ReplaceStore, ADurableGroupHasLetGoOfTheFilesItReplacedWhenItReports) {
    TempFolder folder;
    StoreGroup group(Durability::Synced);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 20; ++i) {
            const std::string path =
                folder.Path(std::string("p").append(std::to_string(i)) + ".html");
            WriteBytes(path, "<p>  old  </p>");
            TextHolder holder;
            LoadTextFile(path, holder, Charset());
            group.Replace(path, "<p> new </p>", holder.Source());
        }
        for (const SaveOutcome& outcome : group.Commit()) {
            EXPECT_EQ(outcome.result, SaveResult::Stored);
        }
        EXPECT_EQ(OpenDeletedFilesIn(folder.Root()), std::vector<std::string>());
    }
}

TEST(ReplaceStore, AFileWithTwoLinksGetsANewFileAndTheOutcomeCountsTheOtherName) {
    TempFolder folder;
    const std::string path = folder.Path("page.html");
    WriteBytes(path, "<p>  old  </p>");
    ASSERT_EQ(::link(path.c_str(), folder.Path("other.html").c_str()), 0);
    TextHolder holder;
    LoadTextFile(path, holder, Charset());
    StoreGroup group(Durability::Synced);
    group.Replace(path, "<p> new </p>", holder.Source());
    const std::vector<SaveOutcome> outcomes = group.Commit();
    ASSERT_EQ(outcomes.at(0).result, SaveResult::Stored);
    EXPECT_EQ(outcomes[0].other_names, 1u);
    EXPECT_EQ(ReadBytes(path), "<p> new </p>");
    EXPECT_EQ(ReadBytes(folder.Path("other.html")), "<p>  old  </p>");
    EXPECT_EQ(StatOf(path).st_nlink, 1u);
    EXPECT_EQ(NamesIn(folder.Root()), (std::vector<std::string>{"other.html", "page.html"}));
}

// Loading and storing the file at `path` are both refused: a copy an interrupted rewrite left
// says where the old content is.
void ExpectKeptFromUse(const std::string& path) {
    const std::string reason =
        "an interrupted save left the old content in page.html.tersanova-backup";
    try {
        TextHolder holder;
        LoadTextFile(path, holder, Charset());
        ADD_FAILURE() << "loaded";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Message(), "Cannot open file " + path);
        EXPECT_EQ(error.Reason(), reason);
    }
    try {
        SaveText(path, "x", std::nullopt, Durability::Synced);
        ADD_FAILURE() << "stored";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Reason(), reason);
    }
}

TEST(ReplaceStore, ACopyLeftByAnInterruptedRewriteKeepsTheFileFromUse) {
    TempFolder folder;
    const std::string path = folder.Path("page.html");
    WriteBytes(path, "<p>  half  ");
    WriteBytes(folder.Path("page.html.tersanova-backup"), "<p>  old  </p>");
    ExpectKeptFromUse(path);
    EXPECT_EQ(ReadBytes(path), "<p>  half  ");
    EXPECT_EQ(ReadBytes(folder.Path("page.html.tersanova-backup")), "<p>  old  </p>");
}

// The copy is looked for beside the file itself, where a path through a link reaches it: in the
// link's folder a copy of that name is no concern of the file's.
TEST(ReplaceStore, ACopyIsLookedForBesideTheFileALinkReaches) {
    TempFolder folder;
    MakeLinkedPage(folder, "<p>  half  ");
    WriteBytes(folder.Path("links/page.html.tersanova-backup"), "<p>  other  </p>");
    const std::string path = folder.Path("links/page.html");
    {
        TextHolder holder;
        LoadTextFile(path, holder, Charset());
        EXPECT_EQ(holder.Read(), "<p>  half  ");
    }
    std::filesystem::rename(folder.Root() / "links/page.html.tersanova-backup",
                            folder.Root() / "real/page.html.tersanova-backup");
    ExpectKeptFromUse(path);
    EXPECT_EQ(ReadBytes(folder.Path("real/page.html")), "<p>  half  ");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Root() / "links/page.html"));
}

// A file the user may write, in a folder the user may not: a new file cannot be made beside it,
// and the file is not rewritten in place either (a stop half way could not be undone).
TEST(ReplaceStore, AFolderThatTakesNoNewFileIsReportedWithItsReason) {
    TempFolder folder;
    const std::string path = folder.Path("page.html");
    WriteBytes(path, "<p>  old  </p>");
    const bool root = ::geteuid() == 0;
    // As the superuser, the store runs as an ordinary user who owns the file, not the folder.
    ASSERT_EQ(::chmod(folder.Root().c_str(), root ? 0755 : 0555), 0);
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    const int result = testing::RunInChild([&] {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return 2;
        }
        try {
            Store(path, "<p> new </p>");
        } catch (const EFCreateError& error) {
            return error.Reason() == "Permission denied" ? 0 : 3;
        }
        return 1;
    });
    ::chmod(folder.Root().c_str(), 0755);
    EXPECT_EQ(result, 0) << "1: stored, 2: no ordinary user, 3: another reason";
    EXPECT_EQ(ReadBytes(path), "<p>  old  </p>");
    EXPECT_EQ(NamesIn(folder.Root()), std::vector<std::string>{"page.html"});
}

// A reader that opens the page again and again while it is stored over and over sees one whole
// version each time, never a mix of two.
TEST(ReplaceStore, AReaderNeverSeesAMixedFile) {
    TempFolder folder;
    const std::string path = folder.Path("page.html");
    const std::string a(1 << 20, 'a');
    const std::string b(1 << 20, 'b');
    WriteBytes(path, a);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> mixed{0};
    std::thread reader([&] {
        while (!done) {
            const std::string seen = ReadBytes(path);
            mixed += seen == a || seen == b ? 0 : 1;
            ++reads;
        }
    });
    for (int i = 0; i < 40; ++i) {
        Store(path, i % 2 == 0 ? b : a, Durability::Unsynced);
    }
    done = true;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
}

// Another process appends a line every millisecond, opening the file for each, while the page is
// loaded and stored every few milliseconds, as a batch would: every line it wrote is in the file
// at the end (a store that would lose one is refused, or gives the old file its name back).
class ConcurrentAppender : public ::testing::TestWithParam<int> {};

TEST_P(ConcurrentAppender, LosesNoLine) {
    TempFolder folder;
    const std::string path = folder.Path("log.html");
    WriteBytes(path, "start\n");
    if (GetParam() == 2) {  // a hard-linked page gets a new file like any other
        ASSERT_EQ(::link(path.c_str(), folder.Path("other.html").c_str()), 0);
    }
    std::fflush(nullptr);
    const pid_t appender = ::fork();
    ASSERT_GE(appender, 0);
    if (appender == 0) {
        for (int i = 0; i < 400; ++i) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
            const std::string line = "line " + std::to_string(i) + "\n";
            if (fd < 0 ||
                ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                ::_exit(1);
            }
            ::close(fd);
            ::usleep(1000);
        }
        ::_exit(0);
    }
    int refused = 0;
    int stored = 0;
    int status = 0;
    while (::waitpid(appender, &status, WNOHANG) == 0) {
        try {
            TextHolder holder;
            LoadTextFile(path, holder, Charset());
            std::string text = holder.Read();
            std::erase(text, '\r');  // the store keeps the file's own line breaks
            SaveText(path, text, holder.Source(), Durability::Unsynced);
            ++stored;
        } catch (const EFCreateError&) {
            ++refused;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string left = ReadBytes(path);
    for (int i = 0; i < 400; ++i) {
        ASSERT_NE(left.find("line " + std::to_string(i) + "\n"), std::string::npos)
            << "line " << i << " lost; stored " << stored << ", refused " << refused;
    }
    EXPECT_GT(stored, 0);
}

INSTANTIATE_TEST_SUITE_P(Links, ConcurrentAppender, ::testing::Values(1, 2),
                         [](const auto& links) { return std::to_string(links.param) + "Names"; });

// A logger that keeps the file open for appending would go on writing to the old file once the
// new one has the name: the store is refused while it holds it, and the file stays.
TEST(ReplaceStore, AFileHeldOpenForWritingElsewhereIsRefused) {
    TempFolder folder;
    const std::string path = folder.Path("log.html");
    WriteBytes(path, "<p>  old  </p>");
    TextHolder holder;
    LoadTextFile(path, holder, Charset());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t logger = ::fork();
    ASSERT_GE(logger, 0);
    if (logger == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        if (fd < 0 || ::write(ready[1], "x", 1) != 1) {
            ::_exit(1);
        }
        ::pause();
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    try {
        SaveText(path, "<p> new </p>", holder.Source(), Durability::Unsynced);
        ADD_FAILURE() << "stored";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Reason(), "the file is open for writing in another program");
    }
    ::kill(logger, SIGKILL);
    ::waitpid(logger, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(ReadBytes(path), "<p>  old  </p>");
    EXPECT_EQ(NamesIn(folder.Root()), std::vector<std::string>{"log.html"});
}

}  // namespace
}  // namespace tersanova
