// The instruction-set levels the fast paths are written for, and the one in use. Each family of
// kernels (one kernel per level) picks its member by the same answer, so every family runs at
// the same level. The choice is made once, from what the processor offers; the environment
// variable TERSANOVA_KERNEL (plain, sse, avx2, avx512) forces a supported level.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tersanova {

// Each level with the further features KernelLevelFeatures lists.
enum class KernelLevel {
    Plain,   // byte at a time, the reference; runs everywhere
    Sse,     // SSSE3
    Avx2,    // AVX2
    Avx512,  // AVX-512 BW with VBMI2 (byte compress)
};

inline constexpr std::size_t kKernelLevels = 4;

// The name TERSANOVA_KERNEL uses for a level.
const char* KernelLevelName(KernelLevel level);

// The processor features the level's kernels are built for, comma-separated
// ("avx2,bmi,bmi2,popcnt"); empty for Plain.
std::string_view KernelLevelFeatures(KernelLevel level);

// Whether a processor that has the features `has` answers true for runs the level: it has every
// feature the level lists.
bool LevelRuns(KernelLevel level, const std::function<bool(std::string_view)>& has);

// Whether this processor has the feature of that name; none for a name the check does not know
// (a level listing one is never chosen).
std::optional<bool> ProcessorHasFeature(std::string_view name);

// The levels this processor runs, the fastest first; Plain is always last.
std::span<const KernelLevel> SupportedKernelLevels();

// The supported level of that name, or none.
std::optional<KernelLevel> FindKernelLevel(std::string_view name);

// The choice for a requested name (the value of TERSANOVA_KERNEL, nullptr or empty for none): the
// named level when supported, else the fastest. `note` receives a message when the request
// cannot be honoured, and is emptied otherwise.
KernelLevel ChooseKernelLevel(const char* requested, std::string& note);

// The level in use, chosen once from TERSANOVA_KERNEL and the processor.
KernelLevel ActiveKernelLevel();

// Why the level in use is not the one TERSANOVA_KERNEL asked for; empty when it is, or when
// nothing was asked. The front ends tell the user.
const std::string& ActiveKernelNote();

}  // namespace tersanova
