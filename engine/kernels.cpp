#include "engine/kernels.h"

#include <array>
#include <cstdlib>

#include "engine/filter_markup.h"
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
    __builtin_cpu_init();
    const bool popcnt = __builtin_cpu_supports("popcnt");
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2") &&
        __builtin_cpu_supports("bmi2") && popcnt) {
        list.Add(kernels::kAvx512);
    }
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && popcnt) {
        list.Add(kernels::kAvx2);
    }
    if (__builtin_cpu_supports("ssse3") && popcnt) {
        list.Add(kernels::kSse);
    }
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
    for (const Kernel* kernel : SupportedKernels()) {
        if (name == kernel->name) return kernel;
    }
    return nullptr;
}

const Kernel& ChooseKernel(const char* requested, std::string& note) {
    note.clear();
    const Kernel& fastest = *SupportedKernels().front();
    if (requested == nullptr || *requested == '\0') return fastest;
    if (const Kernel* kernel = FindKernel(requested)) return *kernel;
    std::string names;
    for (const Kernel* kernel : SupportedKernels()) {
        names += names.empty() ? "" : ", ";
        names += kernel->name;
    }
    note = std::string("TERSANOVA_KERNEL=") + requested +
           " is not a kernel this processor runs (it runs: " + names + "); using " + fastest.name;
    return fastest;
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
