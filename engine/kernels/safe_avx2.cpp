// The safe profile's AVX2 kernel: two 256-bit registers a block.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/kernels/avx2_block.h"
#include "engine/kernels/safe_kernel_list.h"

// The state machine is compiled for this instruction set too, so that the runs inline into it.
TERSANOVA_BEGIN_TARGET(TERSANOVA_AVX2_FEATURES)

#include "engine/kernels/safe/markup_machine.h"
#include "engine/kernels/safe/vector_runs.inc"

namespace tersanova::kernels {

const SafeKernel kSafeAvx2 = {"avx2", safe::FilterMarkupWith<VectorRuns>,
                              safe::FilterCssWith<VectorRuns>};

}  // namespace tersanova::kernels

TERSANOVA_END_TARGET
