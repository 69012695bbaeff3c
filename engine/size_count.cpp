#include "engine/size_count.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/kernels.h"

namespace tersanova {

namespace {

// A double-byte charset, read by the C library one character at a time.
CountResult DoubleByteUnits(const char* text, std::size_t n, const Charset& charset, bool last) {
    Charset::Reader reader(charset);
    std::int64_t units = 0;
    std::size_t i = 0;
    while (i < n) {
        const Charset::Character c = reader.Next(text + i, n - i);
        if (c.kind == Charset::Character::Kind::Whole) {
            units += c.beyond_bmp ? 2 : 1;
            i += c.length;
            continue;
        }
        if (c.kind == Charset::Character::Kind::Cut && !last) break;
        // A byte that begins no character, or one the end of the text cuts, counts one.
        units += 1;
        i += 1;
    }
    return {i, units};
}

}  // namespace

CountResult SizeUnitsPiece(const char* text, std::size_t n, const Charset& charset, bool last) {
    switch (charset.Kind()) {
        case CharsetKind::SingleByte:
            break;
        case CharsetKind::Utf8:
            return ActiveKernel().utf16_units_of_utf8(text, n, last);
        case CharsetKind::DoubleByte:
            return DoubleByteUnits(text, n, charset, last);
    }
    return {n, static_cast<std::int64_t>(n)};
}

std::int64_t SizeUnits(std::string_view text, const Charset& charset) {
    const void* nul = std::memchr(text.data(), 0, text.size());
    const std::size_t length =
        nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data())
                       : text.size();
    return SizeUnitsPiece(text.data(), length, charset, true).units;
}

std::int32_t SizeCountOfUnits(std::int64_t units) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(units, INT32_MAX - 1) + 1);
}

std::int32_t SizeCount(std::string_view text, const Charset& charset) {
    return SizeCountOfUnits(SizeUnits(text, charset));
}

}  // namespace tersanova
