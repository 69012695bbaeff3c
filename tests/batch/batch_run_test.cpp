// The batch loop: files in order, each reported as it ends, and where a failure stops it.
#include "batch/batch_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "files/temp_folder.h"

namespace tersanova::batch {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Every report as one line, in the order it came.
class Reports : public BatchObserver {
  public:
    void FileStarting(std::size_t index, std::size_t total) override {
        lines.push_back("start " + std::to_string(index) + "/" + std::to_string(total));
    }
    void FileDone(std::size_t index, const FileRow& row) override {
        lines.push_back("done " + std::to_string(index) + " " + row.caption + " " + row.ratio);
    }
    void FileFailed(std::size_t index, const Exception& error) override {
        lines.push_back("failed " + std::to_string(index) + " " + error.Message());
    }
    std::vector<std::string> lines;
};

const Charset kSingleByte = Charset::SingleByte();
const FileSettings kPoint{kSingleByte, "."};

class RunBatchTest : public ::testing::Test {
  protected:
    // Three files a, b, c holding "x  y\n"; `broken` picks what goes wrong with b.
    std::vector<FileJob> Jobs(const std::string& broken) {
        for (const char* name : {"a.htm", "b.htm", "c.htm"}) WriteBytes(Path(name), "x  y\n");
        if (broken == "missing") ::unlink(Path("b.htm").c_str());
        if (broken == "read-only") ::chmod(Path("b.htm").c_str(), 0444);
        return {FileJob(Path("a.htm")), FileJob(Path("b.htm")), FileJob(Path("c.htm"))};
    }
    std::string Path(const std::string& name) const { return folder_.Path(name); }

    TempFolder folder_;
    Reports reports_;
};

TEST_F(RunBatchTest, ReportsEachFileInOrderOnceItsGroupIsStored) {
    EXPECT_TRUE(RunBatch(Jobs(""), kPoint, false, reports_));
    EXPECT_EQ(reports_.lines,
              (std::vector<std::string>{"start 0/3", "start 1/3", "start 2/3", "done 0 a.htm 42 %",
                                        "done 1 b.htm 42 %", "done 2 c.htm 42 %"}));
    EXPECT_EQ(ReadBytes(Path("c.htm")), "x y");
}

TEST_F(RunBatchTest, WithoutWaitingForTheDiskEachFileIsReportedAsItEnds) {
    EXPECT_TRUE(RunBatch(Jobs(""), kPoint, false, reports_, Durability::Unsynced));
    EXPECT_EQ(reports_.lines,
              (std::vector<std::string>{"start 0/3", "done 0 a.htm 42 %", "start 1/3",
                                        "done 1 b.htm 42 %", "start 2/3", "done 2 c.htm 42 %"}));
    EXPECT_EQ(ReadBytes(Path("c.htm")), "x y");
}

TEST_F(RunBatchTest, AFileThatCannotBeLoadedStopsTheBatchThere) {
    EXPECT_FALSE(RunBatch(Jobs("missing"), kPoint, false, reports_));
    EXPECT_EQ(reports_.lines,
              (std::vector<std::string>{"start 0/3", "start 1/3", "done 0 a.htm 42 %",
                                        "failed 1 Cannot open file " + Path("b.htm")}));
    EXPECT_EQ(ReadBytes(Path("a.htm")), "x y");
    EXPECT_EQ(ReadBytes(Path("c.htm")), "x  y\n");
}

TEST_F(RunBatchTest, AFileThatCannotBeStoredStopsTheBatchAndKeepsItsText) {
    EXPECT_FALSE(RunBatch(Jobs("read-only"), kPoint, false, reports_));
    EXPECT_EQ(reports_.lines.back(), "failed 1 Cannot create file " + Path("b.htm"));
    EXPECT_EQ(ReadBytes(Path("b.htm")), "x  y\n");
    EXPECT_EQ(ReadBytes(Path("c.htm")), "x  y\n");
}

TEST_F(RunBatchTest, KeepingGoingDoesTheRestAndStillSaysOneFailed) {
    EXPECT_FALSE(RunBatch(Jobs("missing"), kPoint, true, reports_));
    EXPECT_EQ(reports_.lines.back(), "done 2 c.htm 42 %");
    EXPECT_EQ(ReadBytes(Path("c.htm")), "x y");
}

// Workers prepare files ahead, but every report, its order and where a failure stops the batch
// are those of the loop without them.
TEST_F(RunBatchTest, WorkersChangeNothingThatIsReportedOrStored) {
    for (const bool keep_going : {false, true}) {
        for (const Durability durability : {Durability::Synced, Durability::Unsynced}) {
            std::vector<std::vector<std::string>> seen;
            std::vector<std::string> stored;
            for (const unsigned workers : {1u, 2u, 5u}) {
                std::vector<FileJob> jobs;
                for (int i = 0; i < 24; ++i) {
                std::string name = Path("f");
                name += std::to_string(i);
                name += ".htm";
                    ::chmod(name.c_str(), 0644);
                    WriteBytes(name, std::string(static_cast<std::size_t>(i) * 997, ' ') + "x  y");
                    jobs.emplace_back(name);
                }
                ::unlink(jobs[7].path.c_str());
                ::chmod(jobs[15].path.c_str(), 0444);
                BatchOptions options;
                options.keep_going = keep_going;
                options.durability = durability;
                options.workers = workers;
                Reports reports;
                EXPECT_FALSE(RunBatch(jobs, kPoint, options, reports));
                seen.push_back(reports.lines);
                std::string bytes;
                for (std::size_t i = 0; i < jobs.size(); ++i) {
                    if (i != 7) bytes += ReadBytes(jobs[i].path);
                    bytes += '|';
                }
                stored.push_back(bytes);
            }
            EXPECT_EQ(seen[1], seen[0]);
            EXPECT_EQ(seen[2], seen[0]);
            EXPECT_EQ(stored[1], stored[0]);
            EXPECT_EQ(stored[2], stored[0]);
            // Without keep_going nothing after the first failing file is stored.
            EXPECT_TRUE(stored[0].ends_with(keep_going ? " x y|" : "x  y|")) << keep_going;
        }
    }
}

}  // namespace
}  // namespace tersanova::batch
