#include "engine/line_breaks.h"

namespace tersanova {

namespace {

// Visits the text as the normaliser sees it: calls emit(byte) for kept bytes and emit_break() for
// each line break.
template <typename Byte, typename Break>
void Walk(const char* src, std::size_t n, const Charset& charset, Byte emit, Break emit_break) {
    const bool double_byte = charset.Kind() == CharsetKind::DoubleByte;
    std::size_t i = 0;
    while (i < n) {
        const char c = src[i];
        if (c == '\r') {
            emit_break();
            i += (i + 1 < n && src[i + 1] == '\n') ? 2 : 1;
        } else if (c == '\n') {
            emit_break();
            ++i;
        } else if (double_byte && charset.IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < n) {
            emit(c);
            emit(src[i + 1]);
            i += 2;
        } else {
            emit(c);
            ++i;
        }
    }
}

}  // namespace

std::size_t NormalisedLength(const char* src, std::size_t n, const Charset& charset) {
    std::size_t length = 0;
    Walk(src, n, charset, [&](char) { ++length; }, [&] { length += 2; });
    return length;
}

std::size_t NormaliseLineBreaksInto(const char* src, std::size_t n, char* dst,
                                    const Charset& charset) {
    std::size_t out = 0;
    Walk(
        src, n, charset, [&](char c) { dst[out++] = c; },
        [&] {
            dst[out++] = '\r';
            dst[out++] = '\n';
        });
    return out;
}

Text NormaliseLineBreaks(std::string_view text, const Charset& charset) {
    Text out(NormalisedLength(text.data(), text.size(), charset), '\0');
    NormaliseLineBreaksInto(text.data(), text.size(), out.data(), charset);
    return out;
}

}  // namespace tersanova
