#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/process_memory.h"
#include "core/settings/defaults.h"
#include "core/settings/preset_ext.h"

// Whether a built-in location that holds only for certain builds fits the process.

// The GNU build id (lower-case hex) of a module, read from its ELF notes in the process's
// memory; nullopt when the module is not mapped or carries none. module as in ModuleBase.
std::optional<std::string> ModuleBuildId(ProcessMemory& memory, int pid,
                                         const std::vector<MemoryRegion>& regions,
                                         std::string_view module, std::string_view exePath);

// The built-in location ext is, or nullptr.
const BuildFit* BuiltinFitOf(const PresetExt& ext);

// Empty when ext is no build-bound built-in location or every module it depends on is the build
// it was made for, or the process has ended; else a message saying which program and build the
// preset fits, what differs and, for another program or another libretro core, the built-in
// preset (of gameSystem when one is) that fits what runs, with tried (what else was done to find
// the RAM, a sentence) before its advice.
std::string CheckPresetFits(ProcessMemory& memory, int pid, const PresetExt& ext,
                            std::uint32_t gameSystem = 0, const std::string& tried = {});
