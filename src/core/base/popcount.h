#pragma once

#include <cstddef>
#include <cstdint>

// The set bits of a byte array. Uses the CPU's popcnt instruction where it has one, chosen when
// the program starts: the build targets plain x86-64, where std::popcount is a library call.
std::uint64_t CountSetBits(const std::uint8_t* data, std::size_t length);
