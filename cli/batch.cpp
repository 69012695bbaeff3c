#include "cli/batch.h"

#include "batch/prepare_pool.h"
#include "cli/folder_walk.h"
#include "cli/known_types.h"
#include "cli/report.h"
#include "cli/site_sheets.h"
#include "system/exceptions.h"

namespace tersanova::cli {
namespace {

// The names of the encodings the report gives sizes for ("br", "gz").
std::vector<std::string> WireNames(const Options& options) {
    std::vector<std::string> names;
    for (const wire::Encoding& encoding : ReportedEncodings(options)) {
        names.emplace_back(wire::NameOf(encoding.codec));
    }
    return names;
}

}  // namespace

Batch::Batch(const Options& options, const Streams& streams, const Environment& environment)
    : options_(options),
      streams_(streams),
      environment_(environment),
      report_fd_(options.to_stdout ? streams.err : streams.out),
      report_(ReportWanted(options)),
      wire_names_(WireNames(options)) {}

void Batch::Complete(batch::FileJob& job) const {
    if (job.input_fd >= 0) {
        job.filter = FilterFor(options_.profile, options_.input_type);
    } else if (!job.error && job.treatment == batch::Treatment::Compressed) {
        const std::string name = LastName(job.path);
        if (const std::optional<FileType> type = KnownTypeOf(name, options_.profile)) {
            job.filter = FilterFor(options_.profile, TypeAsSent(*type, name, options_.xhtml));
        } else {
            job.treatment = batch::Treatment::Unchanged;  // no filter of ours understands it
        }
    }
}

batch::Sink Batch::SinkOf(const Options& options, const Streams& streams) {
    if (options.to_stdout) {
        return batch::Sink::Descriptor(streams.out);
    }
    if (options.dry_run) {
        return batch::Sink::Nowhere();
    }
    if (!options.output_dir.empty()) {
        return batch::Sink::Tree(options.output_dir, options.preserve);
    }
    return batch::Sink::InPlace();
}

int Batch::Run(std::vector<batch::FileJob> jobs) {
    for (batch::FileJob& job : jobs) {
        Complete(job);
    }
    jobs_ = &jobs;
    progress_.emplace(streams_.err, environment_.error_is_terminal && report_,
                      environment_.terminal_takes_escapes);
    batch::BatchOptions run;
    run.sink = SinkOf(options_, streams_);
    run.keep_going = options_.keep_going;
    run.durability = options_.no_sync ? Durability::Unsynced : Durability::Synced;
    run.workers = options_.jobs == 0 ? batch::ProcessorCount() : options_.jobs;
    run.min_saving = options_.min_saving;
    run.precompress.encodings = ReportedEncodings(options_);
    run.precompress.min_saving = options_.precompress_min_saving;
    run.precompress.replace_others = options_.overwrite_siblings;
    run.precompress.write = !options_.precompress.empty();
    const std::unique_ptr<SiteStyleSheets> sheets = SiteSheetsFor(options_);
    const batch::FileSettings settings{environment_.charset, environment_.decimal_separator,
                                       options_.profile, sheets.get()};
    bool done = batch::RunBatch(jobs, settings, run, *this);
    jobs_ = nullptr;
    progress_->Erase();
    try {
        FinishReport();
        if (options_.verbose && sheets) {
            for (const std::string& message : UnreadSheetMessages(*sheets)) ReportError(message);
        }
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
        WriteAll(report_fd_, TsvLine(row, wire_names_));
    }
}

void Batch::FileFailed(std::size_t index, const Exception& error) {
    const std::string& path = (*jobs_)[index].path;
    const std::string message = ErrorText(error);
    failed_.push_back({path, message});
    progress_->Erase();
    // Every message on standard error names a file: one that names none ("Stream write error")
    // is said of the file it is about (the one being written, for a store), else of the file
    // being done.
    const std::string& subject = error.Subject().empty() ? path : error.Subject();
    const bool names_a_file =
        message.starts_with("Cannot ") || message.find(subject) != std::string::npos;
    ReportError(names_a_file ? message : subject + ": " + message);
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
            WriteAll(report_fd_,
                     TableReport(rows_, environment_.decimal_separator,
                                 options_.wire ? wire_names_ : std::vector<std::string>()));
            break;
        case ReportFormat::Json:
            WriteAll(report_fd_,
                     JsonReport(rows_, failed_, environment_.decimal_separator, wire_names_));
            break;
        case ReportFormat::Tsv:
            break;  // written row by row
    }
}

}  // namespace tersanova::cli
