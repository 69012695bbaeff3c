// The batch loop: runs the per-file pipeline over every job in order and reports each file as it
// ends.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "batch/file_job.h"
#include "engine/file_row.h"
#include "files/save_group.h"
#include "system/exceptions.h"

namespace tersanova::batch {

class BatchObserver {
  public:
    virtual ~BatchObserver() = default;

    // Before the job at index starts; total jobs in all.
    virtual void FileStarting(std::size_t index, std::size_t total) = 0;
    // The job at index is done: loaded, compressed and stored.
    virtual void FileDone(std::size_t index, const FileRow& row) = 0;
    // The job at index failed with error (running out of memory comes as EOutOfMemory).
    virtual void FileFailed(std::size_t index, const Exception& error) = 0;
};

// Runs the jobs in order, all through one text holder. Files stored in place are stored in
// groups that share the waits for the disk (files/save_group.h), so a file is reported done once
// its group is stored, still in job order. A failure ends the batch unless keep_going; the jobs
// before it stay done. Returns true when every job was done.
bool RunBatch(std::span<const FileJob> jobs, const FileSettings& settings, bool keep_going,
              BatchObserver& observer, Durability durability = Durability::Synced);

}  // namespace tersanova::batch
