#include "cli/report.h"

#include <langinfo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>

#include "engine/error_text.h"
#include "engine/figures.h"
#include "engine/terminal_text.h"
#include "engine/utf8.h"
#include "wire/codecs.h"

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
    std::string note;
    if (row.other_names_kept == 1) {
        note = "1 other name keeps the old bytes";
    } else if (row.other_names_kept > 1) {
        note = std::to_string(row.other_names_kept) + " other names keep the old bytes";
    }
    for (const WireForm& form : row.wire) {
        if (form.state == WireForm::State::Others) {
            note += note.empty() ? "" : "; ";
            note += "kept " + row.caption + "." + form.encoding + ", not written by tersanova";
        }
    }
    return note;
}

// The bytes a visitor downloads of the file when the server sends it in the encoding: its
// sibling's where one of the program's stands, else the file's own.
std::uint64_t SentBytes(const FileRow& row, std::string_view encoding) {
    for (const WireForm& form : row.wire) {
        if (form.encoding == encoding && form.state == WireForm::State::Stands) {
            return form.bytes;
        }
    }
    return row.bytes_out;
}

// What became of a sibling, as the JSON report names it.
std::string_view StateName(WireForm::State state) {
    switch (state) {
        case WireForm::State::Stands:
            return "stands";
        case WireForm::State::TooLittle:
            return "saves too little";
        case WireForm::State::Others:
            return "not ours, kept";
        case WireForm::State::NotWritten:
            return "not written";
    }
    return {};
}

// The table's header of an encoding's column: its name as the report gives it, capitalised.
std::string WireHeader(std::string_view encoding) {
    std::string header(encoding);
    if (const std::optional<wire::Codec> codec = wire::CodecNamed(encoding)) {
        header = wire::LongNameOf(*codec);
    }
    if (!header.empty()) {
        header[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(header[0])));
    }
    return header;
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

using Cells = std::vector<std::string>;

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

// Appends the cell to a TSV line, its separators escaped.
void AppendTsvCell(std::string& out, std::string_view cell) {
    for (const char ch : cell) {
        if (!AppendBackslashEscape(out, ch, "\\\t\n\r")) {
            out += ch;
        }
    }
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

// The row's "wire" member: each compressed form with its size, what became of its sibling, and
// the bytes sent in that encoding.
void AppendJsonWire(std::string& out, const FileRow& row) {
    if (row.wire.empty()) {
        return;
    }
    out += ",\"wire\":[";
    for (std::size_t w = 0; w < row.wire.size(); ++w) {
        const WireForm& form = row.wire[w];
        out += w == 0 ? "{" : ",{";
        out += "\"encoding\":" + JsonString(form.encoding);
        out += ",\"bytes\":" + std::to_string(form.bytes);
        out += ",\"sibling\":" + JsonString(StateName(form.state));
        out += ",\"sent\":" + std::to_string(SentBytes(row, form.encoding)) + "}";
    }
    out += ']';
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

std::string TableReport(const std::vector<FileRow>& rows, std::string_view decimal_separator,
                        const std::vector<std::string>& wire) {
    if (rows.empty()) {
        return {};
    }
    std::vector<Cells> lines;
    std::vector<std::string> notes{"Note"};
    lines.emplace_back(kHeaders.begin(), kHeaders.end());
    for (const std::string& encoding : wire) {
        lines.back().push_back(WireHeader(encoding));
    }
    for (const FileRow& row : rows) {
        Cells cells = CellsOf(row);
        cells[0] = ForTerminal(cells[0]);
        cells[1] = ForTerminal(cells[1]);
        for (const std::string& encoding : wire) {
            cells.push_back(
                SizeText(static_cast<std::int64_t>(SentBytes(row, encoding)), decimal_separator));
        }
        lines.push_back(std::move(cells));
        notes.push_back(ForTerminal(NoteOf(row)));
    }
    notes.emplace_back();
    const bool noted = std::any_of(notes.begin() + 1, notes.end(),
                                   [](const std::string& note) { return !note.empty(); });
    const TotalRow total = MakeTotalRow(rows, decimal_separator);
    lines.push_back({"Total", std::to_string(total.files) + (total.files == 1 ? " file" : " files"),
                     total.size_in, total.size_out, total.release_size, total.ratio});
    for (const std::string& encoding : wire) {
        lines.back().push_back(
            SizeText(static_cast<std::int64_t>(TotalSent(rows, encoding)), decimal_separator));
    }

    std::vector<std::size_t> widths(lines.front().size());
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
            const bool right_aligned = c >= kRightAligned.size() || kRightAligned[c];
            line += right_aligned ? padding + cells[c] : cells[c] + padding;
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

std::string TsvLine(const FileRow& row, const std::vector<std::string>& wire) {
    std::string out;
    for (const std::string& cell : CellsOf(row)) {
        AppendTsvCell(out, cell);
        out += '\t';
    }
    AppendTsvCell(out, NoteOf(row));
    for (const std::string& encoding : wire) {
        out += '\t';
        out += std::to_string(SentBytes(row, encoding));
    }
    out += '\n';
    return out;
}

std::uint64_t TotalSent(const std::vector<FileRow>& rows, std::string_view encoding) {
    std::uint64_t sent = 0;
    for (const FileRow& row : rows) {
        if (!row.left_alone) {
            sent += SentBytes(row, encoding);
        }
    }
    return sent;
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
                       std::string_view decimal_separator, const std::vector<std::string>& wire) {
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
        out += ",\"other_names_kept\":" + std::to_string(row.other_names_kept);
        AppendJsonWire(out, row);
        out += '}';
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
    out += ",\"failed\":" + std::to_string(failed.size());
    if (!wire.empty()) {
        out += ",\"sent\":{";
        for (std::size_t w = 0; w < wire.size(); ++w) {
            out += (w == 0 ? "" : ",") + JsonString(wire[w]) + ":" +
                   std::to_string(TotalSent(rows, wire[w]));
        }
        out += '}';
    }
    out += "}}\n";
    return out;
}

}  // namespace tersanova::cli
