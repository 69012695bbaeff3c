// The safe profile's filters as one state machine over a text, written once for every kernel.
// A kernel supplies the runs: how far plain bytes go from a position in each state, copying
// them as they are. The plain kernel looks at one byte at a time; the vector ones a block at a
// time, and finish with the plain runs where fewer than a block's bytes are left. A kernel may
// also find where a tag ends when none of its bytes changes (ScanTag). Everything else (what a
// tag's name means, comments, whitespace runs, the ends of elements) is decided here.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/safe_filter.h"

// Everything here has internal linkage: each kernel's file compiles its own copy for its
// instruction set, and no copy built for one set can stand in for another's.
namespace tersanova::kernels::safe {
namespace {

using std::size_t;

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the bytes at p equal the lower-case word, letters compared without case.
inline bool StartsNoCase(const char* p, size_t available, const char* word, size_t length) {
    if (available < length) return false;
    for (size_t k = 0; k < length; ++k) {
        if (Lower(p[k]) != word[k]) return false;
    }
    return true;
}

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

// Calls visit(name, name_length, value, value_length) for each attribute of the closed tag
// t[0, n), from its '<' to its '>', read as the tokenizer reads them (whitespace around '=' and
// between attributes of any kind; a name may start with '='; no value: an empty one), until
// visit returns true; returns whether it did.
template <typename Visit>
bool ForEachAttribute(const char* t, size_t n, Visit&& visit) {
    size_t k = 1;
    while (k < n && !IsSpace(t[k]) && t[k] != '/' && t[k] != '>') ++k;  // the tag's name
    while (k < n && t[k] != '>') {
        if (IsSpace(t[k]) || t[k] == '/') {
            ++k;
            continue;
        }
        const size_t name = k++;
        while (k < n && !IsSpace(t[k]) && t[k] != '/' && t[k] != '>' && t[k] != '=') ++k;
        const size_t name_length = k - name;
        size_t after = k;
        while (after < n && IsSpace(t[after])) ++after;
        size_t value = k;
        size_t value_length = 0;
        if (after < n && t[after] == '=') {
            k = after + 1;
            while (k < n && IsSpace(t[k])) ++k;
            if (k < n && (t[k] == '"' || t[k] == '\'')) {
                const char quote = t[k++];
                value = k;
                while (k < n && t[k] != quote) ++k;
                value_length = k - value;
                if (k < n) ++k;
            } else {
                value = k;
                while (k < n && !IsSpace(t[k]) && t[k] != '>') ++k;
                value_length = k - value;
            }
        }
        if (visit(t + name, name_length, t + value, value_length)) return true;
    }
    return false;
}

// True when the bytes are the lower-case word, letters compared without case.
inline bool IsNoCase(const char* p, size_t length, const char* word) {
    return length == std::strlen(word) && StartsNoCase(p, length, word, length);
}

// A byte of a CSS name (an identifier, a class or an id).
inline bool IsNameByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '\\' ||
           u >= 0x80;
}

// The kind of the name with that key (a name longer than the table's has the empty key).
inline NameKind KindOfKey(const NameKey& key) {
    const size_t slot = NameSlot(key);
    return kNames.keys[slot] == key ? kNames.kinds[slot] : NameKind{};
}

// The key of the tag name at p (`available` bytes readable from p): empty for a name longer
// than the table's.
inline NameKey KeyOfTagName(const char* p, size_t available, size_t length) {
    return length > kLongestKnownName ? NameKey{} : KeyOfName(p, available, length);
}

}  // namespace
}  // namespace tersanova::kernels::safe

#include "engine/kernels/safe_open_elements.h"
#include "engine/kernels/safe_references.h"
#include "engine/kernels/safe_tidy_tag.h"
#include "engine/kernels/safe_whitespace_rules.h"

