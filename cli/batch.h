// The batch: every file of the command line in turn is loaded, compressed and stored, as the
// window program's Open command does it, with one file row per file done.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/report.h"
#include "cli/streams.h"
#include "engine/file_row.h"
#include "files/text_holder.h"

namespace tersanova::cli {

// One thing to work on, in batch order.
struct WorkItem {
    enum class Kind { File, StandardInput, UnreadableFolder };
    Kind kind = Kind::File;
    std::string path;  // "-" for standard input
    int error = 0;     // errno when the walk could not read the folder or look at the file
};

// The files of the command line in batch order: operands as given, folders (with --recursive)
// replaced by the files of the chosen types below them, each file once; no operand means
// standard input. See FindFiles.
std::vector<WorkItem> ExpandOperands(const Options& options);

class Batch {
  public:
    Batch(const Options& options, const Streams& streams, const Environment& environment);

    // Runs every item; returns the exit status.
    int Run(const std::vector<WorkItem>& items);

    const std::vector<FileRow>& Rows() const { return rows_; }

  private:
    FileRow Compress(const WorkItem& item);
    FileRow StreamToStandardOutput(const std::string& path);
    std::size_t LoadStandardInput();  // returns the bytes read
    void ReportError(const std::string& message);
    void ReportRow(const FileRow& row);
    void FinishReport();

    const Options& options_;
    const Streams& streams_;
    const Environment& environment_;
    int report_fd_;
    TextHolder holder_;
    std::vector<FileRow> rows_;
    std::vector<FailedFile> failed_;
};

}  // namespace tersanova::cli
