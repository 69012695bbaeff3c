#include "batch/batch_run.h"

#include <sys/stat.h>

#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "batch/file_pipeline.h"
#include "batch/prepare_pool.h"
#include "engine/figures.h"
#include "files/open_for_reading.h"
#include "files/store_group.h"
#include "files/text_holder.h"
#include "system/exceptions.h"
#include "system/write_all.h"

namespace tersanova::batch {
namespace {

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

// True when the row's ratio is not above the least saving asked for.
bool SavesTooLittle(const FileRow& row, const std::optional<int>& min_saving) {
    return min_saving && RatioPercent(row.in_count, row.out_count) <= *min_saving;
}

// The row of a file left as it was: what comes out is what went in, and nothing is saved.
void ShowAsLeftAlone(FileRow& row, const FileSettings& settings) {
    CompleteFileRow(row, row.in_count, settings.decimal_separator);
    row.bytes_out = row.bytes_in;
}

// One batch on its way: each job is started, prepared (loaded, compressed, its row formed),
// staged where the sink says (into the store group, or written out), and the group flushed when
// it is due, its files reported in job order.
class BatchRun {
  public:
    BatchRun(std::span<const FileJob> jobs, const FileSettings& settings,
             const BatchOptions& options, BatchObserver& observer)
        : jobs_(jobs),
          settings_(settings),
          options_(options),
          observer_(observer),
          group_(options.durability, !options.keep_going, options.identical) {
        if (options.workers > 1) {
            pool_ = std::make_unique<PreparePool>(jobs, options.sink, settings, options.precompress,
                                                  options.workers);
        }
    }

    bool Run() {
        bool failed = false;
        for (std::size_t i = 0; i < jobs_.size(); ++i) {
            Start(i);
            std::exception_ptr error;
            try {
                const std::optional<FileRow> row = Prepare(i);
                Stage(i, row);
            } catch (...) {
                error = std::current_exception();
            }
            // The files before a failing one come first, and their failure ends the batch first.
            if ((error || Due()) && !Flush()) {
                failed = true;
                if (!options_.keep_going) {
                    return false;
                }
            }
            if (error) {
                ReportFailure(observer_, i, error);
                failed = true;
                if (!options_.keep_going) {
                    return false;
                }
            }
        }
        return Flush() && !failed;
    }

  private:
    void Start(std::size_t i) {
        observer_.FileStarting(i, jobs_.size());
        if (pool_) {
            pool_->Reach(i);
        }
    }

    // The job's row, its text in the holder; none for a file that is only copied.
    std::optional<FileRow> Prepare(std::size_t i) {
        const FileJob& job = jobs_[i];
        siblings_.clear();
        if (job.treatment == Treatment::CopiedOnly) {
            return std::nullopt;
        }
        FileRow row;
        if (pool_ && PreparePool::Takes(job, options_.sink)) {
            PreparePool::Prepared prepared = pool_->Take(i);
            prepared.Replay(observer_);
            if (prepared.error) {
                std::rethrow_exception(prepared.error);
            }
            row = std::move(prepared.row);
            holder_.Put(std::move(prepared.text));
            holder_.SetSource(prepared.source);
            siblings_ = std::move(prepared.siblings);
        } else {
            row = PrepareFile(job, options_.sink, holder_, settings_, observer_);
            siblings_ = SiblingsOf(job, holder_.Read(), options_.sink, options_.precompress);
        }
        const bool stores = options_.sink.kind != Sink::Kind::Descriptor;
        // A text its filter could not read comes back left alone (as it was), with the reason.
        const bool saves_too_little =
            !row.left_alone && stores && SavesTooLittle(row, options_.min_saving);
        row.left_alone =
            row.left_alone || job.treatment == Treatment::Unchanged || saves_too_little;
        if (row.left_alone) {
            ShowAsLeftAlone(row, settings_);
        }
        if (saves_too_little && !siblings_.empty()) {
            // The siblings are of the file as it stays, not of the text it did not get.
            siblings_ = SiblingsAsItStands(job, options_.sink, settings_, holder_.Source(),
                                           options_.precompress);
        }
        row.wire = WireFormsOf(siblings_);
        return row;
    }

