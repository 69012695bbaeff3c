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

// Line breaks by byte expand: each half block spreads its 32 bytes over 32 + k places, leaving a
// place before each of its k lone breaks, which then become CR and LF.
TERSANOVA_TARGET inline std::size_t ExpandBreaks(const char* block, std::uint64_t lone, char* dst,
                                                 std::size_t out) {
    if (lone == 0) {
        _mm512_storeu_si512(dst + out, _mm512_loadu_si512(block));
        return out + 64;
    }
    constexpr std::uint64_t kOdd = 0xAAAAAAAAAAAAAAAAULL, kEven = 0x5555555555555555ULL;
    for (int half = 0; half < 2; ++half) {
        const auto breaks = static_cast<std::uint32_t>(lone >> (32 * half));
        // Two places a byte, the first used only before a lone break; squeezing out the unused
        // ones leaves the byte places set and the inserted places clear.
        const std::uint64_t used = kOdd | _pdep_u64(breaks, kEven);
        const std::uint64_t bytes = _pext_u64(kOdd, used);
        const unsigned length = 32 + static_cast<unsigned>(__builtin_popcount(breaks));
        const std::uint64_t inside =
            length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
        const std::uint64_t inserted = ~bytes & inside;
        // Only the first 32 bytes are taken; the load may reach 32 bytes into the next block.
        const __m512i source = _mm512_loadu_si512(block + 32 * half);
        __m512i spread = _mm512_maskz_expand_epi8(bytes, source);
        spread = _mm512_mask_mov_epi8(spread, inserted, _mm512_set1_epi8('\r'));
        spread = _mm512_mask_mov_epi8(spread, inserted << 1, _mm512_set1_epi8('\n'));
        _mm512_storeu_si512(dst + out, spread);
        out += length;
    }
    return out;
}

}  // namespace

#define TERSANOVA_EXPAND_BREAKS
#include "engine/kernels/block_kernels.inc"

namespace tersanova::kernels {

const Kernel kAvx512 = {"avx512", FilterBlocks, NormalisedLengthBlocks, NormaliseBlocks,
                        Utf16UnitsBlocks};

}  // namespace tersanova::kernels
