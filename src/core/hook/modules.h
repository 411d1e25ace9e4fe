#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/process_memory.h"

// Modules of a process as its mappings name them: an executable or a shared library file.

// The file name part of a mapping's name ("/usr/lib/libfoo.so" -> "libfoo.so").
std::string_view ModuleFileName(std::string_view mappingName);

// How a path or preset names the module mapped from file: by its file name, or by its full name
// when a file of the same name is mapped from elsewhere too (two builds of one library).
std::string ModuleName(std::string_view file, const std::vector<MemoryRegion>& regions);

// Load address of a module: its lowest mapping. module is a file name as the mappings list shows
// it, or a full name (with '/') for that file alone, compared exactly; empty names the main
// executable (exePath). nullopt when not mapped.
std::optional<std::uint64_t> ModuleBase(const std::vector<MemoryRegion>& regions,
                                        std::string_view module, std::string_view exePath);

// The same, asking the process for its mappings.
std::optional<std::uint64_t> ModuleBase(ProcessMemory& memory, int pid, std::string_view module);

// Follows a module-based location: start at moduleBase + offset; for each path offset, read the
// pointer (pointerWidth bytes) stored there and add the offset to it. nullopt when a pointer
// cannot be read or a sum leaves the address space.
std::optional<std::uint64_t> FollowPointerPath(ProcessMemory& memory, int pid,
                                               std::uint64_t moduleBase, std::uint64_t offset,
                                               const std::vector<std::int64_t>& path,
                                               int pointerWidth);
