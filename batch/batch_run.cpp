#include "batch/batch_run.h"

#include <exception>
#include <new>
#include <vector>

#include "batch/file_pipeline.h"
#include "batch/text_store.h"
#include "files/text_holder.h"
#include "system/held_signals.h"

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

// The files compressed but not yet reported: those stored in place wait for their group.
class PendingFiles {
  public:
    PendingFiles(Durability durability, bool keep_going) : group_(durability, !keep_going) {}

    void Add(std::size_t index, FileRow row, const FileJob& job, TextHolder& holder) {
        const bool in_group = job.output == FileJob::Output::InPlace;
        if (in_group) {
            group_.Add(job.path, holder.Take(), holder.Source());
        }
        waiting_.push_back({index, std::move(row), in_group});
    }

    bool Full() const { return group_.Full(); }

    // Stores the group and reports every waiting file in job order; false when one failed.
    bool Flush(BatchObserver& observer) {
        std::vector<SaveOutcome> outcomes;
        if (!group_.Empty()) {
            const HeldSignals held;
            outcomes = group_.Commit();
        }
        bool stored = true;
        std::size_t next = 0;
        for (const Waiting& file : waiting_) {
            if (file.in_group) {
                const SaveOutcome& outcome = outcomes[next++];
                if (outcome.result == SaveResult::NotStored) {
                    continue;  // left alone after an earlier failure
                }
                if (outcome.result == SaveResult::Failed) {
                    ReportFailure(observer, file.index, outcome.error);
                    stored = false;
                    continue;
                }
            }
            observer.FileDone(file.index, file.row);
        }
        waiting_.clear();
        return stored;
    }

  private:
    struct Waiting {
        std::size_t index;
        FileRow row;
        bool in_group;
    };
    SaveGroup group_;
    std::vector<Waiting> waiting_;
};

}  // namespace

bool RunBatch(std::span<const FileJob> jobs, const FileSettings& settings, bool keep_going,
              BatchObserver& observer, Durability durability) {
    TextHolder holder;
    RowObserver rows;  // the rows are reported whole, as each file ends
    PendingFiles pending(durability, keep_going);
    bool failed = false;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        observer.FileStarting(i, jobs.size());
        std::exception_ptr error;
        try {
            FileRow row = PrepareFile(jobs[i], holder, settings, rows);
            if (!StreamedWhole(jobs[i]) && jobs[i].output != FileJob::Output::InPlace) {
                StoreText(jobs[i], holder);
            }
            pending.Add(i, std::move(row), jobs[i], holder);
            if (pending.Full() && !pending.Flush(observer)) {
                failed = true;
                if (!keep_going) {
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
            if (!keep_going) {
                return false;
            }
        }
        ReportFailure(observer, i, error);
        failed = true;
        if (!keep_going) {
            return false;
        }
    }
    return pending.Flush(observer) && !failed;
}

}  // namespace tersanova::batch
