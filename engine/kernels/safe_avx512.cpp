// The safe profile's AVX-512 kernel: one 512-bit register a block.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/kernels/safe_kernel_list.h"

// The state machine is compiled for this instruction set too, so that the runs inline into it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,bmi,bmi2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,bmi,bmi2,popcnt")
#endif
#define TERSANOVA_TARGET __attribute__((target("avx512f,avx512bw,bmi,bmi2,popcnt")))

#include "engine/kernels/safe_machine.h"

namespace {

struct Block {
    __m512i bytes;
};

TERSANOVA_TARGET inline Block Load(const char* p) { return {_mm512_loadu_si512(p)}; }

TERSANOVA_TARGET inline void Store(char* p, const Block& b) { _mm512_storeu_si512(p, b.bytes); }

TERSANOVA_TARGET inline std::uint64_t Eq(const Block& b, char c) {
    return _mm512_cmpeq_epi8_mask(b.bytes, _mm512_set1_epi8(c));
}

TERSANOVA_TARGET inline std::uint64_t Spaces(const Block& b) {
    // A byte is whitespace when it equals the table entry of its low nibble: bytes 0x20, 0, 0,
    // 0, 0, 0, 0, 0, 0, TAB, LF, 0, FF, CR, 0, 0 in each 128-bit lane.
    const __m512i table = _mm512_setr4_epi32(0x00000020, 0, 0x000A0900, 0x00000D0C);
    return _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(table, b.bytes), b.bytes);
}

// The block with each whitespace byte made a space.
TERSANOVA_TARGET inline Block Spaced(const Block& b) {
    return {_mm512_mask_blend_epi8(Spaces(b), b.bytes, _mm512_set1_epi8(' '))};
}

}  // namespace

#include "engine/kernels/safe_runs.inc"

namespace tersanova::kernels {

const SafeKernel kSafeAvx512 = {"avx512", safe::FilterMarkupWith<VectorRuns>,
                                safe::FilterCssWith<VectorRuns>};

}  // namespace tersanova::kernels

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
