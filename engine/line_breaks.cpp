#include "engine/line_breaks.h"

#include "engine/kernels.h"

namespace tersanova {

namespace {

// Visits the text as the normaliser sees it: calls emit(byte) for kept bytes and emit_break() for
// each line break. lead_bytes is the double-byte charset whose lead bytes take the next byte
// along, or nullptr when every byte stands alone.
template <typename Byte, typename Break>
void Walk(const char* src, std::size_t n, const Charset* lead_bytes, Byte emit, Break emit_break) {
    std::size_t i = 0;
    while (i < n) {
        const char c = src[i];
        if (c == '\r') {
            emit_break();
            i += (i + 1 < n && src[i + 1] == '\n') ? 2 : 1;
        } else if (c == '\n') {
            emit_break();
            ++i;
        } else if (lead_bytes != nullptr && lead_bytes->IsLeadByte(static_cast<unsigned char>(c)) &&
                   i + 1 < n) {
            emit(c);
            emit(src[i + 1]);
            i += 2;
        } else {
            emit(c);
            ++i;
        }
    }
}

std::size_t WalkLength(const char* src, std::size_t n, const Charset* lead_bytes) {
    std::size_t length = 0;
    Walk(
        src, n, lead_bytes, [&](char) { ++length; }, [&] { length += 2; });
    return length;
}

std::size_t WalkInto(const char* src, std::size_t n, char* dst, const Charset* lead_bytes) {
    std::size_t out = 0;
    Walk(
        src, n, lead_bytes, [&](char c) { dst[out++] = c; },
        [&] {
            dst[out++] = '\r';
            dst[out++] = '\n';
        });
    return out;
}

}  // namespace

std::size_t NormalisedLengthReference(const char* src, std::size_t n) {
    return WalkLength(src, n, nullptr);
}

std::size_t NormaliseLineBreaksReference(const char* src, std::size_t n, char* dst) {
    return WalkInto(src, n, dst, nullptr);
}

std::size_t NormalisedLength(const char* src, std::size_t n, const Charset& charset) {
    if (charset.Kind() == CharsetKind::DoubleByte) return WalkLength(src, n, &charset);
    return ActiveKernel().normalised_length(src, n);
}

std::size_t NormaliseLineBreaksInto(const char* src, std::size_t n, char* dst,
                                    const Charset& charset) {
    if (charset.Kind() == CharsetKind::DoubleByte) return WalkInto(src, n, dst, &charset);
    return ActiveKernel().normalise_line_breaks(src, n, dst);
}

Text NormaliseLineBreaks(std::string_view text, const Charset& charset) {
    Text out(NormalisedLength(text.data(), text.size(), charset), '\0');
    NormaliseLineBreaksInto(text.data(), text.size(), out.data(), charset);
    return out;
}

}  // namespace tersanova
