#include "engine/large_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tersanova {

void AdviseHugePages(void* data, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)size;
#endif
}

void GrowingBytes::Grow(std::size_t size, std::size_t keep) {
    if (size <= size_) return;
    auto bytes = std::make_unique_for_overwrite<char[]>(size);
    if (size >= kLargeTextBytes) AdviseHugePages(bytes.get(), size);
    keep = std::min(keep, size_);
    if (keep > 0) std::memcpy(bytes.get(), bytes_.get(), keep);
    bytes_ = std::move(bytes);
    size_ = size;
}

Text LargeText(std::size_t length) {
    Text text;
    if (length >= kLargeTextBytes) {
        text.reserve(length);  // allocated, not yet touched
        AdviseHugePages(text.data(), text.capacity());
    }
    text.resize(length);
    return text;
}

}  // namespace tersanova
