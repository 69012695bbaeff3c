#include "engine/kernels.h"

#include <array>
#include <cstdlib>

#include "engine/filter_markup.h"
#include "engine/kernels/cpu_levels.h"
#include "engine/kernels/kernel_choice.h"
#include "engine/line_breaks.h"
#include "engine/size_count.h"
#if defined(TERSANOVA_X86_KERNELS)
#include "engine/kernels/kernel_list.h"
#endif

namespace tersanova {

namespace {

const Kernel kPlain = {"plain", FilterMarkupReference, NormalisedLengthReference,
                       NormaliseLineBreaksReference, Utf16UnitsOfUtf8Reference};

struct KernelList {
    std::array<const Kernel*, 4> kernels{};
    std::size_t count = 0;
    void Add(const Kernel& kernel) { kernels[count++] = &kernel; }
};

KernelList Detect() {
    KernelList list;
#if defined(TERSANOVA_X86_KERNELS)
    const kernels::CpuLevels& cpu = kernels::DetectedCpuLevels();
    if (cpu.avx512) list.Add(kernels::kAvx512);
    if (cpu.avx2) list.Add(kernels::kAvx2);
    if (cpu.sse) list.Add(kernels::kSse);
#endif
    list.Add(kPlain);
    return list;
}

const KernelList& Supported() {
    static const KernelList list = Detect();
    return list;
}

}  // namespace

std::span<const Kernel* const> SupportedKernels() {
    const KernelList& list = Supported();
    return {list.kernels.data(), list.count};
}

const Kernel* FindKernel(std::string_view name) {
    return kernels::FindByName(SupportedKernels(), name);
}

const Kernel& ChooseKernel(const char* requested, std::string& note) {
    return kernels::ChooseByName(SupportedKernels(), requested, note);
}

namespace {

struct ActiveChoice {
    const Kernel* kernel;
    std::string note;
};

const ActiveChoice& Active() {
    static const ActiveChoice active = [] {
        ActiveChoice choice{nullptr, {}};
        choice.kernel = &ChooseKernel(std::getenv("TERSANOVA_KERNEL"), choice.note);
        return choice;
    }();
    return active;
}

}  // namespace

const Kernel& ActiveKernel() { return *Active().kernel; }

const std::string& ActiveKernelNote() { return Active().note; }

}  // namespace tersanova
