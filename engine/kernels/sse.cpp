// The SSE kernel: four 128-bit registers a block, kept bytes packed by table-driven shuffles.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/kernels/kernel_list.h"
#include "engine/kernels/plain.h"

#define TERSANOVA_TARGET __attribute__((target("ssse3,popcnt")))

namespace {

#include "engine/kernels/sse_block.inc"

TERSANOVA_TARGET inline std::uint64_t Bits(__m128i m) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)));
}

TERSANOVA_TARGET inline std::uint64_t Gather(__m128i m0, __m128i m1, __m128i m2, __m128i m3) {
    return Bits(m0) | Bits(m1) << 16 | Bits(m2) << 32 | Bits(m3) << 48;
}

TERSANOVA_TARGET inline std::uint64_t Eq(const Block& b, char c) {
    const __m128i v = _mm_set1_epi8(c);
    return Gather(_mm_cmpeq_epi8(b.part[0], v), _mm_cmpeq_epi8(b.part[1], v),
                  _mm_cmpeq_epi8(b.part[2], v), _mm_cmpeq_epi8(b.part[3], v));
}

TERSANOVA_TARGET inline std::uint64_t Breaks(const Block& b) {
    // A byte is TAB, LF or CR when it equals the table entry of its low nibble.
    const __m128i table = _mm_setr_epi8(1, 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0);
    __m128i m[4];
    for (int k = 0; k < 4; ++k) {
        m[k] = _mm_cmpeq_epi8(_mm_shuffle_epi8(table, b.part[k]), b.part[k]);
    }
    return Gather(m[0], m[1], m[2], m[3]);
}

TERSANOVA_TARGET inline std::uint64_t High(const Block& b) {
    return Gather(b.part[0], b.part[1], b.part[2], b.part[3]);
}

}  // namespace

#include "engine/kernels/pack8.inc"

namespace {

TERSANOVA_TARGET inline void Compact(const Block& b, std::uint64_t keep, char* dst) {
    for (int k = 0; k < 4; ++k) {
        dst = Pack16(b.part[k], static_cast<unsigned>(keep >> (16 * k)), dst);
    }
}

TERSANOVA_TARGET inline void CopyOver(char* dst, const char* src, std::size_t length) {
    for (std::size_t k = 0; k < length; k += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k)));
    }
}

}  // namespace

#include "engine/kernels/block_kernels.inc"

namespace tersanova::kernels {

const Kernel kSse = {"sse",           KernelLevel::Sse, FilterBlocks, NormalisedLengthBlocks,
                     NormaliseBlocks, Utf16UnitsBlocks};

}  // namespace tersanova::kernels
