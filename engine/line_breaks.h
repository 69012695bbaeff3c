// Line-break normalisation of a loaded text: every line break becomes CR LF. A CR LF pair stays,
// a lone CR or a lone LF becomes CR LF; so LF CR gives two breaks. In a double-byte charset a lead
// byte takes the next byte with it, and that byte is never a line break.
#pragma once

#include <cstddef>

#include "engine/resumable.h"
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

// The same for one piece of a text (see resumable.h): a CR or a lead byte at the end of a piece
// that is not the last stays unconsumed.
FilterResult NormalisedLengthPiece(const char* src, std::size_t n, const Charset& charset,
                                   bool last);
FilterResult NormaliseLineBreaksPiece(const char* src, std::size_t n, char* dst,
                                      const Charset& charset, bool last);

}  // namespace tersanova
