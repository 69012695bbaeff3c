// The size count of a text: the UTF-16 code units that the text, up to its first NUL byte, becomes
// in the given charset, plus one for the terminator. Never below 1, never above INT32_MAX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/resumable.h"
#include "system/charset.h"

namespace tersanova {

std::int32_t SizeCount(std::string_view text, const Charset& charset);

// The UTF-16 code units of the text up to its first NUL byte, without the terminator or the cap.
std::int64_t SizeUnits(std::string_view text, const Charset& charset);

// The size count of a text of that many units: one more, never above INT32_MAX.
std::int32_t SizeCountOfUnits(std::int64_t units);

// The UTF-16 code units of one piece of a text without NUL bytes (see resumable.h). A character
// counts 1 unit, or 2 above U+FFFF; each byte that begins no character counts 1. A character that
// the end of a piece that is not the last cuts short stays unconsumed (at most 3 bytes).
CountResult SizeUnitsPiece(const char* text, std::size_t n, const Charset& charset, bool last);

}  // namespace tersanova
