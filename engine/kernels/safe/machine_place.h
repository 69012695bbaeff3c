// What both machines of the safe profile (markup and style sheets) know of one call.
#pragma once

#include <cstddef>

#include "engine/kernels/safe/bytes.h"
#include "engine/safe_state.h"

namespace tersanova::kernels::safe {
namespace {

// Where one call of a machine stands: its input and output, the position in each, and the
// whitespace run whose space may still be taken back.
struct MachinePlace {
    MachinePlace(const char* s, size_t n, char* d, SafeState& state, bool last)
        : s_(s), n_(n), d_(d), state_(state), last_(last) {}

    const char* s_;
    size_t n_;
    char* d_;
    SafeState& state_;
    bool last_;
    size_t i_ = 0;
    size_t out_ = 0;
    // A space written for a whitespace run, and nothing shown after it yet: a run that follows
    // (a comment between) adds nothing. Style sheets may still take it back.
    bool space_open_ = false;
    size_t back_in_ = 0;   // where the run began
    size_t back_out_ = 0;  // where its space stands
};

}  // namespace
}  // namespace tersanova::kernels::safe
