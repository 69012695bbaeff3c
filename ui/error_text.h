// The text an error box shows for an error's message. No window code here.
#pragma once

#include <string>

namespace tersanova {

// The message with "." appended when it is not empty and its last byte, compared as unsigned,
// is above "." (0x2E). In every charset the program supports, the bytes of a multi-byte character
// all lie above 0x2E, so the last byte decides as the character's lead byte would.
std::string ErrorBoxText(std::string message);

}  // namespace tersanova
