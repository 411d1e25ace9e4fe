#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/hook/ram_address.h"
#include "core/hook/ram_io.h"

// Emulated RAM in a vector, reached as the real RamIO reaches a process: addresses translated
// by FlipAddress, accesses that leave the vector refused with 0. Every write is recorded, so a
// test sees each one, including those the RAM refused.
class FakeRam : public RamIO {
  public:
    struct Write {
        std::uint64_t address;
        std::uint64_t value;
        std::uint32_t size;
        std::uint32_t byteOrder;
    };

    explicit FakeRam(std::size_t size) : bytes(size, 0) {}

    std::vector<std::uint8_t> bytes;
    std::vector<Write> writes;
    int ReadRAM(std::uint64_t address, void* buffer, std::uint32_t size,
                std::uint32_t byteOrder) override {
        const std::uint64_t at = FlipAddress(address, size, byteOrder);
        if (size == 0 || at + size > bytes.size()) {
            return 0;
        }
        std::memcpy(buffer, bytes.data() + at, size);
        return static_cast<int>(size);
    }

    int WriteRAM(std::uint64_t address, std::uint64_t value, std::uint32_t size,
                 std::uint32_t byteOrder) override {
        writes.push_back({address, value, size, byteOrder});
        const std::uint64_t at = FlipAddress(address, size, byteOrder);
        if (size == 0 || size > 8 || at + size > bytes.size()) {
            return 0;
        }
        for (std::uint32_t k = 0; k < size; ++k) {
            bytes[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
        }
        return static_cast<int>(size);
    }

    void poke(std::uint32_t at, const std::vector<std::uint8_t>& data) {
        std::memcpy(bytes.data() + at, data.data(), data.size());
    }
};
