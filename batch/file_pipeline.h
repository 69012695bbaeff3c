// The per-file pipeline that every front end runs through the batch: load, count, filter, count,
// row; the batch loop stores.
#pragma once

#include <string_view>

#include "batch/file_job.h"
#include "batch/row_observer.h"
#include "engine/file_row.h"
#include "engine/text.h"
#include "files/text_holder.h"

namespace tersanova::batch {

// Counts the text, filters it in its own memory (the result is never longer) and counts it again,
// forming the row of the file at path: the observer sees it started before the filter runs and
// completed after. Returns the row.
FileRow CompressText(Text& text, std::string_view path, const FileSettings& settings,
                     RowObserver& observer);

// One file up to its store: the holder is emptied and loaded, its text compressed (CompressText)
// and put back, with the file it was loaded from, for the caller to store. A file whose text goes
// to a descriptor is read in pieces instead and never held whole; it is done here, and the holder
// is left alone. Throws the first error; what was done before it stays done (a row started or
// completed, a file loaded).
FileRow PrepareFile(const FileJob& job, const Sink& sink, TextHolder& holder,
                    const FileSettings& settings, RowObserver& observer);

// True when PrepareFile leaves nothing to store: the job's text went to the sink's descriptor in
// pieces.
inline bool StreamedWhole(const FileJob& job, const Sink& sink) {
    return job.input_fd < 0 && sink.kind == Sink::Kind::Descriptor;
}

}  // namespace tersanova::batch
