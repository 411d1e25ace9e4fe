/*
 * Converts between emulated-RAM offsets and console addresses using each system's prefixes from
 * the systems table, and moves addresses for the word-swapped byte order. A compile-time check
 * over kSystems keeps every prefix inside the top byte and every RAM size below it. That check is
 * why masking off the top byte in ConsoleAddressOffset gives back the offset.
 */
#include "core/hook/ram_address.h"

#include "core/settings/systems.h"

std::uint64_t FlipAddress(std::uint64_t address, std::uint32_t size, std::uint32_t byteOrder) {
    if (byteOrder != BYTEORDER_LITTLE_BIG_SYS) {
        return address;
    }
    if (size == 1) {
        // Example: the byte at 0x1001 is stored at 0x1002; a halfword at 0x1000 is likewise at
        // 0x1002.
        return address ^ 3;
    }
    if (size == 2) {
        return address ^ 2;
    }
    return address;
}

std::uint32_t GetSystemAddressMask(std::uint32_t system, int size) {
    const SystemInfo* s = FindSystemInfo(system);
    // Sizes 0 and 1 take the byte prefix and larger sizes the word prefix; an unknown system gives
    // 0.
    return s == nullptr ? 0 : size <= 1 ? s->BytePrefix : s->Prefix;
}

namespace {

// A prefix takes the top byte of an address; the RAM of a console with a prefix lies below it.
constexpr std::uint32_t kPrefixBits = 0xFF000000;

constexpr bool PrefixesFitTheirByte() {
    for (const SystemInfo& s : kSystems) {
        for (const std::uint32_t prefix : {s.Prefix, s.BytePrefix, s.MirrorPrefix}) {
            // A system whose Prefix is 0 skips the check, whatever its other prefixes hold.
            if (s.Prefix != 0 && ((prefix & ~kPrefixBits) != 0 || (s.RamSize & kPrefixBits) != 0)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(PrefixesFitTheirByte());

}  // namespace

std::optional<std::uint64_t> ConsoleAddressOffset(std::uint32_t system, std::uint64_t address) {
    const SystemInfo* s = FindSystemInfo(system);
    if (s == nullptr || s->Prefix == 0) {
        return address;
    }
    if (address > 0xFFFFFFFFu) {
        return std::nullopt;
    }
    const std::uint64_t top = address & kPrefixBits;
    for (const std::uint32_t prefix : {s->Prefix, s->BytePrefix, s->MirrorPrefix}) {
        if (prefix != 0 && top == prefix) {
            return address & ~std::uint64_t{kPrefixBits};
        }
    }
    return std::nullopt;
}

std::uint32_t SystemRamSize(std::uint32_t system) {
    const SystemInfo* s = FindSystemInfo(system);
    return s == nullptr ? 0 : s->RamSize;
}
