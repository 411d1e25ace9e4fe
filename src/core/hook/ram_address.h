#pragma once

#include <cstdint>
#include <optional>

// Byte order 1 keeps a big-endian console's RAM as little-endian 32-bit words: a byte sits at
// its address XOR 3, a halfword at XOR 2. Every other case is left as it is. Only the two lowest
// bits change, so a 64-bit address keeps its upper half.
std::uint64_t FlipAddress(std::uint64_t address, std::uint32_t size, std::uint32_t byteOrder);

// The prefix that turns a RAM offset into the console's own address (offset | prefix) and back
// (address & ~prefix).
std::uint32_t GetSystemAddressMask(std::uint32_t system, int size);

// The RAM offset of a console address under any of the console's prefixes, whatever the value
// size: a PlayStation byte's 3xxxxxxx names the same RAM as its 80xxxxxx and A0xxxxxx. nullopt
// for an address under none of them; a console without a prefix (PC, PS2) takes any address as
// its offset.
std::optional<std::uint64_t> ConsoleAddressOffset(std::uint32_t system, std::uint64_t address);

// The RAM Size (highest offset) of a console's RAM: 8 MiB for the N64, 2 MiB for the PlayStation,
// 32 MiB for the PS2, 256 KiB of GBA WRAM, 32 KiB of IRAM, 4 MiB for the DS; 0 for PC, which has
// none of its own.
std::uint32_t SystemRamSize(std::uint32_t system);
