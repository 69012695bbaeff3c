// Text: an 8-bit string that carries its own length and may hold any byte value, NUL included.
#pragma once

#include <string>

namespace tersanova {

using Text = std::string;

}  // namespace tersanova
