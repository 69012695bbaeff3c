// The safe profile's SSE kernel: four 128-bit registers a block.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/kernels/safe_kernel_list.h"
#include "engine/kernels/sse_block.h"

// The state machine is compiled for this instruction set too, so that the runs inline into it.
TERSANOVA_BEGIN_TARGET(TERSANOVA_SSE_FEATURES)

#include "engine/kernels/safe/markup_machine.h"
#include "engine/kernels/safe/vector_runs.inc"

namespace tersanova::kernels {

const SafeKernel kSafeSse = {"sse", safe::FilterMarkupWith<VectorRuns>,
                             safe::FilterCssWith<VectorRuns>};

}  // namespace tersanova::kernels

TERSANOVA_END_TARGET
