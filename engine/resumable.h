// What every resumable operation of the engine returns, and how it is fed. A text may come in
// pieces of any size. Each call takes the bytes not yet consumed followed by new ones and a flag
// `last` that tells whether the text ends with them:
// - with last false, the call stops before the first step whose result depends on bytes not yet
//   given, and leaves those bytes (never more than kMaxUnconsumed) unconsumed; the caller hands
//   them in again, at the start of the next call;
// - with last true, every byte is consumed.
// What an operation carries from step to step besides the position lives in a state object of
// its own, passed to every call. Results of the pieces joined are the result of the whole text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tersanova {

inline constexpr std::size_t kMaxUnconsumed = 3;

// Bytes consumed from the input, and bytes written to (or, for a length, due in) the output.
struct FilterResult {
    std::size_t consumed;
    std::size_t written;
};

// Bytes consumed, and the UTF-16 code units they count.
struct CountResult {
    std::size_t consumed;
    std::int64_t units;
};

// The end of the steps a call may take over n bytes when a step looks `lookahead` bytes beyond
// its own: all of them for the last piece, else those whose lookahead lies inside the piece.
constexpr std::size_t StepLimit(std::size_t n, bool last, std::size_t lookahead) {
    return last ? n : (n > lookahead ? n - lookahead : 0);
}

}  // namespace tersanova
