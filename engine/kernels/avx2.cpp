// The AVX2 kernel: two 256-bit registers a block, kept bytes packed by table-driven shuffles.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/kernels/kernel_list.h"
#include "engine/kernels/scalar.h"

#define TERSANOVA_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))

namespace {

struct Block {
    __m256i half[2];
};

TERSANOVA_TARGET inline Block Load(const char* p) {
    return {{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))}};
}

TERSANOVA_TARGET inline std::uint64_t Gather(__m256i m0, __m256i m1) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(m0))) |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(m1))) << 32;
}

TERSANOVA_TARGET inline std::uint64_t Eq(const Block& b, char c) {
    const __m256i v = _mm256_set1_epi8(c);
    return Gather(_mm256_cmpeq_epi8(b.half[0], v), _mm256_cmpeq_epi8(b.half[1], v));
}

TERSANOVA_TARGET inline std::uint64_t Breaks(const Block& b) {
    // A byte is TAB, LF or CR when it equals the table entry of its low nibble.
    const __m256i table = _mm256_setr_epi8(1, 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0,
                                           1, 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0);
    return Gather(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, b.half[0]), b.half[0]),
                  _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, b.half[1]), b.half[1]));
}

TERSANOVA_TARGET inline std::uint64_t High(const Block& b) { return Gather(b.half[0], b.half[1]); }

}  // namespace

#include "engine/kernels/pack8.inc"

namespace {

TERSANOVA_TARGET inline void Compact(const Block& b, std::uint64_t keep, char* dst) {
    for (int k = 0; k < 2; ++k) {
        const std::uint64_t half_keep = keep >> (32 * k);
        dst = Pack16(_mm256_castsi256_si128(b.half[k]), static_cast<unsigned>(half_keep), dst);
        dst = Pack16(_mm256_extracti128_si256(b.half[k], 1), static_cast<unsigned>(half_keep >> 16),
                     dst);
    }
}

TERSANOVA_TARGET inline void CopyOver(char* dst, const char* src, std::size_t length) {
    for (std::size_t k = 0; k < length; k += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k)));
    }
}

}  // namespace

#include "engine/kernels/block_kernels.inc"

namespace tersanova::kernels {

const Kernel kAvx2 = {"avx2", FilterBlocks, NormalisedLengthBlocks, NormaliseBlocks,
                      Utf16UnitsBlocks};

}  // namespace tersanova::kernels
