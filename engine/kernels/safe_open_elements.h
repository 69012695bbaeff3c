// The safe markup machine's picture of the elements the HTML parser holds open, and the end
// tags that may be left out because of it. An end tag goes only where the parser builds the
// same document without it: its element is the parser's current node, and the tag right after
// it (no whitespace, text or comment between) closes that element just as well. The picture is
// kept from the tags as written; wherever the parser could do something it does not follow
// (close an element that is not the current node, open one nobody wrote, parse contents as
// text), it is lost for the rest of the text and every later end tag stays.
//
// A part of safe_machine.h, which includes it after its table of names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tersanova::kernels::safe {
namespace {

constexpr NameKey KeyOf(const char* name) {
    size_t length = 0;
    while (name[length] != '\0') ++length;
    return KeyOfLowerName(name, length);
}

namespace names {
inline constexpr NameKey kA = KeyOf("a"), kBody = KeyOf("body"), kButton = KeyOf("button"),
                         kCaption = KeyOf("caption"), kCol = KeyOf("col"),
                         kColgroup = KeyOf("colgroup"), kDd = KeyOf("dd"), kDiv = KeyOf("div"),
                         kDl = KeyOf("dl"), kDt = KeyOf("dt"), kForm = KeyOf("form"),
                         kFrameset = KeyOf("frameset"), kHead = KeyOf("head"),
                         kHtml = KeyOf("html"), kIframe = KeyOf("iframe"), kImage = KeyOf("image"),
                         kLi = KeyOf("li"), kMath = KeyOf("math"), kMenu = KeyOf("menu"),
                         kNobr = KeyOf("nobr"), kNoembed = KeyOf("noembed"),
                         kNoframes = KeyOf("noframes"), kNoscript = KeyOf("noscript"),
                         kOl = KeyOf("ol"), kOptgroup = KeyOf("optgroup"),
                         kOption = KeyOf("option"), kP = KeyOf("p"), kRb = KeyOf("rb"),
                         kRp = KeyOf("rp"), kRt = KeyOf("rt"), kRtc = KeyOf("rtc"),
                         kSelect = KeyOf("select"), kSvg = KeyOf("svg"), kTable = KeyOf("table"),
                         kTbody = KeyOf("tbody"), kTd = KeyOf("td"), kTfoot = KeyOf("tfoot"),
                         kTh = KeyOf("th"), kThead = KeyOf("thead"), kTr = KeyOf("tr"),
                         kUl = KeyOf("ul");
}  // namespace names

// The tag after an end tag, as far as the rules need it.
struct NextTag {
    bool tag = false;  // a start or end tag with a name
    bool end = false;
    NameKey key;  // its name's key (names longer than the table's match nothing)
    std::uint16_t flags = 0;
};

class OpenElements {
  public:
    explicit OpenElements(SafeState& state) : s_(state) {}

    bool Known() const { return !s_.open_lost; }
    size_t Depth() const { return s_.open; }
    void Lose() { s_.open_lost = true; }
    bool TopIs(const NameKey& key) const { return s_.open > 0 && At(0) == key; }

    // A start tag of that name (`length` bytes long), its flags and whether it ends in "/>".
    void Start(const NameKey& key, size_t length, std::uint16_t flags, bool self_closing) {
        using namespace names;
        if (s_.open_lost) return;
        if (length > kLongestKnownName || (s_.open_foreign > 0 && (flags & kKnown) != 0) ||
            key == kImage || key == kFrameset || key == kNoscript || key == kIframe ||
            key == kNoembed || key == kNoframes) {
            return Lose();
        }
        if (key == kHtml || key == kHead || key == kBody) {
            // Before the body the parser takes these as they come; later it ignores them.
            if (key == kBody && TopIs(kHead)) Pop();
            const bool fresh =
                key == kHtml ? s_.open == 0 : s_.open == 0 || (s_.open == 1 && TopIs(kHtml));
            if (!fresh) return Lose();
            return Push(key, flags);
        }
        if (TopIs(kHead) && !HeadContent(key)) {
            return Lose();  // the parser closes head and opens a body nobody wrote
        }
        if ((flags & kClosesP) != 0) CloseP();
        if (key == kTable && Has(kP, kScope)) return Lose();  // closes p in some modes only
        if (key == kLi) {
            CloseP();
            CloseItem(kLi, kLi);
        } else if (key == kDd || key == kDt) {
            CloseP();
            CloseItem(kDd, kDt);
        } else if ((flags & kHeading) != 0) {
            if (s_.open > 0 && (s_.open_flags[s_.open - 1] & kHeading) != 0) Pop();
        } else if (key == kTd || key == kTh) {
            PopIfTop(kTd, kTh);
            LoseIfHas(kTd, kTh, kTh);
        } else if (key == kTr) {
            PopIfTop(kTd, kTh);
            PopIfTop(kTr, kTr);
            LoseIfHas(kTd, kTh, kTr);
        } else if (key == kTbody || key == kThead || key == kTfoot) {
            PopIfTop(kTd, kTh);
            PopIfTop(kTr, kTr);
            PopIfTop(kTbody, kThead);
            PopIfTop(kTfoot, kTfoot);
            LoseIfHas(kTd, kTh, kTr);
            LoseIfHas(kTbody, kThead, kTfoot);
        } else if (key == kCaption || key == kColgroup) {
            LoseIfHas(kTd, kTh, kTr);
            LoseIfHas(kTbody, kThead, kTfoot);
        } else if (key == kOption) {
            PopIfTop(kOption, kOption);
            LoseIfHas(kOption, kOption, kOption);
        } else if (key == kOptgroup) {
            PopIfTop(kOption, kOption);
            PopIfTop(kOptgroup, kOptgroup);
            LoseIfHas(kOption, kOptgroup, kOptgroup);
        } else if (key == kA || key == kNobr || key == kButton || key == kForm || key == kSelect) {
            LoseIfHas(key, key, key);  // nested: the parser closes or drops one
        } else if (key == kRb || key == kRp || key == kRt || key == kRtc) {
            LoseIfHas(kRb, kRp, kRt);
            LoseIfHas(kRtc, kRtc, kRtc);
        }
        if (s_.open_lost) return;
        if ((flags & kVoid) != 0 || (self_closing && s_.open_foreign > 0)) return;
        Push(key, flags);
    }

