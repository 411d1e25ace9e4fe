#pragma once

#include <cstdint>

// Byte order 1 keeps a big-endian console's RAM as little-endian 32-bit words: a byte sits at
// its address XOR 3, a halfword at XOR 2. Every other case is left as it is. Only the two lowest
// bits change, so a 64-bit address keeps its upper half.
std::uint64_t FlipAddress(std::uint64_t address, std::uint32_t size, std::uint32_t byteOrder);

// The prefix that turns a RAM offset into the console's own address (offset | prefix) and back
// (address & ~prefix).
std::uint32_t GetSystemAddressMask(std::uint32_t system, int size);
