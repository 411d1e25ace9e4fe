/*
 * Bridges found pointer paths and presets. RamStartFromValue derives a RAM start from one value's
 * process and console addresses. PresetExtFromPath and PathFromPresetExt turn a path into a preset
 * location and back, which MakePathPreset and PathPresetName build on. CheckPathsAfterRestart
 * resolves every path in the running process and keeps those reaching one RAM start.
 */
#include "core/hook/pointer_preset.h"

#include <map>

#include "core/base/fixed_text.h"
#include "core/hook/ram_address.h"
#include "core/hook/ram_reach.h"

std::optional<std::uint64_t> RamStartFromValue(std::uint64_t processAddress,
                                               std::uint32_t consoleAddress, std::uint32_t system,
                                               std::uint32_t ramSize) {
    const std::optional<std::uint64_t> under = ConsoleAddressOffset(system, consoleAddress);
    if (!under) {
        return std::nullopt;  // not an address of that system's RAM
    }
    // The RAM start is the value's process address less its offset into RAM: an offset of 0x1000
    // with a value at 0x7F3A10001000 gives 0x7F3A10000000. The offset > processAddress test keeps
    // the subtraction from wrapping.
    const std::uint64_t offset = *under;
    if ((ramSize != 0 && offset > ramSize) || offset > processAddress ||
        processAddress > HIGHEST_APP_ADDRESS) {
        return std::nullopt;
    }
    return processAddress - offset;
}

PresetExt PresetExtFromPath(const PointerPath& path) {
    PresetExt ext;
    ext.Module = path.Module;
    ext.Offset = path.ModuleOffset;
    // An empty Offsets list makes a Module + Offset location; any other makes a Pointer Path.
    ext.RamStartType = path.Offsets.empty() ? RAMSTART_MODULE_OFFSET : RAMSTART_POINTER_PATH;
    for (const std::uint64_t offset : path.Offsets) {
        ext.Path.push_back(static_cast<std::int64_t>(offset));
    }
    return ext;
}

PointerPath PathFromPresetExt(const PresetExt& ext) {
    PointerPath path{ext.Module, ext.Offset, {}};
    // A Module + Offset location yields no offsets, even when its Path list holds entries.
    if (ext.RamStartType == RAMSTART_POINTER_PATH) {
        for (const std::int64_t offset : ext.Path) {
            path.Offsets.push_back(static_cast<std::uint64_t>(offset));
        }
    }
    return path;
}

void MakePathPreset(Preset& preset, PresetExt& ext, const PointerPath& path, std::uint32_t system,
                    std::uint32_t ramSize) {
    ext = PresetExtFromPath(path);
    MarkExtended(preset);
    preset.FullProcess = 0;
    // The console addresses the path was found for belong to this system.
    preset.GameSystem = system;
    preset.RamSize = ramSize;
    // The path leads to the RAM start itself: no marker offset applies.
    preset.NdsOffset = 0;
}

std::string PathPresetName(const Preset& preset, const PresetExt& ext) {
    std::string name(FieldText(preset.ProcessName));
    // No leading space when the process name is empty.
    name += (name.empty() ? "" : " ") + DescribePresetExt(ext);
    // Cut to what the Name field holds.
    return name.substr(0, sizeof preset.Name - 1);
}

RestartCheck CheckPathsAfterRestart(ProcessMemory& memory, int pid,
                                    const std::vector<PointerPath>& paths,
                                    std::optional<std::uint64_t> expected, std::uint64_t ramSize) {
    const std::vector<std::optional<std::uint64_t>> leads = ResolvePointerPaths(memory, pid, paths);
    const std::optional<std::vector<MemoryRegion>> regions = memory.regions(pid);
    // When the mappings cannot be read, nothing holds RAM, so no path is kept.
    const auto holdsRam = [&](std::uint64_t start) {
        return regions && MappedBytesFrom(*regions, start) > ramSize;
    };
    std::map<std::uint64_t, std::size_t> votes;
    for (const std::optional<std::uint64_t>& lead : leads) {
        if (lead && holdsRam(*lead)) {
            ++votes[*lead];
        }
    }
    RestartCheck check;
    // With an expected start, Target is set even when no RAM is mapped there, and Kept then stays
    // empty.
    if (expected) {
        check.Target = *expected;
        if (!holdsRam(*expected)) {
            return check;
        }
    } else {
        std::size_t best = 0;
        for (const auto& [address, count] : votes) {
            // The map runs by ascending address and only a strictly larger count replaces the
            // best. On a tie the lowest address wins: leads A, A, B, B with A below B give A.
            if (count > best) {
                best = count;
                check.Target = address;
            }
        }
        if (best == 0) {
            return check;
        }
    }
    for (std::size_t i = 0; i < leads.size(); ++i) {
        if (leads[i] == check.Target) {
            check.Kept.push_back(i);
        }
    }
    return check;
}
