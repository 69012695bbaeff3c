#include <cstring>

#include "engine/filter_markup.h"

namespace tersanova {

std::size_t FilterMarkupReference(const char* src, std::size_t n, char* dst) {
    // Each test looks ahead only inside the text: a pattern cut by the end does not match.
    auto matches = [src, n](std::size_t i, const char* pattern, std::size_t k) {
        return n - i >= k && std::memcmp(src + i, pattern, k) == 0;
    };
    bool in_comment = false;
    std::size_t out = 0;
    std::size_t i = 0;
    while (i < n) {
        if (matches(i, "<!--", 4)) {
            in_comment = true;  // does not end the step: the "<" is dropped below
        }
        if (matches(i, "-->", 3)) {
            in_comment = false;
            i += 3;
            continue;
        }
        if (in_comment) {
            ++i;
            continue;
        }
        const char c = src[i];
        if (c == ' ' && matches(i + 1, " ", 1)) {
            ++i;
            continue;
        }
        if (c == '\n' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        dst[out++] = c;
        ++i;
    }
    return out;
}

}  // namespace tersanova
