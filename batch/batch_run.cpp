#include "batch/batch_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "batch/file_pipeline.h"
#include "batch/prepare_pool.h"
#include "engine/figures.h"
#include "files/mirror_store.h"
#include "files/open_for_reading.h"
#include "files/text_holder.h"
#include "system/exceptions.h"
#include "system/held_signals.h"
#include "system/write_all.h"

namespace tersanova::batch {
namespace {

// The job's place in its output tree, never to be the file it was loaded from (source).
MirrorTarget MirrorTargetOf(const FileJob& job, const std::optional<FileIdentity>& source) {
    MirrorTarget target = job.mirror;
    if (source) {
        target.source_device = static_cast<dev_t>(source->device);
        target.source_inode = static_cast<ino_t>(source->inode);
    }
    return target;
}

// Tells the observer of a failure whose error was kept for later.
void ReportFailure(BatchObserver& observer, std::size_t index, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& known) {
        observer.FileFailed(index, known);
    } catch (const std::bad_alloc&) {
        observer.FileFailed(index, EOutOfMemory());
    } catch (...) {
        observer.FileFailed(index, EWriteError());
    }
}

// Where a file done waits before it is reported.
enum class Waits {
    Nothing,      // reported once the files before it are
    SaveGroup,    // stored over itself with its group
    MirrorGroup,  // named in the output tree with its group
};

// The files done but not yet reported: those stored in place or into an output tree wait for
// their group.
class PendingFiles {
  public:
    explicit PendingFiles(const BatchOptions& options)
        : group_(options.durability, !options.keep_going, options.identical),
          mirror_(options.durability, !options.keep_going),
          store_each_file_(options.store_each_file),
          before_store_(options.before_store) {}

    // A file and its row; its text (the holder's) goes to its group as waits says.
    void Add(std::size_t index, FileRow row, const FileJob& job, TextHolder& holder, Waits waits) {
        if (waits == Waits::SaveGroup) {
            group_.Add(job.path, holder.Take(), holder.Source());
        } else if (waits == Waits::MirrorGroup) {
            mirror_.AddText(MirrorTargetOf(job, holder.Source()), holder.Read());
        }
        waiting_.push_back({index, std::move(row), waits, false});
    }

    // The job's file as it stands, copied into the output tree; with_row: a file of a known type
    // left alone, reported with its row.
    void AddCopy(std::size_t index, const FileJob& job, std::optional<FileRow> row) {
        const FileDescriptor file = OpenForReading(job.path);
        struct stat info {};
        if (::fstat(file.Get(), &info) != 0) {
            throw EFOpenError(job.path, errno);
        }
        MirrorTarget target = job.mirror;
        target.source_device = info.st_dev;
        target.source_inode = info.st_ino;
        mirror_.AddCopy(target, file.Get(), static_cast<std::uint64_t>(info.st_size));
        const bool copied = !row.has_value();
        waiting_.push_back({index, row ? std::move(*row) : FileRow(), Waits::MirrorGroup, copied});
    }

    // True when the waiting files are to be stored and reported now: a group is full, each file
    // is stored on its own, or nothing waits for the disk.
    bool Due() const {
        return store_each_file_ || group_.Full() || mirror_.Full() ||
               (group_.Empty() && mirror_.Empty());
    }

    // Stores the groups and reports every waiting file in job order; false when one failed.
    bool Flush(BatchObserver& observer) {
        std::vector<SaveOutcome> saved;
        std::vector<SaveOutcome> named;
        if (!group_.Empty() || !mirror_.Empty()) {
            if (before_store_) {
                before_store_();
            }
            const HeldSignals held;
            saved = group_.Empty() ? saved : group_.Commit();
            named = mirror_.Empty() ? named : mirror_.Commit();
        }
        bool stored = true;
        std::size_t next_saved = 0;
        std::size_t next_named = 0;
        for (const Waiting& file : waiting_) {
            if (file.waits != Waits::Nothing) {
                const SaveOutcome& outcome =
                    file.waits == Waits::SaveGroup ? saved[next_saved++] : named[next_named++];
                if (outcome.result == SaveResult::NotStored) {
                    continue;  // left alone after an earlier failure
                }
                if (outcome.result == SaveResult::Failed) {
                    ReportFailure(observer, file.index, outcome.error);
                    stored = false;
                    continue;
                }
            }
            if (file.copied) {
                observer.FileCopied(file.index);
            } else {
                observer.FileDone(file.index, file.row);
            }
        }
        waiting_.clear();
        return stored;
    }

