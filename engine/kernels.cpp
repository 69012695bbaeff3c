#include "engine/kernels.h"

#include <array>

#include "engine/kernels/kernel_list.h"

namespace tersanova {

const Kernel& KernelOfLevel(KernelLevel level) {
    switch (level) {
        case KernelLevel::Plain:
            return kernels::kPlain;
#if defined(TERSANOVA_X86_KERNELS)
        case KernelLevel::Sse:
            return kernels::kSse;
        case KernelLevel::Avx2:
            return kernels::kAvx2;
        case KernelLevel::Avx512:
            return kernels::kAvx512;
#endif
        default:
            return kernels::kPlain;
    }
}

std::span<const Kernel* const> SupportedKernels() {
    static const auto list = [] {
        std::array<const Kernel*, kKernelLevels> kernels{};
        std::size_t count = 0;
        for (const KernelLevel level : SupportedKernelLevels()) {
            kernels[count++] = &KernelOfLevel(level);
        }
        return std::pair{kernels, count};
    }();
    return {list.first.data(), list.second};
}

const Kernel* FindKernel(std::string_view name) {
    const auto level = FindKernelLevel(name);
    return level ? &KernelOfLevel(*level) : nullptr;
}

const Kernel& PlainKernel() { return kernels::kPlain; }

const Kernel& ActiveKernel() {
    static const Kernel& active = KernelOfLevel(ActiveKernelLevel());
    return active;
}

}  // namespace tersanova
