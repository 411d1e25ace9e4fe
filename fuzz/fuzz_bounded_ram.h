/*
 * Emulated RAM for the fuzz targets: a zeroed buffer of limit + 1 bytes behind the RamIO read and
 * write calls, both of which go through Check and abort on any access it refuses.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/hook/ram_address.h"
#include "core/hook/ram_io.h"

// A small emulated RAM for running code engines under the fuzzer. The engines must keep every
// access inside [0, limit] and within their transfer budget; anything else aborts.
class BoundedRam : public RamIO {
  public:
    // Index limit is the last valid byte, so a limit of 0xFFF gives 4096 bytes.
    BoundedRam(std::uint32_t limit, std::uint64_t maxCalls)
        : bytes_(std::size_t{limit} + 1, 0), maxCalls_(maxCalls) {}

    int ReadRAM(std::uint64_t address, void* buffer, std::uint32_t size,
                std::uint32_t byteOrder) override {
        const std::uint64_t at = Check(address, size, byteOrder);
        std::memcpy(buffer, bytes_.data() + at, size);
        return static_cast<int>(size);
    }

    int WriteRAM(std::uint64_t address, std::uint64_t value, std::uint32_t size,
                 std::uint32_t byteOrder) override {
        const std::uint64_t at = Check(address, size, byteOrder);
        for (std::uint32_t k = 0; k < size; ++k) {
            // Stores value low byte first, starting at the checked address.
            bytes_[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
        }
        return static_cast<int>(size);
    }

  private:
    std::uint64_t Check(std::uint64_t address, std::uint32_t size, std::uint32_t byteOrder) {
        const std::uint64_t at = FlipAddress(address, size, byteOrder);
        // Both the mapped and the given range must end inside the buffer; with limit 0xFFF, 2
        // bytes at 0xFFE pass and 4 bytes abort.
        if (size == 0 || size > 8 || at + size > bytes_.size() ||
            address + std::uint64_t{size} > bytes_.size() || ++calls_ > maxCalls_) {
            std::abort();
        }
        return at;
    }

    std::vector<std::uint8_t> bytes_;
    std::uint64_t maxCalls_;
    // Rises only for accesses that passed the size and bounds tests.
    std::uint64_t calls_ = 0;
};
