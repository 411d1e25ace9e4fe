/*
 * Narrows the process's memory regions to the committed, writable ones that lie between 0x11000
 * and the highest application address. A region that starts below 0x11000 is clipped, and
 * unreadable regions are counted rather than returned.
 */
#include "core/hook/region_walk.h"

namespace {

constexpr std::uint64_t kWalkStart = 0x11000;
constexpr std::uint32_t kWritable = PROT_FLAG_READWRITE | PROT_FLAG_WRITECOPY |
                                    PROT_FLAG_EXECUTE_READWRITE | PROT_FLAG_EXECUTE_WRITECOPY;
constexpr std::uint32_t kExcluded = PROT_FLAG_NOACCESS | PROT_FLAG_READONLY | PROT_FLAG_EXECUTE |
                                    PROT_FLAG_EXECUTE_READ | PROT_FLAG_GUARD;

}  // namespace

bool IsWritableRegion(const MemoryRegion& region) {
    // One writable flag is enough, but any excluded flag, such as guard or read-only, rules the
    // region out.
    return region.State == MEM_STATE_COMMIT && (region.Protection & kWritable) != 0 &&
           (region.Protection & kExcluded) == 0;
}

RegionWalk WalkWritableRegions(ProcessMemory& memory, int pid) {
    RegionWalk walk;
    const auto regions = memory.regions(pid);
    if (!regions) {
        return walk;
    }
    for (const MemoryRegion& region : *regions) {
        const std::uint64_t end = region.Base + region.Size;
        // A region that ends at or below 0x11000, or starts at or above the highest application
        // address, is dropped entirely.
        if (end <= kWalkStart || region.Base >= HIGHEST_APP_ADDRESS || !IsWritableRegion(region)) {
            continue;
        }
        if (region.Unreadable) {
            ++walk.SkippedUnreadable;
            continue;
        }
        MemoryRegion taken = region;
        // Example: a region at 0x10000 of size 0x3000 becomes one at 0x11000 of size 0x2000.
        if (taken.Base < kWalkStart) {
            taken.Size = end - kWalkStart;
            taken.Base = kWalkStart;
        }
        walk.Regions.push_back(std::move(taken));
    }
    return walk;
}
