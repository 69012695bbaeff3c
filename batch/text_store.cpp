#include "batch/text_store.h"

#include "system/held_signals.h"
#include "files/mirror_store.h"
#include "files/text_file.h"
#include "files/write_all.h"

namespace tersanova::batch {

MirrorTarget MirrorTargetOf(const FileJob& job, const std::optional<FileIdentity>& source) {
    MirrorTarget target = job.mirror;
    if (source) {
        target.source_device = static_cast<dev_t>(source->device);
        target.source_inode = static_cast<ino_t>(source->inode);
    }
    return target;
}

void StoreText(const FileJob& job, const TextHolder& holder, Durability durability) {
    switch (job.output) {
        case FileJob::Output::InPlace: {
            const HeldSignals held;
            SaveTextFile(job.path, holder);
            break;
        }
        case FileJob::Output::Descriptor:
            WriteAll(job.output_fd, holder.Read());
            break;
        case FileJob::Output::Mirror: {
            const HeldSignals held;
            WriteMirrorFile(MirrorTargetOf(job, holder.Source()), holder.Read(), durability);
            break;
        }
        case FileJob::Output::Nowhere:
            break;
    }
}

}  // namespace tersanova::batch
