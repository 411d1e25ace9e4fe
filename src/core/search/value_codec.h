#pragma once

#include <cstdint>
#include <cstring>

// How a value of 1, 2, 4 or 8 bytes lies in a RAM image, by byte order:
//   0 "Little Endian (System)": the PC's order.
//   1 "Little Endian (Big Endian System)": a big-endian console's RAM kept as little-endian
//     32-bit words: a byte at p XOR 3, a halfword at p XOR 2, a word straight, and a 64-bit
//     value as two words, the one at the lower position being the high half.
//   2 "Big Endian": the console's order.
// Readers and writers share this one codec, so a value written back lands where it was read.

namespace codec {

inline std::uint64_t LoadLE(const std::uint8_t* p, unsigned size) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, size);  // x86-64 is little-endian
    return v;
}

inline std::uint64_t LoadBE(const std::uint8_t* p, unsigned size) {
    return __builtin_bswap64(LoadLE(p, size)) >> (64 - 8 * size);
}

// Where the bytes of a value at p start, and how they are read.
template <unsigned Size, unsigned Order>
inline std::uint64_t Load(const std::uint8_t* image, std::uint64_t p) {
    if constexpr (Order == 2) {
        return LoadBE(image + p, Size);
    } else if constexpr (Order == 1 && Size == 1) {
        return image[p ^ 3];
    } else if constexpr (Order == 1 && Size == 2) {
        return LoadLE(image + (p ^ 2), 2);
    } else if constexpr (Order == 1 && Size == 8) {
        return (LoadLE(image + p, 4) << 32) | LoadLE(image + p + 4, 4);
    } else {
        return LoadLE(image + p, Size);
    }
}

}  // namespace codec

// The value of size bytes at p in byte order; 0 for a size or order outside the sets. The image
// must hold the bytes the layout touches: p to p + size, rounded out to the enclosing word for
// order 1.
std::uint64_t LoadValue(const std::uint8_t* image, std::uint64_t p, unsigned size, unsigned order);
// Stores the low size bytes of value at p in byte order (the inverse of LoadValue).
bool StoreValue(std::uint8_t* image, std::uint64_t p, unsigned size, unsigned order,
                std::uint64_t value);

// The value to hand a RAM write that flips only addresses (as WriteRAM does), so that its bytes
// land in the layout LoadValue reads them from: byte order 2 swaps the value's bytes, and order
// 1 exchanges the two words of an 8-byte value.
std::uint64_t RamWriteValue(std::uint64_t value, unsigned size, unsigned order);
