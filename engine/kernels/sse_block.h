// The SSE instruction set's primitives over a 64-byte block (four 128-bit registers), shared by
// both profiles' SSE kernels. Internal linkage: each kernel's own copy, built for the set.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "engine/kernels/instruction_sets.h"
#include "engine/kernels/nibble_tables.h"

#define TERSANOVA_TARGET TERSANOVA_TARGET_OF(TERSANOVA_SSE_FEATURES)

namespace {

struct Block {
    __m128i part[4];
};

TERSANOVA_TARGET inline Block Load(const char* p) {
    Block b;
    for (int k = 0; k < 4; ++k) {
        b.part[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    }
    return b;
}

TERSANOVA_TARGET inline void Store(char* p, const Block& b) {
    for (int k = 0; k < 4; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * k), b.part[k]);
    }
}

TERSANOVA_TARGET inline std::uint64_t Bits(__m128i m) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)));
}

TERSANOVA_TARGET inline std::uint64_t Gather(__m128i m0, __m128i m1, __m128i m2, __m128i m3) {
    return Bits(m0) | Bits(m1) << 16 | Bits(m2) << 32 | Bits(m3) << 48;
}

// Bit k set when byte k equals c.
TERSANOVA_TARGET inline std::uint64_t Eq(const Block& b, char c) {
    const __m128i v = _mm_set1_epi8(c);
    return Gather(_mm_cmpeq_epi8(b.part[0], v), _mm_cmpeq_epi8(b.part[1], v),
                  _mm_cmpeq_epi8(b.part[2], v), _mm_cmpeq_epi8(b.part[3], v));
}

// Bit k set when byte k of a equals byte k of b.
TERSANOVA_TARGET inline std::uint64_t Same(const Block& a, const Block& b) {
    return Gather(_mm_cmpeq_epi8(a.part[0], b.part[0]), _mm_cmpeq_epi8(a.part[1], b.part[1]),
                  _mm_cmpeq_epi8(a.part[2], b.part[2]), _mm_cmpeq_epi8(a.part[3], b.part[3]));
}

// The bytes of a class (see nibble_tables.h), one register's worth.
TERSANOVA_TARGET inline __m128i InClass(const tersanova::kernels::NibbleTable& nibbles,
                                        __m128i bytes) {
    const __m128i table = _mm_load_si128(reinterpret_cast<const __m128i*>(nibbles.bytes));
    return _mm_cmpeq_epi8(_mm_shuffle_epi8(table, bytes), bytes);
}

TERSANOVA_TARGET inline std::uint64_t ClassMask(const tersanova::kernels::NibbleTable& nibbles,
                                                const Block& b) {
    return Gather(InClass(nibbles, b.part[0]), InClass(nibbles, b.part[1]),
                  InClass(nibbles, b.part[2]), InClass(nibbles, b.part[3]));
}

#include "engine/kernels/block_classes.inc"

// The block with each whitespace byte made a space.
TERSANOVA_TARGET inline Block Spaced(const Block& b) {
    const __m128i space = _mm_set1_epi8(' ');
    Block out;
    for (int k = 0; k < 4; ++k) {
        const __m128i is_space = InClass(tersanova::kernels::kSpaceNibbles, b.part[k]);
        out.part[k] =
            _mm_or_si128(_mm_andnot_si128(is_space, b.part[k]), _mm_and_si128(is_space, space));
    }
    return out;
}

// Bytes of 0x80 and above.
TERSANOVA_TARGET inline std::uint64_t High(const Block& b) {
    return Gather(b.part[0], b.part[1], b.part[2], b.part[3]);
}

}  // namespace
