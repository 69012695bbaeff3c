#include "engine/filter_text.h"

#include <cstring>

#include "engine/large_text.h"

namespace tersanova {

FilterState StartOf(FilterKind kind, const PageStyle& style) {
    FilterState state;
    state.safe.xml_file = kind == FilterKind::SafeXml;
    state.safe.page_style = style;
    return state;
}

FilterResult FilterPiece(FilterKind kind, const char* src, std::size_t n, char* dst,
                         FilterState& state, bool last) {
    switch (kind) {
        case FilterKind::DefaultMarkup:
            return FilterMarkupPiece(src, n, dst, state.markup, last);
        case FilterKind::SafeMarkup:
        case FilterKind::SafeXml:
            return ActiveSafeKernel().markup(src, n, dst, state.safe, last);
        case FilterKind::SafeCss:
            return ActiveSafeKernel().css(src, n, dst, state.safe, last);
        case FilterKind::Unchanged:
            break;
    }
    if (n > 0) std::memcpy(dst, src, n);
    return {n, n};
}

Text FilterText(FilterKind kind, std::string_view text, const PageStyle& style) {
    if (kind == FilterKind::Unchanged) return Text(text);
    Text out = LargeText(text.size());
    FilterState state = StartOf(kind, style);
    out.resize(FilterPiece(kind, text.data(), text.size(), out.data(), state, true).written);
    return out;
}

}  // namespace tersanova
