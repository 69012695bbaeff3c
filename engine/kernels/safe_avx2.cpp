// The safe profile's AVX2 kernel: two 256-bit registers a block.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/kernels/safe_kernel_list.h"

// The state machine is compiled for this instruction set too, so that the runs inline into it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt")
#endif
#define TERSANOVA_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))

#include "engine/kernels/safe_machine.h"

namespace {

#include "engine/kernels/avx2_block.inc"

TERSANOVA_TARGET inline std::uint64_t Gather(__m256i m0, __m256i m1) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(m0))) |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(m1))) << 32;
}

TERSANOVA_TARGET inline std::uint64_t Eq(const Block& b, char c) {
    const __m256i v = _mm256_set1_epi8(c);
    return Gather(_mm256_cmpeq_epi8(b.half[0], v), _mm256_cmpeq_epi8(b.half[1], v));
}

TERSANOVA_TARGET inline std::uint64_t Spaces(const Block& b) {
    // A byte is whitespace when it equals the table entry of its low nibble.
    const __m256i table =
        _mm256_setr_epi8(0x20, 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, '\f', '\r', 0, 0, 0x20, 0, 0,
                         0, 0, 0, 0, 0, 0, '\t', '\n', 0, '\f', '\r', 0, 0);
    return Gather(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, b.half[0]), b.half[0]),
                  _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, b.half[1]), b.half[1]));
}

// The block with each whitespace byte made a space.
TERSANOVA_TARGET inline Block Spaced(const Block& b) {
    const __m256i table =
        _mm256_setr_epi8(0x20, 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, '\f', '\r', 0, 0, 0x20, 0, 0,
                         0, 0, 0, 0, 0, 0, '\t', '\n', 0, '\f', '\r', 0, 0);
    const __m256i space = _mm256_set1_epi8(' ');
    Block out;
    for (int k = 0; k < 2; ++k) {
        const __m256i is_space = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, b.half[k]), b.half[k]);
        out.half[k] = _mm256_blendv_epi8(b.half[k], space, is_space);
    }
    return out;
}

}  // namespace

#include "engine/kernels/safe_runs.inc"

namespace tersanova::kernels {

const SafeKernel kSafeAvx2 = {"avx2", safe::FilterMarkupWith<VectorRuns>,
                              safe::FilterCssWith<VectorRuns>};

}  // namespace tersanova::kernels

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
