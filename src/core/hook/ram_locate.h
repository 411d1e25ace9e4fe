#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/process_memory.h"
#include "core/settings/defaults.h"
#include "core/settings/preset_ext.h"

// The RAM of a built-in preset found by its emulator's locator on a build its location does not
// fit: where that process keeps its pointer to the RAM, so the RAM is followed when the emulator
// maps it anew (a reset).
struct LocatedRam {
    int Pid = 0;
    PresetExt For;                // the built-in location this stands in for
    std::uint64_t PointerAt = 0;  // a 64-bit pointer to the RAM start
};

struct LocateOutcome {
    std::optional<std::uint64_t> PointerAt;
    std::uint64_t Ram = 0;  // the RAM start it leads to now
    // When nothing was taken: what was looked for and why nothing passed, as a sentence.
    std::string Problem;
};

// Runs locator on the process for a preset of gameSystem (which RAM of a console with two).
LocateOutcome LocateRam(ProcessMemory& memory, int pid, RamLocator locator,
                        std::uint32_t gameSystem);
