// The safe profile's SSE kernel: four 128-bit registers a block.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/kernels/safe_kernel_list.h"

// The state machine is compiled for this instruction set too, so that the runs inline into it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3,popcnt")
#endif
#define TERSANOVA_TARGET __attribute__((target("ssse3,popcnt")))

#include "engine/kernels/safe_machine.h"

namespace {

#include "engine/kernels/sse_block.inc"

TERSANOVA_TARGET inline std::uint64_t Gather(const __m128i (&m)[4]) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m[k])))
                << (16 * k);
    }
    return bits;
}

TERSANOVA_TARGET inline std::uint64_t Eq(const Block& b, char c) {
    const __m128i v = _mm_set1_epi8(c);
    __m128i m[4];
    for (int k = 0; k < 4; ++k) m[k] = _mm_cmpeq_epi8(b.part[k], v);
    return Gather(m);
}

TERSANOVA_TARGET inline std::uint64_t Spaces(const Block& b) {
    // A byte is whitespace when it equals the table entry of its low nibble.
    const __m128i table =
        _mm_setr_epi8(0x20, 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, '\f', '\r', 0, 0);
    __m128i m[4];
    for (int k = 0; k < 4; ++k) {
        m[k] = _mm_cmpeq_epi8(_mm_shuffle_epi8(table, b.part[k]), b.part[k]);
    }
    return Gather(m);
}

// The block with each whitespace byte made a space.
TERSANOVA_TARGET inline Block Spaced(const Block& b) {
    const __m128i table =
        _mm_setr_epi8(0x20, 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, '\f', '\r', 0, 0);
    const __m128i space = _mm_set1_epi8(' ');
    Block out;
    for (int k = 0; k < 4; ++k) {
        const __m128i is_space = _mm_cmpeq_epi8(_mm_shuffle_epi8(table, b.part[k]), b.part[k]);
        out.part[k] = _mm_or_si128(_mm_andnot_si128(is_space, b.part[k]),
                                   _mm_and_si128(is_space, space));
    }
    return out;
}

}  // namespace

#include "engine/kernels/safe_runs.inc"

namespace tersanova::kernels {

const SafeKernel kSafeSse = {"sse", safe::FilterMarkupWith<VectorRuns>,
                             safe::FilterCssWith<VectorRuns>};

}  // namespace tersanova::kernels

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
