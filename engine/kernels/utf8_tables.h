// Tables for checking UTF-8 many bytes at a time: three lookups, by the high and low nibble of the
// byte before and by the high nibble of the byte itself, each give the faults that pair of bytes
// could show; a fault present in all three is one. Where a lead two or three bytes back asks for
// a continuation, the only fault allowed is "a continuation after a continuation"; elsewhere none.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tersanova::kernels::utf8 {

inline constexpr std::uint8_t kTooShort = 1 << 0;  // a lead without enough continuations
inline constexpr std::uint8_t kTooLong = 1 << 1;   // a continuation after an ASCII byte
inline constexpr std::uint8_t kOverlong3 = 1 << 2;
inline constexpr std::uint8_t kTooLarge = 1 << 3;
inline constexpr std::uint8_t kSurrogate = 1 << 4;
inline constexpr std::uint8_t kOverlong2 = 1 << 5;
inline constexpr std::uint8_t kTooLarge1000 = 1 << 6;
inline constexpr std::uint8_t kOverlong4 = 1 << 6;
inline constexpr std::uint8_t kTwoConts = 1 << 7;  // a continuation after a continuation
inline constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

// By the high nibble of the byte before.
inline constexpr std::uint8_t kFirstHigh[16] = {kTooLong,
                                                kTooLong,
                                                kTooLong,
                                                kTooLong,
                                                kTooLong,
                                                kTooLong,
                                                kTooLong,
                                                kTooLong,
                                                kTwoConts,
                                                kTwoConts,
                                                kTwoConts,
                                                kTwoConts,
                                                kTooShort | kOverlong2,
                                                kTooShort,
                                                kTooShort | kOverlong3 | kSurrogate,
                                                kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};

// By the low nibble of the byte before.
inline constexpr std::uint8_t kFirstLow[16] = {kCarry | kOverlong3 | kOverlong2 | kOverlong4,
                                               kCarry | kOverlong2,
                                               kCarry,
                                               kCarry,
                                               kCarry | kTooLarge,
                                               kCarry | kTooLarge | kTooLarge1000,
                                               kCarry | kTooLarge | kTooLarge1000,
                                               kCarry | kTooLarge | kTooLarge1000,
                                               kCarry | kTooLarge | kTooLarge1000,
                                               kCarry | kTooLarge | kTooLarge1000,
                                               kCarry | kTooLarge | kTooLarge1000,
                                               kCarry | kTooLarge | kTooLarge1000,
                                               kCarry | kTooLarge | kTooLarge1000,
                                               kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
                                               kCarry | kTooLarge | kTooLarge1000,
                                               kCarry | kTooLarge | kTooLarge1000};

// By the high nibble of the byte itself.
inline constexpr std::uint8_t kSecondHigh[16] = {
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort};

// A table repeated in each 128-bit lane of a 512-bit register (the first half serves 256 bits).
struct LaneTable {
    alignas(64) std::uint8_t bytes[64];
};

constexpr LaneTable InEveryLane(const std::uint8_t (&table)[16]) {
    LaneTable lanes{};
    for (int k = 0; k < 64; ++k) lanes.bytes[k] = table[k % 16];
    return lanes;
}

inline constexpr LaneTable kFirstHighLanes = InEveryLane(kFirstHigh);
inline constexpr LaneTable kFirstLowLanes = InEveryLane(kFirstLow);
inline constexpr LaneTable kSecondHighLanes = InEveryLane(kSecondHigh);

// How many bytes at the end of a 64-byte block begin a character that the block cuts.
inline unsigned CutCharacter(const char* block) {
    const auto* b = reinterpret_cast<const unsigned char*>(block);
    return b[63] >= 0xC0 ? 1 : b[62] >= 0xE0 ? 2 : b[61] >= 0xF0 ? 3 : 0;
}

// Adds the UTF-16 units of the whole characters of a well-formed 64-byte block, given the bits
// of its continuation bytes and of its four-byte leads, and returns their length: a character cut
// by the end of the block is left for the next one.
inline std::size_t CountWholeCharacters(const char* block, std::uint64_t continuations,
                                        std::uint64_t four_bytes, std::int64_t& units) {
    const unsigned cut = CutCharacter(block);
    const std::uint64_t whole = ~std::uint64_t{0} >> cut;
    units +=
        __builtin_popcountll(~continuations & whole) + __builtin_popcountll(four_bytes & whole);
    return 64 - cut;
}

}  // namespace tersanova::kernels::utf8
