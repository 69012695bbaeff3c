#include "cli/report.h"

#include <langinfo.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "engine/error_text.h"
#include "engine/figures.h"
#include "engine/terminal_text.h"
#include "engine/utf8.h"

namespace tersanova::cli {
namespace {

constexpr std::array<std::string_view, 6> kHeaders = {"File",     "Path",         "Size in",
                                                      "Size out", "Release size", "Ratio"};
constexpr std::array<bool, 6> kRightAligned = {false, false, true, true, true, true};
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::string_view kLeftAloneMark = "left alone";

// What a row's Note says: left alone (and why, where a filter could not read the file), or how
// many other names of a hard-linked file kept its old
// bytes when the name given got a new file. Empty for the others.
std::string NoteOf(const FileRow& row) {
    if (row.left_alone) {
        // And why, where a filter could not read the file.
        std::string note(kLeftAloneMark);
        if (!row.why_left_alone.empty()) {
            note += ": " + row.why_left_alone;
        }
        return note;
    }
    if (row.other_names_kept == 1) {
        return "1 other name keeps the old bytes";
    }
    if (row.other_names_kept > 1) {
        return std::to_string(row.other_names_kept) + " other names keep the old bytes";
    }
    return {};
}
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The "path" member of an entry, and a "path_bytes" member with the name's bytes in hexadecimal
// when it is not valid UTF-8, so that no two names give the same entry.
std::string JsonPathFields(std::string_view path) {
    std::string out = "\"path\":" + JsonString(path);
    if (!IsUtf8(path)) {
        out += ",\"path_bytes\":\"";
        for (const char c : path) {
            out += kHexDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += kHexDigits[static_cast<unsigned char>(c) & 0xF];
        }
        out += '"';
    }
    return out;
}

using Cells = std::array<std::string, 6>;

Cells CellsOf(const FileRow& row) {
    return {row.caption, row.path, row.size_in, row.size_out, row.release_size, row.ratio};
}

// Appends the backslash escape of c ("\\\\", "\\t", "\\n", "\\r" or "\\\"") when c is one of
// `which`; false, with nothing appended, otherwise.
bool AppendBackslashEscape(std::string& out, char c, std::string_view which) {
    constexpr std::string_view kEscaped = "\\\t\n\r\"";
    constexpr std::string_view kLetters = "\\tnr\"";
    const std::size_t at = kEscaped.find(c);
    if (at == std::string_view::npos || which.find(c) == std::string_view::npos) {
        return false;
    }
    out += '\\';
    out += kLetters[at];
    return true;
}

void AppendUnicodeEscape(std::string& out, unsigned code) {
    out += "\\u00";
    out += kHexDigits[(code >> 4) & 0xF];
    out += kHexDigits[code & 0xF];
}

struct JsonFigures {
    std::string_view size_in;
    std::string_view size_out;
    std::string_view release_size;
    std::string_view ratio_text;
    std::uint64_t bytes_in;
    std::uint64_t bytes_out;
    std::int64_t count_in;
    std::int64_t count_out;
    std::int64_t ratio;
};

void AppendJsonFields(std::string& out, const JsonFigures& f) {
    out += "\"size_in\":" + JsonString(f.size_in);
    out += ",\"size_out\":" + JsonString(f.size_out);
    out += ",\"release_size\":" + JsonString(f.release_size);
    out += ",\"ratio_text\":" + JsonString(f.ratio_text);
    out += ",\"bytes_in\":" + std::to_string(f.bytes_in);
    out += ",\"bytes_out\":" + std::to_string(f.bytes_out);
    out += ",\"count_in\":" + std::to_string(f.count_in);
    out += ",\"count_out\":" + std::to_string(f.count_out);
    out += ",\"ratio\":" + std::to_string(f.ratio);
}

}  // namespace

std::string ErrorText(const Exception& error) {
    if (dynamic_cast<const ETextTooLarge*>(&error) != nullptr) {
        // The window program's words name a control the command has not.
        return "File too large (more than 2 GiB once its line breaks are CR LF).";
    }
    if (error.Reason().empty()) {
        return WithFinalStop(error.Message());
    }
    return WithFinalStop(error.Message() + ": " + error.Reason());
}

TotalRow MakeTotalRow(const std::vector<FileRow>& rows, std::string_view decimal_separator) {
    TotalRow total;
    for (const FileRow& row : rows) {
        if (row.left_alone) {
            ++total.left_alone;
            continue;  // not stored: neither its sizes nor a saving count
        }
        ++total.files;
        total.in_count += row.in_count;
        total.out_count += row.out_count;
        total.bytes_in += row.bytes_in;
        total.bytes_out += row.bytes_out;
    }
    total.ratio_percent = total.in_count > 0 ? RatioPercent(total.in_count, total.out_count) : 0;
    total.size_in = SizeText(total.in_count, decimal_separator);
    total.size_out = SizeText(total.out_count, decimal_separator);
    total.release_size = SizeText(total.in_count - total.out_count, decimal_separator);
    total.ratio = total.in_count > 0 ? RatioText(total.in_count, total.out_count) : "0 %";
    return total;
}

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    std::mbstate_t state{};
    std::size_t i = 0;
    while (i < text.size()) {
        wchar_t wide = 0;
        const std::size_t used = std::mbrtowc(&wide, text.data() + i, text.size() - i, &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) ||
            used == 0) {
            state = std::mbstate_t{};
            ++width;
            ++i;
            continue;
        }
        const int columns = wcwidth(wide);
        width += columns < 0 ? 1 : static_cast<std::size_t>(columns);
        i += used;
    }
    return width;
}

