#pragma once

#include <cstdint>

// What the code engines, the results tester and the memory editor need of the emulated RAM:
// offsets from its first byte, translated for the byte order, with no value bytes swapped.
// Offsets are 64-bit: in full-process mode they are process addresses, which lie above 4 GiB in
// a 64-bit emulator. Both return the count of bytes moved, 0 on any failure, and show nothing
// (they run on timers).
class RamIO {
  public:
    virtual ~RamIO() = default;
    virtual int ReadRAM(std::uint64_t address, void* buffer, std::uint32_t size,
                        std::uint32_t byteOrder) = 0;
    // Writes the first size (1, 2, 4 or 8) bytes of value, least significant first.
    virtual int WriteRAM(std::uint64_t address, std::uint64_t value, std::uint32_t size,
                         std::uint32_t byteOrder) = 0;
};
