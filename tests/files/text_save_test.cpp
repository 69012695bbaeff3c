#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "files/store_group.h"
#include "files/text_file.h"
#include "other_process.h"
#include "save_text.h"
#include "support/notation.h"
#include "system/exceptions.h"
#include "temp_folder.h"

namespace tersanova {
namespace {

using testing::Bytes;
using testing::LockCase;
using testing::LockHolder;
using testing::ReadBytes;
using testing::RunInChild;
using testing::StatOf;
using testing::TempFolder;
using testing::WriteBytes;

class SaveTextTest : public ::testing::Test {
  protected:
    void Save(const std::string& path, const Text& text) {
        SaveText(path, text, std::nullopt, Durability::Synced);
    }

    template <typename Error>
    void ExpectRefused(const std::string& path, const std::string& message) {
        try {
            Save(path, "new");
            ADD_FAILURE() << "saved " << path;
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), message);
        }
    }

    TempFolder folder_;
};

struct SaveCase {
    const char* before;
    const char* text;
};

class SaveBytes : public SaveTextTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveBytes, LeavesExactlyTheHoldersBytes) {
    const std::string path = folder_.Path("page.html");
    WriteBytes(path, Bytes(GetParam().before));
    Save(path, Bytes(GetParam().text));
    EXPECT_EQ(ReadBytes(path), Bytes(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Files, SaveBytes,
                         ::testing::Values(SaveCase{"∅", "∅"}, SaveCase{"old text", "∅"},
                                           SaveCase{"∅", "abc"}, SaveCase{"a␍␊b", "a␍␊b·"},
                                           SaveCase{"longer old text", "short"},
                                           SaveCase{"xyz", "abc"}, SaveCase{"x", "\x80\xff⇥␍␊␊␍"}));

TEST_F(SaveTextTest, ShortTextOverALongFileLeavesOnlyTheText) {
    const std::string path = folder_.Path("big.html");
    WriteBytes(path, std::string(10 * 1024, 'o'));
    Save(path, "abc");
    EXPECT_EQ(ReadBytes(path), "abc");
}

TEST_F(SaveTextTest, CreatesAMissingFile) {
    const std::string path = folder_.Path("new.html");
    Save(path, "abc");
    EXPECT_EQ(ReadBytes(path), "abc");
}

// A hard-linked file is stored as a new file under the name given, as sed -i or an editor would:
// the other name keeps the old bytes. A symbolic link stays a link to the stored file.
TEST_F(SaveTextTest, GivesAHardLinkedFileANewFileAndKeepsSymbolicLinks) {
    const std::string path = folder_.Path("page.html");
    const std::string link = folder_.Path("hard-link.html");
    const std::string symlink = folder_.Path("sym-link.html");
    WriteBytes(path, "old content");
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    std::filesystem::create_symlink("page.html", symlink);
    const struct stat before = StatOf(path);

    Save(path, "new");
    Save(symlink, "newer");

    const struct stat after = StatOf(path);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_nlink, 1u);
    EXPECT_EQ(ReadBytes(path), "newer");
    EXPECT_EQ(ReadBytes(link), "old content");
    EXPECT_EQ(StatOf(link).st_ino, before.st_ino);
    EXPECT_TRUE(std::filesystem::is_symlink(symlink));
}

TEST_F(SaveTextTest, RefusesAReadOnlyFileThatLoadsNormally) {
    const std::string path = folder_.Path("read-only.html");
    WriteBytes(path, "keep");
    ::chmod(path.c_str(), 0444);
    TextHolder holder;
    LoadTextFile(path, holder, Charset::SingleByte());
    EXPECT_EQ(holder.Read(), "keep");
    ExpectRefused<EFCreateError>(path, "Cannot create file " + path);
    EXPECT_EQ(ReadBytes(path), "keep");
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0444u);
}

