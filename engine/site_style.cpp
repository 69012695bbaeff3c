#include "engine/site_style.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/filter_text.h"
#include "engine/kernels/safe/attributes.h"
#include "engine/kernels/safe/bytes.h"
#include "engine/kernels/safe/keepers.h"

namespace tersanova {
namespace {

using kernels::safe::ForEachAttribute;
using kernels::safe::IsNoCase;
using kernels::safe::IsSpace;
using kernels::safe::StartsNoCase;

// True when a rel value holds the token "stylesheet".
bool HoldsStylesheet(std::string_view rel) {
    std::size_t from = 0;
    for (std::size_t k = 0; k <= rel.size(); ++k) {
        if (k < rel.size() && !IsSpace(rel[k])) continue;
        if (IsNoCase(rel.data() + from, k - from, "stylesheet")) return true;
        from = k + 1;
    }
    return false;
}

// The few references an href may hold, made characters.
std::string Unescaped(std::string_view value) {
    std::string out;
    for (std::size_t k = 0; k < value.size(); ++k) {
        if (value[k] == '&' && value.substr(k, 5) == "&amp;") {
            out += '&';
            k += 4;
        } else {
            out += value[k];
        }
    }
    while (!out.empty() && IsSpace(out.back())) out.pop_back();
    std::size_t start = 0;
    while (start < out.size() && IsSpace(out[start])) ++start;
    return out.substr(start);
}

// The href of a <link> tag t[0, n) that links a style sheet; empty when it does not.
std::string StyleSheetHref(const char* t, std::size_t n) {
    bool sheet = false;
    std::string href;
    ForEachAttribute(
        t, n,
        [&](const char* name, std::size_t length, const char* value, std::size_t value_length) {
            const std::string_view v(value, value_length);
            if (IsNoCase(name, length, "rel")) sheet = HoldsStylesheet(v);
            if (IsNoCase(name, length, "href")) href = Unescaped(v);
            return false;
        });
    return sheet ? href : std::string();
}

// The tag that starts at text[at] ('<'), up to its '>' outside quotes.
std::size_t TagEnd(std::string_view text, std::size_t at) {
    char quote = 0;
    for (std::size_t k = at + 1; k < text.size(); ++k) {
        const char c = text[k];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return k + 1;
        }
    }
    return text.size();
}

// Where the target of the @import at text[at] starts and ends (as written: url(...) or a
// string); the end is the text's end when nothing ends it there.
struct ImportPlace {
    std::size_t start = 0;
    std::size_t end = 0;
};

ImportPlace ImportTargetPlace(std::string_view text, std::size_t at) {
    std::size_t k = at + 7;
    while (k < text.size() && IsSpace(text[k])) ++k;
    if (StartsNoCase(text.data() + k, text.size() - k, "url(", 4)) k += 4;
    while (k < text.size() && IsSpace(text[k])) ++k;
    const char quote = k < text.size() && (text[k] == '"' || text[k] == '\'') ? text[k] : 0;
    if (quote != 0) ++k;
    std::size_t end = k;
    while (end < text.size() &&
           (quote != 0 ? text[end] != quote
                       : !IsSpace(text[end]) && text[end] != ')' && text[end] != ';')) {
        ++end;
    }
    return {k, end};
}

void AddImports(std::string_view text, std::vector<std::string>& out) {
    for (std::size_t k = text.find('@'); k != std::string_view::npos; k = text.find('@', k + 1)) {
        if (StartsNoCase(text.data() + k, text.size() - k, "@import", 7)) {
            const ImportPlace target = ImportTargetPlace(text, k);
            out.push_back(Unescaped(text.substr(target.start, target.end - target.start)));
        }
    }
}

// The first '<' followed by an 'l' or 'L' in text[from, to) (and the byte after it), or `to`. A
// page has a '<' every few bytes: they are looked for sixteen at a time, not by a call each.
std::size_t LinkStart(std::string_view text, std::size_t from, std::size_t to) {
    const char* s = text.data();
    const std::size_t end = std::min(to, text.size() - std::min<std::size_t>(text.size(), 1));
    std::size_t k = from;
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('<');
    const __m128i lower = _mm_set1_epi8(0x20);
    const __m128i l = _mm_set1_epi8('l');
    for (; k + 16 <= end; k += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 1));
        const int found = _mm_movemask_epi8(_mm_and_si128(
            _mm_cmpeq_epi8(here, open), _mm_cmpeq_epi8(_mm_or_si128(next, lower), l)));
        if (found != 0) return k + static_cast<std::size_t>(__builtin_ctz(found));
    }
