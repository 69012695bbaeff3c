// Tag names as the machine knows them: a table with one slot a known name, built while
// compiling, that tells what the name means for whitespace, which element's contents are copied,
// what the HTML parser does with the element, and the name's number, which the rules compare
// names by. Names are looked up by a key of their first ten bytes in lower case.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/kernels/safe/bytes.h"

namespace tersanova::kernels::safe {
namespace {

// Elements whose contents are copied byte for byte, up to their end tag (plaintext has none).
// A title's text is copied too: it is never rendered, and its runs are few. The parser reads
// noscript (where scripts run), iframe, noembed and noframes as text, browsers without them
// as markup: copied, both read the same.
struct RawElement {
    const char* name;
    size_t length;
};
inline constexpr RawElement kRawElements[] = {
    {"textarea", 8}, {"script", 6},   {"style", 5},  {"xmp", 3},     {"plaintext", 9},
    {"title", 5},    {"noscript", 8}, {"iframe", 6}, {"noembed", 7}, {"noframes", 8},
};
inline constexpr std::uint8_t kPlaintext = 4;
inline constexpr std::uint8_t kStyle = 2;
inline constexpr std::uint8_t kScript = 1;

// What a tag's name means for whitespace. Before the body starts, the parser drops whitespace
// or puts it into head or html, where nothing renders it; everywhere else a run is one space.
enum class Role : std::uint8_t {
    Other,  // starts the body (a start tag) or stands in it
    Head,   // head content: its tags keep the page before the body
    Root,   // html: its start tag keeps the page before the body
};
inline constexpr const char* kHeadElements[] = {
    "base", "basefont", "bgsound", "head", "link", "meta", "script", "style", "title",
};

// What the HTML parser does with an element, as far as leaving out end tags needs to know.
enum ElementFlag : std::uint16_t {
    kVoid = 1,         // has no contents and no end tag
    kSpecial = 2,      // the parser's "special" category
    kClosesP = 4,      // its start tag closes an open p (in button scope)
    kScope = 8,        // bounds the scope a p is looked for in (button scope)
    kEndClosesP = 16,  // its end tag closes a p inside it first
    kHeading = 32,     // h1 to h6
    kKnown = 64,       // any name the table holds
    kVerbatim = 128,   // pre and listing: their text is shown as written, their tags are tags
    kEndMayGo = 256,   // its end tag may be left out before some tags (OpenElements::MayLeaveOut)
};

// What a tag's name tells the machine: its role, the element whose contents are copied (its
// index in kRawElements) or -1, its ElementFlags, and its number in the table of known names (0
// for a name the table does not hold), which the rules compare names by.
struct NameKind {
    Role role = Role::Other;
    int raw = -1;
    std::uint16_t flags = 0;
    std::uint16_t id = 0;
};

inline constexpr const char* kVoidElements[] = {
    "area", "base",   "br",    "col", "embed", "hr",     "img",      "input",   "link",
    "meta", "source", "track", "wbr", "param", "keygen", "basefont", "bgsound", "frame",
};
inline constexpr const char* kSpecialElements[] = {
    "address",    "applet",   "area",   "article", "aside",     "base",     "basefont", "bgsound",
    "blockquote", "body",     "br",     "button",  "caption",   "center",   "col",      "colgroup",
    "dd",         "details",  "dir",    "div",     "dl",        "dt",       "embed",    "fieldset",
    "figcaption", "figure",   "footer", "form",    "frame",     "frameset", "h1",       "h2",
    "h3",         "h4",       "h5",     "h6",      "head",      "header",   "hgroup",   "hr",
    "html",       "iframe",   "img",    "input",   "keygen",    "li",       "link",     "listing",
    "main",       "marquee",  "menu",   "meta",    "nav",       "noembed",  "noframes", "noscript",
    "object",     "ol",       "p",      "param",   "plaintext", "pre",      "script",   "search",
    "section",    "select",   "source", "style",   "summary",   "table",    "tbody",    "td",
    "template",   "textarea", "tfoot",  "th",      "thead",     "title",    "tr",       "track",
    "ul",         "wbr",      "xmp",    "mi",      "mo",        "mn",       "ms",       "mtext",
    "desc",
};
inline constexpr const char* kClosesPElements[] = {
    "address", "article", "aside",    "blockquote", "center",    "details", "dialog", "dir",
    "div",     "dl",      "fieldset", "figcaption", "figure",    "footer",  "form",   "h1",
    "h2",      "h3",      "h4",       "h5",         "h6",        "header",  "hgroup", "hr",
    "main",    "menu",    "nav",      "ol",         "p",         "pre",     "search", "section",
    "summary", "ul",      "listing",  "xmp",        "plaintext",
};
inline constexpr const char* kScopeElements[] = {
    "applet", "button", "caption", "html",     "marquee", "object",
    "table",  "td",     "th",      "template", "svg",     "math",
};
inline constexpr const char* kEndClosesPElements[] = {
    "address", "article", "aside",    "blockquote", "center", "details", "dialog", "dir",
    "div",     "dl",      "fieldset", "figcaption", "figure", "footer",  "header", "hgroup",
    "listing", "main",    "menu",     "nav",        "ol",     "pre",     "search", "section",
    "summary", "ul",      "li",       "dd",         "dt",     "td",      "th",     "caption",
};
// The elements whose end tags OpenElements::MayLeaveOut may leave out (one missing here only
// keeps its end tags).
inline constexpr const char* kEndMayGoElements[] = {
    "li", "dt", "dd", "p", "td", "th", "tr", "thead", "tbody", "tfoot", "colgroup", "caption",
};
// Names the end tag rules compare with one by one, known so that their keys are exact.
inline constexpr const char* kOtherElements[] = {
    "tbody", "thead", "tfoot", "tr",    "option", "optgroup", "a",      "nobr",     "rb",
    "rt",    "rp",    "rtc",   "image", "svg",    "math",     "select", "frameset",
};

// A tag name of up to 10 bytes in lower case as two numbers: its first 8 bytes (byte k at bits
// 8k), and its length with the 9th and 10th bytes. Equal keys are equal names.
struct NameKey {
    std::uint64_t head = 0;
    std::uint32_t tail = 0;
    constexpr bool operator==(const NameKey& other) const {
        return ((head ^ other.head) | (tail ^ other.tail)) == 0;  // one test, no early out
    }
};
inline constexpr size_t kLongestKnownName = 10;

constexpr NameKey KeyOfLowerName(const char* name, size_t length) {
    NameKey key;
    for (size_t k = 0; k < length && k < 8; ++k) {
        key.head |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[k])) << (8 * k);
    }
    key.tail = static_cast<std::uint32_t>(length) << 16;
    for (size_t k = 8; k < length; ++k) {
        key.tail |= static_cast<std::uint32_t>(static_cast<unsigned char>(name[k]))
                    << (8 * (k - 8));
    }
    return key;
}

