#include "engine/size_count.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/kernels.h"
#include "engine/utf8.h"

namespace tersanova {

std::int64_t Utf16UnitsOfUtf8Reference(const char* text, std::size_t length) {
    const std::string_view bytes(text, length);
    std::int64_t units = 0;
    std::size_t i = 0;
    while (i < length) {
        const std::size_t sequence = Utf8SequenceLength(bytes.substr(i));
        // A stray byte stands for one character; a four-byte sequence needs a surrogate pair.
        units += sequence == 4 ? 2 : 1;
        i += sequence == 0 ? 1 : sequence;
    }
    return units;
}

std::int64_t Utf16UnitsOfUtf8(const char* text, std::size_t length) {
    return ActiveKernel().utf16_units_of_utf8(text, length);
}

std::int64_t SizeUnits(std::string_view text, const Charset& charset) {
    const void* nul = std::memchr(text.data(), 0, text.size());
    const std::size_t length =
        nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data())
                       : text.size();
    switch (charset.Kind()) {
        case CharsetKind::SingleByte:
            return static_cast<std::int64_t>(length);
        case CharsetKind::Utf8:
            return Utf16UnitsOfUtf8(text.data(), length);
        case CharsetKind::DoubleByte:
            return charset.CountDoubleByteUnits(text.data(), length);
    }
    return static_cast<std::int64_t>(length);
}

std::int32_t SizeCountOfUnits(std::int64_t units) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(units, INT32_MAX - 1) + 1);
}

std::int32_t SizeCount(std::string_view text, const Charset& charset) {
    return SizeCountOfUnits(SizeUnits(text, charset));
}

}  // namespace tersanova