#endif
    for (; k < end; ++k) {
        if (s[k] == '<' && (s[k + 1] | 0x20) == 'l') return k;
    }
    return to;
}

// The bytes a piece's end may cut "<link" and the byte after it, or "@import", short by.
constexpr std::size_t kLongestStart = 6;

}  // namespace

std::vector<std::string> LinkedStyleSheets(std::string_view page) {
    LinkedSheetsFinder finder;
    finder.Add(page);
    return finder.Finish();
}

void LinkedSheetsFinder::Add(std::string_view piece) {
    if (carried_.empty()) {
        carried_.assign(piece.substr(Scan(piece, false)));
        held_ = carried_.size();
        return;
    }
    carried_.append(piece);
    // What was held is looked at again once it has doubled at least (a tag that runs on over
    // many pieces is read a bounded number of times in all).
    if (carried_.size() < 2 * held_) return;
    carried_.erase(0, Scan(carried_, false));
    held_ = carried_.size();
}

std::vector<std::string> LinkedSheetsFinder::Finish() {
    Scan(carried_, true);
    carried_.clear();
    held_ = 0;
    std::vector<std::string> sheets = std::move(links_);
    sheets.insert(sheets.end(), std::make_move_iterator(imports_.begin()),
                  std::make_move_iterator(imports_.end()));
    links_.clear();
    imports_.clear();
    return sheets;
}

std::size_t LinkedSheetsFinder::Scan(std::string_view text, bool last) {
    // Everything that starts before `cut` is read whole here; the rest waits for more text.
    std::size_t cut = last ? text.size() : text.size() - std::min(text.size(), kLongestStart);
    std::vector<std::pair<std::size_t, std::string>> links;
    for (std::size_t k = LinkStart(text, 0, cut); k < cut; k = LinkStart(text, k + 1, cut)) {
        if (!StartsNoCase(text.data() + k, text.size() - k, "<link", 5)) continue;
        const std::size_t after = k + 5;
        if (after < text.size() && !IsSpace(text[after]) && text[after] != '/') continue;
        const std::size_t end = TagEnd(text, k);
        if (end == text.size() && !last) {
            cut = k;  // its '>' may come in a later piece
            break;
        }
        links.emplace_back(k, StyleSheetHref(text.data() + k, end - k));
    }
    for (std::size_t k = text.find('@'); k < cut; k = text.find('@', k + 1)) {
        if (!StartsNoCase(text.data() + k, text.size() - k, "@import", 7)) continue;
        const ImportPlace target = ImportTargetPlace(text, k);
        if (target.end == text.size() && !last) {
            cut = k;
            break;
        }
        imports_.push_back(Unescaped(text.substr(target.start, target.end - target.start)));
    }
    for (auto& [at, href] : links) {
        if (at < cut && !href.empty()) links_.push_back(std::move(href));
    }
    return cut;
}

StyleSheetRules ReadStyleSheet(std::string_view css) {
    StyleSheetRules rules;
    AddImports(css, rules.imports);
    // Read as a <style> element's contents are: made short first, comments gone.
    const Text sheet = FilterText(FilterKind::SafeCss, css);
    rules.keeps_everywhere =
        kernels::safe::SheetKeepsWhitespace(sheet.data(), sheet.size(), rules.keepers);
    return rules;
}

void AddSheet(PageStyle& page, const StyleSheetRules& sheet) {
    if (sheet.keeps_everywhere) page.keep_all = true;
    for (std::size_t k = 0; k < sheet.keepers.count && !page.keep_all; ++k) {
        if (page.keepers.count == WhitespaceKeepers::kMost) {
            page.keep_all = true;
            break;
        }
        page.keepers.keeper[page.keepers.count++] = sheet.keepers.keeper[k];
    }
}

}  // namespace tersanova
