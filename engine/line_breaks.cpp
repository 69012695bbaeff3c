#include "engine/line_breaks.h"

#include "engine/kernels.h"
#include "engine/kernels/plain.h"

namespace tersanova {

namespace {

// Lead bytes of a double-byte charset take the next byte along.
struct LeadBytesOf {
    const Charset& charset;
    bool operator()(unsigned char byte) const { return charset.IsLeadByte(byte); }
};

}  // namespace

FilterResult NormalisedLengthPiece(const char* src, std::size_t n, const Charset& charset,
                                   bool last) {
    if (charset.Kind() != CharsetKind::DoubleByte) {
        return ActiveKernel().normalised_length(src, n, last);
    }
    kernels::CountBytes sink{0};
    return kernels::NormaliseFrom(src, n, 0, false, sink, last, LeadBytesOf{charset});
}

FilterResult NormaliseLineBreaksPiece(const char* src, std::size_t n, char* dst,
                                      const Charset& charset, bool last) {
    if (charset.Kind() != CharsetKind::DoubleByte) {
        return ActiveKernel().normalise_line_breaks(src, n, dst, last);
    }
    kernels::WriteBytes sink{dst, 0};
    return kernels::NormaliseFrom(src, n, 0, false, sink, last, LeadBytesOf{charset});
}

std::size_t NormalisedLength(const char* src, std::size_t n, const Charset& charset) {
    return NormalisedLengthPiece(src, n, charset, true).written;
}

std::size_t NormaliseLineBreaksInto(const char* src, std::size_t n, char* dst,
                                    const Charset& charset) {
    return NormaliseLineBreaksPiece(src, n, dst, charset, true).written;
}

}  // namespace tersanova
