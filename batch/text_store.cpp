#include "batch/text_store.h"

#include "system/held_signals.h"
#include "files/mirror_store.h"
#include "files/text_file.h"
#include "files/write_all.h"

namespace tersanova::batch {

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
            MirrorTarget target = job.mirror;
            if (holder.Source()) {
                target.source_device = static_cast<dev_t>(holder.Source()->device);
                target.source_inode = static_cast<ino_t>(holder.Source()->inode);
            }
            const HeldSignals held;
            WriteMirrorFile(target, holder.Read(), durability);
            break;
        }
        case FileJob::Output::Nowhere:
            break;
    }
}

}  // namespace tersanova::batch