namespace tersanova::kernels::safe {
namespace {

// Bytes a '<' needs after it before what it starts can be told ("<!--<![endif]" is the longest
// form, "</plaintext" plus one byte the longest end tag).
inline constexpr size_t kLookAhead = 16;

struct TagScan {
    size_t name_end;
    size_t unchanged_end;
};

// The plain runs. Each copies bytes from src[i] to dst[out] while they need no decision and
// returns the position of the first one that does (n when none does).
struct PlainRuns {
    // Text between tags: stops at '<', '&' and whitespace, except a lone space before plain
    // text.
    static size_t Text(const char* s, size_t n, size_t i, char* d, size_t& out) {
        for (; i < n; ++i) {
            const char c = s[i];
            if (c == '<' || c == '&') break;
            if (IsSpace(c) && (c != ' ' || i + 1 == n || IsSpace(s[i + 1]) || s[i + 1] == '<')) {
                break;
            }
            d[out++] = c;
        }
        return i;
    }
    // Inside a tag, outside quoted values: stops at '>', '=' and whitespace, except a lone space.
    static size_t Tag(const char* s, size_t n, size_t i, char* d, size_t& out) {
        for (; i < n; ++i) {
            const char c = s[i];
            if (c == '>' || c == '=') break;
            if (IsSpace(c) && (c != ' ' || i + 1 == n || IsSpace(s[i + 1]))) break;
            d[out++] = c;
        }
        return i;
    }
    // Stops at the byte q.
    static size_t Until(const char* s, size_t n, size_t i, char q, char* d, size_t& out) {
        for (; i < n && s[i] != q; ++i) d[out++] = s[i];
        return i;
    }
    // Text whose whitespace is kept: stops at '<' and '&'.
    static size_t Verbatim(const char* s, size_t n, size_t i, char* d, size_t& out) {
        for (; i < n && s[i] != '<' && s[i] != '&'; ++i) d[out++] = s[i];
        return i;
    }
    // Raw contents: stops at "</" and the first letter of the element's name, and at a '<' too
    // near the end of the text to tell.
    static size_t Raw(const char* s, size_t n, size_t i, char letter, char* d, size_t& out) {
        for (; i < n; ++i) {
            if (s[i] == '<') {
                if (i + 2 >= n) break;
                if (s[i + 1] == '/' && Lower(s[i + 2]) == letter) break;
            }
            d[out++] = s[i];
        }
        return i;
    }
    // Style sheets: stops at quotes, backslashes, "/*", "--", a '/' or '-' that ends the text,
    // whitespace and ';'.
    static size_t Css(const char* s, size_t n, size_t i, char* d, size_t& out) {
        for (; i < n; ++i) {
            const char c = s[i];
            if (c == '"' || c == '\'' || c == '\\' || c == ';' || IsSpace(c)) break;
            if (c == '/' && (i + 1 == n || s[i + 1] == '*')) break;
            if (c == '-' && (i + 1 == n || s[i + 1] == '-')) break;
            d[out++] = c;
        }
        return i;
    }
    // The end of the whitespace run from i: the first other byte (n when none).
    static size_t SpaceEnd(const char* s, size_t n, size_t i) {
        while (i < n && IsSpace(s[i])) ++i;
        return i;
    }
    // Where the name of the tag from the '<' at i ends (its first whitespace, '>' or '/' from
    // name_at on), and where the tag ends when none of its bytes changes (0: not known, the
    // machine reads it). The plain kernel leaves every tag to the machine.
    static TagScan ScanTag(const char* s, size_t n, size_t, size_t name_at) {
        size_t k = name_at;
        while (k < n && !IsSpace(s[k]) && s[k] != '>' && s[k] != '/') ++k;
        return {k, 0};
    }
    static void CopyTag(const char* s, size_t length, char* d) { std::memcpy(d, s, length); }
    // The plain kernel leaves every tag to TidyTag.
    static size_t QuickTidy(const char*, size_t, size_t, char*) { return 0; }
    // The first position k >= i where s[k] == a and s[k + 1] == b; n when there is none.
    static size_t FindPair(const char* s, size_t n, size_t i, char a, char b) {
        for (; i + 1 < n; ++i) {
            if (s[i] == a && s[i + 1] == b) return i;
        }
        return n;
    }
};

// The position just after the first "<first><first>>" (such as "-->" or "]]>") from i on, or 0
// when the text has none.
template <typename Runs>
size_t AfterCloser(const char* s, size_t n, size_t i, char first) {
    for (;;) {
        const size_t k = Runs::FindPair(s, n, i, first, first);
        if (k + 2 >= n) return 0;
        if (s[k + 2] == '>') return k + 3;
        i = k + 1;
    }
}

// The position just after the first "<a><b>" from i on, or 0 when the text has none.
template <typename Runs>
size_t AfterPair(const char* s, size_t n, size_t i, char a, char b) {
    const size_t k = Runs::FindPair(s, n, i, a, b);
    return k >= n ? 0 : k + 2;
}

inline bool Has(const char* s, size_t from, size_t to, const char* word, size_t length) {
    for (size_t k = from; k + length <= to; ++k) {
        if (std::memcmp(s + k, word, length) == 0) return true;
    }
    return false;
}

// The position just after the tag that starts with the '<' at `at`, as the HTML tokenizer ends
// it, or 0 when the text ends first. Read a byte at a time: only tags the quicker reading may
// have misread come here.
inline size_t TagEndAsRead(const char* s, size_t n, size_t at) {
    enum class In {
        Name,
        BeforeAttribute,
        Attribute,
        AfterAttribute,
        BeforeValue,
        Double,
        Single,
        Unquoted,
        AfterQuoted,
        SelfClosing
    };
    size_t k = at + 1;
    if (k < n && s[k] == '/') ++k;
    In in = In::Name;
    for (; k < n; ++k) {
        const char c = s[k];
        const bool space = IsSpace(c);
        switch (in) {
            case In::Name:
                if (space)
                    in = In::BeforeAttribute;
                else if (c == '/')
                    in = In::SelfClosing;
                else if (c == '>')
                    return k + 1;
                break;
            case In::BeforeAttribute:
                if (space) break;
                if (c == '/' || c == '>') {
                    in = In::AfterAttribute;
                    --k;  // read again
                } else {
                    in = In::Attribute;  // '=' too starts a name here
                }
                break;
            case In::Attribute:
                if (space || c == '/' || c == '>') {
                    in = In::AfterAttribute;
                    --k;
                } else if (c == '=') {
                    in = In::BeforeValue;
                }
                break;
            case In::AfterAttribute:
                if (space) break;
                if (c == '/')
                    in = In::SelfClosing;
                else if (c == '=')
                    in = In::BeforeValue;
                else if (c == '>')
                    return k + 1;
                else
                    in = In::Attribute;
                break;
            case In::BeforeValue:
                if (space) break;
                if (c == '"')
                    in = In::Double;
                else if (c == '\'')
                    in = In::Single;
                else if (c == '>')
                    return k + 1;
                else
                    in = In::Unquoted;
                break;
            case In::Double:
                if (c == '"') in = In::AfterQuoted;
                break;
            case In::Single:
                if (c == '\'') in = In::AfterQuoted;
                break;
            case In::Unquoted:
                if (space)
                    in = In::BeforeAttribute;
                else if (c == '>')
                    return k + 1;
                break;
            case In::AfterQuoted:
                if (space)
                    in = In::BeforeAttribute;
                else if (c == '/')
                    in = In::SelfClosing;
                else if (c == '>')
                    return k + 1;
                else {
                    in = In::BeforeAttribute;
                    --k;
                }
                break;
            case In::SelfClosing:
                if (c == '>') return k + 1;
                in = In::BeforeAttribute;
                --k;
                break;
        }
    }
    return 0;
}

// A byte after a removed comment that could join what stands before it into a tag or a longer
// reference.
inline bool JoinsAfter(char c) {
    return IsAsciiAlnum(c) || c == '#' || c == ';' || c == '/' || c == '!' || c == '?';
}

// Where one call of a machine stands: its input and output, the position in each, and the
// whitespace run whose space may still be taken back.
struct MachinePlace {
    MachinePlace(const char* s, size_t n, char* d, SafeState& state, bool last)
        : s_(s), n_(n), d_(d), state_(state), last_(last) {}