// Eight bytes with their ASCII capitals made small, all eight at once.
inline std::uint64_t LowerEight(std::uint64_t x) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::uint64_t low = x & ~kHigh;
    const std::uint64_t from_a = low + 0x3F3F3F3F3F3F3F3FULL;  // high bit: at least 'A'
    const std::uint64_t past_z = low + 0x2525252525252525ULL;  // high bit: past 'Z'
    const std::uint64_t capital = from_a & ~past_z & ~x & kHigh;
    return x | capital >> 2;
}

// The key of a name of up to kLongestKnownName bytes at p, with `available` bytes readable.
inline NameKey KeyOfName(const char* p, size_t available, size_t length) {
    NameKey key;
    if (available >= 8 && std::endian::native == std::endian::little) {
        std::uint64_t head;
        std::memcpy(&head, p, 8);
        if (length < 8) head &= (std::uint64_t{1} << (8 * length)) - 1;
        key.head = LowerEight(head);
    } else {
        for (size_t k = 0; k < length && k < 8; ++k) {
            key.head |= static_cast<std::uint64_t>(static_cast<unsigned char>(Lower(p[k])))
                        << (8 * k);
        }
    }
    key.tail = static_cast<std::uint32_t>(length) << 16;
    for (size_t k = 8; k < length; ++k) {
        key.tail |= static_cast<std::uint32_t>(static_cast<unsigned char>(Lower(p[k])))
                    << (8 * (k - 8));
    }
    return key;
}

// The multiplier gives each known name a slot of its own (the table's build checks it), so a
// lookup reads one slot.
constexpr size_t NameSlot(const NameKey& key) {
    return static_cast<size_t>(((key.head ^ key.tail) * 0x1A624195F2D34AA9ULL) >> 55);
}

// The known names in a table of 512 slots, built while compiling.
struct NameTable {
    NameKey keys[512]{};
    NameKind kinds[512]{};

    constexpr void Add(const char* name, Role role, int raw, std::uint16_t flags = 0) {
        size_t length = 0;
        while (name[length] != '\0') ++length;
        const NameKey key = KeyOfLowerName(name, length);
        const size_t slot = NameSlot(key);
        if (keys[slot] == NameKey{}) {
            keys[slot] = key;
            kinds[slot] = NameKind{};
        } else if (!(keys[slot] == key)) {
            throw "two names share a slot: choose another multiplier";
        }
        if (role != Role::Other) kinds[slot].role = role;
        if (raw >= 0) kinds[slot].raw = raw;
        kinds[slot].flags |= flags | kKnown;
        kinds[slot].id = static_cast<std::uint16_t>(slot + 1);
    }
};

