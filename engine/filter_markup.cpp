#include "engine/filter_markup.h"

#include "engine/kernels.h"
#include "engine/large_text.h"

namespace tersanova {

FilterResult FilterMarkupPiece(const char* src, std::size_t n, char* dst, MarkupFilterState& state,
                               bool last) {
    return ActiveKernel().filter_markup(src, n, dst, state, last);
}

std::size_t FilterMarkupInto(const char* src, std::size_t n, char* dst) {
    MarkupFilterState state;
    return FilterMarkupPiece(src, n, dst, state, true).written;
}

Text FilterMarkup(std::string_view text) {
    Text out = LargeText(text.size());
    out.resize(FilterMarkupInto(text.data(), text.size(), out.data()));
    return out;
}

void FilterMarkupInPlace(Text& text) {
    text.resize(FilterMarkupInto(text.data(), text.size(), text.data()));
}

}  // namespace tersanova
