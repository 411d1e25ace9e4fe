#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Bit arrays: bit n lives in byte n / 8 at position n % 8, counted from the least significant
// bit. They run once per candidate in every search pass, so they stay inline and allocate nothing.
// The index is unsigned and 64-bit: a signed 32-bit index would reach before the array once a
// dump holds more than 2^31 candidates.

inline int SetBitFlag(std::uint8_t* bits, std::uint64_t n, int value) {
    const auto mask = static_cast<std::uint8_t>(1u << (n & 7));
    if (value) {
        bits[n >> 3] |= mask;
    } else {
        bits[n >> 3] &= static_cast<std::uint8_t>(~mask);
    }
    return 0;
}

inline int GetBitFlag(const std::uint8_t* bits, std::uint64_t n) {
    return (bits[n >> 3] >> (n & 7)) & 1;
}

inline std::uint64_t BitCount(std::uint64_t v) {
    return static_cast<std::uint64_t>(std::popcount(v));
}