    const char* s_;
    size_t n_;
    char* d_;
    SafeState& state_;
    bool last_;
    size_t i_ = 0;
    size_t out_ = 0;
    // A space written for a whitespace run, and nothing shown after it yet: a run that follows
    // (a comment between) adds nothing. Style sheets may still take it back.
    bool space_open_ = false;
    size_t back_in_ = 0;   // where the run began
    size_t back_out_ = 0;  // where its space stands
};

template <typename Runs>
FilterResult FilterCssWith(const char* src, size_t n, char* dst, SafeState& state, bool last);

template <typename Runs>
class MarkupMachine : MachinePlace {
  public:
    using MachinePlace::MachinePlace;

    FilterResult Run() {
        if (!state_.begun) {
            // A byte order mark makes the page UTF-8 whatever it declares.
            if (n_ < 3 && !last_) return {0, 0};
            state_.begun = true;
            if (n_ >= 3 && std::memcmp(s_, "\xEF\xBB\xBF", 3) == 0) {
                state_.utf8 = true;
                state_.charset_known = true;
            }
        }
        while (i_ < n_) {
            const bool more = state_.mode == SafeState::Mode::Raw ? RawStep() : TextStep();
            if (!more) return Stop(i_);
        }
        if (!last_) return Stop(n_);
        SafeState fresh;
        fresh.xml_file = state_.xml_file;
        state_ = fresh;
        return {n_, out_};
    }

  private:
    // Ends the call at `at`, or where an open whitespace run began: a run after a comment may
    // still join it.
    FilterResult Stop(size_t at) {
        FilterResult result{at, out_};
        if (space_open_) {
            state_.mode = SafeState::Mode::Markup;
            result = {back_in_, back_out_};
        }
        if (result.written > 0) state_.last_written = d_[result.written - 1];
        state_.reference_open = EndsInReference(result.written);
        return result;
    }

    // True when the output up to `at` ends in a '&' and the name or number characters after
    // it, counting what the calls before wrote.
    bool EndsInReference(size_t at) const {
        size_t k = at;
        while (k > 0 && (IsAsciiAlnum(d_[k - 1]) || d_[k - 1] == '#')) --k;
        return k == 0 ? state_.reference_open : d_[k - 1] == '&';
    }

    void Emit(char c) { d_[out_++] = c; }
    void Copy(size_t from, size_t to) {
        std::memcpy(d_ + out_, s_ + from, to - from);
        out_ += to - from;
    }
    // What was written is something shown: whitespace after it counts again.
    void Shown() {
        space_open_ = false;
        state_.boundary = false;
        state_.joined = false;
    }
    // The rest of the text as it stands (a construct that is not closed).
    void CopyRest(size_t from) {
        Copy(from, n_);
        i_ = n_;
        Shown();
    }
    // A construct from i_ to `end` (0: not closed) kept byte for byte. Returns false when the
    // call must stop for more text.
    bool Keep(size_t end) {
        if (end == 0) {
            if (!last_) return false;
            CopyRest(i_);
            return true;
        }
        Copy(i_, end);
        i_ = end;
        Shown();
        return true;
    }
    // A construct that shows nothing (a doctype, a comment a browser ignores) kept byte for
    // byte: before the body whitespace after it still goes.
    bool KeepUnshown(size_t end) {
        const bool before_body = state_.boundary;
        if (!Keep(end)) return false;
        state_.boundary = before_body && end != 0;
        return true;
    }