    // Where the sink says: the store group (in place, or a new file of the output tree: the
    // compressed text, or the source as it stands where it is left alone or only copied), the
    // descriptor, or nowhere.
    void Stage(std::size_t i, const std::optional<FileRow>& row) {
        const FileJob& job = jobs_[i];
        const Sink& sink = options_.sink;
        bool waits = false;
        switch (sink.kind) {
            case Sink::Kind::InPlace:
                if (row && !row->left_alone) {
                    group_.Replace(job.path, holder_.Read(), holder_.Source());
                    waits = true;
                } else if (!siblings_.empty() && options_.precompress.write && holder_.Source()) {
                    group_.Keep(job.path, *holder_.Source());
                    waits = true;
                }
                break;
            case Sink::Kind::Tree:
                if (row && !row->left_alone) {
                    group_.Create(TargetOf(job, holder_.Source()), holder_.Read());
                } else {
                    StageCopy(job);
                }
                waits = true;
                break;
            case Sink::Kind::Descriptor:
                if (!StreamedWhole(job, sink)) {
                    WriteAll(sink.fd, holder_.Read());
                }
                break;
            case Sink::Kind::Nowhere:
                break;
        }
        const bool with_siblings = waits && options_.precompress.write;
        if (with_siblings) {
            AddSiblings(group_, siblings_, options_.precompress);
        }
        waiting_.push_back({i, row.value_or(FileRow()), waits, !row.has_value(),
                            with_siblings ? siblings_.size() : 0});
    }

    // The job's place in the output tree, never to be the file it was loaded from (source).
    MirrorTarget TargetOf(const FileJob& job, const std::optional<FileIdentity>& source) const {
        MirrorTarget target = job.mirror;
        target.root = options_.sink.root;
        target.keep_times = options_.sink.keep_times;
        if (source) {
            target.source_device = static_cast<dev_t>(source->device);
            target.source_inode = static_cast<ino_t>(source->inode);
        }
        return target;
    }

    // The job's file as it stands, copied into the output tree.
    void StageCopy(const FileJob& job) {
        struct stat info {};
        const FileDescriptor file = OpenForReading(job.path, info);
        const FileIdentity source = FileIdentity::Of(info);
        group_.CreateCopy(TargetOf(job, source), file.Get(),
                          static_cast<std::uint64_t>(info.st_size));
    }

    // True when the waiting files are to be stored and reported now: the group is full (or
    // holds a failure that ends the batch), each file is stored on its own, or nothing waits.
    bool Due() const { return options_.store_each_file || group_.Full() || group_.Empty(); }

    // Stores the group and reports every waiting file in job order; false when one failed.
    bool Flush() {
        std::vector<SaveOutcome> outcomes;
        if (!group_.Empty()) {
            if (options_.before_store) {
                options_.before_store();
            }
            outcomes = group_.Commit();
        }
        bool stored = true;
        std::size_t next = 0;
        for (Waiting& file : waiting_) {
            std::vector<std::exception_ptr> sibling_errors;
            if (file.waits) {
                const SaveOutcome& outcome = outcomes[next];
                for (std::size_t s = 0; s < file.siblings; ++s) {
                    const SaveOutcome& made = outcomes[next + 1 + s];
                    SetWireOutcome(file.row.wire[s], made.result);
                    if (made.result == SaveResult::Failed) {
                        sibling_errors.push_back(made.error);
                    }
                }
                next += 1 + file.siblings;
                if (outcome.result == SaveResult::NotStored) {
                    continue;  // left alone after an earlier failure
                }
                if (outcome.result == SaveResult::Failed) {
                    ReportFailure(observer_, file.index, outcome.error);
                    stored = false;
                    continue;
                }
                file.row.other_names_kept = outcome.other_names;
            }
            if (file.copied) {
                observer_.FileCopied(file.index);
            } else {
                observer_.FileDone(file.index, file.row);
            }
            // The file is done; a sibling of it that could not be stored fails apart.
            for (const std::exception_ptr& error : sibling_errors) {
                ReportFailure(observer_, file.index, error);
                stored = false;
            }
        }
        waiting_.clear();
        return stored;
    }

    struct Waiting {
        std::size_t index;
        FileRow row;
        bool waits;            // for the store group
        bool copied;           // only copied: no row
        std::size_t siblings;  // the group's entries after the file's own, for its siblings
    };

    std::span<const FileJob> jobs_;
    const FileSettings& settings_;
    const BatchOptions& options_;
    BatchObserver& observer_;
    TextHolder holder_;
    StoreGroup group_;
    std::unique_ptr<PreparePool> pool_;
    std::vector<Waiting> waiting_;
    std::vector<WireSibling> siblings_;  // of the job being staged
};

}  // namespace

bool RunBatch(std::span<const FileJob> jobs, const FileSettings& settings,
              const BatchOptions& options, BatchObserver& observer) {
    return BatchRun(jobs, settings, options, observer).Run();
}

}  // namespace tersanova::batch
