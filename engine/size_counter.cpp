#include "engine/size_counter.h"

#include <algorithm>
#include <cstring>

#include "engine/line_breaks.h"
#include "engine/size_count.h"
#include "engine/utf8.h"

namespace tersanova {

namespace {

// The length of the UTF-8 sequence that a lead byte starts, or 0 when it starts none.
std::size_t Utf8LengthOfLead(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// True when the bytes begin a well-formed UTF-8 sequence that they are too short to hold whole.
bool IsCutUtf8Sequence(std::string_view bytes) {
    if (bytes.empty()) return false;
    const std::size_t length = Utf8LengthOfLead(static_cast<unsigned char>(bytes[0]));
    if (length <= bytes.size()) return false;
    // Padded with continuation bytes to full length, the sequence is well formed.
    std::string padded(bytes);
    padded.resize(length, '\x80');
    if (bytes.size() == 1) {
        // The second byte's allowed range depends on the lead: try both of its ends.
        padded[1] = '\x80';
        if (Utf8SequenceLength(padded) == length) return true;
        padded[1] = '\xBF';
    }
    return Utf8SequenceLength(padded) == length;
}

// Where a cut sequence at the end of the bytes starts (bytes.size() when none does). No
// sequence can run across a lead byte, so counting stops there in step with the whole text.
std::size_t CutUtf8Start(std::string_view bytes) {
    const std::size_t n = bytes.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, n); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[n - back]);
        if (byte >= 0x80 && byte <= 0xBF) continue;  // a continuation byte: look further back
        return IsCutUtf8Sequence(bytes.substr(n - back)) ? n - back : n;
    }
    return n;
}

}  // namespace

void SizeCounter::Add(std::string_view piece) {
    if (ended_) return;
    if (const void* nul = std::memchr(piece.data(), 0, piece.size())) {
        AddWhole(piece.substr(
            0, static_cast<std::size_t>(static_cast<const char*>(nul) - piece.data())));
        units_ += CarriedUnits();
        carried_.clear();
        ended_ = true;
        return;
    }
    AddWhole(piece);
}

void SizeCounter::AddWhole(std::string_view piece) {
    switch (charset_.Kind()) {
        case CharsetKind::SingleByte:
            units_ += static_cast<std::int64_t>(piece.size());
            return;
        case CharsetKind::Utf8: {
            if (!carried_.empty()) {
                // Joins the carried bytes with enough of the piece to finish their sequence.
                std::string joined = carried_;
                joined.append(piece.substr(0, 3));
                const std::size_t length = Utf8SequenceLength(joined);
                if (length > 0) {
                    units_ += length == 4 ? 2 : 1;
                    piece.remove_prefix(length - carried_.size());
                    carried_.clear();
                } else if (IsCutUtf8Sequence(joined)) {
                    carried_ = std::move(joined);  // the piece was too short to finish it
                    return;
                } else {
                    // A broken sequence: its lead and continuation bytes count one each.
                    units_ += static_cast<std::int64_t>(carried_.size());
                    carried_.clear();
                }
            }
            const std::size_t cut = CutUtf8Start(piece);
            units_ += Utf16UnitsOfUtf8(piece.data(), cut);
            carried_.assign(piece.substr(cut));
            return;
        }
        case CharsetKind::DoubleByte: {
            std::string joined = carried_;
            joined.append(piece);
            std::size_t stop = 0;
            units_ += charset_.CountDoubleByteUnitsBeforeCut(joined.data(), joined.size(), stop);
            carried_.assign(joined, stop);
            return;
        }
    }
}

std::int64_t SizeCounter::CarriedUnits() const { return SizeUnits(carried_, charset_); }

std::int32_t SizeCounter::Count() const { return SizeCountOfUnits(units_ + CarriedUnits()); }

void LineBreakGrowth::Add(std::string_view piece) {
    if (piece.empty()) return;
    if (charset_.Kind() != CharsetKind::DoubleByte) {
        // Each piece by itself; a CR LF pair cut in two counted as two lone breaks, one more each.
        added_ += NormalisedLength(piece.data(), piece.size(), charset_) - piece.size();
        if (after_cr_ && piece.front() == '\n') added_ -= 2;
        after_cr_ = piece.back() == '\r';
        return;
    }
    for (const char c : piece) {
        if (lead_pending_) {
            lead_pending_ = false;  // taken with its lead byte, never a break
            continue;
        }
        const bool ends_pair = after_cr_ && c == '\n';
        after_cr_ = false;
        if (ends_pair) {
            added_ -= 1;  // the CR counted one more; the pair keeps its length
        } else if (c == '\r') {
            added_ += 1;
            after_cr_ = true;
        } else if (c == '\n') {
            added_ += 1;
        } else if (charset_.IsLeadByte(static_cast<unsigned char>(c))) {
            lead_pending_ = true;
        }
    }
}

}  // namespace tersanova
