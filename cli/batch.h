// The batch as the command runs it: an observer of the batch library's loop, as the window
// program is. Each file found gets the filter the options choose, the batch the sink they
// choose, and each file done or failed is reported as it ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/file_job.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "cli/streams.h"
#include "engine/file_row.h"

namespace tersanova::cli {

class Batch final : public batch::BatchObserver {
  public:
    Batch(const Options& options, const Streams& streams, const Environment& environment);

    // Runs the jobs of the files found (FindFiles), once it has told each what to do with its
    // text by the options; returns the exit status.
    int Run(std::vector<batch::FileJob> jobs);

    const std::vector<FileRow>& Rows() const { return rows_; }

  private:
    // The filter of a job, by the options.
    void Complete(batch::FileJob& job) const;
    // Where every file's text goes, by the options.
    static batch::Sink SinkOf(const Options& options, const Streams& streams);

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
    // The encodings the report gives the bytes sent in ("br", "gz"); none unless asked for.
    std::vector<std::string> wire_names_;
    std::optional<Progress> progress_;
    const std::vector<batch::FileJob>* jobs_ = nullptr;  // those of the run going on
    std::vector<FileRow> rows_;
    std::vector<FailedFile> failed_;
};

}  // namespace tersanova::cli
