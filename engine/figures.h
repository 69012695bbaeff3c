// The texts of a file row's figures: sizes in kilobytes of 1024 counted characters with two
// decimals, and the saving in whole per cent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tersanova {

// count / 1024 with exactly two decimals, a half hundredth going up, then " KB". No thousands
// separator. count >= 0.
std::string SizeText(std::int64_t count, std::string_view decimal_separator);

// 100 * (in - out) / in truncated toward zero. in >= 1, 0 <= out <= in.
std::int64_t RatioPercent(std::int64_t in, std::int64_t out);

// RatioPercent, then " %".
std::string RatioText(std::int64_t in, std::int64_t out);

}  // namespace tersanova
