// Readable byte strings for test tables: "·" is a space, "␊" LF, "␍" CR, "⇥" TAB, "∅" the empty
// text.
#pragma once

#include <string>
#include <string_view>

namespace tersanova::testing {

inline std::string Bytes(std::string_view readable) {
    struct Sign {
        std::string_view glyph;
        std::string_view bytes;
    };
    static constexpr Sign kSigns[] = {{"·", " "}, {"␊", "\n"}, {"␍", "\r"}, {"⇥", "\t"}, {"∅", ""}};
    std::string out;
    std::size_t i = 0;
    while (i < readable.size()) {
        bool replaced = false;
        for (const Sign& sign : kSigns) {
            if (readable.substr(i, sign.glyph.size()) == sign.glyph) {
                out += sign.bytes;
                i += sign.glyph.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += readable[i++];
        }
    }
    return out;
}

}  // namespace tersanova::testing
