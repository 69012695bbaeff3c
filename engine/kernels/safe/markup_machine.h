// The safe profile's markup filter as one state machine over a text, written once for every
// kernel. A kernel supplies the runs: how far plain bytes go from a position in each state,
// copying them as they are (plain_runs.h a byte at a time, vector_runs.inc a block at a time).
// A kernel may also find where a tag ends when none of its bytes changes (ScanTag). Everything
// else (what a tag's name means, comments, whitespace runs, the ends of elements) is decided
// here and in the parts this machine asks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/kernels/safe/bytes.h"
#include "engine/kernels/safe/css_machine.h"
#include "engine/kernels/safe/finders.h"
#include "engine/kernels/safe/keepers.h"
#include "engine/kernels/safe/machine_place.h"
#include "engine/kernels/safe/meta.h"
#include "engine/kernels/safe/names.h"
#include "engine/kernels/safe/need_more.h"
#include "engine/kernels/safe/open_elements.h"
#include "engine/kernels/safe/plain_runs.h"
#include "engine/kernels/safe/references.h"
#include "engine/kernels/safe/script_data.h"
#include "engine/kernels/safe/script_text.h"
#include "engine/kernels/safe/svg_sheet.h"
#include "engine/kernels/safe/tag_end.h"
#include "engine/kernels/safe/tidy_tag.h"
#include "engine/resumable.h"
#include "engine/safe_state.h"

namespace tersanova::kernels::safe {
namespace {

// Bytes a '<' needs after it before what it starts can be told ("<!--<![endif]" is the longest
// form, "</plaintext" plus one byte the longest end tag).
inline constexpr size_t kLookAhead = 16;

// A whitespace run is held back until its end is seen, for the one space it may make; a longer
// one than this is taken as it comes, and only its last byte held.
inline constexpr size_t kMostHeldRun = size_t{64} << 10;

// A byte after a removed comment that could join what stands before it into a tag or a longer
// reference.
inline bool JoinsAfter(char c) {
    return IsAsciiAlnum(c) || c == '#' || c == ';' || c == '/' || c == '!' || c == '?';
}

// A tag as read from the machine's place: its name, where it ends in the input, where its
// written form ends in the output, and what making it short saw.
struct ReadTag {
    bool end_tag;
    size_t name_length;
    NameKey key;
    NameKind kind;
    size_t out;
    size_t end;
    TagNotes notes;
};

// No text ends in the output of this call yet.
inline constexpr size_t kNoText = ~size_t{0};

template <typename Runs>
class MarkupMachine : MachinePlace {
  public:
    using MachinePlace::MachinePlace;

    FilterResult Run() {
        if (!state_.encoding.begun) {
            if (n_ < 3 && !last_) return {0, 0};
            Begin();
        }
        while (i_ < n_) {
            const Step step = state_.mode == SafeState::Mode::Raw ? RawStep() : TextStep();
            if (!step) return Stop(i_);
        }
        if (!last_) return Stop(n_);
        SafeState fresh;
        fresh.xml_file = state_.xml_file;
        fresh.svg_file = state_.svg_file;
        fresh.page_style = state_.page_style;
        state_ = fresh;
        return {n_, out_};
    }

  private:
    size_t text_end_ = kNoText;  // where the last text written ends in the output

    // A byte order mark makes the page UTF-8 whatever it declares. What the site's style sheets
    // keep whitespace for is kept from the page's start, like what its own style elements say
    // from theirs on.
    void Begin() {
        state_.encoding.begun = true;
        state_.keepers = state_.page_style.keepers;
        state_.keep_spaces = state_.page_style.keep_all;
        if (n_ >= 3 && std::memcmp(s_, "\xEF\xBB\xBF", 3) == 0) {
            state_.encoding.utf8 = true;
            state_.encoding.known = true;
        }
    }

    // Ends the call at `at`, or where an open whitespace run began: a run after a comment may
    // still join it.
    FilterResult Stop(size_t at) {
        FilterResult result{at, out_};
        if (space_open_) {
            state_.mode = SafeState::Mode::Markup;
            // The next call reads the run again, for its space. What a long run holds before
            // its last whitespace byte (whitespace, comments that go) writes nothing more: it
            // starts from that byte.
            const bool long_run = at - back_in_ > kMostHeldRun && IsSpace(s_[at - 1]);
            result = {long_run ? at - 1 : back_in_, back_out_};
        }
        if (result.written > 0) {
            state_.written.last = d_[result.written - 1];
            state_.written.text = result.written == text_end_ && !IsSpace(state_.written.last);
        }
        state_.written.reference_open = EndsInReference(result.written);
        return result;
    }

