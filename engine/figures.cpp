#include "engine/figures.h"

namespace tersanova {

std::string SizeText(std::int64_t count, std::string_view decimal_separator) {
    const std::int64_t hundredths = (100 * count + 512) / 1024;
    const std::int64_t fraction = hundredths % 100;
    std::string text = std::to_string(hundredths / 100);
    text += decimal_separator;
    text += static_cast<char>('0' + fraction / 10);
    text += static_cast<char>('0' + fraction % 10);
    text += " KB";
    return text;
}

std::int64_t RatioPercent(std::int64_t in, std::int64_t out) { return 100 * (in - out) / in; }

std::string RatioText(std::int64_t in, std::int64_t out) {
    return std::to_string(RatioPercent(in, out)) + " %";
}

}  // namespace tersanova
