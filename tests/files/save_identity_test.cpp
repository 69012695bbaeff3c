// A store writes only the file that was loaded, as it was loaded: whatever happened to the path
// between the load and the store, the other change is kept and nothing else is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "files/store_group.h"
#include "files/text_file.h"
#include "other_process.h"
#include "save_text.h"
#include "system/exceptions.h"
#include "temp_folder.h"

namespace tersanova {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

struct ChangeCase {
    const char* name;
    // Changes the page at path meanwhile; `outside` is a file elsewhere that must stay as it is.
    std::function<void(const std::string& path, const std::string& outside)> change;
    const char* left;  // the page's content afterwards ("" when there is no page)
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

const ChangeCase kChanges[] = {
    {"an append",
     [](const std::string& path, const std::string&) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
         ASSERT_EQ(::write(fd, "more", 4), 4);
         ::close(fd);
     },
     "<p>  old  </p>more"},
    {"a rewrite of the same length, later",
     [](const std::string& path, const std::string&) {
         WriteBytes(path, "<p>  new  </p>");
         const struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
         ::utimensat(AT_FDCWD, path.c_str(), later, 0);
     },
     "<p>  new  </p>"},
    {"a new file renamed over it",
     [](const std::string& path, const std::string&) {
         WriteBytes(path + ".tmp", "editor's");
         std::filesystem::rename(path + ".tmp", path);
     },
     "editor's"},
    {"a link to a file elsewhere",
     [](const std::string& path, const std::string& outside) {
         std::filesystem::remove(path);
         std::filesystem::create_symlink(outside, path);
     },
     "outside"},
    {"a hard link to a file elsewhere",
     [](const std::string& path, const std::string& outside) {
         std::filesystem::remove(path);
         std::filesystem::create_hard_link(outside, path);
     },
     "outside"},
    {"removal", [](const std::string& path, const std::string&) { std::filesystem::remove(path); },
     ""},
};

// A page loaded for a store, and a file elsewhere a change may point it at.
struct LoadedPage {
    TempFolder folder;
    TempFolder elsewhere;
    std::string path = folder.Path("page.html");
    std::string outside = elsewhere.Path("outside.html");
    TextHolder holder;

    LoadedPage() {
        WriteBytes(path, "<p>  old  </p>");
        WriteBytes(outside, "outside");
        LoadTextFile(path, holder, Charset());
    }
};

class ChangedBeforeTheStore : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedBeforeTheStore, IsRefusedAndKept) {
    LoadedPage page;
    const std::string& path = page.path;
    const std::string& outside = page.outside;
    TextHolder& holder = page.holder;
    holder.Put("<p> old </p>");
    GetParam().change(path, outside);
    try {
        SaveText(path, holder.Read(), holder.Source(), Durability::Synced);
        ADD_FAILURE() << "stored over " << GetParam().name;
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(), "Cannot create file " + path);
    }
    EXPECT_EQ(ReadBytes(outside), "outside");
    if (std::string(GetParam().left).empty()) {
        EXPECT_FALSE(std::filesystem::exists(path));
    } else {
        EXPECT_EQ(ReadBytes(path), GetParam().left);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(page.folder.Root()),
                            std::filesystem::directory_iterator()),
              std::string(GetParam().left).empty() ? 0 : 1)
        << "something left beside the page";
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedBeforeTheStore, ::testing::ValuesIn(kChanges));

TEST(ChangedBeforeTheStore, ALinkToThePageStillStoresThePage) {
    TempFolder folder;
    const std::string page = folder.Path("page.html");
    const std::string link = folder.Path("link.html");
    WriteBytes(page, "<p>  old  </p>");
    std::filesystem::create_symlink("page.html", link);
    TextHolder holder;
    LoadTextFile(link, holder, Charset());
    holder.Put("<p> old </p>");
    SaveText(link, holder.Read(), holder.Source(), Durability::Synced);
    EXPECT_EQ(ReadBytes(page), "<p> old </p>");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// What a store that waits in its group comes to when `change` (may be none) is made after the
// group wrote the new bytes beside the page and before it gives them the name: 0 when the page
// was stored, 1 when it was refused and the change kept; 2 and up for a fault.
int StoreAfterAChange(const ChangeCase* change) {
    LoadedPage page;
    const std::string& path = page.path;
    const std::string& outside = page.outside;
    const TextHolder& holder = page.holder;
    StoreGroup group(Durability::Synced);
    group.Replace(path, "<p> new </p>", holder.Source());
    if (change != nullptr) {
        change->change(path, outside);
    }
    const SaveOutcome outcome = group.Commit().front();
    const auto names = std::distance(std::filesystem::directory_iterator(page.folder.Root()),
                                     std::filesystem::directory_iterator());
    if (ReadBytes(outside) != "outside") {
        return 2;
    }
    if (change == nullptr) {
        const bool stored =
            outcome.result == SaveResult::Stored && ReadBytes(path) == "<p> new </p>" && names == 1;
        return stored ? 0 : 3;
    }
    if (outcome.result != SaveResult::Failed) {
        return 4;
    }
    const std::string left = change->left;
    const bool kept = left.empty() ? !std::filesystem::exists(path) : ReadBytes(path) == left;
    return !kept ? 5 : names != (left.empty() ? 0 : 1) ? 6 : 1;
}

// Where /proc is missing, the page's read-only open for the swap is made by its name; a change the
// name shows is caught all the same (checked as root, in a child without /proc).
class ChangedWhileTheStoreWaits : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedWhileTheStoreWaits, IsRefusedAndKept) {
    EXPECT_EQ(StoreAfterAChange(&GetParam()), 1);
    if (::geteuid() == 0) {
        EXPECT_EQ(testing::RunInChildWithoutProc([&] { return StoreAfterAChange(&GetParam()); }), 1)
            << "without /proc";
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedWhileTheStoreWaits, ::testing::ValuesIn(kChanges));

TEST(ChangedWhileTheStoreWaits, NothingChangedIsStored) {
    EXPECT_EQ(StoreAfterAChange(nullptr), 0);
    if (::geteuid() == 0) {
        EXPECT_EQ(testing::RunInChildWithoutProc([] { return StoreAfterAChange(nullptr); }), 0)
            << "without /proc";
    }
}

}  // namespace
}  // namespace tersanova
