#include "batch/text_store.h"

#include "system/held_signals.h"
#include "files/text_file.h"
#include "files/write_all.h"

namespace tersanova::batch {

void StoreText(const FileJob& job, const TextHolder& holder) {
    switch (job.output) {
        case FileJob::Output::InPlace: {
            const HeldSignals held;
            SaveTextFile(job.path, holder);
            break;
        }
        case FileJob::Output::Descriptor:
            WriteAll(job.output_fd, holder.Read());
            break;
        case FileJob::Output::Nowhere:
            break;
    }
}

}  // namespace tersanova::batch
