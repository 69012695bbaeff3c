#include "cli/batch.h"

#include "cli/report.h"
#include "system/exceptions.h"

namespace tersanova::cli {

Batch::Batch(const Options& options, const Streams& streams, const Environment& environment)
    : options_(options),
      streams_(streams),
      environment_(environment),
      report_fd_(options.to_stdout ? streams.err : streams.out) {}

batch::FileJob Batch::JobFor(const WorkItem& item) const {
    batch::FileJob job(item.path);
    switch (item.kind) {
        case WorkItem::Kind::File:
            job.open_error = item.error;
            break;
        case WorkItem::Kind::StandardInput:
            job.input_fd = streams_.in;  // its path is "-", the name messages give it
            break;
        case WorkItem::Kind::UnreadableFolder:
            job.refusal = "Cannot read folder " + item.path;
            job.refusal_error = item.error;
            break;
    }
    if (options_.to_stdout) {
        job.output = batch::FileJob::Output::Descriptor;
        job.output_fd = streams_.out;
    } else if (options_.dry_run) {
        job.output = batch::FileJob::Output::Nowhere;
    }
    return job;
}

int Batch::Run(const std::vector<WorkItem>& items) {
    items_ = &items;
    std::vector<batch::FileJob> jobs;
    jobs.reserve(items.size());
    for (const WorkItem& item : items) {
        jobs.push_back(JobFor(item));
    }
    progress_.emplace(streams_.err, environment_.error_is_terminal && !options_.quiet,
                      environment_.terminal_takes_escapes);
    bool done = batch::RunBatch(jobs,
                                {environment_.charset, environment_.decimal_separator,
                                 options_.profile},
                                options_.keep_going, *this,
                                options_.no_sync ? Durability::Unsynced : Durability::Synced);
    progress_->Erase();
    try {
        FinishReport();
    } catch (const Exception& error) {
        ReportError(ErrorText(error));
        done = false;
    }
    return done ? kExitDone : kExitFileFailed;
}

void Batch::FileStarting(std::size_t index, std::size_t total) { progress_->Update(index, total); }

void Batch::FileDone(std::size_t, const FileRow& row) {
    rows_.push_back(row);
    if (options_.format == ReportFormat::Tsv && !options_.quiet) {
        progress_->Erase();
        WriteAll(report_fd_, TsvLine(row));
    }
}

void Batch::FileFailed(std::size_t index, const Exception& error) {
    const std::string message = ErrorText(error);
    failed_.push_back({(*items_)[index].path, message});
    progress_->Erase();
    ReportError(message);
}

void Batch::ReportError(const std::string& message) {
    try {
        WriteAll(streams_.err, std::string(kProgramName) + ": " + ForTerminal(message) + "\n");
    } catch (const Exception&) {
        // Nowhere left to tell; the exit status still says it.
    }
}

void Batch::FinishReport() {
    if (options_.quiet) {
        return;
    }
    switch (options_.format) {
        case ReportFormat::Table:
            WriteAll(report_fd_, TableReport(rows_, environment_.decimal_separator));
            break;
        case ReportFormat::Json:
            WriteAll(report_fd_, JsonReport(rows_, failed_, environment_.decimal_separator));
            break;
        case ReportFormat::Tsv:
            break;  // written row by row
    }
}

}  // namespace tersanova::cli
