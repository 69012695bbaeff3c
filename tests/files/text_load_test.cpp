#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "files/text_file.h"
#include "other_process.h"
#include "support/normalised.h"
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
using testing::TempFolder;
using testing::WriteBytes;

class LoadTextFileTest : public ::testing::Test {
  protected:
    // Loads path into a holder that already holds something, so a failed load shows whether it
    // left the holder alone.
    Text Load(const std::string& path, const Charset& charset = Charset::SingleByte()) {
        holder_.Put("earlier");
        LoadTextFile(path, holder_, charset);
        return holder_.Read();
    }

    template <typename Error>
    void ExpectRefused(const std::string& path, const std::string& message) {
        try {
            Load(path);
            ADD_FAILURE() << "loaded " << path;
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), message);
        }
        EXPECT_EQ(holder_.Read(), "earlier");
    }

    TempFolder folder_;
    TextHolder holder_;
};

struct LoadCase {
    const char* file;
    const char* text;
};

class LoadBytes : public LoadTextFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadBytes, GivesTheFileWithCrLfLineBreaks) {
    const std::string path = folder_.Path("page.html");
    const std::string file = Bytes(GetParam().file);
    WriteBytes(path, file);
    EXPECT_EQ(Load(path), Bytes(GetParam().text));
    EXPECT_EQ(ReadBytes(path), file);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadBytes,
                         ::testing::Values(LoadCase{"∅", "∅"}, LoadCase{"a␊b", "a␍␊b"},
                                           LoadCase{"a␍b", "a␍␊b"}, LoadCase{"a␍␊b", "a␍␊b"},
                                           LoadCase{"a␊␍b", "a␍␊␍␊b"}, LoadCase{"a␍␍␊b", "a␍␊␍␊b"},
                                           LoadCase{"<p>a</p>", "<p>a</p>"}, LoadCase{"a␊", "a␍␊"},
                                           LoadCase{"a␍␊b␍␊", "a␍␊b␍␊"},
                                           LoadCase{"\x80\xfe\xff⇥\xa0⇥", "\x80\xfe\xff⇥\xa0⇥"},
                                           LoadCase{"\xef\xbb\xbfx␊", "\xef\xbb\xbfx␍␊"}));

TEST_F(LoadTextFileTest, KeepsDoubleByteCharactersWhole) {
    const std::string path = folder_.Path("gbk.txt");
    // 0x81 is a lead byte in GBK: the LF after it is its second byte, not a line break.
    WriteBytes(path, "\x81\n\n");
    EXPECT_EQ(Load(path, Charset::FromLocale("zh_CN.GBK")), "\x81\n\r\n");
    EXPECT_EQ(Load(path, Charset::SingleByte()), "\x81\r\n\r\n");
}

TEST_F(LoadTextFileTest, ReadsToTheEndWhateverSizeTheFileClaims) {
    // Such kernel files claim a size of 0 and still hold text.
    const std::string path = "/proc/version";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(Load(path), testing::Normalised(bytes, Charset::SingleByte()));
}

TEST_F(LoadTextFileTest, ReadsALargeFileWhole) {
    const std::string path = folder_.Path("large.txt");
    std::string file;
    for (int i = 0; i < 100000; ++i) {
        file += "line\n";
    }
    WriteBytes(path, file);
    const Text text = Load(path);
    EXPECT_EQ(text.size(), 600000u);
    EXPECT_EQ(text.substr(text.size() - 12), "line\r\nline\r\n");
}

TEST_F(LoadTextFileTest, NormalisesLongAndShortLinesAlike) {
    // Long lines leave room to normalise in the buffer the file was read into; lines of a few
    // bytes need a buffer of their own; CR LF files need nothing.
    for (const char* line : {"a line of text long enough to be normalised in place\n", "x\n", "\r",
                             "a line that ends as it should\r\n"}) {
        std::string file;
        while (file.size() < 300000) file += line;
        const std::string path = folder_.Path("lines.txt");
        WriteBytes(path, file);
        EXPECT_EQ(Load(path), testing::Normalised(file, Charset::SingleByte())) << line;
    }
}

