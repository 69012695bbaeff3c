/*
 * Hands the arguments unchanged to the active kernel's script function and returns its result.
 */
#include "engine/script/js_filter.h"

#include "engine/safe_filter.h"

namespace tersanova {

ReadResult FilterJavaScript(const char* src, std::size_t n, char* dst,
                            script::LexerOptions options) {
    return ActiveSafeKernel().script(src, n, dst, options);
}

}  // namespace tersanova
