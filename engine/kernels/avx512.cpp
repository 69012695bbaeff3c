// The AVX-512 kernel: one 512-bit register a block, kept bytes packed with a byte compress into
// a register and then stored (a compress straight to memory is slow on some processors).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/kernels/kernel_list.h"
#include "engine/kernels/scalar.h"

#define TERSANOVA_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt")))

namespace {

struct Block {
    __m512i bytes;
};

TERSANOVA_TARGET inline Block Load(const char* p) { return {_mm512_loadu_si512(p)}; }

TERSANOVA_TARGET inline std::uint64_t Eq(const Block& b, char c) {
    return _mm512_cmpeq_epi8_mask(b.bytes, _mm512_set1_epi8(c));
}

TERSANOVA_TARGET inline std::uint64_t Breaks(const Block& b) {
    // A byte is TAB, LF or CR when it equals the table entry of its low nibble.
    // Bytes 1, 0, 0, 0, 0, 0, 0, 0, 0, TAB, LF, 0, 0, CR, 0, 0 in each 128-bit lane.
    const __m512i table = _mm512_setr4_epi32(0x00000001, 0, 0x000A0900, 0x00000D00);
    return _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(table, b.bytes), b.bytes);
}

TERSANOVA_TARGET inline std::uint64_t High(const Block& b) { return _mm512_movepi8_mask(b.bytes); }

TERSANOVA_TARGET inline void Compact(const Block& b, std::uint64_t keep, char* dst) {
    const __m512i packed = _mm512_maskz_compress_epi8(keep, b.bytes);
    _mm512_storeu_si512(dst, packed);
}

TERSANOVA_TARGET inline void CopyOver(char* dst, const char* src, std::size_t length) {
    for (std::size_t k = 0; k < length; k += 64) {
        _mm512_storeu_si512(dst + k, _mm512_loadu_si512(src + k));
    }
}

}  // namespace

#include "engine/kernels/block_kernels.inc"

namespace tersanova::kernels {

const Kernel kAvx512 = {"avx512", FilterBlocks, NormalisedLengthBlocks, NormaliseBlocks,
                        Utf16UnitsBlocks};

}  // namespace tersanova::kernels
