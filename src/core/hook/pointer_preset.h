#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/hook/pointer_scan.h"
#include "core/settings/preset_ext.h"

// From a value found in the whole process to a preset whose RAM start survives a restart.

// The RAM start of a preset's system, given where a value lies in the process and the console
// address the game uses for it; nullopt when the two cannot belong together or the address lies
// beyond the RAM's highest offset ramSize (0: any).
std::optional<std::uint64_t> RamStartFromValue(std::uint64_t processAddress,
                                               std::uint32_t consoleAddress, std::uint32_t system,
                                               std::uint32_t ramSize);

// The preset location a path stands for: no pointers is a "Module + Offset".
PresetExt PresetExtFromPath(const PointerPath& path);
// The path a "Module + Offset" or "Pointer Path" location stands for.
PointerPath PathFromPresetExt(const PresetExt& ext);

// "Make preset": the working preset starts its RAM where path leads, for the system the path was
// found for and a RAM Size that fits it. The path leads to a RAM window, not to the whole
// process, so Full Process goes off; the rest of the preset stays.
void MakePathPreset(Preset& preset, PresetExt& ext, const PointerPath& path, std::uint32_t system,
                    std::uint32_t ramSize);

// The name of a preset made from a path: the process it was found in and where the path starts,
// so it never takes the name of the preset it was made from (a built-in one, say).
std::string PathPresetName(const Preset& preset, const PresetExt& ext);

struct RestartCheck {
    std::vector<std::size_t> Kept;  // indexes of the paths that still lead to Target
    std::uint64_t Target = 0;
};

// Which paths lead to the RAM start in the process now. Without a known RAM start, the address
// most paths agree on is taken, as a restarted emulator's RAM moved for all of them alike. Either
// way the RAM start must have memory mapped up to its highest offset ramSize (0: its first byte);
// a path leading elsewhere read garbage on its way.
RestartCheck CheckPathsAfterRestart(ProcessMemory& memory, int pid,
                                    const std::vector<PointerPath>& paths,
                                    std::optional<std::uint64_t> expected,
                                    std::uint64_t ramSize = 0);
