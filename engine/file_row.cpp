#include "engine/file_row.h"

#include "engine/figures.h"

namespace tersanova {

FileRow MakeFileRow(std::string_view path, std::int32_t in_count, std::int32_t out_count,
                    std::string_view decimal_separator) {
    FileRow row = StartFileRow(path, in_count, decimal_separator);
    CompleteFileRow(row, out_count, decimal_separator);
    return row;
}

FileRow StartFileRow(std::string_view path, std::int32_t in_count,
                     std::string_view decimal_separator) {
    FileRow row;
    row.caption = std::string(FileNameCaption(path));
    row.path = std::string(path);
    row.size_in = SizeText(in_count, decimal_separator);
    row.in_count = in_count;
    return row;
}

void CompleteFileRow(FileRow& row, std::int32_t out_count, std::string_view decimal_separator) {
    row.size_out = SizeText(out_count, decimal_separator);
    row.release_size = SizeText(std::int64_t{row.in_count} - out_count, decimal_separator);
    row.ratio = RatioText(row.in_count, out_count);
    row.out_count = out_count;
}

}  // namespace tersanova
