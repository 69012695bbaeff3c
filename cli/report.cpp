#include "cli/report.h"

#include <langinfo.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "engine/figures.h"
#include "engine/terminal_text.h"
#include "engine/utf8.h"

namespace tersanova::cli {
namespace {

constexpr std::array<std::string_view, 6> kHeaders = {"File",     "Path",         "Size in",
                                                      "Size out", "Release size", "Ratio"};
constexpr std::array<bool, 6> kRightAligned = {false, false, true, true, true, true};
constexpr std::string_view kHexDigits = "0123456789abcdef";

using Cells = std::array<std::string, 6>;

Cells CellsOf(const FileRow& row) {
    return {row.caption, row.path, row.size_in, row.size_out, row.release_size, row.ratio};
}

void AppendUnicodeEscape(std::string& out, unsigned code) {
    out += "\\u00";
    out += kHexDigits[(code >> 4) & 0xF];
    out += kHexDigits[code & 0xF];
}

void AppendJsonFields(std::string& out, std::string_view size_in, std::string_view size_out,
                      std::string_view release_size, std::string_view ratio, std::int64_t in_count,
                      std::int64_t out_count) {
    out += "\"size_in\":" + JsonString(size_in);
    out += ",\"size_out\":" + JsonString(size_out);
    out += ",\"release_size\":" + JsonString(release_size);
    out += ",\"ratio\":" + JsonString(ratio);
    out += ",\"in_count\":" + std::to_string(in_count);
    out += ",\"out_count\":" + std::to_string(out_count);
}

}  // namespace

TotalRow MakeTotalRow(const std::vector<FileRow>& rows, std::string_view decimal_separator) {
    TotalRow total;
    total.files = rows.size();
    for (const FileRow& row : rows) {
        total.in_count += row.in_count;
        total.out_count += row.out_count;
    }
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
    lines.push_back({});
    for (std::size_t c = 0; c < kHeaders.size(); ++c) {
        lines.back()[c] = std::string(kHeaders[c]);
    }
    for (const FileRow& row : rows) {
        Cells cells = CellsOf(row);
        cells[0] = ForTerminal(cells[0]);
        cells[1] = ForTerminal(cells[1]);
        lines.push_back(std::move(cells));
    }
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
    for (const Cells& cells : lines) {
        std::string line;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::string padding(widths[c] - DisplayWidth(cells[c]), ' ');
            if (c > 0) {
                line += "  ";
            }
            line += kRightAligned[c] ? padding + cells[c] : cells[c] + padding;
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
            switch (ch) {
                case '\\':
                    out += "\\\\";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                default:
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
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    AppendUnicodeEscape(out, byte);
                } else if (byte < 0x80) {
                    out += static_cast<char>(byte);
                } else if (const std::size_t length = Utf8SequenceLength(bytes.substr(i))) {
                    out.append(bytes.substr(i, length));
                    i += length;
                    continue;
                } else {
                    AppendUnicodeEscape(out, byte);
                }
        }
        ++i;
    }
    out += '"';
    return out;
}

std::string JsonReport(const std::vector<FileRow>& rows, std::string_view decimal_separator) {
    std::string out = "{\"files\":[";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const FileRow& row = rows[r];
        out += r == 0 ? "\n" : ",\n";
        out += "{\"file\":" + JsonString(row.caption);
        out += ",\"path\":" + JsonString(row.path) + ",";
        AppendJsonFields(out, row.size_in, row.size_out, row.release_size, row.ratio, row.in_count,
                         row.out_count);
        out += "}";
    }
    const TotalRow total = MakeTotalRow(rows, decimal_separator);
    out += rows.empty() ? "],\n" : "\n],\n";
    out += "\"total\":{\"files\":" + std::to_string(total.files) + ",";
    AppendJsonFields(out, total.size_in, total.size_out, total.release_size, total.ratio,
                     total.in_count, total.out_count);
    out += "}}\n";
    return out;
}

}  // namespace tersanova::cli
