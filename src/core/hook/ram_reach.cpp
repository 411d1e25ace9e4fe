/*
 * Checks at hook time that a preset's RAM start can be reached and has RamSize + 1 bytes mapped
 * from it. CheckRamReachable finds the base the way the preset describes it: by module pointer
 * path, 32-bit pointer or static start. It then measures the unbroken mapped span with
 * MappedBytesFrom, and turns each failure into a short phrase for a message.
 */
#include "core/hook/ram_reach.h"

#include <optional>
#include <vector>

#include "core/base/values.h"
#include "core/hook/modules.h"

std::uint64_t MappedBytesFrom(const std::vector<MemoryRegion>& regions, std::uint64_t address) {
    std::uint64_t at = address;
    for (const MemoryRegion& r : regions) {  // in address order, as the process lists them
        // Because regions arrive in address order, each region that holds at moves at to that
        // region's end, so touching regions join: from 0x1000, with regions [0x1000,0x2000) and
        // [0x2000,0x3000), the result is 0x2000.
        if (r.Base <= at && at < r.Base + r.Size) {
            at = r.Base + r.Size;
        }
    }
    return at - address;
}

std::string CheckRamReachable(ProcessMemory& memory, int pid, const Preset& p,
                              const PresetExt* ext) {
    const bool extended = ext != nullptr && ext->used() && StillExtended(p);
    if (p.HookType != HOOK_PROCESS || p.FullProcess == 1 ||
        (p.GameSystem == SYSTEM_NDS && !extended)) {
        return {};
    }
    const std::optional<std::vector<MemoryRegion>> regions = memory.regions(pid);
    if (!regions) {
        return {};
    }
    // A static preset uses RamStart as the base directly; the branches below replace it for module
    // and pointer presets.
    std::uint64_t base = p.RamStart;
    if (extended) {
        const std::optional<std::uint64_t> module =
            ModuleBase(*regions, ext->Module, memory.exePath(pid));
        if (!module) {
            return "its module " +
                   (ext->Module.empty() ? std::string("<executable>") : ext->Module) +
                   " is not loaded in the process";
        }
        const std::optional<std::uint64_t> found = FollowPointerPath(
            memory, pid, *module, ext->Offset,
            ext->RamStartType == RAMSTART_POINTER_PATH ? ext->Path : std::vector<std::int64_t>{},
            memory.pointerWidth(pid));
        if (!found) {
            return "its path " + DescribePresetExt(*ext) +
                   " cannot be followed: a pointer on the way cannot be read";
        }
        base = *found;
    } else if (p.RamStartType == RAMSTART_POINTER) {
        std::uint32_t pointer = 0;
        if (!memory.read(pid, p.RamStart, &pointer, 4).ok(4)) {
            return "its pointer at " + AddressText(p.RamStart) + " cannot be read";
        }
        base = pointer;
    }
    if (base == 0) {
        return "its RAM start reads NULL (is a game running?)";
    }
    const std::uint64_t mapped = MappedBytesFrom(*regions, base);
    if (mapped == 0) {
        return "nothing is mapped at its RAM start " + AddressText(base);
    }
    // RamSize is the highest offset, so the window needs RamSize + 1 bytes; a mapped span equal to
    // RamSize is one byte short.
    if (mapped <= p.RamSize) {
        return "the memory at its RAM start " + AddressText(base) + " holds 0x" +
               HexText(mapped, 1) + " bytes, less than its RAM Size 0x" +
               HexText(std::uint64_t{p.RamSize} + 1, 1);
    }
    return {};
}
