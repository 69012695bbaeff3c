// Runs every safe kernel this processor supports over generated texts (corpus.h), whole and in the
// pieces a stream feeds, so that the build can compile the kernels with the profile of the run.
// It checks nothing: the kernels' tests do.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include "corpus.h"
#include "engine/kernels.h"
#include "engine/safe_filter.h"

namespace {

using tersanova::SafeFilterFunction;
using tersanova::SafeState;

// The text through the filter in pieces of `piece` bytes, each call given what the last left.
std::size_t InPieces(SafeFilterFunction filter, const std::string& text, std::size_t piece) {
    std::string out(text.size(), '\0');
    SafeState state;
    std::size_t at = 0;
    std::size_t written = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.size(), at + piece);
        const bool last = end == text.size();
        const tersanova::FilterResult r =
            filter(text.data() + at, end - at, out.data() + written, state, last);
        written += r.written;
        // A call that could take nothing gets a larger piece next time.
        at += r.consumed;
        if (r.consumed == 0 && !last) piece *= 2;
    }
    return written;
}

std::size_t Whole(SafeFilterFunction filter, const std::string& text) {
    std::string out(text.size(), '\0');
    SafeState state;
    return filter(text.data(), text.size(), out.data(), state, true).written;
}

}  // namespace

int main() {
    const std::string pages = tersanova::bench::DocumentationPages(12'000'000, 7);
    const std::string sheet = tersanova::bench::StyleSheet(2'000'000, 8);
    const std::string scripts = tersanova::bench::GeneratedScripts(4'000'000);
    std::size_t written = 0;
    for (const tersanova::Kernel* kernel : tersanova::SupportedKernels()) {
        const tersanova::SafeKernel& safe = *kernel->safe;
        written += Whole(safe.markup, pages);
        written += InPieces(safe.markup, pages, 256 * 1024);
        written += Whole(safe.css, sheet);
        std::string out(scripts.size(), '\0');
        written += safe.script(scripts.data(), scripts.size(), out.data(), {}).written;
    }
    std::printf("profiled the safe kernels over %zu bytes written\n", written);
    return 0;
}
