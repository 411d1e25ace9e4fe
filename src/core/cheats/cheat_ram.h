#pragma once

#include <cstdint>

#include "core/hook/ram_io.h"

// The engines' only way to the emulated RAM. Every access must lie wholly inside the RAM window
// [0, limit], before and after the byte-order flip; anything else fails without reaching RamIO,
// so no code line, whatever its address, count or pointer, can touch memory outside the window.
// Addresses are 64-bit so that sums of fields never wrap back into the window.
// A pass may make at most budget transfers: repeat counts in a database of 1000 codes could
// otherwise ask for billions of them and hold the timer for minutes.
class CheatRam {
  public:
    static constexpr std::uint64_t kPassBudget = 1u << 20;

    CheatRam(RamIO& ram, std::uint64_t limit, std::uint64_t budget = kPassBudget)
        : ram_(ram), limit_(limit), budget_(budget) {}

    // Reads width (1..8) bytes, the first read being the least significant.
    bool read(std::uint64_t address, std::uint32_t width, std::uint32_t flip, std::uint64_t& value);
    // Writes the width (1, 2, 4 or 8) low bytes of value, least significant first.
    bool write(std::uint64_t address, std::uint64_t value, std::uint32_t width, std::uint32_t flip);

    std::uint64_t limit() const { return limit_; }
    // True once the pass has used up its transfers; every access fails from then on.
    bool spent() const { return transfers_ >= budget_; }
    // True when an access of width bytes at address stays inside the window.
    bool inside(std::uint64_t address, std::uint32_t width, std::uint32_t flip) const;

  private:
    RamIO& ram_;
    std::uint64_t limit_;
    std::uint64_t budget_;
    std::uint64_t transfers_ = 0;
};
