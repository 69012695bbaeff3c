// The AVX-512 instruction set's primitives over a 64-byte block (one 512-bit register), shared by
// both profiles' AVX-512 kernels. Internal linkage: each kernel's own copy, built for the set.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "engine/kernels/instruction_sets.h"
#include "engine/kernels/nibble_tables.h"

#define TERSANOVA_TARGET TERSANOVA_TARGET_OF(TERSANOVA_AVX512_FEATURES)

namespace {

struct Block {
    __m512i bytes;
};

TERSANOVA_TARGET inline Block Load(const char* p) { return {_mm512_loadu_si512(p)}; }

TERSANOVA_TARGET inline void Store(char* p, const Block& b) { _mm512_storeu_si512(p, b.bytes); }

// Bit k set when byte k equals c.
TERSANOVA_TARGET inline std::uint64_t Eq(const Block& b, char c) {
    return _mm512_cmpeq_epi8_mask(b.bytes, _mm512_set1_epi8(c));
}

// Bit k set when byte k of a equals byte k of b.
TERSANOVA_TARGET inline std::uint64_t Same(const Block& a, const Block& b) {
    return _mm512_cmpeq_epi8_mask(a.bytes, b.bytes);
}

// The bytes of a class (see nibble_tables.h).
TERSANOVA_TARGET inline std::uint64_t ClassMask(const tersanova::kernels::NibbleTable& nibbles,
                                                const Block& b) {
    const __m512i table = _mm512_load_si512(nibbles.bytes);
    return _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(table, b.bytes), b.bytes);
}

#include "engine/kernels/block_classes.inc"

// The block with each whitespace byte made a space.
TERSANOVA_TARGET inline Block Spaced(const Block& b) {
    return {_mm512_mask_blend_epi8(Spaces(b), b.bytes, _mm512_set1_epi8(' '))};
}

// Bytes of 0x80 and above.
TERSANOVA_TARGET inline std::uint64_t High(const Block& b) { return _mm512_movepi8_mask(b.bytes); }

}  // namespace
