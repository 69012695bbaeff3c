// Memory for large texts. Touching fresh memory costs a page fault every 4 KB; a large buffer is
// advised for transparent huge pages before its first touch, which cuts those faults about 500
// times where the system allows huge pages on request.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/text.h"

namespace tersanova {

// Texts from this length on get their memory advised for huge pages.
inline constexpr std::size_t kLargeTextBytes = std::size_t{4} << 20;

// A text of `length` zero bytes, its memory advised for huge pages when it is large.
Text LargeText(std::size_t length);

// Bytes that grow on demand and are never cleared: what is written to them is all they hold.
// Large ones are advised for huge pages before their first touch.
class GrowingBytes {
  public:
    char* data() { return bytes_.get(); }
    std::size_t size() const { return size_; }
    // Room for at least `size` bytes, the first `keep` of the ones held kept.
    void Grow(std::size_t size, std::size_t keep);

  private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
};

// Advises the whole huge pages inside [data, data + size) for transparent huge pages. Call it
// before the memory is first touched; it is only a hint and never fails.
void AdviseHugePages(void* data, std::size_t size);

}  // namespace tersanova
