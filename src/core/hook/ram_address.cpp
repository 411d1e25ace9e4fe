#include "core/hook/ram_address.h"

#include "core/settings/config.h"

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
    switch (system) {
        case SYSTEM_N64:
            return 0x80000000;
        case SYSTEM_PSX:
            return size <= 1 ? 0x30000000 : 0x80000000;
        case SYSTEM_GBA_WRAM:
            return 0x02000000;
        case SYSTEM_GBA_IRAM:
            return 0x03000000;
        case SYSTEM_NDS:
            return 0x02000000;
        default:
            return 0;
    }
}

std::uint32_t SystemRamSize(std::uint32_t system) {
    switch (system) {
        case SYSTEM_N64:
            return 0x7FFFFF;
        case SYSTEM_PSX:
            return 0x1FFFFF;
        case SYSTEM_PS2:
            return 0x1FFFFFF;
        case SYSTEM_GBA_WRAM:
            return 0x3FFFF;
        case SYSTEM_GBA_IRAM:
            return 0x7FFF;
        case SYSTEM_NDS:
            return 0x3FFFFF;
        default:
            return 0;
    }
}
