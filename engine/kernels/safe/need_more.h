// The one way a part of the safe machine says that what it reads goes on past the bytes it was
// given, and that the call must stop and be fed more text first: an empty OrMore. A call with
// `last` set never gets one (the text ends there, and every rule knows what to do then).
#pragma once

#include <optional>

namespace tersanova::kernels::safe {
namespace {

// A step's or a question's answer, or nothing: more text is needed to give it.
template <typename T>
using OrMore = std::optional<T>;

// A step that has nothing to answer but whether it could be taken.
struct Taken {};
using Step = OrMore<Taken>;

inline constexpr std::nullopt_t kNeedMoreText = std::nullopt;
inline constexpr Step kTaken = Taken{};

}  // namespace
}  // namespace tersanova::kernels::safe
