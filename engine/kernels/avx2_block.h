// The AVX2 instruction set's primitives over a 64-byte block (two 256-bit registers), shared by
// both profiles' AVX2 kernels. Internal linkage: each kernel's own copy, built for the set.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "engine/kernels/instruction_sets.h"
#include "engine/kernels/nibble_tables.h"

#define TERSANOVA_TARGET TERSANOVA_TARGET_OF(TERSANOVA_AVX2_FEATURES)

namespace {

struct Block {
    __m256i half[2];
};

TERSANOVA_TARGET inline Block Load(const char* p) {
    return {{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))}};
}

TERSANOVA_TARGET inline void Store(char* p, const Block& b) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), b.half[0]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), b.half[1]);
}

TERSANOVA_TARGET inline std::uint64_t Gather(__m256i m0, __m256i m1) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(m0))) |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(m1))) << 32;
}

// Bit k set when byte k equals c.
TERSANOVA_TARGET inline std::uint64_t Eq(const Block& b, char c) {
    const __m256i v = _mm256_set1_epi8(c);
    return Gather(_mm256_cmpeq_epi8(b.half[0], v), _mm256_cmpeq_epi8(b.half[1], v));
}

// Bit k set when byte k of a equals byte k of b.
TERSANOVA_TARGET inline std::uint64_t Same(const Block& a, const Block& b) {
    return Gather(_mm256_cmpeq_epi8(a.half[0], b.half[0]), _mm256_cmpeq_epi8(a.half[1], b.half[1]));
}

// The bytes of a class (see nibble_tables.h), one register's worth.
TERSANOVA_TARGET inline __m256i InClass(const tersanova::kernels::NibbleTable& nibbles,
                                        __m256i bytes) {
    const __m256i table = _mm256_load_si256(reinterpret_cast<const __m256i*>(nibbles.bytes));
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes);
}

TERSANOVA_TARGET inline std::uint64_t ClassMask(const tersanova::kernels::NibbleTable& nibbles,
                                                const Block& b) {
    return Gather(InClass(nibbles, b.half[0]), InClass(nibbles, b.half[1]));
}

#include "engine/kernels/block_classes.inc"

// The block with each whitespace byte made a space.
TERSANOVA_TARGET inline Block Spaced(const Block& b) {
    const __m256i space = _mm256_set1_epi8(' ');
    Block out;
    for (int k = 0; k < 2; ++k) {
        const __m256i is_space = InClass(tersanova::kernels::kSpaceNibbles, b.half[k]);
        out.half[k] = _mm256_blendv_epi8(b.half[k], space, is_space);
    }
    return out;
}

// Bytes of 0x80 and above.
TERSANOVA_TARGET inline std::uint64_t High(const Block& b) { return Gather(b.half[0], b.half[1]); }

}  // namespace
