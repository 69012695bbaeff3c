// The whole text with its line breaks normalised, for comparing with what loads and streams give.
#pragma once

#include <string>
#include <string_view>

#include "engine/line_breaks.h"

namespace tersanova::testing {

inline std::string Normalised(std::string_view text, const Charset& charset) {
    std::string out(NormalisedLength(text.data(), text.size(), charset), '\0');
    NormaliseLineBreaksInto(text.data(), text.size(), out.data(), charset);
    return out;
}

}  // namespace tersanova::testing
