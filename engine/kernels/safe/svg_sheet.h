// Where a style element's style sheet lies in an SVG image. XML reads the element's contents as
// text: a style sheet's bytes as they stand where they hold no markup and no reference, or the
// bytes of one CDATA section, with whitespace around it. Anything else (references, comments,
// other elements among them) is left as it is.
#pragma once

#include <cstddef>
#include <cstring>

#include "engine/kernels/safe/bytes.h"

namespace tersanova::kernels::safe {
namespace {

inline constexpr char kCdataOpen[] = "<![CDATA[";
inline constexpr char kCdataClose[] = "]]>";

// The style sheet of a style element, from the contents of which it is read.
struct SheetText {
    size_t begin = 0;  // the sheet's bytes, in the text
    size_t end = 0;
    size_t opener = 0;      // the length of the CDATA section's opener around them, or 0
    bool readable = false;  // false: the contents are kept as they are
};

// The sheet of the style element whose contents run from `from` to its end tag at `end`, in an
// SVG image: its name must be "style" as written (XML names keep their case).
inline SheetText SvgSheet(const char* s, size_t from, size_t end) {
    SheetText sheet{from, end, 0, false};
    if (std::memcmp(s + end + 2, "style", 5) != 0) return sheet;
    size_t a = from;
    size_t b = end;
    while (a < b && IsSpace(s[a])) ++a;
    while (b > a && IsSpace(s[b - 1])) --b;
    constexpr size_t kOpen = sizeof(kCdataOpen) - 1;
    constexpr size_t kClose = sizeof(kCdataClose) - 1;
    if (b - a >= kOpen + kClose && std::memcmp(s + a, kCdataOpen, kOpen) == 0 &&
        std::memcmp(s + b - kClose, kCdataClose, kClose) == 0) {
        sheet = {a + kOpen, b - kClose, kOpen, true};
        sheet.readable = !Has(s, sheet.begin, sheet.end, kCdataClose, kClose);
        return sheet;
    }
    sheet.readable = std::memchr(s + from, '<', end - from) == nullptr &&
                     std::memchr(s + from, '&', end - from) == nullptr;
    return sheet;
}

// Whether a sheet as written stands in XML text: taking out a comment may have joined "]]>",
// which XML allows in no text.
inline bool FitsXml(const char* css, size_t n) {
    return !Has(css, 0, n, kCdataClose, sizeof(kCdataClose) - 1);
}

}  // namespace
}  // namespace tersanova::kernels::safe
