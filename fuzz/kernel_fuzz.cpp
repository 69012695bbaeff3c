// Feeds the fuzzer's bytes to every kernel the processor runs and compares each result with the
// plain kernel's on the whole text: the markup filter (into a buffer of exactly the input's size,
// and in place), line-break normalisation (its length, the text into a buffer of its own, and to
// the start of the buffer holding the input) and the UTF-16 count of UTF-8. The first byte picks
// where the text is cut into pieces, which go through each operation one after another as a
// stream feeds them. Every kernel of the safe profile's family is held against its plain kernel
// the same way, whole and in those pieces. Buffers are exactly as long as needed, so the address
// sanitizer reports any read or write beyond them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/kernels.h"
#include "engine/line_breaks.h"
#include "engine/safe_filter.h"

namespace {

using namespace tersanova;

void Check(bool same) {
    if (!same) std::abort();
}

std::unique_ptr<char[]> Copy(const char* text, std::size_t n) {
    std::unique_ptr<char[]> copy(new char[n == 0 ? 1 : n]);
    if (n != 0) std::memcpy(copy.get(), text, n);
    return copy;
}

// Piece lengths drawn from a seed byte: 1 to 8 bytes, or up to 200, in a repeating pattern.
std::vector<std::size_t> PieceEnds(std::uint8_t seed, std::size_t n) {
    std::vector<std::size_t> ends;
    std::uint32_t state = seed * 2654435761u + 1;
    std::size_t at = 0;
    while (at < n) {
        state = state * 1103515245u + 12345u;
        const std::size_t step = (seed & 1) != 0 ? 1 + (state >> 16) % 8 : 1 + (state >> 16) % 200;
        at = std::min(n, at + step);
        ends.push_back(at);
    }
    if (ends.empty()) ends.push_back(0);
    return ends;
}

// Feeds the pieces to call(src, n, last) -> consumed, each call's bytes in a buffer of their
// own; the bytes a call leaves (never more than max_left) come again in the next.
template <typename Call>
void Feed(const char* in, const std::vector<std::size_t>& ends, std::size_t max_left, Call call) {
    std::string pending;
    std::size_t from = 0;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        pending.append(in + from, ends[k] - from);
        from = ends[k];
        const bool last = k + 1 == ends.size();
        const std::unique_ptr<char[]> piece = Copy(pending.data(), pending.size());
        const std::size_t consumed = call(piece.get(), pending.size(), last);
        Check(consumed <= pending.size() && pending.size() - consumed <= (last ? 0 : max_left));
        pending.erase(0, consumed);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t seed = data[0];
    const std::size_t n = size - 1;
    const std::unique_ptr<char[]> input = Copy(reinterpret_cast<const char*>(data + 1), n);
    const char* in = input.get();
    const std::vector<std::size_t> ends = PieceEnds(seed, n);

    const Kernel& plain = PlainKernel();
    std::unique_ptr<char[]> expected(new char[n == 0 ? 1 : n]);
    MarkupFilterState plain_state;
    const std::size_t expected_length =
        plain.filter_markup(in, n, expected.get(), plain_state, true).written;
    const std::size_t normal_length = plain.normalised_length(in, n, true).written;
    std::unique_ptr<char[]> normal(new char[normal_length == 0 ? 1 : normal_length]);
    plain.normalise_line_breaks(in, n, normal.get(), true);
    const std::int64_t units = plain.utf16_units_of_utf8(in, n, true).units;

    for (const Kernel* kernel : SupportedKernels()) {
        std::unique_ptr<char[]> out(new char[n == 0 ? 1 : n]);
        MarkupFilterState state;
        const FilterResult whole = kernel->filter_markup(in, n, out.get(), state, true);
        Check(whole.consumed == n && whole.written == expected_length &&
              std::memcmp(out.get(), expected.get(), expected_length) == 0);

        std::unique_ptr<char[]> in_place = Copy(in, n);
        state = MarkupFilterState{};
        Check(kernel->filter_markup(in_place.get(), n, in_place.get(), state, true).written ==
                  expected_length &&
              std::memcmp(in_place.get(), expected.get(), expected_length) == 0);

        std::string streamed;
        state = MarkupFilterState{};
        Feed(in, ends, kMaxUnconsumed, [&](char* src, std::size_t length, bool last) {
            // Filtered in place, as the stream does.
            const FilterResult r = kernel->filter_markup(src, length, src, state, last);
            streamed.append(src, r.written);
            return r.consumed;
        });
        Check(streamed.size() == expected_length &&
              std::memcmp(streamed.data(), expected.get(), expected_length) == 0);

        Check(kernel->normalised_length(in, n, true).written == normal_length);
        std::unique_ptr<char[]> normalised(new char[normal_length == 0 ? 1 : normal_length]);
        Check(kernel->normalise_line_breaks(in, n, normalised.get(), true).written ==
                  normal_length &&
              std::memcmp(normalised.get(), normal.get(), normal_length) == 0);

        // In place: the input at the end of a buffer, normalised to its start.
        const std::size_t room = normal_length + kNormaliseInPlaceGap;
        std::unique_ptr<char[]> shared(new char[room]);
        std::memcpy(shared.get() + room - n, in, n);
        Check(
            kernel->normalise_line_breaks(shared.get() + room - n, n, shared.get(), true).written ==
                normal_length &&
            std::memcmp(shared.get(), normal.get(), normal_length) == 0);

        std::size_t length_in_pieces = 0;
        std::string normalised_in_pieces;
        Feed(in, ends, 1, [&](char* src, std::size_t length, bool last) {
            const FilterResult counted = kernel->normalised_length(src, length, last);
            std::unique_ptr<char[]> piece_out(new char[2 * length + 1]);
            const FilterResult r =
                kernel->normalise_line_breaks(src, length, piece_out.get(), last);
            Check(counted.consumed == r.consumed && counted.written == r.written);
            length_in_pieces += r.written;
            normalised_in_pieces.append(piece_out.get(), r.written);
            return r.consumed;
        });
        Check(length_in_pieces == normal_length &&
              std::memcmp(normalised_in_pieces.data(), normal.get(), normal_length) == 0);

        Check(kernel->utf16_units_of_utf8(in, n, true).units == units);
        std::int64_t units_in_pieces = 0;
        Feed(in, ends, kMaxUnconsumed, [&](char* src, std::size_t length, bool last) {
            const CountResult r = kernel->utf16_units_of_utf8(src, length, last);
            units_in_pieces += r.units;
            return r.consumed;
        });
        Check(units_in_pieces == units);
    }

    // The safe filters never write into their input, and may leave a whole unfinished tag or
    // comment for the next piece.
    const auto safe_whole = [&](SafeFilterFunction filter) {
        std::unique_ptr<char[]> out(new char[n == 0 ? 1 : n]);
        SafeState state;
        const FilterResult r = filter(in, n, out.get(), state, true);
        Check(r.consumed == n && r.written <= n);
        return std::string(out.get(), r.written);
    };
    for (const SafeFilterFunction reference : {SafeMarkupReference, SafeCssReference}) {
        const std::string expected_safe = safe_whole(reference);
        for (const Kernel* kernel : SupportedKernels()) {
            const SafeFilterFunction filter =
                reference == SafeMarkupReference ? kernel->safe->markup : kernel->safe->css;
            Check(safe_whole(filter) == expected_safe);
            std::string pieces;
            SafeState state;
            Feed(in, ends, n, [&](char* src, std::size_t length, bool last) {
                std::unique_ptr<char[]> out(new char[length == 0 ? 1 : length]);
                const FilterResult r = filter(src, length, out.get(), state, last);
                Check(r.written <= r.consumed);
                pieces.append(out.get(), r.written);
                return r.consumed;
            });
            Check(pieces == expected_safe);
        }
    }
    return 0;
}
