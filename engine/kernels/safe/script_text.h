// What the text of an HTML page's script element is read as, from its start tag, and how much of
// it may be held back to be filtered whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/kernels/safe/attributes.h"
#include "engine/kernels/safe/bytes.h"
#include "engine/script/inline_script.h"

namespace tersanova::kernels::safe {
namespace {

// A script's text is held back until the end tag that ends it, and filtered as one. A longer
// text is copied as it is: what a piece leaves unconsumed stays within this bound.
inline constexpr size_t kMostHeldScript = size_t{1} << 20;

// The kind of the text of the script element whose start tag is t[0, n), from its '<' to its
// '>': its first type and language attributes as written (the tokenizer keeps the first of
// each name).
inline InlineScript ScriptTextOf(const char* t, size_t n) {
    std::optional<std::string_view> type;
    std::optional<std::string_view> language;
    ForEachAttribute(t, n, [&](const char* name, size_t length, const char* value, size_t size) {
        if (!type && IsNoCase(name, length, "type")) type.emplace(value, size);
        if (!language && IsNoCase(name, length, "language")) language.emplace(value, size);
        return false;
    });
    return InlineScriptOf(type, language);
}

}  // namespace
}  // namespace tersanova::kernels::safe
