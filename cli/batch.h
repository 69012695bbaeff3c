// The batch as the command runs it: every file of the command line goes through the pipeline
// (loaded, compressed and stored as the window program's Open command does it), and each one
// done or failed is reported as it ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/file_job.h"
#include "cli/command.h"
#include "cli/operands.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "cli/streams.h"
#include "engine/file_row.h"

namespace tersanova::cli {

class Batch final : public batch::BatchObserver {
  public:
    Batch(const Options& options, const Streams& streams, const Environment& environment);

    // Runs every item; returns the exit status.
    int Run(const std::vector<WorkItem>& items);

    const std::vector<FileRow>& Rows() const { return rows_; }

  private:
    batch::FileJob JobFor(const WorkItem& item) const;

    void FileStarting(std::size_t index, std::size_t total) override;
    void FileDone(std::size_t index, const FileRow& row) override;
    void FileFailed(std::size_t index, const Exception& error) override;

    void ReportError(const std::string& message);
    void FinishReport();

    const Options& options_;
    const Streams& streams_;
    const Environment& environment_;
    int report_fd_;
    bool report_;  // the report is printed (ReportWanted)
    std::optional<Progress> progress_;
    const std::vector<WorkItem>* items_ = nullptr;  // those of the run going on
    std::vector<FileRow> rows_;
    std::vector<FailedFile> failed_;
};

}  // namespace tersanova::cli
