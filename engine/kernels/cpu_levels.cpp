#include "engine/kernels/cpu_levels.h"

namespace tersanova::kernels {

const CpuLevels& DetectedCpuLevels() {
    static const CpuLevels levels = [] {
        CpuLevels found;
#if defined(TERSANOVA_X86_KERNELS)
        __builtin_cpu_init();
        const bool popcnt = __builtin_cpu_supports("popcnt");
        const bool bmi2 = __builtin_cpu_supports("bmi2");
        found.avx512bw = __builtin_cpu_supports("avx512bw") && bmi2 && popcnt;
        found.avx512 = found.avx512bw && __builtin_cpu_supports("avx512vbmi2");
        found.avx2 = __builtin_cpu_supports("avx2") && bmi2 && popcnt;
        found.sse = __builtin_cpu_supports("ssse3") && popcnt;
#endif
        return found;
    }();
    return levels;
}

}  // namespace tersanova::kernels
