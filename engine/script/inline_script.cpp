#include "engine/script/inline_script.h"

#include <cstring>
#include <string>

#include "engine/script/js_filter.h"
#include "engine/script/json_filter.h"

namespace tersanova {
namespace {

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (Lower(text[k]) != lower[k]) return false;
    }
    return true;
}

bool StartsNoCase(std::string_view text, std::size_t at, std::string_view lower) {
    return text.size() - at >= lower.size() && SameNoCase(text.substr(at, lower.size()), lower);
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsHtmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsHtmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

InlineScript KindOfType(std::string_view type) {
    static constexpr std::string_view kJavaScript[] = {"application/ecmascript",
                                                       "application/javascript",
                                                       "application/x-ecmascript",
                                                       "application/x-javascript",
                                                       "text/ecmascript",
                                                       "text/javascript",
                                                       "text/javascript1.0",
                                                       "text/javascript1.1",
                                                       "text/javascript1.2",
                                                       "text/javascript1.3",
                                                       "text/javascript1.4",
                                                       "text/javascript1.5",
                                                       "text/jscript",
                                                       "text/livescript",
                                                       "text/x-ecmascript",
                                                       "text/x-javascript",
                                                       "module"};
    static constexpr std::string_view kJson[] = {"application/json", "application/ld+json",
                                                 "importmap"};
    if (type.find('&') != std::string_view::npos) return InlineScript::Data;
    type = Trimmed(type);
    for (const std::string_view name : kJavaScript) {
        if (SameNoCase(type, name)) return InlineScript::JavaScript;
    }
    for (const std::string_view name : kJson) {
        if (SameNoCase(type, name)) return InlineScript::Json;
    }
    return InlineScript::Data;
}

// The markers of the page's parser in a script's text, in order, each with whether a character
// that ends a tag name follows it.
std::string Markers(std::string_view text) {
    std::string markers;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '<' && text[k] != '-') continue;
        if (StartsNoCase(text, k, "<!--")) markers += 'a';
        if (StartsNoCase(text, k, "-->")) markers += 'b';
        for (const std::string_view tag :
             {std::string_view("<script"), std::string_view("</script")}) {
            if (!StartsNoCase(text, k, tag)) continue;
            const std::size_t after = k + tag.size();
            const bool ends = after < text.size() && (IsHtmlSpace(text[after]) ||
                                                      text[after] == '/' || text[after] == '>');
            markers += tag.size() == 7 ? (ends ? 'C' : 'c') : (ends ? 'D' : 'd');
        }
    }
    return markers;
}

}  // namespace

InlineScript InlineScriptOf(std::optional<std::string_view> type,
                            std::optional<std::string_view> language) {
    if (type && !type->empty()) return KindOfType(*type);
    if (!type && language && !language->empty()) {
        return KindOfType(std::string("text/") + std::string(*language));
    }
    return InlineScript::JavaScript;
}

ReadResult FilterInlineScript(InlineScript kind, const char* src, std::size_t n, char* dst) {
    ReadResult result;
    switch (kind) {
        case InlineScript::JavaScript:
            result = FilterJavaScript(src, n, dst, {.inline_script = true});
            break;
        case InlineScript::Json:
            result = FilterJson(src, n, dst);
            break;
        case InlineScript::Data:
            if (n > 0) std::memcpy(dst, src, n);
            return {n, nullptr, 0};
    }
    const std::string_view in(src, n);
    if (result.unreadable == nullptr &&
        Markers(std::string_view(dst, result.written)) != Markers(in)) {
        return KeptAsIs(src, n, dst, "a result the page's parser would read otherwise", 0);
    }
    return result;
}

}  // namespace tersanova
