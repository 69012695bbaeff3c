// Loading what a descriptor gives (standard input, a pipe) into the holder: the same checks and
// line breaks as a file's load, read from where the descriptor stands.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "files/text_file.h"
#include "system/exceptions.h"
#include "temp_folder.h"

namespace tersanova {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

// Loads the bytes as they come through a pipe, written by another thread.
Text LoadThroughPipe(const std::string& bytes, const Charset& charset = Charset::SingleByte()) {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = ::write(ends[1], bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        ::close(ends[1]);
    });
    TextHolder holder("earlier");
    try {
        LoadTextFromDescriptor(ends[0], kStandardInputName, holder, charset);
    } catch (...) {
        writer.join();
        ::close(ends[0]);
        throw;
    }
    writer.join();
    ::close(ends[0]);
    return holder.Read();
}

TEST(LoadTextFromDescriptor, NormalisesLineBreaksAsAFilesLoadDoes) {
    EXPECT_EQ(LoadThroughPipe(""), "");
    EXPECT_EQ(LoadThroughPipe("a\nb\rc\r\nd\n\r"), "a\r\nb\r\nc\r\nd\r\n\r\n");
    // More than one read's worth, in pieces the pipe cuts where it likes.
    std::string big;
    for (int i = 0; i < 100000; ++i) big += "line\n";
    std::string expected;
    for (int i = 0; i < 100000; ++i) expected += "line\r\n";
    EXPECT_EQ(LoadThroughPipe(big), expected);
}

TEST(LoadTextFromDescriptor, RefusesNulBytesNamingTheInput) {
    try {
        LoadThroughPipe(std::string("a\0b", 3));
        ADD_FAILURE() << "loaded";
    } catch (const EInvalidOperation& error) {
        EXPECT_EQ(error.Message(), "File - contains NUL bytes");
    }
}

TEST(LoadTextFromDescriptor, ReadsARegularFileFromWhereItStands) {
    TempFolder folder;
    const std::string path = folder.Path("input.txt");
    WriteBytes(path, "skipped\nkept\n");
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 8, SEEK_SET), 8);
    TextHolder holder;
    LoadTextFromDescriptor(fd, kStandardInputName, holder, Charset::SingleByte());
    ::close(fd);
    EXPECT_EQ(holder.Read(), "kept\r\n");
}

TEST(LoadTextFromDescriptor, AFailedReadLeavesTheHolderAndSaysSo) {
    TempFolder folder;
    const std::string path = folder.Path("output.txt");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    TextHolder holder("earlier");
    try {
        LoadTextFromDescriptor(fd, kStandardInputName, holder, Charset::SingleByte());
        ADD_FAILURE() << "read a descriptor open for writing only";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Cannot read standard input");
    }
    ::close(fd);
    EXPECT_EQ(holder.Read(), "earlier");
}

}  // namespace
}  // namespace tersanova
