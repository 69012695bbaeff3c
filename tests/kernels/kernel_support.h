// Helpers for running every kernel the processor supports against the plain definitions.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/kernels.h"
#include "engine/resumable.h"

namespace tersanova::testing {

inline std::vector<std::string> KernelNames() {
    std::vector<std::string> names;
    for (const Kernel* kernel : SupportedKernels()) names.emplace_back(kernel->name);
    return names;
}

inline const Kernel& KernelNamed(const std::string& name) {
    const Kernel* kernel = FindKernel(name);
    if (kernel == nullptr) throw std::logic_error("no kernel " + name);
    return *kernel;
}

// A stretch of memory followed by an inaccessible page: At(n) gives n bytes that end exactly
// where that page begins, so that reading or writing one byte past them stops the test.
class GuardedArena {
  public:
    explicit GuardedArena(std::size_t capacity = 1 << 18) {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        usable_ = (capacity + page_ - 1) / page_ * page_;
        void* base = mmap(nullptr, usable_ + page_, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<char*>(base);
        if (mprotect(base_ + usable_, page_, PROT_NONE) != 0) {
            throw std::runtime_error("mprotect failed");
        }
    }
    GuardedArena(const GuardedArena&) = delete;
    GuardedArena& operator=(const GuardedArena&) = delete;
    ~GuardedArena() { munmap(base_, usable_ + page_); }

    char* At(std::size_t size) {
        if (size > usable_) throw std::length_error("text too long for the arena");
        return base_ + usable_ - size;
    }
    // The text copied to the end of the arena.
    char* Put(std::string_view text) {
        char* p = At(text.size());
        if (!text.empty()) std::memcpy(p, text.data(), text.size());
        return p;
    }

  private:
    std::size_t page_ = 0;
    std::size_t usable_ = 0;
    char* base_ = nullptr;
};

// A text put together from pieces drawn with the given weights.
inline std::string RandomPieces(std::mt19937& rng, std::size_t length,
                                const std::vector<std::string_view>& pieces,
                                const std::vector<double>& weights) {
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    std::string text;
    while (text.size() < length) text += pieces[pick(rng)];
    text.resize(length);
    return text;
}

// Where to cut a text of n bytes into pieces: a few random points, and now and then a stretch cut
// into single bytes. Sorted, each between 0 and n.
inline std::vector<std::size_t> RandomCuts(std::mt19937& rng, std::size_t n) {
    std::vector<std::size_t> cuts;
    if (n == 0) return cuts;
    std::uniform_int_distribution<std::size_t> at(0, n);
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 6)(rng);
    for (std::size_t k = 0; k < count; ++k) cuts.push_back(at(rng));
    if (rng() % 4 == 0) {
        const std::size_t from = at(rng);
        for (std::size_t p = from; p < std::min(n, from + 12); ++p) cuts.push_back(p);
    }
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

// The pieces of a text cut at the given sorted points (empty pieces included).
inline std::vector<std::string_view> Pieces(std::string_view text,
                                            const std::vector<std::size_t>& cuts) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        pieces.push_back(text.substr(from, cut - from));
        from = cut;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

// Every way to cut a short text in two, and the text cut into single bytes.
inline std::vector<std::vector<std::size_t>> EveryCut(std::size_t n) {
    std::vector<std::vector<std::size_t>> ways;
    for (std::size_t at = 0; at <= n; ++at) ways.push_back({at});
    std::vector<std::size_t> bytes;
    for (std::size_t at = 1; at < n; ++at) bytes.push_back(at);
    ways.push_back(bytes);
    return ways;
}

// Feeds pieces to a resumable operation as a reader of a stream does: the bytes one call leaves
// unconsumed come again at the start of the next, and the last call says so. Each call sees its
// bytes end at an inaccessible page. call(src, n, last) returns the bytes consumed; the test
// fails when a call leaves more than max_unconsumed bytes, or any at the end.
template <typename Call>
void FeedPieces(const std::vector<std::string_view>& pieces, std::size_t max_unconsumed,
                Call call) {
    static GuardedArena arena;
    std::string pending;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        pending += pieces[k];
        const bool last = k + 1 == pieces.size();
        const char* src = arena.Put(pending);
        const std::size_t consumed = call(src, pending.size(), last);
        if (consumed > pending.size() || pending.size() - consumed > (last ? 0 : max_unconsumed)) {
            throw std::logic_error("consumed " + std::to_string(consumed) + " of " +
                                   std::to_string(pending.size()) + (last ? " at the end" : ""));
        }
        pending.erase(0, consumed);
    }
}

// The markup filter of a kernel over the pieces, output joined; written to a buffer that ends at
// an inaccessible page, or in place over the input.
inline std::string FilterPieces(const Kernel& kernel, const std::vector<std::string_view>& pieces,
                                bool in_place = false) {
    static GuardedArena target;
    std::string out;
    MarkupFilterState state;
    FeedPieces(pieces, kMaxUnconsumed, [&](const char* src, std::size_t n, bool last) {
        char* dst = in_place ? const_cast<char*>(src) : target.At(n);
        const FilterResult r = kernel.filter_markup(src, n, dst, state, last);
        out.append(dst, r.written);
        return r.consumed;
    });
    return out;
}

}  // namespace tersanova::testing
