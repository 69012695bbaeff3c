// The rules of every kernel, one step at a time. The plain kernel is these loops over a whole
// piece; the vector kernels run them where their blocks stop, with the state the blocks leave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/filter_markup.h"
#include "engine/resumable.h"
#include "engine/utf8.h"

namespace tersanova::kernels {

// The markup filter looks up to three bytes beyond a step ("<!--").
inline constexpr std::size_t kFilterLookahead = 3;

// The markup filter from position i on, in the comment state the bytes before i left; the
// output goes on at dst + out.
inline FilterResult FilterFrom(const char* src, std::size_t n, std::size_t i,
                               MarkupFilterState& state, char* dst, std::size_t out, bool last) {
    const std::size_t limit = StepLimit(n, last, kFilterLookahead);
    // Each test looks ahead only inside the text: a pattern cut by the end does not match.
    const auto matches = [src, n](std::size_t at, const char* pattern, std::size_t k) {
        return n - at >= k && std::memcmp(src + at, pattern, k) == 0;
    };
    bool in_comment = state.in_comment;
    while (i < limit) {
        if (matches(i, "<!--", 4)) {
            in_comment = true;  // does not end the step: the "<" is dropped below
        }
        if (matches(i, "-->", 3)) {
            in_comment = false;
            i += 3;
            continue;
        }
        if (in_comment) {
            ++i;
            continue;
        }
        const char c = src[i];
        if (c == ' ' && matches(i + 1, " ", 1)) {
            ++i;
            continue;
        }
        if (c == '\n' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        dst[out++] = c;
        ++i;
    }
    state.in_comment = in_comment;
    return {i, out};
}

// Where the bytes of line-break normalisation go: written out, or only counted.
struct WriteBytes {
    char* dst;
    std::size_t out;
    void Byte(char c) { dst[out++] = c; }
    void Break() {
        dst[out] = '\r';
        dst[out + 1] = '\n';
        out += 2;
    }
};

struct CountBytes {
    std::size_t out;
    void Byte(char) { ++out; }
    void Break() { out += 2; }
};

// Every byte stands alone (single-byte charsets, UTF-8).
struct NoLeadBytes {
    bool operator()(unsigned char) const { return false; }
};

// Line-break normalisation from position i on: a CR LF pair stays, a lone CR or LF becomes
// CR LF, and a byte that is_lead names takes the byte after it along, never a break. after_cr
// tells that the byte before i is a CR already normalised, so an LF at i ends its pair. A step
// looks one byte on.
template <typename Sink, typename IsLead>
inline FilterResult NormaliseFrom(const char* src, std::size_t n, std::size_t i, bool after_cr,
                                  Sink& sink, bool last, IsLead is_lead) {
    const std::size_t limit = StepLimit(n, last, 1);
    if (after_cr && i < n && src[i] == '\n') sink.Byte(src[i++]);
    while (i < limit) {
        const char c = src[i];
        if (c == '\r' || c == '\n') {
            sink.Break();
            i += (c == '\r' && i + 1 < n && src[i + 1] == '\n') ? 2 : 1;
        } else if (is_lead(static_cast<unsigned char>(c)) && i + 1 < n) {
            sink.Byte(c);
            sink.Byte(src[i + 1]);
            i += 2;
        } else {
            sink.Byte(c);
            ++i;
        }
    }
    return {i, sink.out};
}

// The UTF-16 units of UTF-8 bytes from position i on, added to `units`: a well-formed sequence
// counts 1, or 2 when it needs a surrogate pair; each other byte counts 1. A step looks up to
// three bytes on.
inline CountResult Utf16UnitsFrom(const char* text, std::size_t n, std::size_t i,
                                  std::int64_t units, bool last) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const std::size_t limit = StepLimit(n, last, 3);
    while (i < limit) {
        const std::size_t length = Utf8SequenceAt(s + i, n - i);
        units += length == 4 ? 2 : 1;
        i += length == 0 ? 1 : length;
    }
    return {i, units};
}

}  // namespace tersanova::kernels
