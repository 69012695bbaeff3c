// The safe profile's AVX-512 kernel: one 512-bit register a block.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/kernels/avx512_block.h"
#include "engine/kernels/safe_kernel_list.h"

// The state machine is compiled for this instruction set too, so that the runs inline into it.
TERSANOVA_BEGIN_TARGET(TERSANOVA_AVX512_FEATURES)

#include "engine/kernels/safe/markup_machine.h"
#include "engine/kernels/safe/vector_runs.inc"

namespace tersanova::kernels {

const SafeKernel kSafeAvx512 = {"avx512", safe::FilterMarkupWith<VectorRuns>,
                                safe::FilterCssWith<VectorRuns>};

}  // namespace tersanova::kernels

TERSANOVA_END_TARGET
