// The kernels, defined one per instruction-set level in this folder; what each level needs of the
// processor is in instruction_sets.h.
#pragma once

#include "engine/kernels.h"

namespace tersanova::kernels {

extern const Kernel kPlain;  // byte at a time, the reference
extern const Kernel kSse;
extern const Kernel kAvx2;
extern const Kernel kAvx512;

}  // namespace tersanova::kernels
