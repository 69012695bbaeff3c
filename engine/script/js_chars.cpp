/*
 * Matches UTF-8 byte patterns directly, with no decoding to code points and no state kept between
 * calls.
 */
#include "engine/script/js_chars.h"

namespace tersanova::script {

std::size_t WideSpaceLength(const char* p, std::size_t n, bool& line_break) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(p[k]); };
    line_break = false;
    if (n >= 2 && b(0) == 0xC2 && b(1) == 0xA0) return 2;
    // The other candidates all take three bytes, so a shorter rest cannot match.
    if (n < 3) return 0;
    if (b(0) == 0xE2 && b(1) == 0x80) {
        if (b(2) == 0xA8 || b(2) == 0xA9) {
            line_break = true;
            return 3;
        }
        // E2 80 8A (U+200A) gives 3, while E2 80 8B, the zero width space, gives 0.
        return (b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xAF ? 3 : 0;
    }
    if (b(0) == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;
    if (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
    if (b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
    if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return 3;
    return 0;
}

bool HoldsLineBreak(std::string_view text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        // Stepping bytewise cannot match inside a valid character: continuation bytes stop at
        // 0xBF, below 0xE2.
        if (StartsLineBreak(text.data() + k, text.size() - k)) return true;
    }
    return false;
}

std::size_t CharacterLength(const char* p, std::size_t n) {
    const auto lead = static_cast<unsigned char>(p[0]);
    // C0 and C1 would start only overlong forms, and F5 upwards would exceed U+10FFFF.
    const std::size_t length = lead < 0xC2   ? 1
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 1;
    if (length > n) return 1;
    for (std::size_t k = 1; k < length; ++k) {
        // Returning 1 keeps an ASCII byte after a broken lead, such as a quote, from being
        // skipped.
        if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

}  // namespace tersanova::script
