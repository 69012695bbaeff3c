// What a store leaves and takes away beside the page: leftovers of stopped runs go from the
// folder whichever page they were for, but only files that carry the program's mark and that no
// running store holds; a user's file with a look-alike name stays. What the old file was beside
// its bytes (inode flags) goes to the new one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "files/store_group.h"
#include "files/text_file.h"
#include "save_text.h"
#include "temp_folder.h"

namespace tersanova {
namespace {

using testing::NamesIn;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

void Store(const std::string& path, const std::string& text) {
    TextHolder holder;
    LoadTextFile(path, holder, Charset());
    SaveText(path, text, holder.Source(), Durability::Synced);
}

bool Mark(const std::string& path) {
    return ::setxattr(path.c_str(), "user.tersanova.temporary", "1", 1, 0) == 0;
}

TEST(StoreLeftovers, OnlyMarkedUnheldFilesGoWhicheverPageTheyWereFor) {
    TempFolder folder;
    const std::string stale = folder.Path(".other.html.1a2b3c4d.tersanova-tmp");
    const std::string held = folder.Path(".third.html.5e6f7a8b.tersanova-tmp");
    const std::string users = folder.Path(".page.html.00000000.tersanova-tmp");
    WriteBytes(stale, "<?php secret(); ?>");
    WriteBytes(held, "in use");
    WriteBytes(users, "the user's own");
    if (!Mark(stale) || !Mark(held)) {
        GTEST_SKIP() << "no user extended attributes here";
    }
    const int holder = ::open(held.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_SH), 0);  // a run that is storing it
    WriteBytes(folder.Path("page.html"), "<p>  old  </p>");

    Store(folder.Path("page.html"), "<p> new </p>");
    ::close(holder);

    EXPECT_EQ(ReadBytes(folder.Path("page.html")), "<p> new </p>");
    EXPECT_EQ(NamesIn(folder.Root()),
              (std::vector<std::string>{".page.html.00000000.tersanova-tmp",
                                        ".third.html.5e6f7a8b.tersanova-tmp", "page.html"}));
    EXPECT_EQ(ReadBytes(users), "the user's own");
}

TEST(StoreLeftovers, TheNewFileKeepsTheOldOnesInodeFlagsAndNoMark) {
    TempFolder folder;
    const std::string path = folder.Path("page.html");
    WriteBytes(path, "<p>  old  </p>");
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        int flags = 0;
        const bool set =
            ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
            (flags |= FS_NODUMP_FL | FS_NOATIME_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        ::close(fd);
        if (!set) {
            GTEST_SKIP() << "no inode flags here";
        }
    }
    Store(path, "<p> new </p>");
    const int fd = ::open(path.c_str(), O_RDONLY);
    int flags = 0;
    ASSERT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
    char value[8];
    EXPECT_LT(::fgetxattr(fd, "user.tersanova.temporary", value, sizeof value), 0);
    ::close(fd);
    EXPECT_EQ(flags & (FS_NODUMP_FL | FS_NOATIME_FL), FS_NODUMP_FL | FS_NOATIME_FL);
    EXPECT_EQ(ReadBytes(path), "<p> new </p>");
}

}  // namespace
}  // namespace tersanova
