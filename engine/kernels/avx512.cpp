// The AVX-512 kernel: one 512-bit register a block. The filter packs the kept bytes with a byte
// compress into a register and then stores them (a compress straight to memory is slow on some
// processors); line breaks are widened with a byte expand; UTF-8 is checked and counted a block
// at a time.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/kernels/avx512_block.h"
#include "engine/kernels/kernel_list.h"
#include "engine/kernels/plain.h"
#include "engine/kernels/safe_kernel_list.h"
#include "engine/kernels/utf8_tables.h"

namespace {

TERSANOVA_TARGET inline void Compact(const Block& b, std::uint64_t keep, char* dst) {
    const __m512i packed = _mm512_maskz_compress_epi8(keep, b.bytes);
    _mm512_storeu_si512(dst, packed);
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

// The primitives the UTF-8 check is written over (utf8_block.inc).
TERSANOVA_TARGET inline Block Back(const char* block, int k) {
    return {_mm512_maskz_loadu_epi8(~((std::uint64_t{1} << k) - 1), block - k)};
}

TERSANOVA_TARGET inline Block NibbleLookup(const tersanova::kernels::utf8::LaneTable& table,
                                           const Block& b, bool high) {
    const __m512i bytes = high ? _mm512_srli_epi16(b.bytes, 4) : b.bytes;
    return {_mm512_shuffle_epi8(_mm512_load_si512(table.bytes),
                                _mm512_and_si512(bytes, _mm512_set1_epi8(0x0F)))};
}

TERSANOVA_TARGET inline Block AndBlocks(const Block& a, const Block& b) {
    return {_mm512_and_si512(a.bytes, b.bytes)};
}

TERSANOVA_TARGET inline std::uint64_t AtLeastMask(const Block& b, unsigned char least) {
    return _mm512_cmpge_epu8_mask(b.bytes, _mm512_set1_epi8(static_cast<char>(least)));
}

TERSANOVA_TARGET inline std::uint64_t EqualMask(const Block& b, unsigned char value) {
    return _mm512_cmpeq_epi8_mask(b.bytes, _mm512_set1_epi8(static_cast<char>(value)));
}

TERSANOVA_TARGET inline std::uint64_t NonZeroMask(const Block& b) {
    return _mm512_test_epi8_mask(b.bytes, b.bytes);
}

// Bytes 0x80 to 0xBF.
TERSANOVA_TARGET inline std::uint64_t ContinuationMask(const Block& b) {
    return _mm512_cmplt_epi8_mask(b.bytes, _mm512_set1_epi8(static_cast<char>(0xC0)));
}

#include "engine/kernels/utf8_block.inc"

}  // namespace

#define TERSANOVA_UTF8_BLOCKS
#define TERSANOVA_EXPAND_BREAKS
#include "engine/kernels/block_kernels.inc"

namespace tersanova::kernels {

const Kernel kAvx512 = {"avx512",        KernelLevel::Avx512, FilterBlocks, NormalisedLengthBlocks,
                        NormaliseBlocks, Utf16UnitsBlocks,    &kSafeAvx512};

}  // namespace tersanova::kernels
