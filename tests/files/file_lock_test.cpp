#include "system/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <utility>

#include "other_process.h"
#include "system/file_descriptor.h"
#include "temp_folder.h"

namespace tersanova {
namespace {

using testing::LockHolder;
using testing::RunInChild;
using testing::TempFolder;
using testing::WriteBytes;

class FileLockTest : public ::testing::Test {
  protected:
    void SetUp() override { WriteBytes(path_, "x"); }
    FileDescriptor Open() { return OpenFile(path_.c_str(), O_RDWR); }

    TempFolder folder_;
    std::string path_ = folder_.Path("locked.txt");
};

struct LockPair {
    LockKind first;
    LockKind second;
    bool second_granted;
};

class TwoOpensOfOneFile : public FileLockTest, public ::testing::WithParamInterface<LockPair> {};

TEST_P(TwoOpensOfOneFile, ConflictEvenInOneProcess) {
    const FileDescriptor first = Open();
    const FileDescriptor second = Open();
    ASSERT_TRUE(TryLockFile(first.Get(), GetParam().first));
    EXPECT_EQ(TryLockFile(second.Get(), GetParam().second), GetParam().second_granted);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TwoOpensOfOneFile,
                         ::testing::Values(LockPair{LockKind::Shared, LockKind::Shared, true},
                                           LockPair{LockKind::Shared, LockKind::Exclusive, false},
                                           LockPair{LockKind::Exclusive, LockKind::Shared, false},
                                           LockPair{LockKind::Exclusive, LockKind::Exclusive,
                                                    false}));

TEST_F(FileLockTest, GoesWhenTheFileIsClosed) {
    {
        const FileDescriptor first = Open();
        ASSERT_TRUE(TryLockFile(first.Get(), LockKind::Exclusive));
    }
    const FileDescriptor second = Open();
    EXPECT_TRUE(TryLockFile(second.Get(), LockKind::Exclusive));
}

TEST_F(FileLockTest, KeepsOutAnotherProcess) {
    const FileDescriptor mine = Open();
    ASSERT_TRUE(TryLockFile(mine.Get(), LockKind::Shared));
    const auto try_in_child = [&](LockKind kind) {
        return RunInChild([&] {
            const FileDescriptor theirs = OpenFile(path_.c_str(), O_RDWR);
            return TryLockFile(theirs.Get(), kind) ? 1 : 0;
        });
    };
    EXPECT_EQ(try_in_child(LockKind::Shared), 1);
    EXPECT_EQ(try_in_child(LockKind::Exclusive), 0);
}

// A program that locks with flock sees our lock too.
TEST_F(FileLockTest, KeepsOutAnotherProcessThatLocksTheWholeFile) {
    const FileDescriptor mine = Open();
    ASSERT_TRUE(TryLockFile(mine.Get(), LockKind::Shared));
    const auto flock_in_child = [&](int operation) {
        return RunInChild([&] {
            const FileDescriptor theirs = OpenFile(path_.c_str(), O_RDWR);
            return ::flock(theirs.Get(), operation | LOCK_NB) == 0 ? 1 : 0;
        });
    };
    EXPECT_EQ(flock_in_child(LOCK_SH), 1);
    EXPECT_EQ(flock_in_child(LOCK_EX), 0);
}

// The way told once for a file system (as a store does for its files) locks as looked at each
// time: here whole-file locks are apart, and one is taken too. Told they are record locks, only the
// record lock is taken, and it alone keeps another process out.
TEST_F(FileLockTest, TakesTheWholeFileLockOnlyWhereItIsApart) {
    const FileDescriptor probe = Open();
    ASSERT_EQ(WholeFileLocksOf(probe.Get()), WholeFileLocks::Apart);
    struct Case {
        WholeFileLocks way;
        int their_flock;  // 1 when another process's exclusive flock is granted
    };
    for (const Case& c :
         {Case{WholeFileLocksOf(probe.Get()), 0}, Case{WholeFileLocks::AsRecordLocks, 1}}) {
        const FileDescriptor mine = Open();
        ASSERT_TRUE(TryLockFile(mine.Get(), LockKind::Exclusive, c.way));
        EXPECT_EQ(RunInChild([&] {
                      const FileDescriptor theirs = OpenFile(path_.c_str(), O_RDWR);
                      return ::flock(theirs.Get(), LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
                  }),
                  c.their_flock);
        EXPECT_EQ(RunInChild([&] {
                      const FileDescriptor theirs = OpenFile(path_.c_str(), O_RDWR);
                      return TryLockFile(theirs.Get(), LockKind::Shared) ? 1 : 0;
                  }),
                  0);
    }
}

TEST_F(FileLockTest, IsKeptOutByAnotherProcess) {
    const FileDescriptor mine = Open();
    {
        const LockHolder other(path_, F_RDLCK);
        EXPECT_TRUE(TryLockFile(mine.Get(), LockKind::Shared));
        EXPECT_FALSE(TryLockFile(mine.Get(), LockKind::Exclusive));
    }
    EXPECT_TRUE(TryLockFile(mine.Get(), LockKind::Exclusive));
}

TEST(FileDescriptorTest, ClosesWhenItGoes) {
    int fd;
    {
        FileDescriptor file = OpenFile("/dev/null", O_RDONLY);
        ASSERT_TRUE(file.IsOpen());
        fd = file.Get();
        const FileDescriptor moved = std::move(file);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(moved.Get(), fd);
        EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    }
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

}  // namespace
}  // namespace tersanova
