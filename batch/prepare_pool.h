// Workers that prepare the files of a batch (load, compress, form the row) ahead of the loop that
// stores and reports them in job order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "batch/file_job.h"
#include "batch/row_observer.h"
#include "batch/wire_siblings.h"
#include "engine/file_row.h"
#include "engine/text.h"
#include "files/file_identity.h"

namespace tersanova::batch {

// The processors this process may run on (its affinity), at least 1.
unsigned ProcessorCount();

class PreparePool {
  public:
    struct Prepared {
        FileRow row;
        Text text;
        std::optional<FileIdentity> source;
        std::vector<WireSibling> siblings;  // the text's compressed forms, where asked for
        std::exception_ptr error;  // set when preparing failed; row and text are then empty
        // The row as it formed around the filter, for the caller's observer: started (with the
        // text's length) and completed, where preparing got that far.
        std::optional<FileRow> started;
        std::size_t text_length = 0;
        bool completed = false;

        // Tells the observer of the row's forming, as it would have seen it on its own thread.
        void Replay(RowObserver& observer) const;
    };

    // Starts workers that prepare the jobs the pool takes (Takes), in job order, no further
    // ahead of the caller than a few jobs a worker and a bounded amount of text. The workers
    // hold back the signals that end the process, so those reach the caller's thread, which
    // holds them while it stores.
    // The workers also make the compressed forms of each text that precompress asks for.
    PreparePool(std::span<const FileJob> jobs, const Sink& sink, const FileSettings& settings,
                const Precompress& precompress, unsigned workers);
    // Stops the workers once their current file is prepared; what they prepared is dropped.
    ~PreparePool();
    PreparePool(const PreparePool&) = delete;
    PreparePool& operator=(const PreparePool&) = delete;

    // Jobs the workers prepare: files loaded whole and stored by the caller. A job read from a
    // descriptor, written to one in pieces, or only copied is left to the caller.
    static bool Takes(const FileJob& job, const Sink& sink);

    // The caller has come to the job at index (of any kind): the workers may go on that much
    // further.
    void Reach(std::size_t index);

    // Waits until the job at index is prepared and hands it over. Indexes are asked for in
    // increasing order, each once, and only of jobs the pool takes.
    Prepared Take(std::size_t index);

  private:
    void Work();

    struct Slot {
        bool ready = false;
        Prepared prepared;
    };

    std::span<const FileJob> jobs_;
    const Sink& sink_;
    const FileSettings& settings_;
    const Precompress& precompress_;
    std::size_t window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    std::size_t next_ = 0;   // the next job a worker looks at
    std::size_t taken_ = 0;  // the job the caller is at
    std::size_t bytes_ = 0;  // of texts prepared and not yet handed over
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace tersanova::batch
