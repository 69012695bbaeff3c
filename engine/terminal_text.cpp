#include "engine/terminal_text.h"

#include "engine/utf8.h"

namespace tersanova {
namespace {

void AppendEscape(std::string& out, unsigned char byte) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

}  // namespace

std::string EscapeForTerminal(std::string_view text, CharsetKind kind) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            AppendEscape(out, byte);
            ++i;
            continue;
        }
        if (byte < 0x80 || kind == CharsetKind::DoubleByte) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        if (kind == CharsetKind::SingleByte) {
            if (byte <= 0x9F) {
                AppendEscape(out, byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text.substr(i));
        if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            AppendEscape(out, byte);
            AppendEscape(out, static_cast<unsigned char>(text[i + 1]));
        } else if (length == 0 && byte <= 0x9F) {
            AppendEscape(out, byte);  // a stray byte that some terminals take for C1
        } else {
            out.append(text.substr(i, length == 0 ? 1 : length));
        }
        i += length == 0 ? 1 : length;
    }
    return out;
}

}  // namespace tersanova