    bool TextStep() {
        if (s_[i_] == '<') return Markup();  // tags next to each other: no text between
        if (state_.keep_spaces || state_.verbatim > 0) {
            i_ = Runs::Verbatim(s_, n_, i_, d_, out_);
            Shown();
            return i_ == n_ || s_[i_] != '&' || Reference();
        }
        // Before the body, or after a space already written (a comment between), even a lone
        // space goes, so the run starts past it.
        if (!(state_.boundary || space_open_ || state_.joined) || !IsSpace(s_[i_])) {
            const size_t start = i_;
            i_ = Runs::Text(s_, n_, i_, d_, out_);
            const bool shown = i_ != start;
            if (shown) {
                OpenElements(state_).Text();
                state_.joined = false;
            }
            space_open_ = space_open_ && !shown;
            state_.boundary = state_.boundary && !shown;
            if (i_ == n_) return true;
            if (s_[i_] == '<') return Markup();
            if (s_[i_] == '&') {
                if (!Reference()) return false;
                OpenElements(state_).Text();
                state_.joined = false;
                space_open_ = false;
                state_.boundary = false;
                return true;
            }
        }
        const size_t j = Runs::SpaceEnd(s_, n_, i_);
        if (j == n_ && !last_) return false;
        if (!state_.boundary && !space_open_ && !state_.joined) {
            back_in_ = i_;
            back_out_ = out_;
            space_open_ = true;
            Emit(' ');
        }
        i_ = j;
        return true;
    }

    // At a '&' in text: the reference from it written as its character where the tokenizer reads
    // the same from both, else the '&' alone. Returns false when the call must stop for more text.
    // Kept out of line: text holds few references.
    [[gnu::noinline]] bool Reference() {
        if (!state_.xml && !state_.xml_file) {
            const char before = out_ > 0 ? d_[out_ - 1] : state_.last_written;
            const Replacement r = ReplaceReference(s_, n_, i_, last_, before, state_.utf8, false);
            if (r.wait) return false;
            if (r.end != 0) {
                std::memcpy(d_ + out_, r.bytes, r.length);
                out_ += r.length;
                i_ = r.end;
                return true;
            }
        }
        Emit('&');
        ++i_;
        return true;
    }

    // At a '<' between tags.
    bool Markup() {
        const size_t available = n_ - i_;
        if (available < kLookAhead && !last_) return false;
        const char* p = s_ + i_;
        const char next = available > 1 ? p[1] : '\0';
        if (next == '!') return Declaration();
        if (next == '?') {
            // An XML prolog before anything shown: the text is an XML document (to a browser
            // that reads it as HTML, a comment).
            if (state_.boundary && StartsNoCase(p, available, "<?xml", 5) && available > 5 &&
                IsSpace(p[5])) {
                state_.xml = true;
                return KeepUnshown(AfterPair<Runs>(s_, n_, i_ + 2, '?', '>'));
            }
            return Keep(AfterPair<Runs>(s_, n_, i_ + 2, '?', '>'));
        }
        if (next == '%') return Keep(AfterPair<Runs>(s_, n_, i_ + 2, '%', '>'));
        const bool end_tag = next == '/';
        const size_t name_at = i_ + (end_tag ? 2 : 1);
        if (end_tag && name_at < n_ && s_[name_at] != '>' && !IsAsciiLetter(s_[name_at])) {
            // "</" and no name: a comment to browsers, up to its '>'; kept byte for byte.
            const void* gt = std::memchr(p, '>', available);
            return Keep(gt == nullptr ? 0
                                      : static_cast<size_t>(static_cast<const char*>(gt) - s_) + 1);
        }
        if (name_at >= n_ || !IsAsciiLetter(s_[name_at])) {
            Emit('<');  // a '<' that starts nothing is text
            ++i_;
            Shown();
            OpenElements(state_).Text();
            // A reference right after it stays as written: as its character it could start a
            // tag.
            if (i_ < n_ && s_[i_] == '&') {
                Emit('&');
                ++i_;
                OpenElements(state_).Text();
            }
            return true;
        }
        return Tag(end_tag, name_at);
    }

    bool Declaration() {
        const char* p = s_ + i_;
        const size_t available = n_ - i_;
        if (StartsNoCase(p, available, "<!--", 4)) {
            const char* body = p + 4;
            const size_t left = available - 4;
            if (StartsNoCase(body, left, "#", 1)) {
                return Keep(AfterCloser<Runs>(s_, n_, i_ + 4, '-'));  // an include shows text
            }
            if (StartsNoCase(body, left, "[if", 3) || StartsNoCase(body, left, "<![endif]", 9)) {
                return KeepUnshown(AfterCloser<Runs>(s_, n_, i_ + 4, '-'));  // conditional
            }
            if (StartsNoCase(body, left, ">", 1)) return Keep(i_ + 5);
            if (StartsNoCase(body, left, "->", 2)) return Keep(i_ + 6);
            const size_t end = AfterCloser<Runs>(s_, n_, i_ + 4, '-');
            // "--!>" also closes a comment in browsers: such a comment is kept, so no shown
            // text after it can go. In pre a comment stays too: the line break the parser drops
            // right after a pre's start tag must not come to stand there.
            if (end == 0 || state_.verbatim > 0 || Has(s_, i_ + 4, end, "--!>", 4)) {
                return Keep(end);
            }
            // Nor does a comment go where the bytes on its two sides would join into something
            // new: a tag ("<" and "p>"), a longer reference ("&am" and "p;").
            const char before = out_ > 0 ? d_[out_ - 1] : state_.last_written;
            if (!space_open_ && (before == '<' || before == '&' || EndsInReference(out_))) {
                if (end == n_ && !last_) return false;
                if (end < n_ && JoinsAfter(s_[end])) return KeepUnshown(end);
            }
            i_ = end;  // the comment goes; whitespace around it is one run
            return true;
        }
        if (StartsNoCase(p, available, "<![cdata[", 9)) {
            return Keep(AfterCloser<Runs>(s_, n_, i_ + 9, ']'));
        }
        // A doctype and the like (browsers read the rest as comments), up to its '>'.
        const void* gt = std::memchr(p, '>', available);
        return KeepUnshown(
            gt == nullptr ? 0 : static_cast<size_t>(static_cast<const char*>(gt) - s_) + 1);
    }

