// Well-formed UTF-8: what counts as one character and what is a stray byte. Written once here;
// the counting kernels, the terminal's escapes and the JSON report step through texts with it.
#pragma once

#include <cstddef>
#include <string_view>

namespace tersanova {

// The length (1 to 4) of the well-formed UTF-8 sequence at s, of which `available` bytes may be
// read, or 0 when none is available or s begins none (a stray continuation byte, an overlong
// form, an encoded surrogate, a code point above U+10FFFF, or a sequence cut short).
inline std::size_t Utf8SequenceAt(const unsigned char* s, std::size_t available) {
    if (available == 0) return 0;
    const unsigned char lead = s[0];
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // allowed range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (available < length || s[1] < low || s[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (s[i] < 0x80 || s[i] > 0xBF) return 0;
    }
    return length;
}

// The same for the start of a text.
inline std::size_t Utf8SequenceLength(std::string_view text) {
    return Utf8SequenceAt(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// True when the whole text is well-formed UTF-8.
inline bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

}  // namespace tersanova
