// The six cells of a file row and the counts behind them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/caption.h"
#include "system/charset.h"

namespace tersanova {

// A compressed form of a file kept beside it for the wire ("page.html.br"), as the row tells of it.
struct WireForm {
    enum class State {
        Stands,      // the sibling stands beside the file (or would, for a dry run)
        TooLittle,   // none: it would not save enough; the file itself is sent
        Others,      // a file of that name that the program did not write was kept
        NotWritten,  // none was written (its store failed, or its file's)
    };
    std::string encoding;     // "br", "gz", "zst"
    std::uint64_t bytes = 0;  // the compressed size
    State state = State::Stands;
};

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
    // The file's compressed forms, when they were asked for.
    std::vector<WireForm> wire;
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
