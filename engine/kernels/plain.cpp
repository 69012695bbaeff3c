// The plain kernel: the rules of plain.h over whole pieces.
#include "engine/kernels/plain.h"

#include "engine/kernels/kernel_list.h"
#include "engine/kernels/safe_kernel_list.h"

namespace tersanova::kernels {

namespace {

FilterResult Filter(const char* src, std::size_t n, char* dst, MarkupFilterState& state,
                    bool last) {
    return FilterFrom(src, n, 0, state, dst, 0, last);
}

FilterResult NormalisedLength(const char* src, std::size_t n, bool last) {
    CountBytes sink{0};
    return NormaliseFrom(src, n, 0, false, sink, last, NoLeadBytes{});
}

FilterResult Normalise(const char* src, std::size_t n, char* dst, bool last) {
    WriteBytes sink{dst, 0};
    return NormaliseFrom(src, n, 0, false, sink, last, NoLeadBytes{});
}

CountResult Utf16Units(const char* text, std::size_t n, bool last) {
    return Utf16UnitsFrom(text, n, 0, 0, last);
}

}  // namespace

const Kernel kPlain = {"plain",   KernelLevel::Plain, Filter,     NormalisedLength,
                       Normalise, Utf16Units,         &kSafePlain};

}  // namespace tersanova::kernels
