// The order in which a row forms around the filter, for the pipelines that feed the filter whole
// or in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "batch/file_job.h"
#include "batch/row_observer.h"
#include "engine/caption.h"
#include "engine/file_row.h"

namespace tersanova::batch {

// Starts the row of a text of text_length bytes that counted in_count, shows it to the observer,
// runs filter (which returns the size count of the compressed text), completes the row and shows
// it again.
template <typename Filter>
FileRow RowAroundFilter(std::string_view path, std::int32_t in_count, std::size_t text_length,
                        const FileSettings& settings, RowObserver& observer, Filter&& filter) {
    FileRow row = StartFileRow(path, in_count, settings.decimal_separator);
    observer.RowStarted(row, text_length);
    const std::int32_t out_count = filter();
    CompleteFileRow(row, out_count, settings.decimal_separator);
    observer.RowCompleted(row);
    return row;
}

}  // namespace tersanova::batch
