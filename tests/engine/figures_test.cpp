#include "engine/figures.h"

#include <gtest/gtest.h>

#include "engine/file_row.h"

namespace tersanova {
namespace {

struct SizeCase {
    std::int64_t count;
    const char* text;
};

class SizeTextTable : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTextTable, WritesHundredthsOfKilobytesHalfUp) {
    EXPECT_EQ(SizeText(GetParam().count, "."), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Counts, SizeTextTable,
                         ::testing::Values(SizeCase{0, "0.00 KB"}, SizeCase{1, "0.00 KB"},
                                           SizeCase{5, "0.00 KB"}, SizeCase{6, "0.01 KB"},
                                           SizeCase{128, "0.13 KB"}, SizeCase{512, "0.50 KB"},
                                           SizeCase{1024, "1.00 KB"}, SizeCase{1029, "1.00 KB"},
                                           SizeCase{1030, "1.01 KB"},
                                           SizeCase{1048576, "1024.00 KB"},
                                           SizeCase{2147483647, "2097152.00 KB"}));

TEST(SizeText, UsesTheGivenSeparator) {
    EXPECT_EQ(SizeText(2048, ","), "2,00 KB");
    EXPECT_EQ(SizeText(1030, ","), "1,01 KB");
}

struct RowCase {
    std::int32_t before;  // characters before and after the filter (counts are one more)
    std::int32_t after;
    const char* size_in;
    const char* size_out;
    const char* release;
    const char* ratio;
};

class WholeRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(WholeRows, MatchTheTable) {
    const RowCase& c = GetParam();
    const FileRow row = MakeFileRow("/www/a.htm", c.before + 1, c.after + 1, ".");
    EXPECT_EQ(row.size_in, c.size_in);
    EXPECT_EQ(row.size_out, c.size_out);
    EXPECT_EQ(row.release_size, c.release);
    EXPECT_EQ(row.ratio, c.ratio);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, WholeRows,
    ::testing::Values(RowCase{0, 0, "0.00 KB", "0.00 KB", "0.00 KB", "0 %"},
                      RowCase{100, 100, "0.10 KB", "0.10 KB", "0.00 KB", "0 %"},
                      RowCase{100, 50, "0.10 KB", "0.05 KB", "0.05 KB", "49 %"},
                      RowCase{10, 0, "0.01 KB", "0.00 KB", "0.01 KB", "90 %"},
                      RowCase{1000, 1, "0.98 KB", "0.00 KB", "0.98 KB", "99 %"},
                      RowCase{1000, 0, "0.98 KB", "0.00 KB", "0.98 KB", "99 %"},
                      RowCase{2047, 1023, "2.00 KB", "1.00 KB", "1.00 KB", "50 %"}));

TEST(RatioText, NeedsSixtyFourBitsForLargeTexts) {
    EXPECT_EQ(RatioText(2147483647, 1), "99 %");
    EXPECT_EQ(RatioText(30000000, 15000000), "50 %");
}

TEST(FileRow, WorkedExampleWithPointAndComma) {
    const FileRow point = MakeFileRow("/srv/www/index.htm", 2048, 1024, ".");
    EXPECT_EQ(point.caption, "index.htm");
    EXPECT_EQ(point.path, "/srv/www/index.htm");
    EXPECT_EQ(point.size_in, "2.00 KB");
    EXPECT_EQ(point.size_out, "1.00 KB");
    EXPECT_EQ(point.release_size, "1.00 KB");
    EXPECT_EQ(point.ratio, "50 %");
    const FileRow comma = MakeFileRow("/www/index.htm", 2048, 1024, ",");
    EXPECT_EQ(comma.caption, "index.htm");
    EXPECT_EQ(comma.size_in, "2,00 KB");
    EXPECT_EQ(comma.size_out, "1,00 KB");
    EXPECT_EQ(comma.release_size, "1,00 KB");
}

}  // namespace
}  // namespace tersanova