    bool Tag(bool end_tag, size_t name_at) {
        const TagScan scan = Runs::ScanTag(s_, n_, i_, name_at);
        size_t k = scan.name_end;
        const char* name = s_ + name_at;
        const size_t name_length = k - name_at;
        const NameKey key = KeyOfTagName(name, n_ - name_at, name_length);
        const NameKind kind = KindOfKey(key);
        const size_t tag_out = out_;
        if (scan.unchanged_end != 0) {
            Runs::CopyTag(s_ + i_, scan.unchanged_end - i_, d_ + tag_out);
            return Finish(end_tag, name_length, key, kind, tag_out + (scan.unchanged_end - i_),
                          scan.unchanged_end);
        }
        size_t out = tag_out;
        std::memcpy(d_ + out, s_ + i_, k - i_);
        out += k - i_;
        bool closed = false;
        while (k < n_) {
            k = Runs::Tag(s_, n_, k, d_, out);
            if (k == n_) break;
            const char c = s_[k];
            if (c == '>') {
                d_[out++] = '>';
                ++k;
                closed = true;
                break;
            }
            if (IsSpace(c)) {
                while (k < n_ && IsSpace(s_[k])) ++k;
                d_[out++] = ' ';
                continue;
            }
            // '=': a quoted value may follow, after whitespace.
            d_[out++] = '=';
            ++k;
            if (k < n_ && IsSpace(s_[k])) {
                while (k < n_ && IsSpace(s_[k])) ++k;
                d_[out++] = ' ';
            }
            if (k < n_ && (s_[k] == '"' || s_[k] == '\'')) {
                const char quote = s_[k];
                d_[out++] = quote;
                k = Runs::Until(s_, n_, k + 1, quote, d_, out);
                if (k == n_) break;
                d_[out++] = quote;
                ++k;
            }
        }
        if (!closed) {
            if (!last_) return false;
            out_ = tag_out;
            CopyRest(i_);
            return true;
        }
        return Finish(end_tag, name_length, key, kind, out, k);
    }

    // A tag read from i_ to `end`, written from out_ to `out`: made short, followed in the
    // picture of open elements, and left out where the HTML parser needs no end tag. Returns
    // false, with nothing taken, when what follows must be seen first.
    bool Finish(bool end_tag, size_t name_length, const NameKey& key, NameKind kind, size_t out,
                size_t end) {
        if (state_.xml && state_.boundary && !end_tag && kind.id == names::kMeta &&
            DeclaresHtml(end)) {
            state_.xml = false;  // an XHTML page that says it is sent as HTML
        }
        const bool html = !state_.xml && !state_.xml_file;
        TagNotes notes;
        // A tag that is its name alone ("<p>", "</li>") is as short as it gets.
        const bool bare_name = out - out_ == name_length + (end_tag ? 3 : 2);
        const size_t quick =
            html && !bare_name ? Runs::QuickTidy(s_ + i_, n_ - i_, end - i_, d_ + out_) : 0;
        if (quick != 0) {
            out = out_ + quick;
        } else if (html && !bare_name) {
            const bool void_element = !end_tag && (kind.flags & kVoid) != 0;
            const auto style = [](const char* value, size_t length, char* sheet) {
                SafeState state;
                return FilterCssWith<Runs>(value, length, sheet, state, true).written;
            };
            out = out_ + TidyTag(d_ + out_, out - out_, void_element, state_.utf8, notes, style);
            if (notes.misread) {
                // Markup the tokenizer reads otherwise than the quick reading (an attribute
                // name that starts with '=', quotes inside an unquoted value): the tag as the
                // tokenizer ends it, byte for byte, and no more end tags left out.
                const size_t real_end = TagEndAsRead(s_, n_, i_);
                OpenElements(state_).Lose();
                if (real_end == 0) {
                    if (!last_) return false;
                    CopyRest(i_);
                    return true;
                }
                std::memcpy(d_ + out_, s_ + i_, real_end - i_);
                out = out_ + (real_end - i_);
                end = real_end;
                notes = TagNotes{};
                notes.whitespace = !state_.keep_spaces && KeepsWhitespace(s_ + i_, end - i_);
            }
        } else {
            notes.self_closing = end - i_ >= 3 && s_[end - 2] == '/';
            if (!state_.keep_spaces) notes.whitespace = KeepsWhitespace(s_ + i_, end - i_);
        }
        // Before the body, the first meta element that names an encoding tells whether the
        // page is UTF-8.
        Declared declared = Declared::Nothing;
        if (html && !end_tag && state_.boundary && !state_.charset_known &&
            kind.id == names::kMeta) {
            declared = MetaDeclares(d_ + out_, out - out_);
        }
        bool leave_out = false;
        // The open elements are followed in XHTML pages too, which may turn out to be sent as
        // HTML further on.
        if (!state_.xml_file) {
            OpenElements open(state_);
            if (html && end_tag && open.Known() && open.TopIs(key)) {
                const int verdict = EndTagGoes(kind.id, end);
                if (verdict < 0) return false;
                leave_out = verdict > 0;
            }
            // An html or head start tag with no attributes, where the parser would make the
            // element itself.
            const bool bare = out - out_ == name_length + 2;
            if (html && !end_tag && bare && open.Known() && state_.boundary &&
                ((kind.id == names::kHtml && open.Depth() == 0) ||
                 (kind.id == names::kHead &&
                  (open.Depth() == 0 || (open.Depth() == 1 && open.TopIs(names::kHtml)))))) {
                const int verdict = StartTagGoes(end);
                if (verdict < 0) return false;
                leave_out = verdict > 0;
            }
            if (end_tag) {
                open.End(key);
            } else {
                open.Start(key, kind.id, name_length, kind.flags, notes.self_closing);
            }
        }
        if (!end_tag && state_.keepers > 0 && !state_.keep_spaces) {
            notes.whitespace =
                notes.whitespace || (html ? TagHasKeeper(d_ + out_, out - out_, state_)
                                          : TagHasKeeper(s_ + i_, end - i_, state_));
        }
        const bool after_space = space_open_ || state_.joined;
        out_ = leave_out ? out_ : out;
        i_ = end;
        if (notes.whitespace) state_.keep_spaces = true;
        if (declared != Declared::Nothing) {
            state_.charset_known = true;
            state_.utf8 = declared == Declared::Utf8;
        }
        TagEnded(end_tag, kind);
        // Whitespace after a body or html end tag that went joins the run before it.
        state_.joined = leave_out && after_space;
        return true;
    }

