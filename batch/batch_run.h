// The batch loop: runs the per-file pipeline over every job in order and reports each file as it
// ends.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "batch/file_job.h"
#include "batch/row_observer.h"
#include "batch/wire_siblings.h"
#include "engine/file_row.h"
#include "files/store_group.h"
#include "system/exceptions.h"

namespace tersanova::batch {

// Learns of every file of a batch, on the batch's thread, in job order: each file also as its
// row forms around the filter (RowObserver), before the file is stored, whatever the number of
// workers that prepared it.
class BatchObserver : public RowObserver {
  public:
    // Before the job at index starts; total jobs in all.
    virtual void FileStarting(std::size_t index, std::size_t total) = 0;
    // The job at index is done: loaded, compressed and stored.
    virtual void FileDone(std::size_t index, const FileRow& row) = 0;
    // The job at index, an other file of an output tree, was copied there.
    virtual void FileCopied(std::size_t index) { static_cast<void>(index); }
    // The job at index failed with error (running out of memory comes as EOutOfMemory).
    virtual void FileFailed(std::size_t index, const Exception& error) = 0;
};

// How a batch runs.
struct BatchOptions {
    Sink sink;                // where every file's compressed text goes
    bool keep_going = false;  // a failure is reported and the batch goes on
    Durability durability = Durability::Synced;
    // Files prepared side by side (loaded, compressed, counted) by this many workers; they are
    // stored and reported in job order all the same, on the caller's thread. 1: no threads.
    unsigned workers = 1;
    // Set: a file whose ratio is not above this many per cent is left as it is (its row says so);
    // with an output tree its source is copied there unchanged. Not with a descriptor sink.
    std::optional<int> min_saving;
    // Files stored in place that already hold exactly their compressed bytes.
    IdenticalFiles identical = IdenticalFiles::LeaveAlone;
    // True: each file is stored on its own, before the next one is loaded, instead of in groups
    // that share the waits for the disk.
    bool store_each_file = false;
    // The compressed forms kept beside each file stored or left as it was (not with a
    // descriptor sink); for a dry run only counted.
    Precompress precompress;
    // Called on the batch's thread just before each store; a test holds a store there.
    std::function<void()> before_store;
};

// Runs the jobs in order. Every report comes in job order and the same whatever the number of
// workers. Files stored in place are stored in groups that share the waits for the disk
// (files/store_group.h), so a file is reported done once its group is stored; a file that already
// holds exactly its compressed bytes is not rewritten and keeps its times (unless options.identical
// asks otherwise). A file of an output tree is written whole by the same group. A failure
// ends the batch unless keep_going: no later job is stored, and the jobs before it stay done.
// Returns true when every job was done.
bool RunBatch(std::span<const FileJob> jobs, const FileSettings& settings,
              const BatchOptions& options, BatchObserver& observer);

}  // namespace tersanova::batch
