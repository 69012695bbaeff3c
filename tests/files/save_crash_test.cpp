// Stores that are stopped part way, by real signals in real child processes: afterwards every
// file holds its old bytes or its new ones, and the next store leaves nothing beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "engine/filter_markup.h"
#include "files/store_group.h"
#include "files/text_file.h"
#include "other_process.h"
#include "save_text.h"
#include "system/exceptions.h"
#include "system/held_signals.h"
#include "temp_folder.h"

namespace tersanova {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// What the program left in a folder: its temporary files and copies.
std::vector<std::string> LeftoversIn(const std::filesystem::path& folder) {
    std::vector<std::string> found = testing::NamesIn(folder);
    std::erase_if(
        found, [](const std::string& name) { return name.find("tersanova") == std::string::npos; });
    return found;
}

std::string Page(std::size_t bytes) {
    std::string page;
    while (page.size() < bytes) {
        page += "<p>  some   text " + std::to_string(page.size()) + "</p>\r\n<!-- note -->\r\n";
    }
    return page;
}

// Loads the file, compresses it and stores it back, as both programs do.
void CompressInPlace(const std::string& path, Durability durability) {
    TextHolder holder;
    LoadTextFile(path, holder, Charset());
    const std::optional<FileIdentity> source = holder.Source();
    const Text compressed = FilterMarkup(holder.Read());
    SaveText(path, compressed, source, durability);
}

// Kills a child that compresses a large page at random moments, and sorts what each kill left.
class RandomKills : public ::testing::TestWithParam<Durability> {};

TEST_P(RandomKills, NeverLeaveADamagedFile) {
    int trials = 20;
    if (const char* asked = std::getenv("TERSANOVA_KILL_TRIALS")) {
        trials = std::atoi(asked);
    }
    TempFolder folder;
    const std::string path = folder.Path("page.html");
    const std::string old_content = Page(8 << 20);
    const std::string new_content = FilterMarkup(old_content);
    WriteBytes(path, old_content);

    // How long one whole run takes, to spread the kills over it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(testing::RunInChild([&] {
                  CompressInPlace(path, GetParam());
                  return 0;
              }),
              0);
    const auto whole = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(ReadBytes(path) == new_content);

    std::mt19937 random(20261216);
    int untouched = 0, stored = 0, left_behind = 0, finished = 0;
    for (int trial = 0; trial < trials; ++trial) {
        WriteBytes(path, old_content);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                CompressInPlace(path, GetParam());
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        std::uniform_int_distribution<long long> at(
            0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count() * 12 / 10);
        std::this_thread::sleep_for(std::chrono::microseconds(at(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        finished += WIFEXITED(status) ? 1 : 0;
        const std::string left = ReadBytes(path);
        ASSERT_TRUE(left == old_content || left == new_content) << "trial " << trial;
        (left == old_content ? untouched : stored) += 1;
        // The next store over the file leaves nothing of the stopped one behind.
        left_behind += LeftoversIn(folder.Root()).empty() ? 0 : 1;
        if (left == old_content) {
            CompressInPlace(path, GetParam());
            ASSERT_TRUE(ReadBytes(path) == new_content);
            ASSERT_TRUE(LeftoversIn(folder.Root()).empty()) << "trial " << trial;
        }
    }
    std::cout << "kills: " << trials << ", old untouched " << untouched << ", new stored " << stored
              << " (" << finished << " before the kill), a temporary name left " << left_behind
              << ", damaged 0\n";
}

INSTANTIATE_TEST_SUITE_P(Durability, RandomKills,
                         ::testing::Values(Durability::Synced, Durability::Unsynced));

// A writer that waits on a FIFO must still be waiting after a load or store refused it, whether
// the path names the FIFO itself or a link to it.
TEST(RefusedByType, AFifoIsNeverOpened) {
    TempFolder folder;
    const std::string fifo = folder.Path("pipe.html");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("pipe.html", folder.Path("link.html"));
    std::fflush(nullptr);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = ::open(fifo.c_str(), O_WRONLY);  // waits for a reader
        ::_exit(fd >= 0 && ::write(fd, "x", 1) == 1 ? 0 : 1);
    }
    for (const std::string& path : {fifo, folder.Path("link.html")}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(
            {
                TextHolder holder;
                LoadTextFile(path, holder, Charset());
            },
            EFOpenError);
        EXPECT_THROW(SaveText(path, "new", std::nullopt, Durability::Synced), EFCreateError);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the writer got through";
    ::kill(writer, SIGKILL);
    ::waitpid(writer, &status, 0);
}

// A FIFO that takes the page's name while its store waits in the group is never opened either:
// neither for the swap (by the name, where /proc is missing) nor by anything after.
TEST(RefusedByType, AFifoThatTookTheNameWhileTheStoreWaitedIsNeverOpened) {
    const auto store_over_a_fifo = [] {
        TempFolder folder;
        const std::string path = folder.Path("page.html");
        WriteBytes(path, "<p>  old  </p>");
        TextHolder holder;
        LoadTextFile(path, holder, Charset());
        StoreGroup group(Durability::Synced);
        group.Replace(path, "<p> new </p>", holder.Source());
        if (::unlink(path.c_str()) != 0 || ::mkfifo(path.c_str(), 0600) != 0) {
            return 2;
        }
        std::fflush(nullptr);
        const pid_t writer = ::fork();
        if (writer == 0) {
            const int fd = ::open(path.c_str(), O_WRONLY);  // waits for a reader
            ::_exit(fd >= 0 && ::write(fd, "x", 1) == 1 ? 0 : 1);
        }
        const bool refused = group.Commit().front().result == SaveResult::Failed;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int status = 0;
        const bool waiting = ::waitpid(writer, &status, WNOHANG) == 0;
        ::kill(writer, SIGKILL);
        ::waitpid(writer, &status, 0);
        return !refused ? 3 : !waiting ? 4 : 0;
    };
    EXPECT_EQ(store_over_a_fifo(), 0);
    if (::geteuid() == 0) {
        EXPECT_EQ(testing::RunInChildWithoutProc(store_over_a_fifo), 0) << "without /proc";
    }
}

}  // namespace
}  // namespace tersanova