    // True when the output ends in a text character that is not whitespace, counting what the
    // calls before wrote.
    bool EndsInText() const {
        if (out_ == 0) return state_.written.text;
        return out_ == text_end_ && !IsSpace(d_[out_ - 1]);
    }

    // True when the output up to `at` ends in a '&' and the name or number characters after
    // it, counting what the calls before wrote.
    bool EndsInReference(size_t at) const {
        size_t k = at;
        while (k > 0 && (IsAsciiAlnum(d_[k - 1]) || d_[k - 1] == '#')) --k;
        return k == 0 ? state_.written.reference_open : d_[k - 1] == '&';
    }
    char LastWritten() const { return out_ > 0 ? d_[out_ - 1] : state_.written.last; }

    void Emit(char c) { d_[out_++] = c; }
    void Copy(size_t from, size_t to) {
        std::memcpy(d_ + out_, s_ + from, to - from);
        out_ += to - from;
        text_end_ = kNoText;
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
    // A construct from i_ to `end` (0: not closed) kept byte for byte.
    Step Keep(size_t end) {
        if (end == 0) {
            if (!last_) return kNeedMoreText;
            CopyRest(i_);
            return kTaken;
        }
        Copy(i_, end);
        i_ = end;
        Shown();
        return kTaken;
    }
    // A construct that shows nothing (a doctype, a comment a browser ignores) kept byte for
    // byte: before the body whitespace after it still goes.
    Step KeepUnshown(size_t end) {
        const bool before_body = state_.boundary;
        if (!Keep(end)) return kNeedMoreText;
        state_.boundary = before_body && end != 0;
        return kTaken;
    }
    // The position just after the first '>' from i_ on, or 0 when the text has none.
    size_t AfterGreaterThan() const {
        const void* gt = std::memchr(s_ + i_, '>', n_ - i_);
        return gt == nullptr ? 0 : static_cast<size_t>(static_cast<const char*>(gt) - s_) + 1;
    }

    Step TextStep() {
        if (s_[i_] == '<') return Markup();  // tags next to each other: no text between
        if (state_.keep_spaces || state_.verbatim > 0) {
            i_ = Runs::Verbatim(s_, n_, i_, d_, out_);
            text_end_ = out_;
            Shown();
            if (i_ == n_ || s_[i_] != '&') return kTaken;
            return Reference();
        }
        // Before the body, or after a space already written (a comment between), even a lone
        // space goes, so the run starts past it.
        if (!(state_.boundary || space_open_ || state_.joined) || !IsSpace(s_[i_])) {
            const size_t start = i_;
            i_ = Runs::Text(s_, n_, i_, d_, out_);
            const bool shown = i_ != start;
            if (shown) {
                text_end_ = out_;
                OpenElements(state_.open).Text();
                state_.joined = false;
            }
            space_open_ = space_open_ && !shown;
            state_.boundary = state_.boundary && !shown;
            if (i_ == n_) return kTaken;
            if (s_[i_] == '<') return Markup();
            if (s_[i_] == '&') return TextReference();
        }
        return SpaceRun();
    }

    // A whitespace run between tags or words: one space, where it shows.
    Step SpaceRun() {
        const size_t j = Runs::SpaceEnd(s_, n_, i_);
        if (j == n_ && !last_ && j - i_ <= kMostHeldRun) return kNeedMoreText;
        if (!state_.boundary && !space_open_ && !state_.joined) {
            back_in_ = i_;
            back_out_ = out_;
            space_open_ = true;
            Emit(' ');
        }
        i_ = j;
        return kTaken;
    }

    Step TextReference() {
        if (!Reference()) return kNeedMoreText;
        OpenElements(state_.open).Text();
        state_.joined = false;
        space_open_ = false;
        state_.boundary = false;
        return kTaken;
    }

    // At a '&' in text: the reference from it written as its character where the tokenizer reads
    // the same from both, else the '&' alone. Kept out of line: text holds few references.
    [[gnu::noinline]] Step Reference() {
        if (!state_.xml_file) {
            const OrMore<Replacement> r =
                ReplaceReference(s_, n_, i_, last_, LastWritten(), state_.encoding.utf8, false);
            if (!r) return kNeedMoreText;
            if (r->end != 0) {
                std::memcpy(d_ + out_, r->bytes, r->length);
                out_ += r->length;
                i_ = r->end;
                text_end_ = out_;
                return kTaken;
            }
        }
        Emit('&');
        ++i_;
        text_end_ = out_;
        return kTaken;
    }

    // At a '<' between tags: that tag and the ones right after it (about half of a page's tags
    // follow another), in one call.
    Step Markup() {
        for (;;) {
            const Step step = MarkupOne();
            if (!step || i_ == n_ || s_[i_] != '<' || state_.mode != SafeState::Mode::Markup) {
                return step;
            }
        }
    }

    [[gnu::always_inline]] Step MarkupOne() {
        const size_t available = n_ - i_;
        if (available < kLookAhead && !last_) return kNeedMoreText;
        const char* p = s_ + i_;
        const char next = available > 1 ? p[1] : '\0';
        if (next == '!') return Declaration();
        if (next == '?') {
            // An XML prolog before anything shown is a comment to a browser reading HTML (the
            // content type, not the prolog, chooses the parser); a server block may show text.
            const size_t end = AfterPair<Runs>(s_, n_, i_ + 2, '?', '>');
            if (state_.boundary && StartsNoCase(p, available, "<?xml", 5) && available > 5 &&
                IsSpace(p[5])) {
                return KeepUnshown(end);
            }
            return Keep(end);
        }
        if (next == '%') return Keep(AfterPair<Runs>(s_, n_, i_ + 2, '%', '>'));
        const bool end_tag = next == '/';
        const size_t name_at = i_ + (end_tag ? 2 : 1);
        if (end_tag && name_at < n_ && s_[name_at] != '>' && !IsAsciiLetter(s_[name_at])) {
            return Keep(AfterGreaterThan());  // "</" and no name: a comment to browsers
        }
        if (name_at >= n_ || !IsAsciiLetter(s_[name_at])) return LoneLessThan();
        return Tag(end_tag, name_at);
    }

    // A '<' that starts nothing is text.
    Step LoneLessThan() {
        Emit('<');
        ++i_;
        Shown();
        OpenElements(state_.open).Text();
        // A reference right after it stays as written: as its character it could start a tag.
        if (i_ < n_ && s_[i_] == '&') {
            Emit('&');
            ++i_;
            OpenElements(state_.open).Text();
        }
        text_end_ = out_;
        return kTaken;
    }

    Step Declaration() {
        const char* p = s_ + i_;
        const size_t available = n_ - i_;
        if (StartsNoCase(p, available, "<!--", 4)) return Comment();
        if (StartsNoCase(p, available, "<![cdata[", 9)) {
            return Keep(AfterCloser<Runs>(s_, n_, i_ + 9, ']'));
        }
        // A doctype and the like (browsers read the rest as comments), up to its '>'.
        return KeepUnshown(AfterGreaterThan());
    }

    Step Comment() {
        const char* body = s_ + i_ + 4;
        const size_t left = n_ - i_ - 4;
        if (StartsNoCase(body, left, "#", 1)) {
            return Keep(AfterCloser<Runs>(s_, n_, i_ + 4, '-'));  // an include shows text
        }
        if (StartsNoCase(body, left, "[if", 3) || StartsNoCase(body, left, "<![endif]", 9)) {
            return KeepUnshown(AfterCloser<Runs>(s_, n_, i_ + 4, '-'));  // conditional
        }
        if (StartsNoCase(body, left, ">", 1)) return Keep(i_ + 5);
        if (StartsNoCase(body, left, "->", 2)) return Keep(i_ + 6);
        const size_t end = AfterCloser<Runs>(s_, n_, i_ + 4, '-');
        // "--!>" also closes a comment in browsers: such a comment is kept, so no shown text
        // after it can go. In pre a comment stays too: the line break the parser drops right
        // after a pre's start tag must not come to stand there.
        if (end == 0 || state_.verbatim > 0 || Has(s_, i_ + 4, end, "--!>", 4)) return Keep(end);
        // Between two text characters it keeps two text nodes apart, whose glyphs are shaped
        // apart too.
        if (!space_open_ && EndsInText()) {
            if (end == n_ && !last_) return kNeedMoreText;
            if (end < n_ && !IsSpace(s_[end]) && s_[end] != '<') return Keep(end);
        }
        // Nor does a comment go where the bytes on its two sides would join into something
        // new: a tag ("<" and "p>"), a longer reference ("&am" and "p;").
        const char before = LastWritten();
        if (!space_open_ && (before == '<' || before == '&' || EndsInReference(out_))) {
            if (end == n_ && !last_) return kNeedMoreText;
            if (end < n_ && JoinsAfter(s_[end])) return KeepUnshown(end);
        }
        i_ = end;  // the comment goes; whitespace around it is one run
        return kTaken;
    }

    // In line, with Finish: reading a tag is the machine's hottest path.
    [[gnu::always_inline]] Step Tag(bool end_tag, size_t name_at) {
        const TagScan scan = Runs::ScanTag(s_, n_, i_, name_at);
        const size_t name_length = scan.name_end - name_at;
        const NameKey key = KeyOfTagName(s_ + name_at, n_ - name_at, name_length);
        ReadTag tag{end_tag, name_length, key, KindOfKey(key), out_, 0, TagNotes{}};
        if (scan.unchanged_end != 0) {
            Runs::CopyTag(s_ + i_, scan.unchanged_end - i_, d_ + out_);
            tag.out = out_ + (scan.unchanged_end - i_);
            tag.end = scan.unchanged_end;
            return Finish(tag);
        }
        const size_t end = CopyTagRuns(scan.name_end, tag.out);
        if (end == 0) {
            if (!last_) return kNeedMoreText;
            CopyRest(i_);
            return kTaken;
        }
        tag.end = end;
        return Finish(tag);
    }

    // Copies the tag from i_ to `out`, its name already read up to k: whitespace runs outside
    // quoted values made single spaces. Returns the position after its '>' (0: not closed).
    size_t CopyTagRuns(size_t k, size_t& out) {
        std::memcpy(d_ + out, s_ + i_, k - i_);
        out += k - i_;
        while (k < n_) {
            k = Runs::Tag(s_, n_, k, d_, out);
            if (k == n_) break;
            const char c = s_[k];
            if (c == '>') {
                d_[out++] = '>';
                return k + 1;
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
        return 0;
    }

    // A tag read from i_ to tag.end, written from out_ to tag.out: made short, followed in the
    // picture of open elements, and left out where the HTML parser needs no end tag. Nothing
    // is taken when what follows must be seen first.
    [[gnu::always_inline]] Step Finish(ReadTag& tag) {
        const bool html = !state_.xml_file;
        const OrMore<bool> copied_as_is = Shorten(tag, html);
        if (!copied_as_is) return kNeedMoreText;
        if (*copied_as_is) return kTaken;
        // Before the body, the first meta element that names an encoding tells whether the
        // page is UTF-8.
        Declared declared = Declared::Nothing;
        if (state_.boundary && tag.kind.id == names::kMeta && !tag.end_tag && html &&
            !state_.encoding.known) {
            declared = MetaDeclares(d_ + out_, tag.out - out_);
        }
        bool leave_out = false;
        if (!state_.xml_file) {
            const OrMore<bool> goes = FollowOpenElements(tag, html);
            if (!goes) return kNeedMoreText;
            leave_out = *goes;
        }
        if (state_.keepers.count > 0 && !state_.keep_spaces && !tag.end_tag) {
            tag.notes.whitespace = tag.notes.whitespace ||
                                   (html ? TagHasKeeper(d_ + out_, tag.out - out_, state_.keepers)
                                         : TagHasKeeper(s_ + i_, tag.end - i_, state_.keepers));
        }
        // A script's text is filtered in HTML alone: in XML, and in svg or math, the tokenizer
        // reads it otherwise. The start tag as written tells its kind.
        if (tag.kind.raw == kScript && !tag.end_tag && html &&
            !OpenElements(state_.open).MayBeForeign()) {
            state_.script_text = ScriptTextOf(s_ + i_, tag.end - i_);
        }
        const bool after_space = space_open_ || state_.joined;
        out_ = leave_out ? out_ : tag.out;
        i_ = tag.end;
        if (tag.notes.whitespace) state_.keep_spaces = true;
        if (declared != Declared::Nothing) {
            state_.encoding.known = true;
            state_.encoding.utf8 = declared == Declared::Utf8;
        }
        TagEnded(tag.end_tag, tag.kind);
        // Whitespace after a body or html end tag that went joins the run before it.
        state_.joined = leave_out && after_space;
        return kTaken;
    }

    // Makes the written tag short. True when it was instead copied with the rest of the text
    // (a tag the tokenizer reads on past the text's end).
    OrMore<bool> Shorten(ReadTag& tag, bool html) {
        // A tag that is its name alone ("<p>", "</li>") is as short as it gets.
        const bool bare_name = tag.out - out_ == tag.name_length + (tag.end_tag ? 3 : 2);
        const size_t quick =
            html && !bare_name ? Runs::QuickTidy(s_ + i_, n_ - i_, tag.end - i_, d_ + out_) : 0;
        if (quick != 0) {
            tag.out = out_ + quick;
            return false;
        }
        if (html && !bare_name) return Tidy(tag);
        tag.notes.self_closing = tag.end - i_ >= 3 && s_[tag.end - 2] == '/';
        if (!state_.keep_spaces) tag.notes.whitespace = KeepsWhitespace(s_ + i_, tag.end - i_);
        return false;
    }

    OrMore<bool> Tidy(ReadTag& tag) {
        const bool void_element = !tag.end_tag && (tag.kind.flags & kVoid) != 0;
        const auto style = [](const char* value, size_t length, char* sheet) {
            SafeState state;
            return FilterCssWith<Runs>(value, length, sheet, state, true).written;
        };
        tag.out = out_ + TidyTag(d_ + out_, tag.out - out_, void_element, state_.encoding.utf8,
                                 tag.notes, style);
        if (!tag.notes.misread) return false;
        // Markup the tokenizer reads otherwise than the quick reading (an attribute name that
        // starts with '=', quotes inside an unquoted value): the tag as the tokenizer ends it,
        // byte for byte, and no more end tags left out.
        const size_t real_end = TagEndAsRead(s_, n_, i_);
        OpenElements(state_.open).Lose();
        if (real_end == 0) {
            if (!last_) return kNeedMoreText;
            CopyRest(i_);
            return true;
        }
        std::memcpy(d_ + out_, s_ + i_, real_end - i_);
        tag.out = out_ + (real_end - i_);
        tag.end = real_end;
        tag.notes = TagNotes{};
        tag.notes.whitespace = !state_.keep_spaces && KeepsWhitespace(s_ + i_, tag.end - i_);
        return false;
    }

    // Follows the tag in the picture of open elements; true when the tag goes.
    OrMore<bool> FollowOpenElements(const ReadTag& tag, bool html) {
        using namespace names;
        OpenElements open(state_.open);
        bool leave_out = false;
        if (html && tag.end_tag && open.Known() && open.TopIs(tag.key)) {
            const OrMore<bool> goes = EndTagGoes(tag.kind, tag.end);
            if (!goes) return kNeedMoreText;
            leave_out = *goes;
        }
        // An html or head start tag with no attributes, where the parser would make the
        // element itself.
        const bool bare = tag.out - out_ == tag.name_length + 2;
        const std::uint16_t id = tag.kind.id;
        if (state_.boundary && bare && !tag.end_tag && html && open.Known() &&
            ((id == kHtml && open.Depth() == 0) ||
             (id == kHead && (open.Depth() == 0 || (open.Depth() == 1 && open.TopIs(kHtml)))))) {
            const OrMore<bool> goes = StartTagGoes(tag.end);
            if (!goes) return kNeedMoreText;
            leave_out = *goes;
        }
        if (tag.end_tag) {
            open.End(tag.key);
        } else {
            open.Start(tag.key, id, tag.name_length, tag.kind.flags, tag.notes.self_closing);
        }
        return leave_out;
    }

    // Where the whitespace from `at` on ends, looked at up to one byte past kMostHeldRun.
    size_t SpacesAfter(size_t at) const {
        const size_t most = std::min(n_, at + kMostHeldRun + 1);
        size_t k = at;
        while (k < most && IsSpace(s_[k])) ++k;
        return k;
    }

    // Whether a bare html or head start tag ending at `at` goes: where an element's start tag
    // follows (whitespace between goes before the body), the parser makes the element itself
    // just before it.
    OrMore<bool> StartTagGoes(size_t at) {
        size_t k = at;
        if (!state_.keep_spaces) {
            k = SpacesAfter(at);
            if (k - at > kMostHeldRun) return false;  // too long to hold: the tag stays
        }
        if (n_ - k < 4 && !last_) return kNeedMoreText;
        return n_ - k >= 2 && s_[k] == '<' && IsAsciiLetter(s_[k + 1]);
    }

    // Whether the end tag of the current node, whose name is of that kind and ending at `at`,
    // goes. Only a few names' end tags ever may: for the others what follows is not read.
    OrMore<bool> EndTagGoes(const NameKind& kind, size_t at) {
        using namespace names;
        constexpr size_t kNeed = 14;  // "</" and the longest known name, and one byte more
        size_t k = at;
        const std::uint16_t id = kind.id;
        const bool root = id == kHtml || id == kBody || id == kHead;
        if (!root && (kind.flags & kEndMayGo) == 0) return false;
        if (id == kHead && state_.boundary && !state_.keep_spaces) {
            k = SpacesAfter(at);                      // whitespace here goes
            if (k - at > kMostHeldRun) return false;  // too long to hold: the tag stays
        }
        if (n_ - k < kNeed && !last_) return kNeedMoreText;
        if (root) {
            // html, head and body end where a comment does not follow (nor, after head,
            // whitespace that stays); body and html also at the end of the text.
            if (k == n_) return id != kHead;
            if (s_[k] == '<' && k + 1 < n_ && s_[k + 1] == '!') return false;
            return !(id == kHead && IsSpace(s_[k]));
        }
        return OpenElements(state_.open).MayLeaveOut(id, NextTagAt(k));
    }

    // The tag at k, if one starts there.
    NextTag NextTagAt(size_t k) const {
        NextTag next;
        if (k >= n_ || s_[k] != '<') return next;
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
        return next;
    }

    // After a tag: what follows it is decided by its name. Head content, and the html start
    // tag, keep the page before its body; any other tag starts or stands in the body.
    void TagEnded(bool end_tag, NameKind kind) {
        space_open_ = false;
        text_end_ = kNoText;
        if (state_.boundary) {
            state_.boundary = kind.role == Role::Head || (kind.role == Role::Root && !end_tag);
        }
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
        } else if (state_.verbatim > 0 && (kind.flags & kScope) != 0 && !end_tag) {
            // A pre's end tag inside a table (or the like) opened in it may find no pre in scope
            // and be ignored, and the text after it still shown as written: from here on all of
            // it is copied.
            state_.keep_spaces = true;
        }
    }

    // Inside an element whose contents are copied.
    Step RawStep() {
        if (state_.raw == kStyle && (!state_.xml_file || state_.svg_file)) return StyleStep();
        if (state_.raw == kScript && !state_.xml_file) return ScriptStep();
        return RawRun();
    }

    // Script data. Most scripts hold no "<!--": their first "</script" ends them, found a run
    // at a time; from a "<!--" on they are walked a byte at a time through the tokenizer's
    // escaped states.
    Step ScriptStep() {
        if (state_.script_text != InlineScript::Data) return ScriptText();
        if (state_.script == ScriptData::Data) {
            const size_t start = i_;
            const size_t out_start = out_;
            i_ = Runs::Raw(s_, n_, i_, 's', d_, out_);
            // A "<!" or "<!-" at the end may begin a "<!--": it waits for what follows.
            size_t escape = EscapeStart(s_, start, i_);
            if (escape == i_ && i_ == n_ && !last_) {
                for (size_t k = n_ > start + 3 ? n_ - 3 : start; k < n_; ++k) {
                    if (s_[k] == '<') {
                        escape = k;
                        break;
                    }
                }
            }
            if (escape == i_) return i_ == n_ ? kTaken : RawEnd();
            out_ = out_start + (escape - start);
            i_ = escape;
        }
        const ScriptStop stop = WalkScript(s_, n_, i_, last_, state_.script);
        Copy(i_, stop.at);
        i_ = stop.at;
        if (stop.ended) {
            state_.script = ScriptData::Data;
            state_.mode = SafeState::Mode::Markup;  // the end tag is read as a tag
            return kTaken;
        }
        return i_ == n_ ? kTaken : kNeedMoreText;
    }

    // A script's text read as JavaScript or JSON: held back up to the end tag that ends it and
    // filtered whole. One never ended, or longer than kMostHeldScript, is copied as it is.
    Step ScriptText() {
        ScriptData walk = ScriptData::Data;
        const ScriptStop stop = WalkScript(s_, n_, i_, last_, walk);
        const size_t length = stop.at - i_;  // the text is at least this long
        if (length > kMostHeldScript || (!stop.ended && last_)) {
            state_.script_text = InlineScript::Data;
            return kTaken;
        }
        if (!stop.ended) return kNeedMoreText;
        out_ += FilterInlineScript(state_.script_text, s_ + i_, length, d_ + out_).written;
        text_end_ = kNoText;
        i_ = stop.at;
        state_.script_text = InlineScript::Data;
        state_.mode = SafeState::Mode::Markup;  // the end tag is read as a tag
        return kTaken;
    }

    Step RawRun() {
        i_ = Runs::Raw(s_, n_, i_, kRawElements[state_.raw].name[0], d_, out_);
        if (i_ == n_) return kTaken;
        return RawEnd();
    }

    // At a "</" and the first letter of the raw element's name: its end tag, or a '<' of its
    // contents.
    Step RawEnd() {
        const size_t available = n_ - i_;
        if (available < kLookAhead && !last_) return kNeedMoreText;
        const char* p = s_ + i_;
        const RawElement& element = kRawElements[state_.raw];
        const size_t end = 2 + element.length;
        if (available >= 2 && p[1] == '/' && state_.raw != kPlaintext &&
            StartsNoCase(p + 2, available - 2, element.name, element.length) &&
            (end == available || IsSpace(p[end]) || p[end] == '/' || p[end] == '>')) {
            state_.mode = SafeState::Mode::Markup;  // the end tag is read as a tag
            return kTaken;
        }
        Emit('<');
        ++i_;
        return kTaken;
    }

    // Where a style element's contents end: at its end tag, or n_ when it has none.
    OrMore<size_t> StyleEnd() const {
        size_t end = i_;
        for (;;) {
            end = Runs::FindPair(s_, n_, end, '<', '/');
            if (end >= n_ || n_ - end < 8) {
                if (!last_) return kNeedMoreText;
                return n_;
            }
            const char after = s_[end + 7];
            if (StartsNoCase(s_ + end + 2, 5, "style", 5) &&
                (IsSpace(after) || after == '/' || after == '>')) {
                return end;
            }
            ++end;
        }
    }

    // A style element's contents, whole: a style sheet of their own, filtered as one, and read
    // for rules that keep whitespace. Left as they are when the element is not closed, and in
    // an SVG image where XML would read them otherwise than a style sheet's bytes (SvgSheet).
    Step StyleStep() {
        const OrMore<size_t> found = StyleEnd();
        if (!found) return kNeedMoreText;
        const size_t end = *found;
        const size_t from = out_;
        if (end == n_) {
            Copy(i_, end);
            if (!state_.keep_spaces) state_.keep_spaces = KeepsWhitespace(d_ + from, out_ - from);
        } else {
            const SheetText sheet =
                state_.svg_file ? SvgSheet(s_, i_, end) : SheetText{i_, end, 0, true};
            char* const css_out = d_ + out_ + sheet.opener;
            size_t written = 0;
            if (sheet.readable && sheet.begin != sheet.end) {
                SafeState css;
                written = FilterCssWith<Runs>(s_ + sheet.begin, sheet.end - sheet.begin, css_out,
                                              css, true)
                              .written;
            }
            const char* rules = css_out;
            if (!sheet.readable || (state_.svg_file && !FitsXml(css_out, written))) {
                Copy(i_, end);
                rules = d_ + from;
                written = out_ - from;
            } else {
                WrapSheet(sheet, written);
            }
            if (!state_.keep_spaces) {
                state_.keep_spaces = SheetKeepsWhitespace(rules, written, state_.keepers);
            }
        }
        i_ = end;
        if (end != n_) state_.mode = SafeState::Mode::Markup;  // the end tag is read as a tag
        return kTaken;
    }

    // Writes the CDATA section's markers around the sheet written after its opener's room.
    void WrapSheet(const SheetText& sheet, size_t written) {
        if (sheet.opener != 0) std::memcpy(d_ + out_, kCdataOpen, sheet.opener);
        out_ += sheet.opener + written;
        if (sheet.opener != 0) {
            std::memcpy(d_ + out_, kCdataClose, 3);
            out_ += 3;
        }
        text_end_ = kNoText;
    }
};
template <typename Runs>
FilterResult FilterMarkupWith(const char* src, size_t n, char* dst, SafeState& state, bool last) {
    return MarkupMachine<Runs>(src, n, dst, state, last).Run();
}

}  // namespace
}  // namespace tersanova::kernels::safe
