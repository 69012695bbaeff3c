// The safe profile's SSE kernel: four 128-bit registers a block.
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/kernels/safe_kernel_list.h"
// The script tokenizer's shared helpers, built for the baseline before the target is set.
#include "engine/kernels/sse_block.h"
#include "engine/script/js_chars.h"
#include "engine/script/js_spacing.h"
#include "engine/script/read_result.h"

// The state machine is compiled for this instruction set too, so that the runs inline into it.
TERSANOVA_BEGIN_TARGET(TERSANOVA_SSE_FEATURES)

#include "engine/kernels/safe/markup_machine.h"
#include "engine/kernels/safe/vector_runs.inc"
#include "engine/kernels/script_runs.inc"
#include "engine/script/js_filter_with.h"

namespace tersanova::kernels {

const SafeKernel kSafeSse = {"sse", safe::FilterMarkupWith<VectorRuns>,
                             safe::FilterCssWith<VectorRuns>,
                             script::FilterJavaScriptWith<VectorScriptRuns>};

}  // namespace tersanova::kernels

TERSANOVA_END_TARGET
