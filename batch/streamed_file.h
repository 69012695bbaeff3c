// The pipeline of a named file whose compressed text goes to a descriptor, fed in pieces.
#pragma once

#include <string>

#include "batch/file_job.h"
#include "batch/row_observer.h"
#include "engine/file_row.h"

namespace tersanova::batch {

// Writes the text of the file at path, through the filter of that kind, to out_fd without holding
// the file whole, and returns its row, formed as CompressText forms it. The file is read twice in
// pieces: first for every check that can refuse it, before anything is written, and for its count
// as the load would leave it; then its bytes are filtered as they stand (normalising line breaks
// only adds CR and LF bytes beside others, which the filter drops).
FileRow StreamFile(const std::string& path, int out_fd, FilterKind kind,
                   const FileSettings& settings, RowObserver& observer);

}  // namespace tersanova::batch