std::string ForTerminal(std::string_view text) {
    CharsetKind kind = CharsetKind::DoubleByte;
    if (MB_CUR_MAX == 1) {
        kind = CharsetKind::SingleByte;
    } else if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
        kind = CharsetKind::Utf8;
    }
    return EscapeForTerminal(text, kind);
}

std::string TableReport(const std::vector<FileRow>& rows, std::string_view decimal_separator) {
    if (rows.empty()) {
        return {};
    }
    std::vector<Cells> lines;
    std::vector<std::string> notes{"Note"};
    lines.push_back({});
    for (std::size_t c = 0; c < kHeaders.size(); ++c) {
        lines.back()[c] = std::string(kHeaders[c]);
    }
    for (const FileRow& row : rows) {
        Cells cells = CellsOf(row);
        cells[0] = ForTerminal(cells[0]);
        cells[1] = ForTerminal(cells[1]);
        lines.push_back(std::move(cells));
        notes.push_back(ForTerminal(NoteOf(row)));
    }
    notes.emplace_back();
    const bool noted = std::any_of(notes.begin() + 1, notes.end(),
                                   [](const std::string& note) { return !note.empty(); });
    const TotalRow total = MakeTotalRow(rows, decimal_separator);
    lines.push_back({"Total", std::to_string(total.files) + (total.files == 1 ? " file" : " files"),
                     total.size_in, total.size_out, total.release_size, total.ratio});

    std::array<std::size_t, 6> widths{};
    for (const Cells& cells : lines) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            widths[c] = std::max(widths[c], DisplayWidth(cells[c]));
        }
    }
    std::string out;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Cells& cells = lines[l];
        std::string line;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::string padding(widths[c] - DisplayWidth(cells[c]), ' ');
            if (c > 0) {
                line += "  ";
            }
            line += kRightAligned[c] ? padding + cells[c] : cells[c] + padding;
        }
        if (noted && !notes[l].empty()) {
            line += "  " + notes[l];
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out += line;
        out += '\n';
    }
    return out;
}

std::string TsvLine(const FileRow& row) {
    std::string out;
    const Cells cells = CellsOf(row);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (c > 0) {
            out += '\t';
        }
        for (const char ch : cells[c]) {
            if (!AppendBackslashEscape(out, ch, "\\\t\n\r")) {
                out += ch;
            }
        }
    }
    if (const std::string note = NoteOf(row); !note.empty()) {
        out += '\t';
        for (const char ch : note) {
            if (!AppendBackslashEscape(out, ch, "\\\t\n\r")) {
                out += ch;
            }
        }
    }
    out += '\n';
    return out;
}

std::string JsonString(std::string_view bytes) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        std::size_t used = 1;
        if (AppendBackslashEscape(out, bytes[i], "\"\\\n\r\t")) {
            // written as "\n" and the like
        } else if (byte < 0x20) {
            AppendUnicodeEscape(out, byte);
        } else if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else if (const std::size_t length = Utf8SequenceLength(bytes.substr(i))) {
            out.append(bytes.substr(i, length));
            used = length;
        } else {
            out += kReplacementCharacter;
        }
        i += used;
    }
    out += '"';
    return out;
}

std::string JsonReport(const std::vector<FileRow>& rows, const std::vector<FailedFile>& failed,
                       std::string_view decimal_separator) {
    std::string out = "{\"files\":[";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const FileRow& row = rows[r];
        out += r == 0 ? "\n" : ",\n";
        out += "{\"file\":" + JsonString(row.caption);
        out += ',';
        out += JsonPathFields(row.path);
        out += ',';
        AppendJsonFields(out, {row.size_in, row.size_out, row.release_size, row.ratio, row.bytes_in,
                               row.bytes_out, row.in_count, row.out_count,
                               RatioPercent(row.in_count, row.out_count)});
        out += std::string(",\"left_alone\":") + (row.left_alone ? "true" : "false");
        if (!row.why_left_alone.empty()) {
            out += ",\"why_left_alone\":" + JsonString(row.why_left_alone);
        }
        out += ",\"other_names_kept\":" + std::to_string(row.other_names_kept) + "}";
    }
    out += rows.empty() ? "],\n" : "\n],\n";
    out += "\"failed\":[";
    for (std::size_t f = 0; f < failed.size(); ++f) {
        out += f == 0 ? "\n" : ",\n";
        out += '{';
        out += JsonPathFields(failed[f].path);
        out += ",\"error\":";
        out += JsonString(failed[f].error);
        out += '}';
    }
    out += failed.empty() ? "],\n" : "\n],\n";
    const TotalRow total = MakeTotalRow(rows, decimal_separator);
    out += "\"total\":{\"files\":" + std::to_string(total.files) + ",";
    AppendJsonFields(
        out, {total.size_in, total.size_out, total.release_size, total.ratio, total.bytes_in,
              total.bytes_out, total.in_count, total.out_count, total.ratio_percent});
    out += ",\"left_alone\":" + std::to_string(total.left_alone);
    out += ",\"failed\":" + std::to_string(failed.size()) + "}}\n";
    return out;
}

}  // namespace tersanova::cli
