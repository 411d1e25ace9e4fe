#pragma once

#include <cstdint>
#include <vector>

#include "core/platform/process_memory.h"

struct RegionWalk {
    std::vector<MemoryRegion> Regions;  // committed, writable, non-guard, ascending
    int SkippedUnreadable = 0;          // device and kernel mappings that no read can reach
};

// The writable regions of a process from 0x11000 up to the highest application address. A
// failed query ends the walk with what it has.
RegionWalk WalkWritableRegions(ProcessMemory& memory, int pid);

// Writable mappings larger than this are reservations (a sanitizer's shadow, a whole guest
// address space), mostly never touched: a search for something the emulator allocated leaves
// them unread, or reading them would take hours and fill the target's page tables.
inline constexpr std::uint64_t kReservationSize = std::uint64_t{16} << 30;

// Whether a region passes the walk's protection test.
bool IsWritableRegion(const MemoryRegion& region);
