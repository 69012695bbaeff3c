// The kernels, defined one per instruction-set level in this folder.
#pragma once

#include "engine/kernels.h"

namespace tersanova::kernels {

extern const Kernel kPlain;   // byte at a time, the reference
extern const Kernel kSse;     // SSSE3 and POPCNT
extern const Kernel kAvx2;    // AVX2, BMI2 and POPCNT
extern const Kernel kAvx512;  // AVX-512 BW with VBMI2 (byte compress)

}  // namespace tersanova::kernels
