// The system layer's plumbing that the files and the command build on: folders made as
// "mkdir -p" does, whole reads and writes on pipes, and truncation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "system/file_descriptor.h"
#include "system/make_folders.h"

namespace tersanova {
namespace {

class MakeFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/tersanova-folders-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        root_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::string root_;
};

TEST_F(MakeFoldersTest, MakesWhatIsMissingAndTakesWhatIsThere) {
    struct Case {
        const char* path;  // below the root
        bool made;
        int error;  // when not made
    };
    std::ofstream(root_ + "/file") << "x";
    const Case cases[] = {
        {"a/b/c", true, 0},       {"a/b/c", true, 0},  // there already
        {"a//d/", true, 0},                            // doubled and trailing slashes
        {"file", false, ENOTDIR}, {"file/below", false, ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = root_ + "/" + c.path;
        errno = 0;
        EXPECT_EQ(MakeFolders(path), c.made);
        if (c.made) {
            EXPECT_TRUE(std::filesystem::is_directory(path));
        } else {
            EXPECT_EQ(errno, c.error);
        }
    }
}

TEST(PipeReadsAndWrites, MoveEveryByteAcrossPartialTransfers) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    FileDescriptor reader(ends[0]);
    FileDescriptor writer(ends[1]);
    // Larger than a pipe holds: the write goes on in pieces while the reader takes them.
    const std::string bytes(1 << 20, 'p');
    std::string got(bytes.size() + 1, '\0');
    ssize_t read = -1;
    std::thread reading([&] { read = ReadOn(reader.Get(), got.data(), got.size()); });
    EXPECT_EQ(WriteOn(writer.Get(), bytes.data(), bytes.size()), bytes.size());
    writer = FileDescriptor();  // the end of the text
    reading.join();
    ASSERT_EQ(read, static_cast<ssize_t>(bytes.size()));
    got.resize(bytes.size());
    EXPECT_EQ(got, bytes);
}

TEST(Truncate, CutsAndFailsWithTheReason) {
    char name[] = "/tmp/tersanova-truncate-XXXXXX";
    FileDescriptor file(::mkstemp(name));
    ASSERT_TRUE(file.IsOpen());
    ::unlink(name);
    ASSERT_EQ(WriteAt(file.Get(), "0123456789", 10, 0), 10u);
    EXPECT_TRUE(Truncate(file.Get(), 4));
    EXPECT_EQ(::lseek(file.Get(), 0, SEEK_END), 4);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    FileDescriptor reader(ends[0]);
    FileDescriptor writer(ends[1]);
    EXPECT_FALSE(Truncate(writer.Get(), 0));
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
}  // namespace tersanova
