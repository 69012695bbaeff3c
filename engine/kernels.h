// The fast paths of the per-file pipeline: one kernel per instruction-set level, beside the plain
// byte-at-a-time one, which is the reference every other must equal. A level's kernel holds the
// operations of both profiles, so one choice of level serves every filter. Each operation is
// resumable (see resumable.h), so the same kernel serves whole texts, streams and counts in pieces.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "engine/filter_markup.h"
#include "engine/kernel_level.h"
#include "engine/resumable.h"
#include "engine/safe_filter.h"

namespace tersanova {

struct Kernel {
    const char* name;
    KernelLevel level;
    // The markup filter: dst has room for n bytes and may be src itself (the output never
    // overtakes the input). Leaves up to 3 bytes unconsumed when not last.
    FilterResult (*filter_markup)(const char* src, std::size_t n, char* dst,
                                  MarkupFilterState& state, bool last);
    // Line-break normalisation of a text whose every byte stands alone (single-byte, UTF-8):
    // the length it gives, and the text written to dst (see NormaliseLineBreaksInto for the room
    // and the overlap allowed). Leave up to 1 byte unconsumed when not last.
    FilterResult (*normalised_length)(const char* src, std::size_t n, bool last);
    FilterResult (*normalise_line_breaks)(const char* src, std::size_t n, char* dst, bool last);
    // UTF-16 code units of UTF-8 bytes, each byte that begins no well-formed sequence one unit.
    // Leaves up to 3 bytes unconsumed when not last.
    CountResult (*utf16_units_of_utf8)(const char* text, std::size_t n, bool last);
    // The safe profile's filters at the same level.
    const SafeKernel* safe;
};

// The kernel of a level; the plain one when this build has none for it.
const Kernel& KernelOfLevel(KernelLevel level);

// The kernels this processor runs, the fastest first; the plain one is always last.
std::span<const Kernel* const> SupportedKernels();

// The supported kernel of that name, or nullptr.
const Kernel* FindKernel(std::string_view name);

// The plain kernel: the rules written once, byte at a time.
const Kernel& PlainKernel();

// The kernel in use: that of ActiveKernelLevel().
const Kernel& ActiveKernel();

}  // namespace tersanova
