// Byte classes found by one shuffle: a byte is in the class when it equals the entry of its low
// nibble (bytes of 0x80 and above shuffle to 0 and never match a non-zero entry; entry 0 holds a
// byte that is not in the class, or the class's member with that nibble). Each table is written
// once and repeated for every 128-bit lane of the widest register, so that each instruction set
// loads as many lanes as it needs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tersanova::kernels {

struct NibbleTable {
    alignas(64) std::uint8_t bytes[64];
};

constexpr NibbleTable InEveryLane(const std::uint8_t (&lane)[16]) {
    NibbleTable table{};
    for (std::size_t k = 0; k < 64; ++k) table.bytes[k] = lane[k % 16];
    return table;
}

// TAB, LF and CR.
inline constexpr NibbleTable kBreakNibbles =
    InEveryLane({1, 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0});
// Space, TAB, LF, FF and CR.
inline constexpr NibbleTable kSpaceNibbles =
    InEveryLane({' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, '\f', '\r', 0, 0});

}  // namespace tersanova::kernels
