// The pipeline of a named file whose compressed text goes to a descriptor, fed in pieces.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/file_job.h"
#include "batch/row_observer.h"
#include "engine/file_row.h"
#include "engine/safe_state.h"

namespace tersanova::batch {

// What the site's style sheets say of a page, from the hrefs it links.
using StyleOfLinks = std::function<PageStyle(const std::vector<std::string>& hrefs)>;

// Writes the text of the file at path, through the filter of that kind, to out_fd without holding
// the file whole, and returns its row, formed as CompressText forms it. The file is read twice in
// pieces: first for every check that can refuse it, before anything is written, for its count
// as the load would leave it and, with style_of, for the style sheets it links; then its bytes
// are filtered as they stand (normalising line breaks only adds CR and LF bytes beside others,
// which the filter drops). A filter that reads its text whole is given it on the first reading.
FileRow StreamFile(const std::string& path, int out_fd, FilterKind kind,
                   const FileSettings& settings, RowObserver& observer,
                   const StyleOfLinks& style_of = nullptr);

}  // namespace tersanova::batch
