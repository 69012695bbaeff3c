#include "engine/size_counter.h"

#include <cstring>

#include "engine/line_breaks.h"
#include "engine/size_count.h"

namespace tersanova {

std::size_t SizeCounter::CountStep(const char* p, std::size_t n, bool last) {
    const CountResult result = SizeUnitsPiece(p, n, charset_, last);
    units_ += result.units;
    return result.consumed;
}

void SizeCounter::Add(std::string_view piece) {
    if (ended_) return;
    if (const void* nul = std::memchr(piece.data(), 0, piece.size())) {
        AddWithoutNul(piece.substr(
            0, static_cast<std::size_t>(static_cast<const char*>(nul) - piece.data())));
        carried_.Finish(
            [this](const char* p, std::size_t n, bool last) { return CountStep(p, n, last); });
        ended_ = true;
        return;
    }
    AddWithoutNul(piece);
}

void SizeCounter::AddWithoutNul(std::string_view piece) {
    if (ended_) return;
    carried_.Feed(
        piece, [this](const char* p, std::size_t n, bool last) { return CountStep(p, n, last); });
}

std::int64_t SizeCounter::Units() const {
    const std::string_view rest = carried_.Bytes();
    return units_ + SizeUnitsPiece(rest.data(), rest.size(), charset_, true).units;
}

std::int32_t SizeCounter::Count() const { return SizeCountOfUnits(Units()); }

void LineBreakGrowth::Add(std::string_view piece) {
    carried_.Feed(piece, [this](const char* p, std::size_t n, bool last) {
        const FilterResult result = NormalisedLengthPiece(p, n, charset_, last);
        added_ += result.written - result.consumed;
        return result.consumed;
    });
}

std::size_t LineBreakGrowth::Added() const {
    const std::string_view rest = carried_.Bytes();
    const FilterResult result = NormalisedLengthPiece(rest.data(), rest.size(), charset_, true);
    return added_ + (result.written - result.consumed);
}

}  // namespace tersanova
