// What a compressed sibling the program wrote says of itself: the encoding and level it was made
// with, and the size and digest of the text it holds. Kept with the sibling (as the program's
// mark), it tells the program's own siblings from anyone else's, and whether one still matches
// its file: a sibling whose mark differs from what the file would get now is stale.
#pragma once

#include <string>
#include <string_view>

#include "wire/codecs.h"

namespace tersanova::wire {

// The mark of a sibling made of text with encoding.
std::string SiblingMarkFor(const Encoding& encoding, std::string_view text);

}  // namespace tersanova::wire