  private:
    struct Waiting {
        std::size_t index;
        FileRow row;
        Waits waits;
        bool copied;
    };
    SaveGroup group_;
    MirrorGroup mirror_;
    bool store_each_file_;
    const std::function<void()>& before_store_;
    std::vector<Waiting> waiting_;
};

// True when the row's ratio is not above the least saving asked for.
bool SavesTooLittle(const FileRow& row, const std::optional<int>& min_saving) {
    return min_saving && RatioPercent(row.in_count, row.out_count) <= *min_saving;
}

// The row of a file left as it was: what comes out is what went in, and nothing is saved.
void ShowAsLeftAlone(FileRow& row, const FileSettings& settings) {
    CompleteFileRow(row, row.in_count, settings.decimal_separator);
    row.bytes_out = row.bytes_in;
}

}  // namespace

bool RunBatch(std::span<const FileJob> jobs, const FileSettings& settings,
              const BatchOptions& options, BatchObserver& observer) {
    TextHolder holder;
    PendingFiles pending(options);
    std::unique_ptr<PreparePool> pool;
    if (options.workers > 1) {
        pool = std::make_unique<PreparePool>(jobs, settings, options.workers);
    }
    bool failed = false;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const FileJob& job = jobs[i];
        observer.FileStarting(i, jobs.size());
        if (pool) {
            pool->Reach(i);
        }
        std::exception_ptr error;
        try {
            if (job.copy_only) {
                pending.AddCopy(i, job, std::nullopt);
            } else {
                FileRow row;
                if (pool && PreparePool::Takes(job)) {
                    PreparePool::Prepared prepared = pool->Take(i);
                    if (prepared.error) {
                        std::rethrow_exception(prepared.error);
                    }
                    row = std::move(prepared.row);
                    holder.Put(std::move(prepared.text));
                    holder.SetSource(prepared.source);
                } else {
                    row = PrepareFile(job, holder, settings, observer);
                }
                const bool stores = job.output == FileJob::Output::InPlace ||
                                    job.output == FileJob::Output::Mirror ||
                                    job.output == FileJob::Output::Nowhere;
                row.left_alone = row.left_alone || job.keep_as_is ||
                                 (stores && SavesTooLittle(row, options.min_saving));
                if (row.left_alone) {
                    ShowAsLeftAlone(row, settings);
                }
                if (job.output == FileJob::Output::Mirror && row.left_alone) {
                    pending.AddCopy(i, job, std::move(row));
                } else {
                    Waits waits = Waits::Nothing;
                    if (job.output == FileJob::Output::InPlace) {
                        waits = row.left_alone ? Waits::Nothing : Waits::SaveGroup;
                    } else if (job.output == FileJob::Output::Mirror) {
                        waits = Waits::MirrorGroup;
                    } else if (job.output == FileJob::Output::Descriptor && !StreamedWhole(job)) {
                        WriteAll(job.output_fd, holder.Read());
                    }
                    pending.Add(i, std::move(row), job, holder, waits);
                }
            }
            if (pending.Due() && !pending.Flush(observer)) {
                failed = true;
                if (!options.keep_going) {
                    return false;
                }
            }
            continue;
        } catch (...) {
            error = std::current_exception();
        }
        // The files before this one come first, and their failure ends the batch first.
        if (!pending.Flush(observer)) {
            failed = true;
            if (!options.keep_going) {
                return false;
            }
        }
        ReportFailure(observer, i, error);
        failed = true;
        if (!options.keep_going) {
            return false;
        }
    }
    return pending.Flush(observer) && !failed;
}

}  // namespace tersanova::batch
