// Stores that are stopped part way, by real signals in real child processes: afterwards every
// file is whole, or its old content comes back on the next load, and nothing is left beside it.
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
#include "files/save_backup.h"
#include "files/save_group.h"
#include "files/text_file.h"
#include "other_process.h"
#include "system/exceptions.h"
#include "system/held_signals.h"
#include "temp_folder.h"

namespace tersanova {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The hidden backups in a folder.
std::vector<std::string> BackupsIn(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".tersanova-")) {
            found.push_back(entry.path().string());
        }
    }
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

SaveStep stop_at = SaveStep::BackupMade;

struct StopCase {
    SaveStep step;
    bool longer;  // the new text is longer than the old
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << (c.step == SaveStep::BackupMade        ? "backup made"
             : c.step == SaveStep::PageHalfWritten ? "half written"
                                                   : "written")
         << (c.longer ? ", longer text" : ", shorter text");
}

class StoreKilledAt : public ::testing::TestWithParam<StopCase> {
  protected:
    TempFolder folder_;
};

TEST_P(StoreKilledAt, LeavesTheOldContentForTheNextLoad) {
    const std::string path = folder_.Path("page.html");
    const std::string old_content = Page(64 << 10);
    const std::string new_content =
        GetParam().longer ? std::string(old_content.size() * 2, 'N') : FilterMarkup(old_content);
    WriteBytes(path, old_content);
    const struct stat before = testing::StatOf(path);
    stop_at = GetParam().step;
    const int result = testing::RunInChild([&] {
        SetSaveStepHook([](SaveStep step) {
            if (step == stop_at) {
                ::raise(SIGKILL);
            }
        });
        TextHolder holder;
        LoadTextFile(path, holder, Charset());
        holder.Put(new_content);
        SaveTextFile(path, holder);
        return 0;
    });
    ASSERT_EQ(result, -1) << "the child was not stopped";
    ASSERT_EQ(BackupsIn(folder_.Root()).size(), 1u);
    if (GetParam().step == SaveStep::PageHalfWritten) {
        const std::string left = ReadBytes(path);
        EXPECT_TRUE(left != old_content && left != new_content) << "the file is not half written";
    }

    TextHolder holder;
    LoadTextFile(path, holder, Charset());
    EXPECT_TRUE(holder.Read() == old_content);
    EXPECT_TRUE(ReadBytes(path) == old_content);
    EXPECT_TRUE(BackupsIn(folder_.Root()).empty());
    const struct stat after = testing::StatOf(path);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

INSTANTIATE_TEST_SUITE_P(Steps, StoreKilledAt,
                         ::testing::Values(StopCase{SaveStep::BackupMade, false},
                                           StopCase{SaveStep::PageHalfWritten, false},
                                           StopCase{SaveStep::PageWritten, false},
                                           StopCase{SaveStep::BackupMade, true},
                                           StopCase{SaveStep::PageHalfWritten, true},
                                           StopCase{SaveStep::PageWritten, true}));

TEST(StoreKilledAt, AGroupLeavesEveryFileRestorable) {
    TempFolder folder;
    std::vector<std::string> paths;
    const std::string old_content = Page(32 << 10);
    for (int i = 0; i < 5; ++i) {
        paths.push_back(folder.Path("page" + std::to_string(i) + ".html"));
        WriteBytes(paths.back(), old_content);
    }
    const int result = testing::RunInChild([&] {
        SetSaveStepHook([](SaveStep step) {
            static int halves = 0;
            if (step == SaveStep::PageHalfWritten && ++halves == 3) {
                ::raise(SIGKILL);  // two files written, the third half written
            }
        });
        SaveGroup group(Durability::Synced);
        for (const std::string& path : paths) {
            TextHolder holder;
            LoadTextFile(path, holder, Charset());
            group.Add(path, FilterMarkup(holder.Read()), holder.Source());
        }
        group.Commit();
        return 0;
    });
    ASSERT_EQ(result, -1);
    EXPECT_EQ(BackupsIn(folder.Root()).size(), paths.size());
    for (const std::string& path : paths) {
        TextHolder holder;
        LoadTextFile(path, holder, Charset());
        EXPECT_TRUE(holder.Read() == old_content) << path;
    }
    EXPECT_TRUE(BackupsIn(folder.Root()).empty());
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
    int untouched = 0, stored = 0, restored = 0, finished = 0;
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
        const bool backup_left = !BackupsIn(folder.Root()).empty();
        const std::string left = ReadBytes(path);
        if (!backup_left) {
            ASSERT_TRUE(left == old_content || left == new_content) << "trial " << trial;
            (left == old_content ? untouched : stored) += 1;
            continue;
        }
        TextHolder holder;
        LoadTextFile(path, holder, Charset());
        ASSERT_TRUE(holder.Read() == old_content) << "trial " << trial;
        ASSERT_TRUE(BackupsIn(folder.Root()).empty());
        ++restored;
    }
    std::cout << "kills: " << trials << ", old untouched " << untouched << ", new stored " << stored
              << " (" << finished << " before the kill), restored from the backup " << restored
              << ", damaged 0\n";
}

INSTANTIATE_TEST_SUITE_P(Durability, RandomKills,
                         ::testing::Values(Durability::Synced, Durability::Unsynced));

// A writer that waits on a FIFO must still be waiting after a load or store refused it.
TEST(RefusedByType, AFifoIsNeverOpened) {
    TempFolder folder;
    const std::string path = folder.Path("pipe.html");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::fflush(nullptr);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY);  // waits for a reader
        ::_exit(fd >= 0 && ::write(fd, "x", 1) == 1 ? 0 : 1);
    }
    EXPECT_THROW(
        {
            TextHolder holder;
            LoadTextFile(path, holder, Charset());
        },
        EFOpenError);
    EXPECT_THROW(SaveTextFile(path, TextHolder("new")), EFCreateError);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the writer got through";
    ::kill(writer, SIGKILL);
    ::waitpid(writer, &status, 0);
}

}  // namespace
}  // namespace tersanova
