// Where a compressed text goes: the one store of the pipeline.
#pragma once

#include "batch/file_job.h"
#include <optional>

#include "files/file_identity.h"
#include "files/mirror_store.h"
#include "files/save_group.h"
#include "files/text_holder.h"

namespace tersanova::batch {

// The job's place in its output tree, never to be the file it was loaded from (source).
MirrorTarget MirrorTargetOf(const FileJob& job, const std::optional<FileIdentity>& source);

// Stores the holder's text as the job asks: over the file or into the output tree (with the
// signals that end a process held until it is done), to the job's descriptor, or nowhere. The
// store over the file always waits for the disk. Throws the store's errors.
void StoreText(const FileJob& job, const TextHolder& holder,
               Durability durability = Durability::Synced);

}  // namespace tersanova::batch
