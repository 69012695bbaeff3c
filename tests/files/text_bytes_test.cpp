#include <gtest/gtest.h>

#include <string>

#include "engine/size_count.h"
#include "files/text_file.h"
#include "system/exceptions.h"
#include "temp_folder.h"

namespace tersanova {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

TEST(LoadTextBytes, KeepsLineBreaksAndCountsThemAsTheLoadWould) {
    TempFolder folder;
    const Charset& charset = Charset::SingleByte();
    // LF, CR, CR LF and LF CR: the load's text grows by one byte for each lone break.
    const std::string bytes = "a\nb\rc\r\nd\n\re";
    WriteBytes(folder.Path("page.html"), bytes);
    const TextBytes loaded = LoadTextBytes(folder.Path("page.html"), charset);
    EXPECT_EQ(loaded.bytes, bytes);
    TextHolder holder;
    LoadTextFile(folder.Path("page.html"), holder, charset);
    EXPECT_EQ(loaded.normalised_count, SizeCount(holder.Read(), charset));
    EXPECT_EQ(loaded.normalised_count, static_cast<int>(bytes.size()) + 4 + 1);
}

TEST(LoadTextBytes, RefusesWhatTheLoadRefuses) {
    TempFolder folder;
    WriteBytes(folder.Path("nul.html"), std::string("a\0b", 3));
    EXPECT_THROW(LoadTextBytes(folder.Path("nul.html"), Charset::SingleByte()), EInvalidOperation);
    EXPECT_THROW(LoadTextBytes(folder.Path("missing.html"), Charset::SingleByte()), EFOpenError);
    EXPECT_THROW(CheckTextBytes(std::string("x\0", 2), "-", Charset::SingleByte()),
                 EInvalidOperation);
}

}  // namespace
}  // namespace tersanova
