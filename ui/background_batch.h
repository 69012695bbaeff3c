// A batch run on a thread of its own while the window's event loop goes on: the window repaints,
// moves and answers the window manager meanwhile.
#pragma once

#include <span>

#include "batch/batch_run.h"

namespace tersanova {

// Runs the batch on a thread of its own and returns once it has ended. Meanwhile the calling
// (window) thread processes its events, and every report reaches observer there, in the batch's
// order, before this returns. The settings and options are read by the batch's thread: nothing may
// change them until it returns. An error that escapes the batch itself is thrown here.
void RunInBackground(std::span<const batch::FileJob> jobs, const batch::FileSettings& settings,
                     const batch::BatchOptions& options, batch::BatchObserver& observer);

}  // namespace tersanova
