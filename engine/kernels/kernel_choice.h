// The choice among a family of kernels, by the name an environment variable asks for: the named
// kernel when the processor runs it, else the fastest, with a note saying why.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tersanova::kernels {

template <typename K>
const K* FindByName(std::span<const K* const> supported, std::string_view name) {
    for (const K* kernel : supported) {
        if (name == kernel->name) return kernel;
    }
    return nullptr;
}

template <typename K>
const K& ChooseByName(std::span<const K* const> supported, const char* requested,
                      std::string& note) {
    note.clear();
    const K& fastest = *supported.front();
    if (requested == nullptr || *requested == '\0') return fastest;
    if (const K* kernel = FindByName(supported, requested)) return *kernel;
    std::string names;
    for (const K* kernel : supported) {
        names += names.empty() ? "" : ", ";
        names += kernel->name;
    }
    note = std::string("TERSANOVA_KERNEL=") + requested +
           " is not a kernel this processor runs (it runs: " + names + "); using " + fastest.name;
    return fastest;
}

}  // namespace tersanova::kernels
