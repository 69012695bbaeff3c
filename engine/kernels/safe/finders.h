// Where a construct closes, found with the kernel's runs.
#pragma once

#include <cstddef>

#include "engine/kernels/safe/bytes.h"

namespace tersanova::kernels::safe {
namespace {

// The position just after the first "<first><first>>" (such as "-->" or "]]>") from i on, or 0
// when the text has none.
template <typename Runs>
size_t AfterCloser(const char* s, size_t n, size_t i, char first) {
    for (;;) {
        const size_t k = Runs::FindPair(s, n, i, first, first);
        if (k + 2 >= n) return 0;
        if (s[k + 2] == '>') return k + 3;
        i = k + 1;
    }
}

// The position just after the first "<a><b>" from i on, or 0 when the text has none.
template <typename Runs>
size_t AfterPair(const char* s, size_t n, size_t i, char a, char b) {
    const size_t k = Runs::FindPair(s, n, i, a, b);
    return k >= n ? 0 : k + 2;
}

}  // namespace
}  // namespace tersanova::kernels::safe
