#include "batch/batch_run.h"

#include <new>

#include "batch/file_pipeline.h"
#include "files/text_holder.h"
#include "system/exceptions.h"

namespace tersanova::batch {

bool RunBatch(std::span<const FileJob> jobs, const FileSettings& settings, bool keep_going,
              BatchObserver& observer) {
    TextHolder holder;
    RowObserver rows;  // the rows are reported whole, as each file ends
    bool failed = false;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        observer.FileStarting(i, jobs.size());
        try {
            observer.FileDone(i, RunFile(jobs[i], holder, settings, rows));
            continue;
        } catch (const Exception& error) {
            observer.FileFailed(i, error);
        } catch (const std::bad_alloc&) {
            observer.FileFailed(i, EOutOfMemory());
        }
        failed = true;
        if (!keep_going) {
            break;
        }
    }
    return !failed;
}

}  // namespace tersanova::batch