inline constexpr NameTable kNames = [] {
    NameTable table;
    for (const char* head : kHeadElements) table.Add(head, Role::Head, -1);
    table.Add("html", Role::Root, -1);
    for (size_t k = 0; k < std::size(kRawElements); ++k) {
        table.Add(kRawElements[k].name, Role::Other, static_cast<int>(k));
    }
    for (const char* name : kVoidElements) table.Add(name, Role::Other, -1, kVoid);
    for (const char* name : kSpecialElements) table.Add(name, Role::Other, -1, kSpecial);
    for (const char* name : kClosesPElements) table.Add(name, Role::Other, -1, kClosesP);
    for (const char* name : kScopeElements) table.Add(name, Role::Other, -1, kScope);
    for (const char* name : kEndClosesPElements) table.Add(name, Role::Other, -1, kEndClosesP);
    for (const char* name : {"h1", "h2", "h3", "h4", "h5", "h6"}) {
        table.Add(name, Role::Other, -1, kHeading);
    }
    for (const char* name : kEndMayGoElements) table.Add(name, Role::Other, -1, kEndMayGo);
    for (const char* name : kOtherElements) table.Add(name, Role::Other, -1);
    for (const char* name : {"pre", "listing"}) table.Add(name, Role::Other, -1, kVerbatim);
    return table;
}();

// The number of a known name (written in lower case); a name the table does not hold stops the
// build.
consteval std::uint16_t IdOf(const char* name) {
    size_t length = 0;
    while (name[length] != '\0') ++length;
    const NameKey key = KeyOfLowerName(name, length);
    const size_t slot = NameSlot(key);
    if (!(kNames.keys[slot] == key)) throw "a name the rules compare with is not in the table";
    return kNames.kinds[slot].id;
}

// The kind of the name with that key (a name longer than the table's has the empty key). A
// name the table does not hold reads the kind of a slot no name has (the empty key's): a
// choice of index, not a branch, since pages mix known and unknown names.
inline constexpr size_t kEmptySlot = NameSlot(NameKey{});
static_assert(kNames.keys[kEmptySlot] == NameKey{}, "the empty key's slot holds a name");
inline NameKind KindOfKey(const NameKey& key) {
    const size_t slot = NameSlot(key);
    return kNames.kinds[kNames.keys[slot] == key ? slot : kEmptySlot];
}

// The key of the tag name at p (`available` bytes readable from p): empty for a name longer
// than the table's.
inline NameKey KeyOfTagName(const char* p, size_t available, size_t length) {
    return length > kLongestKnownName ? NameKey{} : KeyOfName(p, available, length);
}

namespace names {
// The numbers of the names the rules compare with.
inline constexpr std::uint16_t kA = IdOf("a"), kAddress = IdOf("address"), kBody = IdOf("body"),
                               kButton = IdOf("button"), kCaption = IdOf("caption"),
                               kCol = IdOf("col"), kColgroup = IdOf("colgroup"), kDd = IdOf("dd"),
                               kDiv = IdOf("div"), kDl = IdOf("dl"), kDt = IdOf("dt"),
                               kForm = IdOf("form"), kFrameset = IdOf("frameset"),
                               kHead = IdOf("head"), kHtml = IdOf("html"), kIframe = IdOf("iframe"),
                               kImage = IdOf("image"), kLi = IdOf("li"), kMath = IdOf("math"),
                               kMenu = IdOf("menu"), kMeta = IdOf("meta"), kNobr = IdOf("nobr"),
                               kNoembed = IdOf("noembed"), kNoframes = IdOf("noframes"),
                               kNoscript = IdOf("noscript"), kOl = IdOf("ol"),
                               kOptgroup = IdOf("optgroup"), kOption = IdOf("option"),
                               kP = IdOf("p"), kRb = IdOf("rb"), kRp = IdOf("rp"), kRt = IdOf("rt"),
                               kRtc = IdOf("rtc"), kSelect = IdOf("select"), kSvg = IdOf("svg"),
                               kTable = IdOf("table"), kTbody = IdOf("tbody"), kTd = IdOf("td"),
                               kTfoot = IdOf("tfoot"), kTh = IdOf("th"), kThead = IdOf("thead"),
                               kTr = IdOf("tr"), kUl = IdOf("ul");
}  // namespace names

}  // namespace
}  // namespace tersanova::kernels::safe
