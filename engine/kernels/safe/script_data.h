// Where a script's contents end, read as the HTML tokenizer reads them. In plain script data the
// first "</script" (followed by whitespace, '/' or '>') ends it; "<!--" makes the data escaped,
// where "<script" makes it double escaped, where "</script" does not end the script but only
// undoes "<script", and "-->" makes it plain again. The contents stay byte for byte: this part
// only says where they end.
#pragma once

#include <cstddef>
#include <cstring>

#include "engine/kernels/safe/bytes.h"
#include "engine/safe_state.h"

namespace tersanova::kernels::safe {
namespace {

// Bytes a '<' in a script needs after it to be told ("</script" and the byte after it).
inline constexpr size_t kScriptLookAhead = 9;

// Where a walk through script data stopped: at the '<' of the end tag that ends the script, at
// the end of the text, or before a '<' whose meaning the text's end hides.
struct ScriptStop {
    size_t at;
    bool ended;
};

// True when "script" (any letter case) and a byte that ends a tag name stand at s[k]: the text's
// end counts as one when it is the last.
inline bool ScriptNameAt(const char* s, size_t n, size_t k, bool last) {
    if (!StartsNoCase(s + k, n - k, "script", 6)) return false;
    if (k + 6 == n) return last;
    const char after = s[k + 6];
    return IsSpace(after) || after == '/' || after == '>';
}

// What a '<' at s[k] does in state `in`: the bytes it takes (0: the script ends here), with the
// state after them.
inline size_t LessThanInScript(const char* s, size_t n, size_t k, bool last, ScriptData& in) {
    const bool double_escaped = in >= ScriptData::Double;
    const bool end_tag = k + 1 < n && s[k + 1] == '/';
    if (end_tag && ScriptNameAt(s, n, k + 2, last)) {
        if (!double_escaped) return 0;
        in = ScriptData::Escaped;
        return 8;
    }
    if (in == ScriptData::Data) {
        if (StartsNoCase(s + k, n - k, "<!--", 4)) {
            in = ScriptData::EscapedDashDash;
            return 4;
        }
        return 1;
    }
    if (!double_escaped && !end_tag && ScriptNameAt(s, n, k + 1, last)) {
        in = ScriptData::Double;
        return 7;
    }
    in = double_escaped ? ScriptData::Double : ScriptData::Escaped;
    return 1;
}

// What any other byte does in state `in`.
inline ScriptData AfterScriptByte(ScriptData in, char c) {
    using S = ScriptData;
    switch (in) {
        case S::Data:
            return in;
        case S::Escaped:
        case S::EscapedDash:
        case S::EscapedDashDash:
            if (c == '-') return in == S::Escaped ? S::EscapedDash : S::EscapedDashDash;
            return c == '>' && in == S::EscapedDashDash ? S::Data : S::Escaped;
        case S::Double:
        case S::DoubleDash:
        case S::DoubleDashDash:
            if (c == '-') return in == S::Double ? S::DoubleDash : S::DoubleDashDash;
            return c == '>' && in == S::DoubleDashDash ? S::Data : S::Double;
    }
    return in;
}

// Walks script data from s[i] in state `in`, which it moves on.
inline ScriptStop WalkScript(const char* s, size_t n, size_t i, bool last, ScriptData& in) {
    size_t k = i;
    while (k < n) {
        if (in == ScriptData::Data) {
            // Plain data changes at a '<' alone.
            const void* lt = std::memchr(s + k, '<', n - k);
            if (lt == nullptr) return {n, false};
            k = static_cast<size_t>(static_cast<const char*>(lt) - s);
        }
        if (s[k] != '<') {
            in = AfterScriptByte(in, s[k++]);
            continue;
        }
        if (n - k < kScriptLookAhead && !last) return {k, false};
        const size_t taken = LessThanInScript(s, n, k, last, in);
        if (taken == 0) return {k, true};
        k += taken;
    }
    return {n, false};
}

// The first "<!--" wholly in s[from, to), or `to` when there is none.
inline size_t EscapeStart(const char* s, size_t from, size_t to) {
    for (size_t k = from; k + 4 <= to; ++k) {
        const void* lt = std::memchr(s + k, '<', to - k);
        if (lt == nullptr) return to;
        k = static_cast<size_t>(static_cast<const char*>(lt) - s);
        if (k + 4 <= to && std::memcmp(s + k, "<!--", 4) == 0) return k;
    }
    return to;
}

}  // namespace
}  // namespace tersanova::kernels::safe
