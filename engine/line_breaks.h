// Line-break normalisation of a loaded text: every line break becomes CR LF. A CR LF pair stays,
// a lone CR or a lone LF becomes CR LF; so LF CR gives two breaks. In a double-byte charset a lead
// byte takes the next byte with it, and that byte is never a line break.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/text.h"
#include "system/charset.h"

namespace tersanova {

// The length of the normalised text.
std::size_t NormalisedLength(const char* src, std::size_t n, const Charset& charset);

// How far the end of the normalised text must stay before the end of the input when both share a
// buffer (see NormaliseLineBreaksInto).
inline constexpr std::size_t kNormaliseInPlaceGap = 128;

// Writes the normalised text to dst, which has room for NormalisedLength(src, n) bytes. Returns
// the length written. dst does not overlap src, or lies before it in the same buffer with the
// output ending at least kNormaliseInPlaceGap bytes before the input's end (src + n): the output
// then never catches up with input not yet read, so a file read into the end of a buffer can be
// normalised to its start.
std::size_t NormaliseLineBreaksInto(const char* src, std::size_t n, char* dst,
                                    const Charset& charset);

Text NormaliseLineBreaks(std::string_view text, const Charset& charset);

// The plain byte-at-a-time definitions for texts whose every byte stands alone (single-byte
// charsets and UTF-8, where no byte of a longer character is a CR or an LF); the faster paths
// must equal them.
std::size_t NormalisedLengthReference(const char* src, std::size_t n);
std::size_t NormaliseLineBreaksReference(const char* src, std::size_t n, char* dst);

}  // namespace tersanova
