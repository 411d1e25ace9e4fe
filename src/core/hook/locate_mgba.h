#pragma once

#include <cstdint>

#include "core/hook/ram_locate.h"

// mGBA's GBA core, any build: its struct GBA holds, one after another, the pointers to the BIOS,
// to one anonymous mapping of EWRAM (256 KiB) with IWRAM (32 KiB) straight after it, and to the
// loaded ROM. Those pointers are found in the process's writable memory and taken only when the
// RAM is mapped whole and the ROM pointer leads to a GBA cartridge header.
LocateOutcome LocateMgbaRam(ProcessMemory& memory, int pid, std::uint32_t gameSystem);
