// The report of a batch: one file row per file done, as a table, as tab-separated values or as
// JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_row.h"
#include "system/exceptions.h"

namespace tersanova::cli {

// A file of the batch that failed, and the text of its error as the user reads it.
struct FailedFile {
    std::string path;
    std::string error;
};

// The text of an error on the command line: its message, then the system's reason where there is
// one ("Cannot open file a.html: No such file or directory"), with the closing full stop rule. A
// text too large for the holder is said in the command's own words.
std::string ErrorText(const Exception& error);

// The figures of the rows together: those of the files stored summed (a file left alone saved
// nothing and counts apart), texts written by the engine's rules.
struct TotalRow {
    std::size_t files = 0;       // the rows stored (or to be stored), which the figures sum
    std::size_t left_alone = 0;  // the rows left alone, which they leave out
    std::int64_t in_count = 0;
    std::int64_t out_count = 0;
    std::uint64_t bytes_in = 0;
    std::uint64_t bytes_out = 0;
    std::int64_t ratio_percent = 0;
    std::string size_in;
    std::string size_out;
    std::string release_size;
    std::string ratio;
};

TotalRow MakeTotalRow(const std::vector<FileRow>& rows, std::string_view decimal_separator);

// Width of a text on a terminal in the process's LC_CTYPE locale: multibyte characters take their
// display width, a byte that starts no valid character takes one column.
std::size_t DisplayWidth(std::string_view text);

// The text with its control characters escaped for the terminal, in the process locale's charset
// (EscapeForTerminal). Every message on standard error and every table cell passes through it.
std::string ForTerminal(std::string_view text);

// The six column headers, aligned over the rows, then the rows and a total row. Texts column
// left-aligned, figures right-aligned; control characters in names are escaped (ForTerminal).
// With wire encodings ("br", "gz"), a column for each: the bytes a visitor downloads of the file
// in that encoding (its sibling's size, or the file's own where no sibling of the program's
// stands). A "Note" column says where a row was left alone (and why, where a filter could not
// read the file: "left alone: not read as JSON: ..."), how many other names kept the old bytes,
// and which siblings were kept for not being the program's. Empty when there are no rows.
std::string TableReport(const std::vector<FileRow>& rows, std::string_view decimal_separator,
                        const std::vector<std::string>& wire = {});

// One line with the same number of cells on every row: the six cells, the note (empty where
// there is none) and, for each wire encoding, the bytes sent in it, joined by TAB. A backslash,
// TAB, LF or CR inside a cell is written as "\\", "\t", "\n" or "\r", so the cells always split
// at the TABs.
std::string TsvLine(const FileRow& row, const std::vector<std::string>& wire = {});

// The bytes a visitor downloads of the stored rows in the encoding, summed.
std::uint64_t TotalSent(const std::vector<FileRow>& rows, std::string_view encoding);

// A JSON text: {"files":[{texts and numbers of a row}, ...],"failed":[{"path","error"}, ...],
// "total":{...}}. Strings are UTF-8; a byte that is not part of valid UTF-8 is written as U+FFFD,
// so the document is always valid, and an entry whose path is not valid UTF-8 carries its bytes
// in hexadecimal as "path_bytes" besides.
// Rows with compressed forms carry "wire": [{"encoding","bytes","sibling","sent"}, ...], and with
// wire encodings the total carries "sent": {encoding: bytes, ...}.
std::string JsonReport(const std::vector<FileRow>& rows, const std::vector<FailedFile>& failed,
                       std::string_view decimal_separator,
                       const std::vector<std::string>& wire = {});

// A JSON string literal of the bytes, quotes included, escaped as above.
std::string JsonString(std::string_view bytes);

}  // namespace tersanova::cli
