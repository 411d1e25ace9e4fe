#pragma once

#include <cstdint>

#include "hook/ram_io.h"

// The engines' only way to the emulated RAM. Every access must lie wholly inside the RAM window
// [0, limit], before and after the byte-order flip; anything else fails without reaching RamIO,
// so no code line, whatever its address, count or pointer, can touch memory outside the window.
// Addresses are 64-bit so that sums of fields never wrap back into the window.
class CheatRam {
  public:
    CheatRam(RamIO& ram, std::uint64_t limit) : ram_(ram), limit_(limit) {}

    // Reads width (1..8) bytes, the first read being the least significant.
    bool read(std::uint64_t address, std::uint32_t width, std::uint32_t flip, std::uint64_t& value);
    // Writes the width (1, 2, 4 or 8) low bytes of value, least significant first.
    bool write(std::uint64_t address, std::uint64_t value, std::uint32_t width, std::uint32_t flip);

    std::uint64_t limit() const { return limit_; }
    // True when an access of width bytes at address stays inside the window.
    bool inside(std::uint64_t address, std::uint32_t width, std::uint32_t flip) const;

  private:
    RamIO& ram_;
    std::uint64_t limit_;
};
