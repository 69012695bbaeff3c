#include "cli/batch.h"

#include "batch/prepare_pool.h"
#include "cli/folder_walk.h"
#include "cli/known_types.h"
#include "cli/report.h"
#include "system/exceptions.h"

namespace tersanova::cli {

Batch::Batch(const Options& options, const Streams& streams, const Environment& environment)
    : options_(options),
      streams_(streams),
      environment_(environment),
      report_fd_(options.to_stdout ? streams.err : streams.out),
      report_(ReportWanted(options)) {}

void Batch::Complete(batch::FileJob& job) const {
    const bool refused = !job.refusal.empty();
    const bool standard_input = job.input_fd >= 0;
    if (standard_input) {
        job.filter = FilterFor(options_.profile, options_.input_type);
    } else if (!refused) {
        if (const std::optional<FileType> type =
                KnownTypeOf(LastName(job.path), options_.profile)) {
            job.filter = FilterFor(options_.profile, *type);
        } else {
            job.keep_as_is = true;  // no filter of ours understands it
        }
    }
    if (options_.to_stdout) {
        job.output = batch::FileJob::Output::Descriptor;
        job.output_fd = streams_.out;
    } else if (options_.dry_run) {
        job.output = batch::FileJob::Output::Nowhere;
    } else if (!options_.output_dir.empty() && !standard_input && !refused) {
        job.output = batch::FileJob::Output::Mirror;
        job.mirror.root = options_.output_dir;
        job.mirror.keep_times = options_.preserve;
    }
}

int Batch::Run(std::vector<batch::FileJob> jobs) {
    for (batch::FileJob& job : jobs) {
        Complete(job);
    }
    jobs_ = &jobs;
    progress_.emplace(streams_.err, environment_.error_is_terminal && report_,
                      environment_.terminal_takes_escapes);
    batch::BatchOptions run;
    run.keep_going = options_.keep_going;
    run.durability = options_.no_sync ? Durability::Unsynced : Durability::Synced;
    run.workers = options_.jobs == 0 ? batch::ProcessorCount() : options_.jobs;
    run.min_saving = options_.min_saving;
    const batch::FileSettings settings{environment_.charset, environment_.decimal_separator,
                                       options_.profile};
    bool done = batch::RunBatch(jobs, settings, run, *this);
    jobs_ = nullptr;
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
    if (options_.format == ReportFormat::Tsv && report_) {
        progress_->Erase();
        WriteAll(report_fd_, TsvLine(row));
    }
}

void Batch::FileFailed(std::size_t index, const Exception& error) {
    const std::string& path = (*jobs_)[index].path;
    const std::string message = ErrorText(error);
    failed_.push_back({path, message});
    progress_->Erase();
    // Every message on standard error names a file: one that names none ("Stream write error")
    // is said of the file being done.
    const bool names_a_file =
        message.starts_with("Cannot ") || message.find(path) != std::string::npos;
    ReportError(names_a_file ? message : path + ": " + message);
}

void Batch::ReportError(const std::string& message) {
    try {
        WriteAll(streams_.err, std::string(kProgramName) + ": " + ForTerminal(message) + "\n");
    } catch (const Exception&) {
        // Nowhere left to tell; the exit status still says it.
    }
}

void Batch::FinishReport() {
    if (!report_) {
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
