// What a filter that must read its whole text with certainty (scripts, JSON) makes of it: the
// bytes it wrote, or why it kept the text as it is.
#pragma once

#include <cstddef>

namespace tersanova {

struct ReadResult {
    std::size_t written = 0;           // bytes of output; the whole text when it was not read
    const char* unreadable = nullptr;  // why the text was kept byte for byte, or null
    std::size_t line = 0;              // where (1-based) the reading stopped, when unreadable
};

// The text copied unchanged, with the reason and the line of `at` in it.
ReadResult KeptAsIs(const char* src, std::size_t n, char* dst, const char* why, std::size_t at);

}  // namespace tersanova
