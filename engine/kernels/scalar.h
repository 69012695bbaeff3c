// Byte-at-a-time pieces the vector kernels share: they finish a text where the blocks stop, with
// the state the blocks leave behind. Each follows the plain definition step for step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tersanova::kernels {

// The markup filter from position i on, with the comment flag as the bytes before i left it.
inline std::size_t FilterFrom(const char* src, std::size_t n, std::size_t i, bool in_comment,
                              char* dst, std::size_t out) {
    while (i < n) {
        const std::size_t left = n - i;
        if (left >= 4 && std::memcmp(src + i, "<!--", 4) == 0) {
            in_comment = true;
        }
        if (left >= 3 && std::memcmp(src + i, "-->", 3) == 0) {
            in_comment = false;
            i += 3;
            continue;
        }
        const char c = src[i];
        if (in_comment || (c == ' ' && left >= 2 && src[i + 1] == ' ') || c == '\n' || c == '\t' ||
            c == '\r') {
            ++i;
            continue;
        }
        dst[out++] = c;
        ++i;
    }
    return out;
}

// Line breaks from position i on; after_cr tells that the byte before i is a CR, so an LF at i
// is the second byte of its pair. Returns the number of bytes the normalisation adds.
inline std::size_t LoneBreaksFrom(const char* src, std::size_t n, std::size_t i, bool after_cr) {
    std::size_t added = 0;
    if (after_cr && i < n && src[i] == '\n') ++i;
    while (i < n) {
        const char c = src[i];
        if (c == '\r') {
            if (i + 1 < n && src[i + 1] == '\n') {
                i += 2;
                continue;
            }
            ++added;
        } else if (c == '\n') {
            ++added;
        }
        ++i;
    }
    return added;
}

// Writes the normalised bytes from position i on at dst + out; returns the new output length.
inline std::size_t NormaliseFrom(const char* src, std::size_t n, std::size_t i, bool after_cr,
                                 char* dst, std::size_t out) {
    if (after_cr && i < n && src[i] == '\n') dst[out++] = src[i++];
    while (i < n) {
        const char c = src[i];
        if (c == '\r' || c == '\n') {
            dst[out++] = '\r';
            dst[out++] = '\n';
            i += (c == '\r' && i + 1 < n && src[i + 1] == '\n') ? 2 : 1;
        } else {
            dst[out++] = c;
            ++i;
        }
    }
    return out;
}

// One step of the UTF-8 count at a byte of 0x80 or more: a well-formed sequence or one invalid
// byte. Adds its UTF-16 units and returns the position after it.
inline std::size_t Utf8StepAt(const unsigned char* s, std::size_t length, std::size_t i,
                              std::int64_t& units) {
    const unsigned char b = s[i];
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    }
    bool ok = need != 0 && length - i > need;
    for (std::size_t k = 1; ok && k <= need; ++k) {
        const unsigned char c = s[i + k];
        ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
    }
    if (!ok) {
        ++units;
        return i + 1;
    }
    units += need == 3 ? 2 : 1;
    return i + need + 1;
}

// Shuffle indices that gather the kept bytes of an 8-byte group to its front, by keep mask.
struct PackTable {
    std::uint64_t indices[256];
};

constexpr PackTable MakePackTable() {
    PackTable table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        std::uint64_t packed = 0;
        unsigned slot = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((mask >> bit) & 1u) {
                packed |= std::uint64_t{bit} << (8 * slot++);
            }
        }
        table.indices[mask] = packed;
    }
    return table;
}

inline constexpr PackTable kPack = MakePackTable();

}  // namespace tersanova::kernels
