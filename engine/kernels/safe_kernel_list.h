// The safe profile's vector kernels, defined one per instruction set in this folder.
#pragma once

#include "engine/safe_filter.h"

namespace tersanova::kernels {

extern const SafeKernel kSafeSse;     // SSSE3 and POPCNT
extern const SafeKernel kSafeAvx2;    // AVX2, BMI2 and POPCNT
extern const SafeKernel kSafeAvx512;  // AVX-512 BW, BMI2 and POPCNT

}  // namespace tersanova::kernels
