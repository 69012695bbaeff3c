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

// UTF-8 checked a block at a time by three nibble lookups on each byte and the one before it.
TERSANOVA_TARGET inline __m256i Lookup(const tersanova::kernels::utf8::LaneTable& table,
                                       __m256i nibbles) {
    return _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(table.bytes)),
                               nibbles);
}

TERSANOVA_TARGET inline __m256i Load32(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

TERSANOVA_TARGET inline __m256i AtLeast(__m256i bytes, unsigned char least) {
    const __m256i bound = _mm256_set1_epi8(static_cast<char>(least));
    return _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, bound), bytes);
}

TERSANOVA_TARGET inline bool CountWellFormedUtf8(const char* block, std::int64_t& units,
                                                 std::size_t& counted) {
    using namespace tersanova::kernels::utf8;
    // Clears the first one, two or three bytes: the block is read as if it began the text.
    alignas(32) static constexpr std::uint8_t kFrom3[35] = {
        0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    std::uint64_t continuations = 0;
    std::uint64_t four_bytes = 0;
    for (int half = 0; half < 2; ++half) {
        const char* p = block + 32 * half;
        const __m256i bytes = Load32(p);
        __m256i prev1 = Load32(p - 1), prev2 = Load32(p - 2), prev3 = Load32(p - 3);
        if (half == 0) {
            prev1 = _mm256_and_si256(prev1, Load32(kFrom3 + 2));
            prev2 = _mm256_and_si256(prev2, Load32(kFrom3 + 1));
            prev3 = _mm256_and_si256(prev3, Load32(kFrom3));
        }
        const __m256i faults = _mm256_and_si256(
            _mm256_and_si256(
                Lookup(kFirstHighLanes, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble)),
                Lookup(kFirstLowLanes, _mm256_and_si256(prev1, nibble))),
            Lookup(kSecondHighLanes, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble)));
        const __m256i needs_continuation =
            _mm256_or_si256(AtLeast(prev2, 0xE0), AtLeast(prev3, 0xF0));
        const __m256i allowed =
            _mm256_and_si256(needs_continuation, _mm256_set1_epi8(static_cast<char>(kTwoConts)));
        if (static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(faults, allowed))) !=
            0xFFFFFFFFu) {
            return false;
        }
        const auto shift = static_cast<unsigned>(32 * half);
        continuations |= std::uint64_t{static_cast<unsigned>(
                             _mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), bytes)))}
                         << shift;
        four_bytes |=
            std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(AtLeast(bytes, 0xF0)))}
            << shift;
    }
    counted = CountWholeCharacters(block, continuations, four_bytes, units);
    return true;
}

}  // namespace

#define TERSANOVA_UTF8_BLOCKS
#include "engine/kernels/block_kernels.inc"

namespace tersanova::kernels {

const Kernel kAvx2 = {"avx2",          KernelLevel::Avx2, FilterBlocks, NormalisedLengthBlocks,
                      NormaliseBlocks, Utf16UnitsBlocks,  &kSafeAvx2};

}  // namespace tersanova::kernels
