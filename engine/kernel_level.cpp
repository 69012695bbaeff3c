#include "engine/kernel_level.h"

#include <array>
#include <cstdlib>

#include "engine/kernels/instruction_sets.h"

namespace tersanova {

namespace {

struct LevelList {
    std::array<KernelLevel, kKernelLevels> levels{};
    std::size_t count = 0;
    void Add(KernelLevel level) { levels[count++] = level; }
};

constexpr KernelLevel kFastestFirst[] = {KernelLevel::Avx512, KernelLevel::Avx2, KernelLevel::Sse,
                                         KernelLevel::Plain};

LevelList Detect() {
    LevelList list;
    const auto has = [](std::string_view name) {
        return ProcessorHasFeature(name).value_or(false);
    };
    for (const KernelLevel level : kFastestFirst) {
        if (LevelRuns(level, has)) list.Add(level);
    }
    return list;
}

struct ActiveChoice {
    KernelLevel level;
    std::string note;
};

const ActiveChoice& Active() {
    static const ActiveChoice active = [] {
        ActiveChoice choice{KernelLevel::Plain, {}};
        choice.level = ChooseKernelLevel(std::getenv("TERSANOVA_KERNEL"), choice.note);
        return choice;
    }();
    return active;
}

}  // namespace

const char* KernelLevelName(KernelLevel level) {
    switch (level) {
        case KernelLevel::Plain:
            return "plain";
        case KernelLevel::Sse:
            return "sse";
        case KernelLevel::Avx2:
            return "avx2";
        case KernelLevel::Avx512:
            return "avx512";
    }
    return "plain";
}

std::string_view KernelLevelFeatures(KernelLevel level) {
    switch (level) {
        case KernelLevel::Plain:
            return "";
        case KernelLevel::Sse:
            return TERSANOVA_SSE_FEATURES;
        case KernelLevel::Avx2:
            return TERSANOVA_AVX2_FEATURES;
        case KernelLevel::Avx512:
            return TERSANOVA_AVX512_FEATURES;
    }
    return "";
}

bool LevelRuns(KernelLevel level, const std::function<bool(std::string_view)>& has) {
#if !defined(TERSANOVA_X86_KERNELS)
    if (level != KernelLevel::Plain) return false;  // this build has only the plain kernel
#endif
    std::string_view features = KernelLevelFeatures(level);
    while (!features.empty()) {
        const std::size_t comma = features.find(',');
        if (!has(features.substr(0, comma))) return false;
        features.remove_prefix(comma == std::string_view::npos ? features.size() : comma + 1);
    }
    return true;
}

std::optional<bool> ProcessorHasFeature(std::string_view name) {
#if defined(TERSANOVA_X86_KERNELS)
    __builtin_cpu_init();
    // __builtin_cpu_supports takes only a literal: one line per feature a level may list.
#define TERSANOVA_FEATURE(feature) \
    if (name == feature) return __builtin_cpu_supports(feature) != 0;
    TERSANOVA_FEATURE("ssse3")
    TERSANOVA_FEATURE("popcnt")
    TERSANOVA_FEATURE("avx2")
    TERSANOVA_FEATURE("bmi")
    TERSANOVA_FEATURE("bmi2")
    TERSANOVA_FEATURE("avx512f")
    TERSANOVA_FEATURE("avx512bw")
    TERSANOVA_FEATURE("avx512vbmi2")
#undef TERSANOVA_FEATURE
#endif
    (void)name;
    return std::nullopt;
}

std::span<const KernelLevel> SupportedKernelLevels() {
    static const LevelList list = Detect();
    return {list.levels.data(), list.count};
}

std::optional<KernelLevel> FindKernelLevel(std::string_view name) {
    for (const KernelLevel level : SupportedKernelLevels()) {
        if (name == KernelLevelName(level)) return level;
    }
    return std::nullopt;
}

KernelLevel ChooseKernelLevel(const char* requested, std::string& note) {
    note.clear();
    const KernelLevel fastest = SupportedKernelLevels().front();
    if (requested == nullptr || *requested == '\0') return fastest;
    if (const auto level = FindKernelLevel(requested)) return *level;
    std::string names;
    for (const KernelLevel level : SupportedKernelLevels()) {
        names += names.empty() ? "" : ", ";
        names += KernelLevelName(level);
    }
    note = std::string("TERSANOVA_KERNEL=") + requested +
           " is not a kernel this processor runs (it runs: " + names + "); using " +
           KernelLevelName(fastest);
    return fastest;
}

KernelLevel ActiveKernelLevel() { return Active().level; }

const std::string& ActiveKernelNote() { return Active().note; }

}  // namespace tersanova
