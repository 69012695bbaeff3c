// Feeds the fuzzer's bytes to every kernel the processor runs and compares each result with the
// plain definitions: the markup filter (into a buffer of exactly the input's size, and in place),
// line-break normalisation (into a buffer of its own, and to the start of the buffer holding the
// input) and the UTF-16 count of UTF-8; and every kernel of the safe profile's family against its
// plain kernel, on the whole text and fed in two pieces cut where the first byte says. Buffers
// are exactly as long as needed, so the address sanitizer reports any read or write beyond them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <algorithm>

#include "engine/filter_markup.h"
#include "engine/kernels.h"
#include "engine/line_breaks.h"
#include "engine/safe_filter.h"
#include "engine/size_count.h"

namespace {

void Check(bool same) {
    if (!same) std::abort();
}

std::unique_ptr<char[]> Copy(const char* text, std::size_t n) {
    std::unique_ptr<char[]> copy(new char[n == 0 ? 1 : n]);
    if (n != 0) std::memcpy(copy.get(), text, n);
    return copy;
}

// The safe filter over the text in two pieces, the first ending at `cut`: the second call gets
// what the first left, with the rest after it. Each piece sits in a buffer of its own length.
std::string SafeInPieces(tersanova::SafeFilterFunction filter, const char* text, std::size_t n,
                         std::size_t cut) {
    std::string out;
    tersanova::SafeState state;
    std::size_t settled = 0;
    for (const std::size_t end : {cut, n}) {
        const bool last = end == n;
        const std::size_t length = std::max(end, settled) - settled;
        std::unique_ptr<char[]> piece = Copy(text + settled, length);
        std::unique_ptr<char[]> written(new char[length == 0 ? 1 : length]);
        const tersanova::FilterResult result =
            filter(piece.get(), length, written.get(), state, last);
        Check(result.consumed <= length && result.written <= result.consumed);
        out.append(written.get(), result.written);
        settled += result.consumed;
        if (last) Check(settled == n);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t n) {
    using namespace tersanova;
    const std::unique_ptr<char[]> input = Copy(reinterpret_cast<const char*>(data), n);
    const char* in = input.get();

    std::unique_ptr<char[]> expected(new char[n == 0 ? 1 : n]);
    const std::size_t expected_length = FilterMarkupReference(in, n, expected.get());
    const std::size_t normal_length = NormalisedLengthReference(in, n);
    std::unique_ptr<char[]> normal(new char[normal_length == 0 ? 1 : normal_length]);
    NormaliseLineBreaksReference(in, n, normal.get());
    const std::int64_t units = Utf16UnitsOfUtf8Reference(in, n);

    for (const Kernel* kernel : SupportedKernels()) {
        std::unique_ptr<char[]> out(new char[n == 0 ? 1 : n]);
        const std::size_t length = kernel->filter_markup(in, n, out.get());
        Check(length == expected_length && std::memcmp(out.get(), expected.get(), length) == 0);

        std::unique_ptr<char[]> in_place = Copy(in, n);
        Check(kernel->filter_markup(in_place.get(), n, in_place.get()) == expected_length &&
              std::memcmp(in_place.get(), expected.get(), expected_length) == 0);

        Check(kernel->normalised_length(in, n) == normal_length);
        std::unique_ptr<char[]> normalised(new char[normal_length == 0 ? 1 : normal_length]);
        Check(kernel->normalise_line_breaks(in, n, normalised.get()) == normal_length &&
              std::memcmp(normalised.get(), normal.get(), normal_length) == 0);

        // In place: the input at the end of a buffer, normalised to its start.
        const std::size_t room = normal_length + kNormaliseInPlaceGap;
        std::unique_ptr<char[]> shared(new char[room]);
        std::memcpy(shared.get() + room - n, in, n);
        Check(kernel->normalise_line_breaks(shared.get() + room - n, n, shared.get()) ==
                  normal_length &&
              std::memcmp(shared.get(), normal.get(), normal_length) == 0);

        Check(kernel->utf16_units_of_utf8(in, n) == units);
    }

    const std::size_t cut = n == 0 ? 0 : static_cast<unsigned char>(in[0]) % (n + 1);
    for (const SafeFilterFunction plain : {SafeMarkupReference, SafeCssReference}) {
        const std::string whole = SafeInPieces(plain, in, n, n);
        for (const SafeKernel* kernel : SupportedSafeKernels()) {
            const SafeFilterFunction filter =
                plain == SafeMarkupReference ? kernel->markup : kernel->css;
            Check(SafeInPieces(filter, in, n, n) == whole);
            Check(SafeInPieces(filter, in, n, cut) == whole);
        }
    }
    return 0;
}