    // Whether a bare html or head start tag ending at `at` goes: where an element's start tag
    // follows (whitespace between goes before the body), the parser makes the element itself
    // just before it. 1, 0, or -1 when the text must go on first.
    int StartTagGoes(size_t at) {
        size_t k = at;
        if (!state_.keep_spaces) {
            while (k < n_ && IsSpace(s_[k])) ++k;
        }
        if (n_ - k < 4 && !last_) return -1;
        return n_ - k >= 2 && s_[k] == '<' && IsAsciiLetter(s_[k + 1]) ? 1 : 0;
    }

    // True when the meta start tag from i_ to `end` says the page's content type
    // is text/html: a page with an XML prolog that browsers are meant to read as HTML.
    bool DeclaresHtml(size_t end) const {
        bool content_type = false;
        bool html = false;
        ForEachAttribute(
            s_ + i_, end - i_,
            [&](const char* name, size_t length, const char* value, size_t value_length) {
                if (IsNoCase(name, length, "http-equiv")) {
                    content_type = IsNoCase(value, value_length, "content-type");
                } else if (IsNoCase(name, length, "content")) {
                    for (size_t k = 0; k + 9 <= value_length && !html; ++k) {
                        html = StartsNoCase(value + k, value_length - k, "text/html", 9);
                    }
                }
                return false;
            });
        return content_type && html;
    }

    // Whether the end tag of the current node, whose name has the number `id` and ending at
    // `at`, goes: 1 when it does, 0 when it stays, -1 when the text must go on before that is
    // known.
    int EndTagGoes(std::uint16_t id, size_t at) {
        using namespace names;
        constexpr size_t kNeed = 14;  // "</" and the longest known name, and one byte more
        size_t k = at;
        const bool root = id == kHtml || id == kBody || id == kHead;
        if (id == kHead && state_.boundary && !state_.keep_spaces) {
            while (k < n_ && IsSpace(s_[k])) ++k;  // whitespace here goes
        }
        if (n_ - k < kNeed && !last_) return -1;
        if (root) {
            // html, head and body end where a comment does not follow (nor, after head,
            // whitespace that stays); body and html also at the end of the text.
            if (k == n_) return id != kHead ? 1 : 0;
            if (s_[k] == '<' && k + 1 < n_ && s_[k + 1] == '!') return 0;
            if (id == kHead && IsSpace(s_[k])) return 0;
            return 1;
        }
        NextTag next;
        if (k < n_ && s_[k] == '<') {
            size_t j = k + 1;
            next.end = j < n_ && s_[j] == '/';
            if (next.end) ++j;
            const size_t from = j;
            if (j < n_ && IsAsciiLetter(s_[j])) {
                while (j < n_ && !IsSpace(s_[j]) && s_[j] != '/' && s_[j] != '>') ++j;
                const size_t length = j - from;
                if (j < n_ && length <= kLongestKnownName) {
                    next.tag = true;
                    const NameKind kind = KindOfKey(KeyOfName(s_ + from, n_ - from, length));
                    next.id = kind.id;
                    next.flags = kind.flags;
                }
            }
        }
        return OpenElements(state_).MayLeaveOut(id, next) ? 1 : 0;
    }

    // After a tag: what follows it is decided by its name. Head content, and the html start
    // tag, keep the page before its body; any other tag starts or stands in the body.
    bool TagEnded(bool end_tag, NameKind kind) {
        space_open_ = false;
        const bool head_tag = kind.role == Role::Head || (kind.role == Role::Root && !end_tag);
        state_.boundary = state_.boundary && head_tag;
        if (kind.raw >= 0 && !end_tag) {
            state_.mode = SafeState::Mode::Raw;
            state_.raw = static_cast<std::uint8_t>(kind.raw);
        }
        if ((kind.flags & kVerbatim) != 0) {
            if (!end_tag) {
                ++state_.verbatim;
            } else if (state_.verbatim > 0) {
                --state_.verbatim;
            }
        } else if (!end_tag && state_.verbatim > 0 && (kind.flags & kScope) != 0) {
            // A pre's end tag inside a table (or the like) opened in it may find no pre in scope
            // and be ignored, and the text after it still shown as written: from here on all of
            // it is copied.
            state_.keep_spaces = true;
        }
        return true;
    }

