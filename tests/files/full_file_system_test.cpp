// Stores on a small file system that is full: the new bytes do not fit beside the old ones, so
// the store fails with "Stream write error" and the system's reason, and the file keeps its old
// content with nothing left beside it. Needs root (loop mounts) and the mkfs tools; skipped with
// the reason otherwise.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files/store_group.h"
#include "files/text_file.h"
#include "save_text.h"
#include "system/exceptions.h"
#include "temp_folder.h"

namespace tersanova {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

struct FileSystemCase {
    const char* type;
    const char* make;       // the mkfs command, the image's path appended
    std::size_t old_bytes;  // the page before the store
    std::size_t new_bytes;  // the text stored
    std::size_t room;       // left free after filling: less than the new text
};

void PrintTo(const FileSystemCase& c, std::ostream* out) { *out << c.type; }

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class FullFileSystem : public ::testing::TestWithParam<FileSystemCase> {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "loop mounts need root";
        }
        const std::string tool =
            std::string(GetParam().make).substr(0, std::string(GetParam().make).find(' '));
        if (!Shell("command -v " + tool)) {
            GTEST_SKIP() << tool << " is not installed";
        }
        image_ = folder_.Path("fs.img");
        mount_ = folder_.Path("mnt");
        std::filesystem::create_directory(mount_);
        std::filesystem::resize_file((WriteBytes(image_, ""), image_), 16u << 20);
        if (!Shell(std::string(GetParam().make) + " " + image_) ||
            !Shell("mount -o loop " + image_ + " " + mount_)) {
            GTEST_SKIP() << "cannot make or mount a " << GetParam().type << " file system here";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) {
            Shell("umount " + mount_);
        }
    }

    // Writes a filler file until the file system takes no more, then frees `room` bytes.
    void Fill() {
        WriteBytes(mount_ + "/spare", std::string(GetParam().room, 's'));
        ::sync();
        {
            std::ofstream filler(mount_ + "/filler", std::ios::binary);
            const std::string block(64 << 10, 'f');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
                   filler.flush()) {
            }
        }
        std::filesystem::remove(mount_ + "/spare");
        ::sync();
    }

    TempFolder folder_;
    std::string image_;
    std::string mount_;
    bool mounted_ = false;
};

// Whatever the program left in the folder besides the files the test made.
std::size_t LeftoversIn(const std::string& folder) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        count += entry.path().filename().string().find("tersanova") != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST_P(FullFileSystem, AFailedStoreLeavesTheOldContent) {
    const std::string path = mount_ + "/page.html";
    std::string old_content;
    for (std::size_t i = 0; old_content.size() < GetParam().old_bytes; ++i) {
        old_content += "<p>  line " + std::to_string(i) + "  </p>\r\n";
    }
    WriteBytes(path, old_content);
    Fill();
    TextHolder holder;
    LoadTextFile(path, holder, Charset());
    holder.Put(Text(GetParam().new_bytes, 'N'));
    try {
        SaveText(path, holder.Read(), holder.Source(), Durability::Synced);
        ADD_FAILURE() << "stored on a full file system";
    } catch (const EWriteError& error) {
        EXPECT_EQ(error.Message(), "Stream write error");
        EXPECT_EQ(error.Reason(), "No space left on device");
    }
    EXPECT_TRUE(ReadBytes(path) == old_content);
    EXPECT_EQ(LeftoversIn(mount_), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Types, FullFileSystem,
    ::testing::Values(FileSystemCase{"ext4", "mkfs.ext4 -q -F", 2u << 20, 2u << 20, 0},
                      FileSystemCase{"btrfs", "mkfs.btrfs -q -f -M", 4u << 20, 4u << 20, 1u << 20}),
    [](const auto& tested) { return std::string(tested.param.type); });

}  // namespace
}  // namespace tersanova
