// Texts bound for a terminal: control characters shown as escapes, so that a file name can never
// move the cursor, change colours or send commands to the terminal.
#pragma once

#include <string>
#include <string_view>

#include "system/charset.h"

namespace tersanova {

// Replaces every control character of the text with \xHH escapes of its bytes: C0 (0x00-0x1F),
// DEL (0x7F), and C1 (U+0080-U+009F): in UTF-8 as the two-byte characters C2 80 to C2 9F and as
// stray bytes 0x80-0x9F that start no valid character; in a single-byte charset as the raw bytes
// 0x80-0x9F. Double-byte charsets keep their bytes from 0x80 on (trail bytes take those values).
// Everything else, invalid UTF-8 included, passes unchanged.
std::string EscapeForTerminal(std::string_view text, CharsetKind kind);

}  // namespace tersanova
