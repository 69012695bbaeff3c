// One file through the pipeline: the row forms around the filter, and the text fed whole or in
// pieces gives the same row and the same bytes.
#include "batch/file_pipeline.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/temp_folder.h"
#include "system/exceptions.h"

namespace tersanova::batch {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

using Cells = std::vector<std::string>;

// The order matters: caption and path come first, so a comparison of two different files can drop
// them by skipping two cells.
Cells CellsOf(const FileRow& row) {
    return {row.caption, row.path, row.size_in, row.size_out, row.release_size, row.ratio};
}

// What the observer saw: the row's cells, the text's length when it started, and what the file
// held at that moment.
struct Seen {
    std::string event;
    Cells cells;
    std::size_t length = 0;
    std::string file_then;

    bool operator==(const Seen&) const = default;
};

// Used by GoogleTest to print a failed comparison; the bar after each cell keeps empty cells
// visible.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    out << seen.event << " [";
    for (const std::string& cell : seen.cells) out << cell << "|";
    return out << "] " << seen.length << " file: " << seen.file_then;
}

// Appends both callbacks to one list in the order they arrive, so a missing, repeated or swapped
// event makes the list differ from the expected one.
class Recorder : public RowObserver {
  public:
    explicit Recorder(std::string watched = "") : watched_(std::move(watched)) {}

    void RowStarted(const FileRow& row, std::size_t length) override {
        // The watched file is read inside the callback, so the entry shows its bytes at that
        // moment and not after the run.
        seen.push_back({"started", CellsOf(row), length, FileNow()});
    }
    void RowCompleted(const FileRow& row) override {
        seen.push_back({"completed", CellsOf(row), 0, FileNow()});
    }

    std::vector<Seen> seen;

  private:
    // Without a watched path the text is empty, which lets recorders from runs with different
    // sinks compare equal.
    std::string FileNow() const { return watched_.empty() ? "" : ReadBytes(watched_); }
    std::string watched_;
};

const Sink kInPlace = Sink::InPlace();

const Charset kSingleByte = Charset::SingleByte();
// The second member is the decimal separator seen in the size cells, as in "0,03 KB".
const FileSettings kComma{kSingleByte, ","};

// Even the in-place sink leaves the file alone here: the filtered text ends up in the holder,
// replacing "earlier". The file has 26 bytes; with 28 counted in and 12 out, 16 are saved, and 16
// / 28 gives 57 %.
TEST(PrepareFile, FormsTheRowAroundTheFilterAndLeavesTheFileAsItWas) {
    TempFolder folder;
    const std::string path = folder.Path("index.htm");
    const std::string file = "<p>  a <!-- note -->b</p>\n";
    WriteBytes(path, file);
    Recorder recorder(path);
    TextHolder holder("earlier");
    const FileRow row = PrepareFile(FileJob(path), kInPlace, holder, kComma, recorder);

    // Loaded as 27 characters (the LF became CR LF), counted 28; 11 left, counted 12.
    const Cells whole{"index.htm", path, "0,03 KB", "0,01 KB", "0,02 KB", "57 %"};
    // The first event carries only the name, path and size in, because the other cells depend on
    // the filtered text.
    EXPECT_EQ(recorder.seen,
              (std::vector<Seen>{{"started", {"index.htm", path, "0,03 KB", "", "", ""}, 27, file},
                                 {"completed", whole, 0, file}}));
    EXPECT_EQ(CellsOf(row), whole);
    EXPECT_EQ(ReadBytes(path), file);
    EXPECT_EQ(holder.Read(), "<p> a b</p>");
    EXPECT_TRUE(holder.Source().has_value());
}

