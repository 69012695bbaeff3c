// The safe profile's kernels, defined one per instruction set in this folder beside the plain one;
// what each set needs of the processor is in instruction_sets.h.
#pragma once

#include "engine/safe_filter.h"

namespace tersanova::kernels {

extern const SafeKernel kSafePlain;  // the reference
extern const SafeKernel kSafeSse;
extern const SafeKernel kSafeAvx2;
extern const SafeKernel kSafeAvx512;

}  // namespace tersanova::kernels
