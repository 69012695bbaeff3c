/*
 * Looks for a marker that would run across the join. A test of the two bytes at the join comes
 * first; for what passes, the end of the output and the start of next are laid side by side in a
 * small buffer and compared with the markers from each tail byte that can start one.
 */
#include "engine/script/js_spacing.h"

#include <algorithm>
#include <initializer_list>

#include "engine/script/js_chars.h"
#include "engine/script/js_lexer.h"

namespace tersanova::script {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool JoinsIntoMarker(std::string_view written, std::string_view next, bool inline_script) {
    constexpr std::size_t kLongest = 8;  // "</script"
    constexpr std::string_view kMarkers[] = {"<!--", "-->", "<script", "</script"};
    if (written.empty() || next.empty() ||
        !MayJoinIntoMarker(written.back(), next.front(), inline_script)) {
        return false;
    }
    const std::string_view tail =
        written.substr(written.size() - std::min(written.size(), kLongest));
    bool may_start = false;  // a byte markers start with
    for (const char c : tail) may_start = may_start || c == '<' || c == '-';
    if (!may_start) return false;
    char joined[2 * kLongest + 1];
    // A marker across the join has at least one byte in the tail, so at most seven come from next.
    const std::size_t from_next = std::min(next.size(), kLongest + 1);
    std::copy_n(tail.begin(), tail.size(), joined);
    std::copy_n(next.begin(), from_next, joined + tail.size());
    const std::size_t length = tail.size() + from_next;
    const bool next_whole = next.size() <= kLongest + 1;
    // With "a<" and "!", at 1 matches two bytes and reaches length 3: true, as "--" may follow.
    for (std::size_t at = 0; at < tail.size(); ++at) {
        if (joined[at] != '<' && joined[at] != '-') continue;
        for (const std::string_view marker : kMarkers) {
            if (marker.size() > 4 && !inline_script) continue;  // tags matter to a page only
            if (at + marker.size() <= tail.size()) continue;    // written already, not by the join
            std::size_t k = 0;
            while (k < marker.size() && at + k < length && Lower(joined[at + k]) == marker[k]) ++k;
            // Whole, or cut short only by the end of `next`, which more tokens may follow.
            if (k == marker.size() || (at + k == length && next_whole)) return true;
        }
    }
    return false;
}

}  // namespace tersanova::script