TEST_F(SaveTextTest, RefusesWhatCannotBeOpenedForWriting) {
    WriteBytes(folder_.Path("here.txt"), "x");
    ::mkfifo(folder_.Path("pipe").c_str(), 0644);
    std::filesystem::create_symlink("nowhere.html", folder_.Path("dangling.html"));
    for (const std::string& path :
         {folder_.Path("no/such/folder.html"), folder_.Root().string(), folder_.Path("pipe"),
          folder_.Path("dangling.html"), folder_.Path("here.txt/x"), std::string()}) {
        SCOPED_TRACE(path);
        ExpectRefused<EFCreateError>(path, "Cannot create file " + path);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("no")));
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("nowhere.html")));
    EXPECT_EQ(ReadBytes(folder_.Path("here.txt")), "x");
    const std::string with_nul = folder_.Path("here.txt") + std::string(1, '\0') + "x";
    ExpectRefused<EFCreateError>(with_nul, "Cannot create file " + with_nul);
    EXPECT_EQ(ReadBytes(folder_.Path("here.txt")), "x");
}

class SaveWhileLocked : public SaveTextTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(SaveWhileLocked, FailsWhileAnotherProgramHoldsTheFile) {
    const std::string path = folder_.Path("shared.html");
    WriteBytes(path, "keep");
    {
        LockHolder other(path, GetParam().type, GetParam().style);
        ExpectRefused<EFCreateError>(path, "Cannot create file " + path);
        EXPECT_EQ(ReadBytes(path), "keep");
    }
    Save(path, "new");  // the lock went with the other program
    EXPECT_EQ(ReadBytes(path), "new");
}

INSTANTIATE_TEST_SUITE_P(Locks, SaveWhileLocked, ::testing::ValuesIn(testing::kEveryLock));

// A save whose write fails part way, forced by a file size limit in a child process.
struct FailedWriteCase {
    std::size_t before;
    std::size_t text;
    rlim_t limit;
};

void PrintTo(const FailedWriteCase& c, std::ostream* out) {
    *out << c.before << " bytes overwritten by " << c.text << ", limit " << c.limit;
}

class SaveWithFailingWrite : public SaveTextTest,
                             public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(SaveWithFailingWrite, LeavesTheEarlierContentWhole) {
    const std::string path = folder_.Path("page.html");
    std::string before;
    for (std::size_t i = 0; i < GetParam().before; ++i) {
        before += static_cast<char>('a' + i % 26);
    }
    WriteBytes(path, before);
    const int result = RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit { GetParam().limit, GetParam().limit };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SaveText(path, Text(GetParam().text, 'N'), std::nullopt, Durability::Synced);
        } catch (const EWriteError& error) {
            return error.Message() == "Stream write error" ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(path), before);
}

INSTANTIATE_TEST_SUITE_P(Limits, SaveWithFailingWrite,
                         ::testing::Values(FailedWriteCase{10, 100, 50},  // fails past the old end
                                           FailedWriteCase{100, 200, 150},
                                           FailedWriteCase{100, 150, 80},  // fails inside it
                                           FailedWriteCase{100, 150, 0},   // writes nothing
                                           FailedWriteCase{0, 100, 40}));

TEST_F(SaveTextTest, LeavesNoFileBehindWhenWritingANewOneFails) {
    const std::string path = folder_.Path("new.html");
    const int result = RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit { 10, 10 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            SaveText(path, Text(100, 'N'), std::nullopt, Durability::Synced);
        } catch (const EWriteError&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SaveTextTest, StoresALargeFileWithoutACopyOfItInMemory) {
    // The old content is kept in a backup file, never in memory: a store needs no more memory
    // than the text it stores.
    const std::string path = folder_.Path("big.html");
    WriteBytes(path, "keep me");
    constexpr std::size_t kSize = 32u << 20;
    std::filesystem::resize_file(path, kSize);
    const int result = RunInChild([&] {
        const TextHolder holder(Text(kSize - 1, 'N'));
        testing::LimitAddressSpace(16u << 20);
        try {
            SaveText(path, holder.Read(), holder.Source(), Durability::Synced);
        } catch (const Exception&) {
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::filesystem::file_size(path), kSize - 1);
    EXPECT_EQ(ReadBytes(path), Text(kSize - 1, 'N'));
}

}  // namespace
}  // namespace tersanova
