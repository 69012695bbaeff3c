// The text of an error as the user sees it: the message with a closing full stop where it lacks
// one.
#pragma once

#include <string>
#include <string_view>

namespace tersanova {

// The message, with "." appended when it is not empty and its last byte, taken as unsigned, has a
// code above that of "." (0x2E). A message ending in ".", a space, "!", ")", "," or "-" stays as it
// is; an empty message stays empty. A message ending in a multibyte character (UTF-8, or a
// double-byte charset) always gets its stop: lead and trail bytes of such characters all lie above
// 0x2E, so looking at the last byte gives the same answer as looking at the character's lead byte.
std::string WithFinalStop(std::string_view message);

}  // namespace tersanova