TEST(PrepareFile, OnlyCountedOrWrittenToADescriptorTheFileStaysAsItWas) {
    TempFolder folder;
    const std::string path = folder.Path("a.css");
    WriteBytes(path, "p {\n  color: red;\n}\n");
    Recorder nowhere;
    TextHolder holder;
    const FileRow counted = PrepareFile(FileJob(path), Sink::Nowhere(), holder, kComma, nowhere);
    // Three LFs turn 20 characters into 23, counted 24; the 16 left count 17, and 7 / 24 gives 29
    // %.
    EXPECT_EQ(counted.ratio, "29 %");
    EXPECT_EQ(ReadBytes(path), "p {\n  color: red;\n}\n");

    const std::string out_path = folder.Path("out");
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(out, 0);
    Recorder streamed;
    const FileRow written =
        PrepareFile(FileJob(path), Sink::Descriptor(out), holder, kComma, streamed);
    ::close(out);
    EXPECT_EQ(ReadBytes(out_path), "p { color: red;}");
    EXPECT_EQ(ReadBytes(path), "p {\n  color: red;\n}\n");
    EXPECT_EQ(CellsOf(written), CellsOf(counted));
    // Neither recorder watches a file, so this compares the events, cells and lengths alone.
    EXPECT_EQ(streamed.seen, nowhere.seen);
}

TEST(PrepareFile, ARefusedJobFailsWithItsMessageBeforeAnythingIsRead) {
    Recorder recorder;
    TextHolder holder("earlier");
    try {
        FileJob refused("/nowhere");
        refused.error = JobError{"Cannot read folder /nowhere", 0};
        PrepareFile(refused, kInPlace, holder, kComma, recorder);
        // Reached only when nothing was thrown; without it such a run would skip the message check
        // and go unnoticed.
        ADD_FAILURE() << "ran";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Cannot read folder /nowhere");
    }
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(holder.Read(), "earlier");
}

TEST(PrepareFile, AFailedLoadShowsNoRow) {
    TempFolder folder;
    TextHolder holder;
    Recorder missing;
    EXPECT_THROW(
        PrepareFile(FileJob(folder.Path("missing.htm")), kInPlace, holder, kComma, missing),
        EFOpenError);
    // The row starts only after a successful load, so the observer hears nothing.
    EXPECT_TRUE(missing.seen.empty());
}

// The same file held whole and streamed to a descriptor.
class WholeOrInPieces : public ::testing::TestWithParam<std::string> {};

TEST_P(WholeOrInPieces, GiveTheSameRowObservedTheSameWayAndTheSameBytes) {
    TempFolder folder;
    const std::string in_place = folder.Path("in_place.html");
    const std::string streamed = folder.Path("streamed.html");
    WriteBytes(in_place, GetParam());
    WriteBytes(streamed, GetParam());
    const std::string out_path = folder.Path("out");
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(out, 0);

    Recorder whole, pieces;
    TextHolder holder;
    const FileRow whole_row = PrepareFile(FileJob(in_place), kInPlace, holder, kComma, whole);
    // Kept as a separate string because the next run is handed the same holder.
    const std::string holder_text = holder.Read();
    const FileRow piece_row =
        PrepareFile(FileJob(streamed), Sink::Descriptor(out), holder, kComma, pieces);
    ::close(out);

    EXPECT_EQ(ReadBytes(out_path), holder_text);
    EXPECT_EQ(ReadBytes(streamed), GetParam());
    EXPECT_EQ(whole_row.in_count, piece_row.in_count);
    EXPECT_EQ(whole_row.out_count, piece_row.out_count);
    ASSERT_EQ(pieces.seen.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pieces.seen[i].length, whole.seen[i].length);
        // Skips caption and path, which differ between the two files, and compares the three sizes
        // and the ratio.
        EXPECT_EQ(std::vector(pieces.seen[i].cells.begin() + 2, pieces.seen[i].cells.end()),
                  std::vector(whole.seen[i].cells.begin() + 2, whole.seen[i].cells.end()));
    }
}

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// The short texts cover an empty file and lone or paired breaks in both orders; the last is 38
// bytes repeated 20000 times, 760000 in all.
INSTANTIATE_TEST_SUITE_P(
    Texts, WholeOrInPieces,
    ::testing::Values("", "a\nb", "x\r\ny\nz\rw\n\r", "<p>  a <!-- x\n -->\tb</p>\r",
                      // Longer than the pieces the file is read in, comments across their ends.
                      Repeated("<div>  <!-- a\ncomment -->text\r\n</div>\n", 20000)));

}  // namespace
}  // namespace tersanova::batch
