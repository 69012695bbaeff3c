// What a compressed sibling the program wrote says of itself: the encoding and level it was made
// with, and the size and digest of the text it holds. Kept with the sibling (as the program's
// mark), it tells the program's own siblings from anyone else's, and whether one still matches
// its file: a sibling whose mark differs from what the file would get now is stale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wire/codecs.h"

namespace tersanova::wire {

// A text's size and digest, taken once for all of its siblings.
struct TextDigest {
    std::size_t size = 0;
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

TextDigest DigestOf(std::string_view text);

// The mark of a sibling made of a text with encoding.
std::string SiblingMarkFor(const Encoding& encoding, const TextDigest& digest);
inline std::string SiblingMarkFor(const Encoding& encoding, std::string_view text) {
    return SiblingMarkFor(encoding, DigestOf(text));
}

}  // namespace tersanova::wire
