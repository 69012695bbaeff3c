// The safe markup machine's picture of the elements the HTML parser holds open, and the end
// tags that may be left out because of it. An end tag goes only where the parser builds the
// same document without it: its element is the parser's current node, and the tag right after
// it (no whitespace, text or comment between) closes that element just as well. The picture is
// kept from the tags as written; wherever the parser could do something it does not follow
// (close an element that is not the current node, open one nobody wrote, parse contents as
// text), it is lost for the rest of the text and every later end tag stays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/kernels/safe/names.h"
#include "engine/safe_state.h"

namespace tersanova::kernels::safe {
namespace {

// The tag after an end tag, as far as the rules need it.
struct NextTag {
    bool tag = false;  // a start or end tag with a name
    bool end = false;
    std::uint16_t id = 0;  // its name's number (0: a name the table does not hold)
    std::uint16_t flags = 0;
};

class OpenElements {
  public:
    explicit OpenElements(OpenElementsState& state) : s_(state) {}

    bool Known() const { return !s_.lost; }
    size_t Depth() const { return s_.depth; }
    void Lose() { s_.lost = true; }
    // Whether an svg or math element may be open (the tokenizer reads its contents otherwise).
    bool MayBeForeign() const { return s_.foreign > 0 || s_.foreign_after_lost; }
    // Whether the current node has that name: any name by its key, a known one by its number.
    bool TopIs(const NameKey& key) const { return s_.depth > 0 && At(0) == key; }
    bool TopIs(std::uint16_t id) const { return s_.depth > 0 && IdAt(0) == id; }

    // A start tag of that name (its key, its number, `length` bytes long), its flags and whether
    // it ends in "/>".
    void Start(const NameKey& key, std::uint16_t id, size_t length, std::uint16_t flags,
               bool self_closing) {
        using namespace names;
        if (s_.lost) {
            s_.foreign_after_lost = s_.foreign_after_lost || id == kSvg || id == kMath;
            return;
        }
        if (length > kLongestKnownName || (s_.foreign > 0 && (flags & kKnown) != 0) ||
            id == kImage || id == kFrameset || id == kNoscript || id == kIframe || id == kNoembed ||
            id == kNoframes) {
            return Lose();
        }
        if (id == kHtml || id == kHead || id == kBody) {
            // Before the body the parser takes these as they come; later it ignores them.
            if (id == kBody && TopIs(kHead)) Pop();
            const bool fresh =
                id == kHtml ? s_.depth == 0 : s_.depth == 0 || (s_.depth == 1 && TopIs(kHtml));
            if (!fresh) return Lose();
            return Push(key, id, flags);
        }
        if (TopIs(kHead) && !HeadContent(id)) {
            return Lose();  // the parser closes head and opens a body nobody wrote
        }
        CloseBefore(id, flags);
        if (s_.lost) return;
        if ((flags & kVoid) != 0 || (self_closing && s_.foreign > 0)) return;
        Push(key, id, flags);
    }

    // An end tag of that name: it must close the current node.
    void End(const NameKey& key) {
        if (s_.lost) return;
        if (!TopIs(key)) return Lose();
        Pop();
    }

    // Text shown before the body: the parser closes head and opens a body nobody wrote.
    void Text() {
        if (TopIs(names::kHead)) Lose();
    }

