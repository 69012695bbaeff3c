#include "engine/safe_filter.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/kernel_level.h"
#include "engine/kernels.h"
#include "engine/large_text.h"

namespace tersanova {

namespace {

// The family's member for an instruction-set level: every family runs at the same level.
const SafeKernel& SafeKernelOfLevel(KernelLevel level) { return *KernelOfLevel(level).safe; }

Text FilterWhole(SafeFilterFunction filter, std::string_view text) {
    Text out = LargeText(text.size());
    SafeState state;
    const FilterResult result = filter(text.data(), text.size(), out.data(), state, true);
    out.resize(result.written);
    return out;
}

}  // namespace

std::span<const SafeKernel* const> SupportedSafeKernels() {
    static const auto list = [] {
        std::array<const SafeKernel*, kKernelLevels> found{};
        std::size_t count = 0;
        for (const KernelLevel level : SupportedKernelLevels()) {
            found[count++] = &SafeKernelOfLevel(level);
        }
        return std::pair{found, count};
    }();
    return {list.first.data(), list.second};
}

const SafeKernel* FindSafeKernel(std::string_view name) {
    const auto level = FindKernelLevel(name);
    return level ? &SafeKernelOfLevel(*level) : nullptr;
}

const SafeKernel& ChooseSafeKernel(const char* requested, std::string& note) {
    return SafeKernelOfLevel(ChooseKernelLevel(requested, note));
}

const SafeKernel& ActiveSafeKernel() {
    // The note, if any, is the default kernels' own and is told from there.
    static const SafeKernel& active = SafeKernelOfLevel(ActiveKernelLevel());
    return active;
}

Text SafeFilterMarkup(std::string_view text) {
    return FilterWhole(ActiveSafeKernel().markup, text);
}

Text SafeFilterCss(std::string_view text) { return FilterWhole(ActiveSafeKernel().css, text); }

}  // namespace tersanova
