// The batch loop: files in order, each reported as it ends, and where a failure stops it.
#include "batch/batch_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/temp_folder.h"
#include "files/text_file.h"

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

// The same, with each row as it forms and what its file held then, and each store as it begins.
class RowsAndStores : public Reports {
  public:
    void RowStarted(const FileRow& row, std::size_t text_length) override {
        lines.push_back("started " + row.caption + " " + std::to_string(text_length) +
                        " file: " + ReadBytes(row.path));
    }
    void RowCompleted(const FileRow& row) override {
        lines.push_back("completed " + row.caption + " " + row.ratio +
                        " file: " + ReadBytes(row.path));
    }
};

const Charset kSingleByte = Charset::SingleByte();
const FileSettings kPoint{kSingleByte, "."};

BatchOptions Options(bool keep_going, Durability durability = Durability::Synced) {
    BatchOptions options;
    options.keep_going = keep_going;
    options.durability = durability;
    return options;
}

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

// With or without waiting for the disk: files go to the disk in groups, whose writes out are
// waited for together.
TEST_F(RunBatchTest, ReportsEachFileInOrderOnceItsGroupIsStored) {
    for (const Durability durability : {Durability::Synced, Durability::Unsynced}) {
        reports_.lines.clear();
        EXPECT_TRUE(RunBatch(Jobs(""), kPoint, Options(false, durability), reports_));
        EXPECT_EQ(reports_.lines, (std::vector<std::string>{
                                      "start 0/3", "start 1/3", "start 2/3", "done 0 a.htm 42 %",
                                      "done 1 b.htm 42 %", "done 2 c.htm 42 %"}));
        EXPECT_EQ(ReadBytes(Path("c.htm")), "x y");
    }
}

TEST_F(RunBatchTest, AFileThatCannotBeLoadedStopsTheBatchThere) {
    EXPECT_FALSE(RunBatch(Jobs("missing"), kPoint, Options(false), reports_));
    EXPECT_EQ(reports_.lines,
              (std::vector<std::string>{"start 0/3", "start 1/3", "done 0 a.htm 42 %",
                                        "failed 1 Cannot open file " + Path("b.htm")}));
    EXPECT_EQ(ReadBytes(Path("a.htm")), "x y");
    EXPECT_EQ(ReadBytes(Path("c.htm")), "x  y\n");
}

TEST_F(RunBatchTest, AFileThatCannotBeStoredStopsTheBatchAndKeepsItsText) {
    EXPECT_FALSE(RunBatch(Jobs("read-only"), kPoint, Options(false), reports_));
    EXPECT_EQ(reports_.lines.back(), "failed 1 Cannot create file " + Path("b.htm"));
    EXPECT_EQ(ReadBytes(Path("b.htm")), "x  y\n");
    EXPECT_EQ(ReadBytes(Path("c.htm")), "x  y\n");
}

TEST_F(RunBatchTest, KeepingGoingDoesTheRestAndStillSaysOneFailed) {
    EXPECT_FALSE(RunBatch(Jobs("missing"), kPoint, Options(true), reports_));
    EXPECT_EQ(reports_.lines.back(), "done 2 c.htm 42 %");
    EXPECT_EQ(ReadBytes(Path("c.htm")), "x y");
}

// Workers prepare files ahead, but every report (rows as they form included), its order and
// where a failure stops the batch are those of the loop without them.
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
                BatchOptions options = Options(keep_going, durability);
                options.workers = workers;
                RowsAndStores reports;  // rows as they form reach the observer too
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

// Stored one by one, each file's row forms around the filter while the file still holds its old
// bytes, then the file is stored and reported before the next is loaded. A file that cannot be
// loaded gets no row; one that cannot be stored keeps its row and its bytes.
TEST_F(RunBatchTest, EachFileStoredOnItsOwnHasItsRowBeforeItsStore) {
    const std::string old = "file: x  y\n";
    struct Case {
        std::string broken;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"",
         {"start 0/3", "started a.htm 6 " + old, "completed a.htm 42 % " + old, "store",
          "done 0 a.htm 42 %", "start 1/3", "started b.htm 6 " + old, "completed b.htm 42 % " + old,
          "store", "done 1 b.htm 42 %", "start 2/3", "started c.htm 6 " + old,
          "completed c.htm 42 % " + old, "store", "done 2 c.htm 42 %"}},
        {"missing",
         {"start 0/3", "started a.htm 6 " + old, "completed a.htm 42 % " + old, "store",
          "done 0 a.htm 42 %", "start 1/3", "failed 1 Cannot open file " + Path("b.htm")}},
        {"read-only",
         {"start 0/3", "started a.htm 6 " + old, "completed a.htm 42 % " + old, "store",
          "done 0 a.htm 42 %", "start 1/3", "started b.htm 6 " + old, "completed b.htm 42 % " + old,
          "store", "failed 1 Cannot create file " + Path("b.htm")}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.broken);
        ::chmod(Path("b.htm").c_str(), 0644);
        RowsAndStores seen;
        BatchOptions options = Options(false);
        options.store_each_file = true;
        options.before_store = [&seen] { seen.lines.push_back("store"); };
        EXPECT_EQ(RunBatch(Jobs(test.broken), kPoint, options, seen), test.broken.empty());
        EXPECT_EQ(seen.lines, test.lines);
        EXPECT_EQ(ReadBytes(Path("c.htm")), test.broken.empty() ? "x y" : "x  y\n");
    }
}

// A file that already holds exactly its compressed bytes keeps its times unless a rewrite is
// asked for.
TEST_F(RunBatchTest, AFileAlreadyCompressedIsRewrittenOnlyWhenAsked) {
    for (const IdenticalFiles identical : {IdenticalFiles::LeaveAlone, IdenticalFiles::Rewrite}) {
        const std::string path = Path("done.htm");
        WriteBytes(path, "x y");
        const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
        BatchOptions options = Options(false);
        options.identical = identical;
        Reports reports;
        const FileJob jobs[] = {FileJob(path)};
        EXPECT_TRUE(RunBatch(jobs, kPoint, options, reports));
        EXPECT_EQ(reports.lines.back(), "done 0 done.htm 0 %");
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mtim.tv_sec != long_ago[1].tv_sec, identical == IdenticalFiles::Rewrite);
        EXPECT_EQ(ReadBytes(path), "x y");
    }
}

// Standard input read whole and its compressed text written to a descriptor.
TEST_F(RunBatchTest, ReadsStandardInputAndWritesTheTextWhole) {
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::write(in[1], "a  b\n", 5), 5);
    ::close(in[1]);
    const std::string out_path = Path("out");
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(out, 0);
    FileJob standard_input(kStandardInputName);
    standard_input.input_fd = in[0];
    const FileJob jobs[] = {standard_input};
    BatchOptions options = Options(false);
    options.sink = Sink::Descriptor(out);
    EXPECT_TRUE(RunBatch(jobs, kPoint, options, reports_));
    ::close(in[0]);
    ::close(out);
    EXPECT_EQ(ReadBytes(out_path), "a b");
    EXPECT_EQ(reports_.lines, (std::vector<std::string>{"start 0/1", "done 0 - 42 %"}));
}

}  // namespace
}  // namespace tersanova::batch
