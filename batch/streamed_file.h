// The pipeline of a named file whose compressed text goes to a descriptor, fed in pieces.
#pragma once

#include <string>

#include "batch/file_job.h"
#include "batch/row_observer.h"
#include "engine/file_row.h"
#include "engine/safe_state.h"

namespace tersanova::batch {

// Writes the text of the file at path, through the filter of that kind, to out_fd without holding
// the file whole, and returns its row, formed as CompressText forms it. The file is read twice in
// pieces: first for every check that can refuse it, before anything is written, and for its count
// as the load would leave it; then its bytes are filtered as they stand (normalising line breaks
// only adds CR and LF bytes beside others, which the filter drops).
// `style` is what the page's site style sheets say of it.
FileRow StreamFile(const std::string& path, int out_fd, FilterKind kind,
                   const FileSettings& settings, RowObserver& observer,
                   const PageStyle& style = PageStyle{});

}  // namespace tersanova::batch
