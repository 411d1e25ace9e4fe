#pragma once

#include <cstdint>

// What the code engines, the results tester and the memory editor need of the emulated RAM:
// offsets from its first byte, translated for the byte order, with no value bytes swapped.
// Both return the count of bytes moved, 0 on any failure, and show nothing (they run on timers).
class RamIO {
  public:
    virtual ~RamIO() = default;
    virtual int ReadRAM(std::uint32_t address, void* buffer, std::uint32_t size,
                        std::uint32_t byteOrder) = 0;
    // Writes the first size (1, 2, 4 or 8) bytes of value, least significant first.
    virtual int WriteRAM(std::uint32_t address, std::uint64_t value, std::uint32_t size,
                         std::uint32_t byteOrder) = 0;
};
