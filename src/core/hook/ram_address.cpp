#include "core/hook/ram_address.h"

#include "core/settings/systems.h"

std::uint64_t FlipAddress(std::uint64_t address, std::uint32_t size, std::uint32_t byteOrder) {
    if (byteOrder != BYTEORDER_LITTLE_BIG_SYS) {
        return address;
    }
    if (size == 1) {
        return address ^ 3;
    }
    if (size == 2) {
        return address ^ 2;
    }
    return address;
}

std::uint32_t GetSystemAddressMask(std::uint32_t system, int size) {
    const SystemInfo* s = FindSystemInfo(system);
    return s == nullptr ? 0 : size <= 1 ? s->BytePrefix : s->Prefix;
}

std::uint32_t SystemRamSize(std::uint32_t system) {
    const SystemInfo* s = FindSystemInfo(system);
    return s == nullptr ? 0 : s->RamSize;
}
