// Size counts of texts that are never held whole: a text handed over in pieces, and a loaded
// text counted from the file's bytes before their line breaks are normalised.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "system/charset.h"

namespace tersanova {

// Counts a text that comes in pieces: Count() equals SizeCount of all pieces joined. A character
// that a piece's end cuts short is carried over and counted with the bytes that follow it.
class SizeCounter {
public:
    explicit SizeCounter(const Charset& charset) : charset_(charset) {}

    void Add(std::string_view piece);

    // The size count of everything added so far, as if the text ended here.
    std::int32_t Count() const;

private:
    void AddWhole(std::string_view piece);
    std::int64_t CarriedUnits() const;

    const Charset& charset_;
    std::int64_t units_ = 0;
    std::string carried_;  // the start of a character cut by the last piece's end
    bool ended_ = false;   // a NUL byte came: nothing after it counts
};

// The size count of NormaliseLineBreaks(text) without making it, for a text without NUL bytes
// whose NormalisedLength is normalised_length: each byte that the normalisation adds is a CR or
// an LF, one unit in every charset.
std::int32_t NormalisedSizeCount(std::string_view text, std::size_t normalised_length,
                                 const Charset& charset);

}  // namespace tersanova
