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

// Writes the normalised text to dst, which has room for NormalisedLength(src, n) bytes and does not
// overlap src. Returns the length written.
std::size_t NormaliseLineBreaksInto(const char* src, std::size_t n, char* dst,
                                    const Charset& charset);

Text NormaliseLineBreaks(std::string_view text, const Charset& charset);

// The plain byte-at-a-time definitions for texts whose every byte stands alone (single-byte
// charsets and UTF-8, where no byte of a longer character is a CR or an LF); the faster paths
// must equal them.
std::size_t NormalisedLengthReference(const char* src, std::size_t n);
std::size_t NormaliseLineBreaksReference(const char* src, std::size_t n, char* dst);

}  // namespace tersanova
