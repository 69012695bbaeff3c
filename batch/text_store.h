// Where a compressed text goes: the one store of the pipeline.
#pragma once

#include "batch/file_job.h"
#include "files/text_holder.h"

namespace tersanova::batch {

// Stores the holder's text as the job asks: over the file (with the signals that end a process
// held until it is done), to the job's descriptor, or nowhere. Throws the store's errors.
void StoreText(const FileJob& job, const TextHolder& holder);

}  // namespace tersanova::batch
