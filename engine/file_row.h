// The six cells of a file row and the counts behind them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/caption.h"
#include "system/charset.h"

namespace tersanova {

struct FileRow {
    std::string caption;       // "File": the file-name part of the path
    std::string path;          // "Path": the path exactly as given
    std::string size_in;       // "Size in"
    std::string size_out;      // "Size out"
    std::string release_size;  // "Release size"
    std::string ratio;         // "Ratio"
    std::int32_t in_count = 1;
    std::int32_t out_count = 1;
    // Beside the cells, for reports that give numbers: the file's bytes before and after, and
    // whether the compressed text was left unwritten by the caller's choice.
    std::uint64_t bytes_in = 0;
    std::uint64_t bytes_out = 0;
    bool left_alone = false;
    // Stored as a new file under its name: how many other names (hard links) the file had, which
    // keep its old bytes.
    std::uint32_t other_names_kept = 0;
    // Why a filter left the text as it was, where it could not read it ("not read as
    // JavaScript: ..."); empty otherwise.
    std::string why_left_alone;
};

// The row of a file whose text counted in_count before and out_count after compression.
FileRow MakeFileRow(std::string_view path, std::int32_t in_count, std::int32_t out_count,
                    std::string_view decimal_separator);

// The same in the two stages a row is shown in: the caption, the path and Size in before the
// text is filtered; Size out, Release size and Ratio once its compressed form is counted.
FileRow StartFileRow(std::string_view path, std::int32_t in_count,
                     std::string_view decimal_separator);
void CompleteFileRow(FileRow& row, std::int32_t out_count, std::string_view decimal_separator);

}  // namespace tersanova
