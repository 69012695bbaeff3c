// The text holder: keeps one file's text, byte for byte, between load, compression and store.
#pragma once

#include <cstddef>
#include <utility>

#include "engine/text.h"

namespace tersanova {

class TextHolder {
public:
    // The longest text the holder takes: one whose size count still fits a 32-bit signed integer.
    static constexpr std::size_t kCapacity = 0x7FFFFFFE;

    // True when a text of this length fits the holder.
    static constexpr bool Fits(std::size_t length) { return length <= kCapacity; }

    TextHolder() = default;
    explicit TextHolder(Text initial) : text_(std::move(initial)) {}

    void Clear() { text_.clear(); }
    const Text& Read() const { return text_; }
    // The direct put: replaces the content exactly, with no line-break change.
    void Put(Text text) { text_ = std::move(text); }

private:
    Text text_;
};

}  // namespace tersanova
