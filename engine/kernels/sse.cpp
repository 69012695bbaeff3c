// The SSE kernel: four 128-bit registers a block, kept bytes packed by table-driven shuffles.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/kernels/kernel_list.h"
#include "engine/kernels/plain.h"
#include "engine/kernels/safe_kernel_list.h"
#include "engine/kernels/sse_block.h"

// After the primitives it packs with.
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
                     NormaliseBlocks, Utf16UnitsBlocks, &kSafeSse};

}  // namespace tersanova::kernels
