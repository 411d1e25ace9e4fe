#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/process_memory.h"
#include "core/settings/config.h"
#include "core/settings/preset_ext.h"

// Whether a preset's RAM location leads to memory the process has mapped, checked once at hook
// so a wrong location is refused there rather than failing every read later.

// How many bytes from address on are mapped without a gap; regions in address order.
std::uint64_t MappedBytesFrom(const std::vector<MemoryRegion>& regions, std::uint64_t address);

// Empty when the RAM is reachable, or cannot be judged (a full-process preset, a DS preset that
// finds its RAM by the marker, a mappings list that cannot be read); else why not: a module not
// loaded, a pointer that cannot be read or reads NULL, nothing mapped at the RAM start, or a
// mapping that ends before RamSize.
std::string CheckRamReachable(ProcessMemory& memory, int pid, const Preset& preset,
                              const PresetExt* ext);
