// The text holder: keeps one file's text, byte for byte, between load, compression and store.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "engine/text.h"
#include "files/file_identity.h"

namespace tersanova {

class TextHolder {
  public:
    // The longest text the holder takes: one whose size count still fits a 32-bit signed integer.
    static constexpr std::size_t kCapacity = 0x7FFFFFFE;

    // True when a text of this length fits the holder.
    static constexpr bool Fits(std::size_t length) { return length <= kCapacity; }

    TextHolder() = default;
    explicit TextHolder(Text initial) : text_(std::move(initial)) {}

    // Empties the holder; it then holds no file's text either.
    void Clear() {
        text_.clear();
        source_.reset();
    }
    const Text& Read() const { return text_; }
    // The direct put: replaces the content exactly, with no line-break change.
    void Put(Text text) { text_ = std::move(text); }
    // Hands the content over and leaves the holder empty, so that it can be worked on in its own
    // memory (the filter never lengthens a text) and put back.
    Text Take() { return std::exchange(text_, Text()); }

    // The file the content was loaded from, as it stood when loaded; none for a content that
    // came from elsewhere. A store over a file checks that the file is still this one.
    const std::optional<FileIdentity>& Source() const { return source_; }
    void SetSource(std::optional<FileIdentity> source) { source_ = source; }

  private:
    Text text_;
    std::optional<FileIdentity> source_;
};

}  // namespace tersanova
