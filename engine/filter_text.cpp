#include "engine/filter_text.h"

#include <cstdint>
#include <cstring>

#include "engine/large_text.h"
#include "engine/script/js_filter.h"
#include "engine/script/json_filter.h"

namespace tersanova {

FilterState StartOf(FilterKind kind, const PageStyle& style) {
    FilterState state;
    state.safe.xml_file = kind == FilterKind::SafeXml || kind == FilterKind::SafeSvg;
    state.safe.svg_file = kind == FilterKind::SafeSvg;
    state.safe.page_style = style;
    if (kind == FilterKind::SafeSvg) {
        // SVG shows the whitespace of its text elements: from the first one on, it is kept.
        WhitespaceKeepers& keepers = state.safe.page_style.keepers;
        for (const std::string_view name : {"text", "tspan", "textpath"}) {
            if (keepers.count == WhitespaceKeepers::kMost) {
                state.safe.page_style.keep_all = true;  // no room: keep everything
                break;
            }
            WhitespaceKeepers::Keeper& keeper = keepers.keeper[keepers.count++];
            keeper.length = static_cast<std::uint8_t>(name.size());
            std::memcpy(keeper.name, name.data(), name.size());
        }
    }
    return state;
}

bool ReadsWholeText(FilterKind kind) {
    return kind == FilterKind::SafeScript || kind == FilterKind::SafeJson;
}

FilterResult FilterPiece(FilterKind kind, const char* src, std::size_t n, char* dst,
                         FilterState& state, bool last) {
    switch (kind) {
        case FilterKind::DefaultMarkup:
            return FilterMarkupPiece(src, n, dst, state.markup, last);
        case FilterKind::SafeMarkup:
        case FilterKind::SafeXml:
        case FilterKind::SafeSvg:
            return ActiveSafeKernel().markup(src, n, dst, state.safe, last);
        case FilterKind::SafeScript:
        case FilterKind::SafeJson: {
            if (!last) return {0, 0};  // ReadsWholeText
            const ReadResult result = kind == FilterKind::SafeScript ? FilterJavaScript(src, n, dst)
                                                                     : FilterJson(src, n, dst);
            state.unreadable = result.unreadable;
            state.unreadable_line = result.line;
            return {n, result.written};
        }
        case FilterKind::SafeCss:
            return ActiveSafeKernel().css(src, n, dst, state.safe, last);
        case FilterKind::Unchanged:
            break;
    }
    if (n > 0) std::memcpy(dst, src, n);
    return {n, n};
}

std::string UnreadableText(FilterKind kind, const FilterState& state) {
    if (state.unreadable == nullptr) return {};
    return std::string("not read as ") + (kind == FilterKind::SafeJson ? "JSON" : "JavaScript") +
           ": " + state.unreadable + " on line " + std::to_string(state.unreadable_line);
}

Text FilterText(FilterKind kind, std::string_view text, const PageStyle& style) {
    return FilterWholeText(kind, text, style).text;
}

FilteredText FilterWholeText(FilterKind kind, std::string_view text, const PageStyle& style) {
    FilteredText out;
    if (kind == FilterKind::Unchanged) {
        out.text = Text(text);
        return out;
    }
    out.text = LargeText(text.size());
    FilterState state = StartOf(kind, style);
    out.text.resize(
        FilterPiece(kind, text.data(), text.size(), out.text.data(), state, true).written);
    out.unreadable = UnreadableText(kind, state);
    return out;
}

}  // namespace tersanova
