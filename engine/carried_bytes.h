// The few bytes a resumable operation (see resumable.h) leaves unconsumed at the end of a piece,
// kept for the next piece, for callers whose pieces do not lie one after another in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/resumable.h"

namespace tersanova {

class CarriedBytes {
  public:
    // Hands the carried bytes and the piece to step(const char* p, std::size_t n, bool last),
    // which returns how many of its n bytes it consumed, and keeps what it leaves.
    template <typename Step>
    void Feed(std::string_view piece, Step step) {
        if (count_ > 0) {
            // The carried bytes with enough of the piece that the step gets past them.
            constexpr std::size_t kJoined = 2 * kMaxUnconsumed + 2;
            char joined[kMaxUnconsumed + kJoined];
            const std::size_t take = std::min(piece.size(), kJoined);
            std::memcpy(joined, bytes_, count_);
            std::memcpy(joined + count_, piece.data(), take);
            const std::size_t total = count_ + take;
            const std::size_t consumed = step(joined, total, false);
            if (take == piece.size()) {
                Keep(joined + consumed, total - consumed);
                return;
            }
            piece.remove_prefix(consumed - count_);  // never negative: see kJoined
            count_ = 0;
        }
        const std::size_t consumed = step(piece.data(), piece.size(), false);
        Keep(piece.data() + consumed, piece.size() - consumed);
    }

    // The text ends: the carried bytes go to the step as the last piece.
    template <typename Step>
    void Finish(Step step) {
        step(bytes_, count_, true);
        count_ = 0;
    }

    std::string_view Bytes() const { return {bytes_, count_}; }

  private:
    void Keep(const char* data, std::size_t count) {
        std::memmove(bytes_, data, count);
        count_ = count;
    }

    char bytes_[kMaxUnconsumed] = {};
    std::size_t count_ = 0;
};

}  // namespace tersanova
