/*
 * Carries out CheatRam's bounded accesses. inside() tests a span against the window both at its
 * given address and at the address FlipAddress gives. read() and write() refuse a bad width, a
 * spent budget or an outside span before they count a transfer and call RamIO. read() then builds
 * its value little-endian from the returned bytes.
 */
#include "core/cheats/cheat_ram.h"

#include "core/hook/ram_address.h"

namespace {

bool SpanInside(std::uint64_t address, std::uint32_t width, std::uint64_t limit) {
    // The test is written as width - 1 <= limit - address so that neither side can overflow. With
    // limit 0xFFFF and address 0xFFFE, width 2 ends exactly at limit and passes, while width 3
    // fails.
    return width > 0 && address <= limit && width - 1 <= limit - address;
}

}  // namespace

bool CheatRam::inside(std::uint64_t address, std::uint32_t width, std::uint32_t flip) const {
    if (!SpanInside(address, width, limit_) || address > 0xFFFFFFFFu) {
        return false;
    }
    const std::uint32_t flipped = FlipAddress(static_cast<std::uint32_t>(address), width, flip);
    return SpanInside(flipped, width, limit_);
}

bool CheatRam::read(std::uint64_t address, std::uint32_t width, std::uint32_t flip,
                    std::uint64_t& value) {
    if (width > 8 || spent() || !inside(address, width, flip)) {
        return false;
    }
    // The transfer is counted before RamIO is called, so an access that fails there still uses
    // budget.
    ++transfers_;
    std::uint8_t bytes[8] = {};
    if (ram_.ReadRAM(address, bytes, width, flip) != static_cast<int>(width)) {
        return false;
    }
    value = 0;
    for (std::uint32_t k = width; k-- > 0;) {
        value = (value << 8) | bytes[k];
    }
    return true;
}

bool CheatRam::write(std::uint64_t address, std::uint64_t value, std::uint32_t width,
                     std::uint32_t flip) {
    if ((width != 1 && width != 2 && width != 4 && width != 8) || spent() ||
        !inside(address, width, flip)) {
        return false;
    }
    ++transfers_;
    return ram_.WriteRAM(address, value, width, flip) == static_cast<int>(width);
}
