// The AVX2 kernel: two 256-bit registers a block, kept bytes packed by table-driven shuffles,
// UTF-8 checked and counted a block at a time.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/kernels/avx2_block.h"
#include "engine/kernels/kernel_list.h"
#include "engine/kernels/plain.h"
#include "engine/kernels/safe_kernel_list.h"
#include "engine/kernels/utf8_tables.h"

// After the primitives it packs with.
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

// The primitives the UTF-8 check is written over (utf8_block.inc).
TERSANOVA_TARGET inline Block Back(const char* block, int k) {
    // Clears the first one, two or three bytes: the block is read as if it began the text.
    alignas(32) static constexpr std::uint8_t kFrom3[35] = {
        0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Block back = Load(block - k);
    back.half[0] = _mm256_and_si256(
        back.half[0], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kFrom3 + 3 - k)));
    return back;
}

TERSANOVA_TARGET inline Block NibbleLookup(const tersanova::kernels::utf8::LaneTable& table,
                                           const Block& b, bool high) {
    const __m256i lanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(table.bytes));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    Block out;
    for (int k = 0; k < 2; ++k) {
        const __m256i bytes = high ? _mm256_srli_epi16(b.half[k], 4) : b.half[k];
        out.half[k] = _mm256_shuffle_epi8(lanes, _mm256_and_si256(bytes, nibble));
    }
    return out;
}

TERSANOVA_TARGET inline Block AndBlocks(const Block& a, const Block& b) {
    return {{_mm256_and_si256(a.half[0], b.half[0]), _mm256_and_si256(a.half[1], b.half[1])}};
}

TERSANOVA_TARGET inline __m256i AtLeast(__m256i bytes, unsigned char least) {
    const __m256i bound = _mm256_set1_epi8(static_cast<char>(least));
    return _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, bound), bytes);
}

TERSANOVA_TARGET inline std::uint64_t AtLeastMask(const Block& b, unsigned char least) {
    return Gather(AtLeast(b.half[0], least), AtLeast(b.half[1], least));
}

TERSANOVA_TARGET inline std::uint64_t EqualMask(const Block& b, unsigned char value) {
    return Eq(b, static_cast<char>(value));
}

TERSANOVA_TARGET inline std::uint64_t NonZeroMask(const Block& b) { return ~Eq(b, 0); }

// Bytes 0x80 to 0xBF.
TERSANOVA_TARGET inline std::uint64_t ContinuationMask(const Block& b) {
    const __m256i bound = _mm256_set1_epi8(-64);
    return Gather(_mm256_cmpgt_epi8(bound, b.half[0]), _mm256_cmpgt_epi8(bound, b.half[1]));
}

#include "engine/kernels/utf8_block.inc"

}  // namespace

#define TERSANOVA_UTF8_BLOCKS
#include "engine/kernels/block_kernels.inc"

namespace tersanova::kernels {

const Kernel kAvx2 = {"avx2",          KernelLevel::Avx2, FilterBlocks, NormalisedLengthBlocks,
                      NormaliseBlocks, Utf16UnitsBlocks,  &kSafeAvx2};

}  // namespace tersanova::kernels