    // An end tag of that name: it must close the current node.
    void End(const NameKey& key) {
        if (s_.open_lost) return;
        if (!TopIs(key)) return Lose();
        Pop();
    }

    // Text shown before the body: the parser closes head and opens a body nobody wrote.
    void Text() {
        if (TopIs(names::kHead)) Lose();
    }

    // True when the end tag of the current node, named `key`, may be left out before `next`.
    bool MayLeaveOut(const NameKey& key, const NextTag& next) const {
        using namespace names;
        if (s_.open_lost || !TopIs(key) || !next.tag) return false;
        const NameKey& n = next.key;
        const bool parent_ends = next.end && s_.open > 1 && At(1) == n;
        if (!next.end) {
            if (key == kLi) return n == kLi;
            if (key == kDt || key == kDd) return n == kDd || n == kDt;
            // A form start tag is ignored while another form is open, and closes nothing then.
            if (key == kP) return (next.flags & kClosesP) != 0 && n != kForm;
            if (key == kTd || key == kTh) return n == kTd || n == kTh;
            if (key == kTr) return n == kTr;
            if (key == kThead || key == kTbody) return n == kTbody || n == kTfoot;
            if (key == kTfoot) return n == kTbody;
            if (key == kColgroup) return n == kThead || n == kTbody || n == kTfoot || n == kTr;
            if (key == kCaption) {
                return n == kCol || n == kColgroup || n == kThead || n == kTbody || n == kTfoot ||
                       n == kTr || n == kTd || n == kTh;
            }
            return false;
        }
        if (!parent_ends) return false;
        if (key == kLi) return n == kUl || n == kOl || n == kMenu;
        if (key == kDd) return n == kDl || n == kDiv;
        if (key == kP) return (next.flags & kEndClosesP) != 0;
        if (key == kTd || key == kTh) return n == kTr;
        if (key == kTr) return n == kTbody || n == kThead || n == kTfoot || n == kTable;
        if (key == kTbody || key == kTfoot || key == kColgroup || key == kCaption) {
            return n == kTable;
        }
        return false;
    }

  private:
    NameKey At(size_t from_top) const {
        const size_t k = s_.open - 1 - from_top;
        NameKey key;
        key.head = s_.open_head[k];
        key.tail = s_.open_tail[k];
        return key;
    }
    static bool HeadContent(const NameKey& key) {
        static constexpr NameKey kHeadNames[] = {
            KeyOf("base"),  KeyOf("basefont"), KeyOf("bgsound"), KeyOf("link"),    KeyOf("meta"),
            KeyOf("title"), KeyOf("style"),    KeyOf("script"),  KeyOf("template")};
        for (const NameKey& name : kHeadNames) {
            if (key == name) return true;
        }
        return false;
    }

    void Push(const NameKey& key, std::uint16_t flags) {
        if (s_.open == SafeState::kOpenMost) return Lose();
        s_.open_head[s_.open] = key.head;
        s_.open_tail[s_.open] = key.tail;
        s_.open_flags[s_.open] = flags;
        ++s_.open;
        if (key == names::kSvg || key == names::kMath) ++s_.open_foreign;
    }
    void Pop() {
        --s_.open;
        const NameKey key = {s_.open_head[s_.open], s_.open_tail[s_.open]};
        if (key == names::kSvg || key == names::kMath) --s_.open_foreign;
    }
    void PopIfTop(const NameKey& a, const NameKey& b) {
        if (TopIs(a) || TopIs(b)) Pop();
    }
    // True when one of the names is open below the first element whose flags have `stop`.
    bool Has(const NameKey& name, std::uint16_t stop) const {
        for (size_t k = 0; k < s_.open; ++k) {
            if (At(k) == name) return true;
            if ((s_.open_flags[s_.open - 1 - k] & stop) != 0) return false;
        }
        return false;
    }
    void LoseIfHas(const NameKey& a, const NameKey& b, const NameKey& c) {
        for (size_t k = 0; k < s_.open; ++k) {
            const NameKey key = At(k);
            if (key == a || key == b || key == c) return Lose();
            if (key == names::kTable) return;
        }
    }
    // A start tag that closes an open p: the current node, or the picture is lost.
    void CloseP() {
        if (TopIs(names::kP)) return Pop();
        if (Has(names::kP, kScope)) Lose();
    }
    // li, dd or dt: closes an open one of the two names when the parser reaches it past
    // elements that are not special (or address, div, p); only the current node is followed.
    void CloseItem(const NameKey& a, const NameKey& b) {
        for (size_t k = 0; k < s_.open; ++k) {
            const NameKey key = At(k);
            if (key == a || key == b) {
                if (k == 0) return Pop();
                return Lose();
            }
            const std::uint16_t flags = s_.open_flags[s_.open - 1 - k];
            const bool passed = key == KeyOf("address") || key == names::kDiv || key == names::kP;
            if ((flags & kSpecial) != 0 && !passed) return;
        }
    }

    SafeState& s_;
};

}  // namespace
}  // namespace tersanova::kernels::safe
