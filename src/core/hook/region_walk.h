#pragma once

#include <vector>

#include "core/platform/process_memory.h"

struct RegionWalk {
    std::vector<MemoryRegion> Regions;  // committed, writable, non-guard, ascending
    int SkippedUnreadable = 0;          // device and kernel mappings that no read can reach
};

// The writable regions of a process from 0x11000 up to the highest application address. A
// failed query ends the walk with what it has.
RegionWalk WalkWritableRegions(ProcessMemory& memory, int pid);

// Whether a region passes the walk's protection test.
bool IsWritableRegion(const MemoryRegion& region);