    // True when the end tag of the current node, whose name has the number `key` (0 for one
    // the table does not hold), may be left out before `next`.
    bool MayLeaveOut(std::uint16_t key, const NextTag& next) const {
        using namespace names;
        if (s_.lost || key == 0 || !TopIs(key) || !next.tag || next.id == 0) return false;
        const std::uint16_t n = next.id;
        const bool parent_ends = next.end && s_.depth > 1 && IdAt(1) == n;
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
    // What the parser closes, or does that the picture cannot follow, before it opens an
    // element of that number and flags.
    void CloseBefore(std::uint16_t id, std::uint16_t flags) {
        using namespace names;
        if ((flags & kClosesP) != 0) CloseP();
        if (id == kTable && Has(kP, kScope)) {
            return Lose();  // closes p in some modes only
        }
        switch (id) {
            case kLi:
                CloseP();
                return CloseItem(kLi, kLi);
            case kDd:
            case kDt:
                CloseP();
                return CloseItem(kDd, kDt);
            case kTd:
            case kTh:
                PopIfTop(kTd, kTh);
                return LoseIfHas(kTd, kTh, kTh);
            case kTr:
                PopIfTop(kTd, kTh);
                PopIfTop(kTr, kTr);
                return LoseIfHas(kTd, kTh, kTr);
            case kTbody:
            case kThead:
            case kTfoot:
                PopIfTop(kTd, kTh);
                PopIfTop(kTr, kTr);
                PopIfTop(kTbody, kThead);
                PopIfTop(kTfoot, kTfoot);
                LoseIfHas(kTd, kTh, kTr);
                return LoseIfHas(kTbody, kThead, kTfoot);
            case kCaption:
            case kColgroup:
                LoseIfHas(kTd, kTh, kTr);
                return LoseIfHas(kTbody, kThead, kTfoot);
            case kOption:
                PopIfTop(kOption, kOption);
                return LoseIfHas(kOption, kOption, kOption);
            case kOptgroup:
                PopIfTop(kOption, kOption);
                PopIfTop(kOptgroup, kOptgroup);
                return LoseIfHas(kOption, kOptgroup, kOptgroup);
            case kA:
            case kNobr:
            case kButton:
            case kForm:
            case kSelect:
                return LoseIfHas(id, id, id);  // nested: the parser closes or drops one
            case kRb:
            case kRp:
            case kRt:
            case kRtc:
                LoseIfHas(kRb, kRp, kRt);
                return LoseIfHas(kRtc, kRtc, kRtc);
            default:
                if ((flags & kHeading) != 0 && s_.depth > 0 &&
                    (s_.flags[s_.depth - 1] & kHeading) != 0) {
                    Pop();
                }
        }
    }

    NameKey At(size_t from_top) const {
        const size_t k = s_.depth - 1 - from_top;
        NameKey key;
        key.head = s_.head[k];
        key.tail = s_.tail[k];
        return key;
    }
    std::uint16_t IdAt(size_t from_top) const { return s_.id[s_.depth - 1 - from_top]; }
    static bool HeadContent(std::uint16_t id) {
        static constexpr std::uint16_t kHeadNames[] = {
            IdOf("base"),  IdOf("basefont"), IdOf("bgsound"), IdOf("link"),    IdOf("meta"),
            IdOf("title"), IdOf("style"),    IdOf("script"),  IdOf("template")};
        for (const std::uint16_t name : kHeadNames) {
            if (id == name) return true;
        }
        return false;
    }

    void Push(const NameKey& key, std::uint16_t id, std::uint16_t flags) {
        if (s_.depth == OpenElementsState::kMost) return Lose();
        s_.head[s_.depth] = key.head;
        s_.tail[s_.depth] = key.tail;
        s_.flags[s_.depth] = flags;
        s_.id[s_.depth] = id;
        ++s_.depth;
        if (id == names::kSvg || id == names::kMath) ++s_.foreign;
    }
    void Pop() {
        --s_.depth;
        const std::uint16_t id = s_.id[s_.depth];
        if (id == names::kSvg || id == names::kMath) --s_.foreign;
    }
    void PopIfTop(std::uint16_t a, std::uint16_t b) {
        if (TopIs(a) || TopIs(b)) Pop();
    }
    // True when one of the names is open below the first element whose flags have `stop`.
    bool Has(std::uint16_t name, std::uint16_t stop) const {
        for (size_t k = 0; k < s_.depth; ++k) {
            if (IdAt(k) == name) return true;
            if ((s_.flags[s_.depth - 1 - k] & stop) != 0) return false;
        }
        return false;
    }
    void LoseIfHas(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        for (size_t k = 0; k < s_.depth; ++k) {
            const std::uint16_t id = IdAt(k);
            if (id == a || id == b || id == c) return Lose();
            if (id == names::kTable) return;
        }
    }
    // A start tag that closes an open p: the current node, or the picture is lost.
    void CloseP() {
        if (TopIs(names::kP)) return Pop();
        if (Has(names::kP, kScope)) Lose();
    }
    // li, dd or dt: closes an open one of the two names when the parser reaches it past
    // elements that are not special (or address, div, p); only the current node is followed.
    void CloseItem(std::uint16_t a, std::uint16_t b) {
        for (size_t k = 0; k < s_.depth; ++k) {
            const std::uint16_t id = IdAt(k);
            if (id == a || id == b) {
                if (k == 0) return Pop();
                return Lose();
            }
            const std::uint16_t flags = s_.flags[s_.depth - 1 - k];
            const bool passed = id == names::kAddress || id == names::kDiv || id == names::kP;
            if ((flags & kSpecial) != 0 && !passed) return;
        }
    }

    OpenElementsState& s_;
};

}  // namespace
}  // namespace tersanova::kernels::safe