TEST_F(LoadTextFileTest, RefusesWhatCannotBeOpened) {
    WriteBytes(folder_.Path("here.txt"), "x");
    ::mkfifo(folder_.Path("pipe").c_str(), 0644);
    for (const std::string& path :
         {folder_.Path("missing.html"), folder_.Path("no/such/folder.html"),
          folder_.Root().string(), folder_.Path("pipe"), folder_.Path("here.txt/"),
          std::string()}) {
        SCOPED_TRACE(path);
        ExpectRefused<EFOpenError>(path, "Cannot open file " + path);
    }
    const std::string with_nul = folder_.Path("here.txt") + std::string(1, '\0') + "x";
    ExpectRefused<EFOpenError>(with_nul, "Cannot open file " + with_nul);
    try {
        Load(folder_.Path("pipe"));
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Reason(), "not a regular file");
    }
}

TEST_F(LoadTextFileTest, KeepsThePathAsPassed) {
    WriteBytes(folder_.Path("a.txt"), "x");
    const std::string path = folder_.Path("./sub/../missing.txt");
    ExpectRefused<EFOpenError>(path, "Cannot open file " + path);
    EXPECT_EQ(Load(folder_.Path("./a.txt")), "x");
}

TEST_F(LoadTextFileTest, RefusesAFileWithoutTheRightToRead) {
    std::filesystem::permissions(folder_.Root(), std::filesystem::perms(0755));
    const std::string path = folder_.Path("secret.txt");
    WriteBytes(path, "secret");
    ::chmod(path.c_str(), 0200);
    const int result = RunInChild([&] {
        // The superuser reads everything: step down to an ordinary user first.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return 10;
        }
        TextHolder holder;
        try {
            LoadTextFile(path, holder, Charset::SingleByte());
        } catch (const EFOpenError& error) {
            return error.Message() == "Cannot open file " + path ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0);
}

TEST_F(LoadTextFileTest, RefusesAFileHoldingNulBytes) {
    const std::string path = folder_.Path("utf16.txt");
    const std::string file("\xff\xfe<\0p\0>\0\n\0", 10);
    WriteBytes(path, file);
    ExpectRefused<EInvalidOperation>(path, "File " + path + " contains NUL bytes");
    EXPECT_EQ(ReadBytes(path), file);
}

TEST_F(LoadTextFileTest, RefusesAFileBeyondTheHoldersCapacityWithoutReadingIt) {
    const std::string path = folder_.Path("huge.txt");
    WriteBytes(path, "");
    std::filesystem::resize_file(path, TextHolder::kCapacity + 1);  // sparse: costs no disk
    ExpectRefused<EInvalidOperation>(path, "Text exceeds memo capacity");
    EXPECT_EQ(std::filesystem::file_size(path), TextHolder::kCapacity + 1);
}

TEST(TextHolderCapacity, EndsWhereTheSizeCountWouldOverflow) {
    EXPECT_TRUE(TextHolder::Fits(0));
    EXPECT_TRUE(TextHolder::Fits(0x7FFFFFFE));
    EXPECT_FALSE(TextHolder::Fits(0x7FFFFFFF));
}

TEST_F(LoadTextFileTest, ReportsRunningOutOfMemory) {
    const std::string path = folder_.Path("big.txt");
    WriteBytes(path, "");
    std::filesystem::resize_file(path, 256u << 20);
    const int result = RunInChild([&] {
        testing::LimitAddressSpace(64u << 20);
        TextHolder holder;
        try {
            LoadTextFile(path, holder, Charset::SingleByte());
        } catch (const EOutOfMemory& error) {
            return error.Message() == "Out of memory" ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0);
}

class LoadWhileLocked : public LoadTextFileTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LoadWhileLocked, FailsOnlyWhileAnotherProgramWrites) {
    const std::string path = folder_.Path("shared.html");
    WriteBytes(path, "a\nb");
    {
        LockHolder other(path, GetParam().type, GetParam().style);
        if (GetParam().type == F_WRLCK) {
            ExpectRefused<EFOpenError>(path, "Cannot open file " + path);
        } else {
            EXPECT_EQ(Load(path), "a\r\nb");
        }
    }
    EXPECT_EQ(Load(path), "a\r\nb");  // the lock went with the other program
}

INSTANTIATE_TEST_SUITE_P(Locks, LoadWhileLocked, ::testing::ValuesIn(testing::kEveryLock));

}  // namespace
}  // namespace tersanova
