// Well-formed UTF-8: what counts as one character and what is a stray byte.
#pragma once

#include <cstddef>
#include <string_view>

namespace tersanova {

// The length (1 to 4) of the well-formed UTF-8 sequence at the start of text, or 0 when the text
// is empty or starts with a byte that begins none (a stray continuation byte, an overlong form,
// an encoded surrogate, a code point above U+10FFFF, or a sequence cut short).
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace tersanova