    // Inside an element whose contents are copied.
    bool RawStep() {
        if (state_.raw == kStyle && !state_.xml_file) return StyleStep();
        i_ = Runs::Raw(s_, n_, i_, kRawElements[state_.raw].name[0], d_, out_);
        if (i_ == n_) return true;
        const size_t available = n_ - i_;
        if (available < kLookAhead && !last_) return false;
        const char* p = s_ + i_;
        const RawElement& element = kRawElements[state_.raw];
        const size_t end = 2 + element.length;
        if (available >= 2 && p[1] == '/' && state_.raw != kPlaintext &&
            StartsNoCase(p + 2, available - 2, element.name, element.length) &&
            (end == available || IsSpace(p[end]) || p[end] == '/' || p[end] == '>')) {
            state_.mode = SafeState::Mode::Markup;  // the end tag is read as a tag
            return true;
        }
        Emit('<');
        ++i_;
        return true;
    }

    // A style element's contents, whole: a style sheet of their own, filtered as one, and read
    // for rules that keep whitespace. Left as they are when the element is not closed, and in an
    // XHTML page when an XML parser could read them otherwise than a style sheet does ('<' or
    // '&' in them).
    bool StyleStep() {
        size_t end = i_;
        for (;;) {
            end = Runs::FindPair(s_, n_, end, '<', '/');
            if (end >= n_ || n_ - end < 8) {
                if (!last_) return false;
                end = n_;
                break;
            }
            const char after = s_[end + 7];
            if (StartsNoCase(s_ + end + 2, 5, "style", 5) &&
                (IsSpace(after) || after == '/' || after == '>')) {
                break;
            }
            ++end;
        }
        const size_t from = out_;
        const bool as_is = end == n_ || (state_.xml && (std::memchr(s_ + i_, '<', end - i_) ||
                                                        std::memchr(s_ + i_, '&', end - i_)));
        if (as_is) {
            Copy(i_, end);
            if (!state_.keep_spaces) state_.keep_spaces = KeepsWhitespace(d_ + from, out_ - from);
        } else {
            SafeState sheet;
            out_ += FilterCssWith<Runs>(s_ + i_, end - i_, d_ + out_, sheet, true).written;
            if (!state_.keep_spaces) {
                state_.keep_spaces = SheetKeepsWhitespace(d_ + from, out_ - from, state_);
            }
        }
        i_ = end;
        if (end != n_) state_.mode = SafeState::Mode::Markup;  // the end tag is read as a tag
        return true;
    }
};

// Style sheet punctuation that whitespace before or after it never separates from anything: a
// run goes after one of the first set and before one of the second (before ':' it would not:
// "a :hover" is not "a:hover").
inline bool GluesAfter(char c) {
    return c == '{' || c == '}' || c == ';' || c == ',' || c == '>' || c == ':' || c == '(';
}
inline bool GluesBefore(char c) {
    return c == '{' || c == '}' || c == ';' || c == ',' || c == '>' || c == ')' || c == '!';
}

template <typename Runs>
class CssMachine : MachinePlace {
  public:
    using MachinePlace::MachinePlace;

    FilterResult Run() {
        while (i_ < n_) {
            if (!Step()) return Stop(i_);
        }
        if (!last_) return Stop(n_);
        if (space_open_) out_ = back_out_;
        state_ = SafeState{};
        return {n_, out_};
    }

  private:
    FilterResult Stop(size_t at) {
        if (space_open_) {
            state_.boundary = false;
            out_ = back_out_;
            at = back_in_;
        }
        state_.after_name = LastWasName();
        state_.after_glue = LastGlues();
        return {at, out_};
    }

    bool LastWasName() const { return out_ > 0 ? IsNameByte(d_[out_ - 1]) : state_.after_name; }
    // The output ends in punctuation a following run may join (not a byte of a string, an
    // escape or a kept comment).
    bool LastGlues() const {
        return out_ > 0 ? !kept_ && GluesAfter(d_[out_ - 1]) : state_.after_glue;
    }

    void Copy(size_t from, size_t to) {
        std::memcpy(d_ + out_, s_ + from, to - from);
        out_ += to - from;
        space_open_ = false;
        state_.boundary = false;
    }
    bool Keep(size_t end) {
        if (end == 0) {
            if (!last_) return false;
            end = n_;
        }
        Copy(i_, end);
        i_ = end;
        kept_ = true;
        return true;
    }

