#include "wire/sibling_mark.h"

#include <xxhash.h>

#include <cinttypes>
#include <cstdio>

namespace tersanova::wire {

TextDigest DigestOf(std::string_view text) {
    const XXH128_hash_t digest = XXH3_128bits(text.data(), text.size());
    return {text.size(), static_cast<std::uint64_t>(digest.high64),
            static_cast<std::uint64_t>(digest.low64)};
}

std::string SiblingMarkFor(const Encoding& encoding, const TextDigest& digest) {
    char buffer[96];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*s %d %zu %016" PRIx64 "%016" PRIx64,
                                     static_cast<int>(NameOf(encoding.codec).size()),
                                     NameOf(encoding.codec).data(), encoding.level, digest.size,
                                     digest.high, digest.low);
    return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace tersanova::wire
