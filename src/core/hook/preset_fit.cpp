/*
 * Decides whether a built-in preset suits the running process and, when it does not, builds the
 * message that says why. CheckPresetFits finds the preset's BuildFit, then checks in order that
 * the process still runs, that its program name matches, that every required module is mapped, and
 * that each module's GNU build id matches. ModuleBuildId gets that id by reading the module's
 * 64-bit ELF header and program headers from process memory, and BuildIdInNotes then walks the
 * notes in each PT_NOTE segment. FittingPreset picks another built-in preset to suggest. An empty
 * string means the preset fits or no check applies.
 */
#include "core/hook/preset_fit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/base/values.h"
#include "core/hook/modules.h"
#include "core/settings/defaults.h"
#include "core/settings/systems.h"

namespace {

// Standard ELF values: the PT_NOTE program header type, the NT_GNU_BUILD_ID note type, and the
// ET_EXEC type of a fixed-address executable.
constexpr std::uint32_t kPtNote = 4;
constexpr std::uint32_t kNtGnuBuildId = 3;
constexpr std::uint16_t kEtExec = 2;

// Reads one fixed-size value at an address in the process. It succeeds only when the read result's
// ok accepts the full sizeof value.
template <typename T>
bool Read(ProcessMemory& memory, int pid, std::uint64_t address, T& value) {
    return memory.read(pid, address, &value, sizeof value).ok(sizeof value);
}

// Writes two lowercase digits per byte, high nibble first, so byte 0x3a gives "3a". Empty input
// gives an empty string.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// The build id in one PT_NOTE segment of size bytes at address.
std::optional<std::string> BuildIdInNotes(ProcessMemory& memory, int pid, std::uint64_t address,
                                          std::uint64_t size) {
    // Refuses segments over 64 KiB, because the buffer size comes from a value read out of the
    // process.
    if (size > 1 << 16) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> notes(static_cast<std::size_t>(size));
    if (!memory.read(pid, address, notes.data(), notes.size()).ok(notes.size())) {
        return std::nullopt;
    }
    // Rounds up to a multiple of 4 (5 gives 8, 8 stays 8), since a note pads its name and its
    // description to 4 bytes each.
    auto align4 = [](std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; };
    // Each note is a 12-byte header followed by its padded name and description. The loop goes
    // from one note to the next until fewer than 12 bytes remain.
    for (std::uint64_t at = 0; at + 12 <= notes.size();) {
        std::uint32_t head[3];  // name size, description size, type
        std::memcpy(head, notes.data() + at, sizeof head);
        const std::uint64_t name = at + 12;
        const std::uint64_t desc = name + align4(head[0]);
        const std::uint64_t next = desc + align4(head[1]);
        // A note that would run past the segment ends the search, so nothing is read outside the
        // buffer.
        if (next > notes.size()) {
            break;
        }
        // Matches only a type-3 note whose 4-byte name is "GNU" with its terminating NUL. A
        // 20-byte description becomes a 40-character id.
        if (head[2] == kNtGnuBuildId && head[0] == 4 &&
            std::memcmp(notes.data() + name, "GNU", 4) == 0) {
            return Hex({notes.begin() + static_cast<std::ptrdiff_t>(desc),
                        notes.begin() + static_cast<std::ptrdiff_t>(desc + head[1])});
        }
        at = next;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ModuleBuildId(ProcessMemory& memory, int pid,
                                         const std::vector<MemoryRegion>& regions,
                                         std::string_view module, std::string_view exePath) {
    // With no base for the module, no id can be read.
    const std::optional<std::uint64_t> base = ModuleBase(regions, module, exePath);
    if (!base) {
        return std::nullopt;
    }
    // A 64-bit ELF header: its type, where its program headers are and how many.
    unsigned char ident[4];
    std::uint16_t type = 0, entrySize = 0, count = 0;
    std::uint64_t headers = 0;
    // Reads e_type at 0x10, e_phoff at 0x20, e_phentsize at 0x36 and e_phnum at 0x38. Entries
    // under 0x38 bytes are rejected because each header is read up to 0x28. More than 64 headers
    // are also rejected. Program headers are read at base plus e_phoff.
    if (!Read(memory, pid, *base, ident) ||
        std::memcmp(ident,
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        !Read(memory, pid, *base + 0x10, type) || !Read(memory, pid, *base + 0x20, headers) ||
        !Read(memory, pid, *base + 0x36, entrySize) || !Read(memory, pid, *base + 0x38, count) ||
        entrySize < 0x38 || count > 64) {
        return std::nullopt;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        // For example, headers 0x40, entrySize 0x38 and i 2 give base + 0xb0.
        const std::uint64_t header = *base + headers + std::uint64_t{i} * entrySize;
        std::uint32_t kind = 0;
        std::uint64_t vaddr = 0, size = 0;
        // Reads p_type, p_vaddr and p_filesz. A failed read ends the whole lookup, not just this
        // header.
        if (!Read(memory, pid, header, kind) || !Read(memory, pid, header + 0x10, vaddr) ||
            !Read(memory, pid, header + 0x20, size)) {
            return std::nullopt;
        }
        if (kind != kPtNote) {
            continue;
        }
        // A position-independent module's addresses count from where it is loaded.
        const std::uint64_t address = type == kEtExec ? vaddr : *base + vaddr;
        // The first note segment holding a build id gives the answer.
        if (auto id = BuildIdInNotes(memory, pid, address, size)) {
            return id;
        }
    }
    return std::nullopt;
}

namespace {

// A fit with no requirements counts as mapped.
bool EveryModuleMapped(const BuildFit& fit, const std::vector<MemoryRegion>& regions,
                       const std::string& exe) {
    for (const BuildRequirement& need : fit.Requires) {
        if (!ModuleBase(regions, need.Module, exe)) {
            return false;
        }
    }
    return true;
}

// The built-in preset made for what the process runs (its program and the modules it has
// loaded), of gameSystem, else of a console its codes run on alike (the other RAM of a Gameboy
// Advance), else with anyConsole of any; empty when none is.
std::string FittingPreset(const std::vector<MemoryRegion>& regions, const std::string& exe,
                          const std::string& running, std::uint32_t gameSystem,
                          bool anyConsole = false) {
    // An exact console match returns at once. Otherwise any keeps the first acceptable fallback
    // and is never overwritten.
    std::string any;
    const std::vector<BuildFit>& fits = BuiltinBuildFits();
    for (std::size_t i = 0; i < fits.size(); ++i) {
        if (StringCompareCI(fits[i].ProcessName, running) != 0 ||
            !EveryModuleMapped(fits[i], regions, exe)) {
            continue;
        }
        // The preset is looked up by the same index i as the fit.
        const FitPreset preset = BuiltinPresetOfFit(i);
        if (preset.GameSystem == gameSystem) {
            return std::string(preset.Name);
        }
        const SystemInfo* theirs = FindSystemInfo(preset.GameSystem);
        const SystemInfo* ours = FindSystemInfo(gameSystem);
        // Unless anyConsole is set, a fallback needs both systems known and sharing an Engine. An
        // unknown system never qualifies.
        if (any.empty() && (anyConsole || (theirs != nullptr && ours != nullptr &&
                                           theirs->Engine == ours->Engine))) {
            any = preset.Name;
        }
    }
    return any;
}

std::string Suggest(const std::string& preset) {
    return preset.empty() ? "Find it with \"Find pointer paths\" instead."
                          : "Hook it with the built-in preset \"" + preset + "\" instead.";
}

bool IsLibretroCore(std::string_view file) {
    constexpr std::string_view kCore = "_libretro.so";
    // The name must be strictly longer, so a bare "_libretro.so" is not a core.
    return file.size() > kCore.size() && file.substr(file.size() - kCore.size()) == kCore;
}

// The libretro cores the process has loaded, by file name.
std::vector<std::string> LoadedCores(const std::vector<MemoryRegion>& regions) {
    // Cores are listed once each, in the order their first mapping appears, even when a core spans
    // several mappings.
    std::vector<std::string> cores;
    for (const MemoryRegion& r : regions) {
        const std::string file(ModuleFileName(r.Name));
        if (IsLibretroCore(file) && std::find(cores.begin(), cores.end(), file) == cores.end()) {
            cores.push_back(file);
        }
    }
    return cores;
}

}  // namespace

// Returns a pointer into BuiltinBuildFits for the first fit whose Location equals ext, or nullptr
// for a preset that is not built-in.
const BuildFit* BuiltinFitOf(const PresetExt& ext) {
    for (const BuildFit& fit : BuiltinBuildFits()) {
        if (fit.Location == ext) {
            return &fit;
        }
    }
    return nullptr;
}

std::string CheckPresetFits(ProcessMemory& memory, int pid, const PresetExt& ext,
                            std::uint32_t gameSystem, const std::string& tried) {
    // tried is appended, after a space, to every message.
    const std::string also = tried.empty() ? std::string() : " " + tried;
    if (const BuildFit* found = BuiltinFitOf(ext)) {
        const BuildFit& fit = *found;
        const auto regions = memory.regions(pid);
        const std::string exe = memory.exePath(pid);
        if (!regions || exe.empty() || !memory.isRunning(pid)) {
            return {};  // a process that is gone fails its accesses, and the hook says it ended
        }
        const std::string running = memory.moduleName(pid);
        const std::string pidText = std::to_string(pid);
        // When the program name cannot be read, this check is skipped and the module checks
        // decide.
        if (!running.empty() && StringCompareCI(running, fit.ProcessName) != 0) {
            return std::string("This preset is for ") + fit.ProcessName + " (" + fit.Fits +
                   "); process " + pidText + " runs " + running +
                   ", another program, so its RAM is not where the preset looks." + also + " " +
                   Suggest(FittingPreset(*regions, exe, running, gameSystem)) + " (InitHook)";
        }
        for (const BuildRequirement& need : fit.Requires) {
            // An empty Module (first character NUL) stands for the main executable and is named in
            // messages by exe's file name.
            const std::string module =
                *need.Module ? std::string(need.Module) : std::string(ModuleFileName(exe));
            if (!ModuleBase(*regions, need.Module, exe)) {
                const std::vector<std::string> cores = LoadedCores(*regions);
                // Only a missing libretro core, while a different core is loaded, gets this
                // message. A missing module of any other kind is taken as not loaded yet.
                if (IsLibretroCore(module) && !cores.empty()) {
                    // Another core runs: waiting for the game would change nothing.
                    std::string names;
                    for (const std::string& core : cores) {
                        names += (names.empty() ? "" : ", ") + core;
                    }
                    // The core decides the console, whatever this preset's.
                    const std::string other =
                        FittingPreset(*regions, exe, running, gameSystem, true);
                    return "Process " + pidText + " (" + running + ") has loaded the core " +
                           names + ", not " + module + " that this preset needs. Load that core, " +
                           (other.empty() ? "or find the RAM with \"Find pointer paths\"."
                                          : "or hook with the built-in preset \"" + other +
                                                "\", made for the core it runs.") +
                           also + " (InitHook)";
                }
                // Just started: the loader has not mapped it yet.
                return "The " + std::string(fit.ProcessName) + " process has not loaded " + module +
                       " yet, which this preset needs to find the RAM." + also +
                       " Hook it again once the game runs. (InitHook)";
            }
            const std::optional<std::string> id =
                ModuleBuildId(memory, pid, *regions, need.Module, exe);
            // An optional with no id never equals the required id, so a module without a build id
            // always fails here.
            if (id != need.BuildId) {
                return std::string("This preset fits ") + fit.Fits + "; the running " +
                       fit.ProcessName + " is another build (" + module +
                       (id ? " has build id " + *id + ", not " + need.BuildId
                           : std::string(" has no build id")) +
                       "), so its RAM is not where the preset looks." + also +
                       " Find it with \"Find pointer paths\" instead. (InitHook)";
            }
        }
        // Every required module is mapped with a matching build id, so the preset fits.
        return {};
    }
    // A preset without a built-in fit is not checked.
    return {};
}
