#include "engine/kernel_level.h"

#include <array>
#include <cstdlib>

namespace tersanova {

namespace {

struct LevelList {
    std::array<KernelLevel, kKernelLevels> levels{};
    std::size_t count = 0;
    void Add(KernelLevel level) { levels[count++] = level; }
};

LevelList Detect() {
    LevelList list;
#if defined(TERSANOVA_X86_KERNELS)
    __builtin_cpu_init();
    const bool popcnt = __builtin_cpu_supports("popcnt");
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2") &&
        __builtin_cpu_supports("bmi2") && popcnt) {
        list.Add(KernelLevel::Avx512);
    }
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && popcnt) {
        list.Add(KernelLevel::Avx2);
    }
    if (__builtin_cpu_supports("ssse3") && popcnt) {
        list.Add(KernelLevel::Sse);
    }
#endif
    list.Add(KernelLevel::Plain);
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
