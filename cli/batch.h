// The batch: every file of the command line in turn is loaded, compressed and stored, as the
// window program's Open command does it, with one file row per file done.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/streams.h"
#include "engine/file_row.h"
#include "files/save_group.h"
#include "files/text_holder.h"

namespace tersanova::cli {

class Progress;

// One thing to work on, in batch order.
struct WorkItem {
    enum class Kind { File, StandardInput, UnreadableFolder };
    Kind kind = Kind::File;
    std::string path;  // "-" for standard input
};

// The files of the command line in batch order: operands as given, folders (with --recursive)
// replaced by the files of known type below them; no operand means standard input.
std::vector<WorkItem> ExpandOperands(const Options& options);

class Batch {
  public:
    Batch(const Options& options, const Streams& streams, const Environment& environment);

    // Runs every item; returns the exit status.
    int Run(const std::vector<WorkItem>& items);

    const std::vector<FileRow>& Rows() const { return rows_; }

  private:
    FileRow Compress(const WorkItem& item);
    // True when the item's compressed text is to be stored over its file.
    bool Stores(const WorkItem& item) const;
    // Stores the files waiting in the group and reports the rows waiting for them, in batch
    // order; false when a file failed.
    bool StorePending(Progress& progress);
    FileRow StreamToStandardOutput(const std::string& path);
    void LoadStandardInput();
    void ReportError(const std::string& message);
    void ReportRow(const FileRow& row);
    void FinishReport();

    const Options& options_;
    const Streams& streams_;
    const Environment& environment_;
    int report_fd_;
    TextHolder holder_;
    // Files are stored in groups, to share the waits for the disk; their rows wait with them.
    struct Pending {
        FileRow row;
        bool stored_later = false;
    };
    SaveGroup saves_;
    std::vector<Pending> pending_;
    std::vector<FileRow> rows_;
};

}  // namespace tersanova::cli
