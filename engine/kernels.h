// The fast paths of the per-file pipeline, one set per instruction-set level, beside the plain
// byte-at-a-time definitions. The set is chosen once, from what the processor offers; the
// environment variable TERSANOVA_KERNEL (plain, sse, avx2, avx512) forces a supported one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tersanova {

struct Kernel {
    const char* name;
    // FilterMarkupInto: dst has room for n bytes; dst may be src (in place).
    std::size_t (*filter_markup)(const char* src, std::size_t n, char* dst);
    // Line-break normalisation of a text whose every byte stands alone (single-byte, UTF-8).
    std::size_t (*normalised_length)(const char* src, std::size_t n);
    std::size_t (*normalise_line_breaks)(const char* src, std::size_t n, char* dst);
    // UTF-16 code units of UTF-8 bytes, each invalid byte one unit.
    std::int64_t (*utf16_units_of_utf8)(const char* text, std::size_t length);
};

// The kernels this processor runs, the fastest first; the plain one is always last.
std::span<const Kernel* const> SupportedKernels();

// The supported kernel of that name, or nullptr.
const Kernel* FindKernel(std::string_view name);

// The choice for a requested name (the value of TERSANOVA_KERNEL, nullptr or empty for none): the
// named kernel when supported, else the fastest. `note` receives a message when the request
// cannot be honoured, and is emptied otherwise.
const Kernel& ChooseKernel(const char* requested, std::string& note);

// The kernel in use, chosen once from TERSANOVA_KERNEL and the processor. An unknown or
// unsupported request gives the fastest kernel instead.
const Kernel& ActiveKernel();

// Why the kernel in use is not the one TERSANOVA_KERNEL asked for; empty when it is, or when
// nothing was asked. The front ends tell the user.
const std::string& ActiveKernelNote();

}  // namespace tersanova
