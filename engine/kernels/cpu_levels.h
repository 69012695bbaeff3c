// What the processor offers for the vector kernels, detected once.
#pragma once

namespace tersanova::kernels {

struct CpuLevels {
    bool sse = false;       // SSSE3 and POPCNT
    bool avx2 = false;      // AVX2, BMI2 and POPCNT
    bool avx512 = false;    // AVX-512 BW with VBMI2, BMI2 and POPCNT
    bool avx512bw = false;  // AVX-512 BW, BMI2 and POPCNT (no byte compress needed)
};

const CpuLevels& DetectedCpuLevels();

}  // namespace tersanova::kernels
