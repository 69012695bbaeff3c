// The size count of a text: the UTF-16 code units that the text, up to its first NUL byte, becomes
// in the given charset, plus one for the terminator. Never below 1, never above INT32_MAX.
#pragma once

#include <cstdint>
#include <string_view>

#include "system/charset.h"

namespace tersanova {

std::int32_t SizeCount(std::string_view text, const Charset& charset);

// The UTF-16 code units of the text up to its first NUL byte, without the terminator or the cap.
std::int64_t SizeUnits(std::string_view text, const Charset& charset);

// The size count of a text of that many units: one more, never above INT32_MAX.
std::int32_t SizeCountOfUnits(std::int64_t units);

// UTF-16 code units of UTF-8 bytes (no NUL among them): a supplementary character counts 2, each
// byte that is not part of a well-formed sequence counts 1.
std::int64_t Utf16UnitsOfUtf8(const char* text, std::size_t length);

// The plain byte-at-a-time definition of Utf16UnitsOfUtf8; the faster paths must equal it.
std::int64_t Utf16UnitsOfUtf8Reference(const char* text, std::size_t length);

}  // namespace tersanova
