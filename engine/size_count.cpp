#include "engine/size_count.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/kernels.h"

namespace tersanova {

std::int64_t Utf16UnitsOfUtf8Reference(const char* text, std::size_t length) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::int64_t units = 0;
    std::size_t i = 0;
    while (i < length) {
        const unsigned char b = s[i];
        std::size_t need = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b < 0x80) {
            ++units;
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            if (b == 0xE0) lo = 0xA0;  // no overlong forms
            if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        }
        bool ok = need != 0 && length - i > need;
        for (std::size_t k = 1; ok && k <= need; ++k) {
            const unsigned char c = s[i + k];
            ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
        }
        if (!ok) {
            ++units;  // an invalid byte stands for one character
            ++i;
            continue;
        }
        units += need == 3 ? 2 : 1;
        i += need + 1;
    }
    return units;
}

std::int64_t Utf16UnitsOfUtf8(const char* text, std::size_t length) {
    return ActiveKernel().utf16_units_of_utf8(text, length);
}

std::int32_t SizeCount(std::string_view text, const Charset& charset) {
    const void* nul = std::memchr(text.data(), 0, text.size());
    const std::size_t length =
        nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data())
                       : text.size();
    std::int64_t units = 0;
    switch (charset.Kind()) {
        case CharsetKind::SingleByte:
            units = static_cast<std::int64_t>(length);
            break;
        case CharsetKind::Utf8:
            units = Utf16UnitsOfUtf8(text.data(), length);
            break;
        case CharsetKind::DoubleByte:
            units = charset.CountDoubleByteUnits(text.data(), length);
            break;
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(units, INT32_MAX - 1) + 1);
}

}  // namespace tersanova
