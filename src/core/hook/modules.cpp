#include "core/hook/modules.h"

std::string_view ModuleFileName(std::string_view mappingName) {
    const std::size_t slash = mappingName.find_last_of('/');
    return slash == std::string_view::npos ? mappingName : mappingName.substr(slash + 1);
}

std::string ModuleName(std::string_view file, const std::vector<MemoryRegion>& regions) {
    const std::string_view name = ModuleFileName(file);
    for (const MemoryRegion& region : regions) {
        if (!region.Name.empty() && region.Name.front() == '/' && region.Name != file &&
            ModuleFileName(region.Name) == name) {
            return std::string(file);
        }
    }
    return std::string(name);
}

std::optional<std::uint64_t> ModuleBase(const std::vector<MemoryRegion>& regions,
                                        std::string_view module, std::string_view exePath) {
    if (module.empty() && exePath.empty()) {
        return std::nullopt;
    }
    std::optional<std::uint64_t> lowest;
    for (const MemoryRegion& region : regions) {
        // Only file-backed mappings belong to a module; "[heap]" and the like never do.
        if (region.Name.empty() || region.Name.front() != '/') {
            continue;
        }
        const bool match = module.empty() ? region.Name == exePath
                           : module.find('/') != std::string_view::npos
                               ? region.Name == module
                               : ModuleFileName(region.Name) == module;
        if (match && (!lowest || region.Base < *lowest)) {
            lowest = region.Base;
        }
    }
    return lowest;
}

std::optional<std::uint64_t> ModuleBase(ProcessMemory& memory, int pid, std::string_view module) {
    const auto regions = memory.regions(pid);
    if (!regions) {
        return std::nullopt;
    }
    return ModuleBase(*regions, module, module.empty() ? memory.exePath(pid) : std::string());
}

namespace {

std::optional<std::uint64_t> AddOffset(std::uint64_t address, std::int64_t offset) {
    const std::uint64_t magnitude =
        offset < 0 ? 0 - static_cast<std::uint64_t>(offset) : static_cast<std::uint64_t>(offset);
    if (offset < 0 ? magnitude > address : magnitude > HIGHEST_APP_ADDRESS - address) {
        return std::nullopt;
    }
    return offset < 0 ? address - magnitude : address + magnitude;
}

}  // namespace

std::optional<std::uint64_t> FollowPointerPath(ProcessMemory& memory, int pid,
                                               std::uint64_t moduleBase, std::uint64_t offset,
                                               const std::vector<std::int64_t>& path,
                                               int pointerWidth) {
    if (moduleBase > HIGHEST_APP_ADDRESS || offset > HIGHEST_APP_ADDRESS - moduleBase) {
        return std::nullopt;
    }
    std::uint64_t at = moduleBase + offset;
    const std::size_t width = pointerWidth == 4 ? 4 : 8;
    for (const std::int64_t step : path) {
        std::uint64_t pointer = 0;  // little-endian, as every x86 process keeps it
        if (!memory.read(pid, at, &pointer, width).ok(width)) {
            return std::nullopt;
        }
        const auto next = AddOffset(pointer, step);
        if (!next) {
            return std::nullopt;
        }
        at = *next;
    }
    return at;
}