    bool Step() {
        if (!(state_.boundary || space_open_) || !IsSpace(s_[i_])) {
            const size_t start = i_;
            i_ = Runs::Css(s_, n_, i_, d_, out_);
            if (i_ != start) {
                space_open_ = false;
                state_.boundary = false;
                kept_ = false;
            }
            if (i_ == n_) return true;
        }
        const char c = s_[i_];
        if (c == ';') return Semicolon();
        if (c == '-') return Dash();
        if (c == '"' || c == '\'') return Keep(StringEnd(i_ + 1, c));
        if (c == '\\') return Keep(i_ + 2 <= n_ ? i_ + 2 : (last_ ? n_ : 0));
        if (c == '/') {
            if (i_ + 2 > n_) return Keep(last_ ? n_ : 0);  // a '/' that ends the text
            if (i_ + 2 < n_ && s_[i_ + 2] == '!') {
                return Keep(AfterPair<Runs>(s_, n_, i_ + 2, '*', '/'));  // kept: /*! ... */
            }
            const size_t end = AfterPair<Runs>(s_, n_, i_ + 2, '*', '/');
            if (end == 0) return Keep(0);
            if (end == n_ && !last_) return false;  // what follows tells whether it separates
            // A comment between two name characters keeps them apart: it stays, emptied.
            const bool separates = !space_open_ && LastWasName() && end < n_ && IsNameByte(s_[end]);
            if (separates) {
                std::memcpy(d_ + out_, "/**/", 4);
                out_ += 4;
                space_open_ = false;
            }
            i_ = end;
            return true;
        }
        size_t j = i_;
        while (j < n_ && IsSpace(s_[j])) ++j;
        if (j == n_ && !last_) return false;
        const bool glued = j < n_ && GluesBefore(s_[j]);
        if (glued && space_open_) {  // a space written before a comment: taken back
            out_ = back_out_;
            space_open_ = false;
        } else if (!state_.boundary && !space_open_ && !glued && !LastGlues()) {
            back_in_ = i_;
            back_out_ = out_;
            space_open_ = true;
            d_[out_++] = ' ';
        }
        i_ = j;
        return true;
    }

    // A '-' before another (or at the end of the text): where a declaration may start (after
    // punctuation, or at the text's start), a custom property; anywhere else a byte like others.
    bool Dash() {
        if (i_ + 1 == n_ && !last_) return false;
        if (i_ + 1 < n_ && s_[i_ + 1] == '-' && (LastGlues() || (out_ == 0 && state_.boundary))) {
            return CustomProperty();
        }
        d_[out_++] = '-';
        ++i_;
        space_open_ = false;
        state_.boundary = false;
        kept_ = false;
        return true;
    }

    // A custom property ("--name: value"), byte for byte up to the ';' or '}' that ends it
    // outside strings, comments and brackets: scripts read its value as written.
    bool CustomProperty() {
        size_t depth = 0;
        size_t k = i_;
        for (; k < n_; ++k) {
            const char c = s_[k];
            if (c == '"' || c == '\'') {
                const size_t end = StringEnd(k + 1, c);
                if (end == 0)
                    k = n_ - 1;
                else
                    k = end - 1;
            } else if (c == '\\') {
                ++k;
            } else if (c == '/' && k + 1 < n_ && s_[k + 1] == '*') {
                const size_t end = AfterPair<Runs>(s_, n_, k + 2, '*', '/');
                if (end == 0)
                    k = n_ - 1;
                else
                    k = end - 1;
            } else if (c == '(' || c == '[' || c == '{') {
                ++depth;
            } else if (c == ')' || c == ']') {
                depth -= depth > 0;
            } else if (c == '}') {
                if (depth == 0) break;
                --depth;
            } else if (c == ';' && depth == 0) {
                break;
            }
        }
        if (k >= n_) {
            if (!last_) return false;
            k = n_;
        }
        return Keep(k);
    }

    // A ';' goes before the '}' that ends its block (whitespace and comments between them too,
    // but for /*! ... */, which stays).
    bool Semicolon() {
        size_t j = i_ + 1;
        for (;;) {
            while (j < n_ && IsSpace(s_[j])) ++j;
            if (j + 2 < n_ && s_[j] == '/' && s_[j + 1] == '*' && s_[j + 2] != '!') {
                const size_t end = AfterPair<Runs>(s_, n_, j + 2, '*', '/');
                if (end == 0) {
                    if (!last_) return false;
                    break;
                }
                j = end;
                continue;
            }
            if (j + 2 >= n_ && j < n_ && s_[j] == '/' && !last_) return false;
            break;
        }
        if (j == n_ && !last_) return false;
        if (space_open_) out_ = back_out_;  // a space before it (a comment between) goes
        space_open_ = false;
        if (j < n_ && s_[j] == '}') {
            i_ = j;
            return true;
        }
        d_[out_++] = ';';
        space_open_ = false;
        state_.boundary = false;
        kept_ = false;
        ++i_;
        return true;
    }

    // The position after the string's closing quote (0: not closed); a backslash escapes the
    // byte after it.
    size_t StringEnd(size_t k, char quote) const {
        for (; k < n_; ++k) {
            if (s_[k] == '\\') {
                ++k;
            } else if (s_[k] == quote) {
                return k + 1;
            }
        }
        return 0;
    }

    bool kept_ = false;  // the output's last bytes are a kept string, escape or comment
};

template <typename Runs>
FilterResult FilterMarkupWith(const char* src, size_t n, char* dst, SafeState& state, bool last) {
    return MarkupMachine<Runs>(src, n, dst, state, last).Run();
}

template <typename Runs>
FilterResult FilterCssWith(const char* src, size_t n, char* dst, SafeState& state, bool last) {
    return CssMachine<Runs>(src, n, dst, state, last).Run();
}

}  // namespace
}  // namespace tersanova::kernels::safe
