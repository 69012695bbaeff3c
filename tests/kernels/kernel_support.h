// Helpers for running every kernel the processor supports against the plain definitions.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/kernels.h"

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

}  // namespace tersanova::testing
