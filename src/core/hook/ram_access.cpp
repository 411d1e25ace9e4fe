/*
 * Turns emulated-RAM offsets into process addresses and reads or writes them through the session's
 * process memory. ReadRAM and WriteRAM both go through Translate, which checks the hook and bounds
 * the range, then asks RamBase for the base and applies the byte-order flip. RamBase chooses
 * between the DS marker search, full-process mode, a module pointer path, a 32-bit pointer and a
 * static start. FindNDSRAM keeps a marker found above 4 GiB in wideMarker_ and remembers a failed
 * search in failedSearch_, both tied to the hooked process and preset.
 */
#include "core/hook/ram_access.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/base/fileio.h"
#include "core/base/fixed_text.h"
#include "core/hook/modules.h"
#include "core/hook/ram_address.h"
#include "core/hook/region_walk.h"

namespace {

// True when three 32-bit words in a row at p each equal NDS_MARKER; callers make sure 12 bytes can
// be read from p.
bool HasMarkerAt(const std::uint8_t* p) {
    for (int word = 0; word < 3; ++word) {
        std::uint32_t v;
        std::memcpy(&v, p + word * 4, 4);
        if (v != NDS_MARKER) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool RamAccess::RamBase(std::uint64_t& base) {
    const Preset& p = session_.CurrPreset;
    const PresetExt* ext = session_.CurrPresetExt;
    const bool extended = ext && ext->used() && StillExtended(p);
    // A path that was found for this emulator wins over the DS marker search, which may find
    // another copy of the marker.
    if (p.GameSystem == SYSTEM_NDS && !extended) {
        base = FindNDSRAM();
        return base != 0;
    }
    if (ReadsWholeProcess(p)) {
        base = 0;
        return true;
    }
    if (extended) {
        return ModuleRamBase(*ext, base);
    }
    // The 4-byte pointer at RamStart is read on every call, so a RAM the emulator moves is
    // followed; a failed read gives no base.
    if (p.RamStartType == RAMSTART_POINTER) {
        std::uint32_t pointer = 0;
        if (!session_.memory().read(session_.pid(), p.RamStart, &pointer, 4).ok(4)) {
            return false;
        }
        base = pointer;
        return true;
    }
    base = p.RamStart;
    return true;
}

bool RamAccess::ModuleRamBase(const PresetExt& ext, std::uint64_t& base) {
    ProcessMemory& memory = session_.memory();
    const int pid = session_.pid();
    // RAM found by a locator is reached through its 64-bit pointer, which is read each call; a
    // null pointer counts as not found.
    if (const LocatedRam* located = session_.LocatedFor(ext)) {
        return memory.read(pid, located->PointerAt, &base, 8).ok(8) && base != 0;
    }
    // The stored module lookup is used again only inside a OneCheck, and only for the same pid and
    // module; otherwise the mappings are read afresh.
    if (!(checked_ && module_ && module_->pid == pid && module_->module == ext.Module)) {
        const std::optional<std::uint64_t> moduleBase = ModuleBase(memory, pid, ext.Module);
        if (!moduleBase) {
            return false;
        }
        module_ = ModuleLookup{pid, ext.Module, *moduleBase, memory.pointerWidth(pid)};
    }
    // The lookup is copied before the reset below, because the pointer walk still needs it.
    const ModuleLookup lookup = *module_;
    if (!checked_) {
        module_.reset();  // outside a OneCheck every access looks again
    }
    // A plain module offset walks an empty path; only RAMSTART_POINTER_PATH follows the pointers
    // in ext.Path.
    const std::optional<std::uint64_t> found = FollowPointerPath(
        memory, pid, lookup.base, ext.Offset,
        ext.RamStartType == RAMSTART_POINTER_PATH ? ext.Path : std::vector<std::int64_t>{},
        lookup.pointerWidth);
    if (!found) {
        return false;
    }
    base = *found;
    return true;
}

bool RamAccess::Translate(std::uint64_t address, std::uint32_t size, std::uint32_t byteOrder,
                          std::uint64_t& where) {
    // Inside a OneCheck the stored hook state is used; outside one, the hook is checked on every
    // access.
    if (!(checked_ ? *checked_ : session_.VerifyHook() != 0)) {
        return false;
    }
    // Every sum is checked against the top of the address space, so no offset wraps round into
    // another part of the process.
    if (size == 0 || address > HIGHEST_APP_ADDRESS || size - 1 > HIGHEST_APP_ADDRESS - address) {
        return false;
    }
    const Preset& p = session_.CurrPreset;
    // Nothing reaches the emulator's own memory around a RAM window.
    if (!ReadsWholeProcess(p) && address + size > std::uint64_t{p.RamSize} + 1) {
        return false;
    }
    std::uint64_t base = 0;
    if (!RamBase(base)) {
        return false;
    }
    const std::uint64_t flipped = FlipAddress(address, size, byteOrder);
    if (base > HIGHEST_APP_ADDRESS || flipped > HIGHEST_APP_ADDRESS - base ||
        size - 1 > HIGHEST_APP_ADDRESS - (base + flipped)) {
        return false;
    }
    where = base + flipped;
    return true;
}

int RamAccess::ReadRAM(std::uint64_t address, void* buffer, std::uint32_t size,
                       std::uint32_t byteOrder) {
    std::uint64_t where = 0;
    if (size == 0 || !Translate(address, size, byteOrder, where)) {
        return 0;
    }
    const IoResult r = session_.memory().read(session_.pid(), where, buffer, size);
    return r.ok(size) ? static_cast<int>(size) : 0;
}

int RamAccess::WriteRAM(std::uint64_t address, std::uint64_t value, std::uint32_t size,
                        std::uint32_t byteOrder) {
    std::uint64_t where = 0;
    if (size == 0 || size > 8 || !Translate(address, size, byteOrder, where)) {
        return 0;
    }
    std::uint8_t bytes[8];
    // All eight bytes are filled, but only the first size are written: value 0x1234 with size 2
    // writes 0x34, then 0x12.
    for (std::uint32_t i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));  // least significant first
    }
    const IoResult r = session_.memory().write(session_.pid(), where, bytes, size);
    return r.ok(size) ? static_cast<int>(size) : 0;
}

bool RamAccess::WideMarkerApplies() const {
    const Preset& p = session_.CurrPreset;
    const WideMarker& w = wideMarker_;
    // The stored marker holds only for the same hooked process and the same preset name,
    // RamStartType, RamStart and NdsOffset it was found under.
    return w.valid && w.pid == session_.HookedProcess.hProcess &&
           w.ramStartType == p.RamStartType && w.ramStart == p.RamStart &&
           w.ndsOffset == p.NdsOffset && FieldText(p.Name) == w.name;
}

std::optional<std::uint64_t> RamAccess::WideNdsRam() const {
    if (!WideMarkerApplies()) {
        return std::nullopt;
    }
    return wideMarker_.address - session_.CurrPreset.NdsOffset;
}

void RamAccess::AdoptWideNdsRam(const RamAccess& other) {
    if (other.wideMarker_.valid) {
        wideMarker_ = other.wideMarker_;
    }
}

std::uint64_t RamAccess::FindNDSRAM() {
    Preset& p = session_.CurrPreset;
    ProcessMemory& memory = session_.memory();
    const int pid = session_.pid();
    std::uint32_t marker = 0;
    // A stored wide marker is confirmed with one 4-byte read before any search is made.
    if (WideMarkerApplies()) {
        if (memory.read(pid, wideMarker_.address, &marker, 4).ok(4) && marker == NDS_MARKER) {
            return wideMarker_.address - p.NdsOffset;
        }
        wideMarker_.valid = false;  // the RAM moved: search again
    }
    // A marker less than NdsOffset into memory would put the RAM before address 0.
    if (p.RamStart >= p.NdsOffset && memory.read(pid, p.RamStart, &marker, 4).ok(4) &&
        marker == NDS_MARKER) {
        // The RAM begins NdsOffset bytes before the marker: RamStart 0x2400000 with NdsOffset
        // 0x400000 gives 0x2000000.
        return std::uint64_t{p.RamStart} - p.NdsOffset;
    }
    const auto now = std::chrono::steady_clock::now();
    // A search that failed under the same hook, RamStart and NdsOffset less than a second ago
    // returns 0 without scanning.
    if (failedSearch_.valid && failedSearch_.pid == session_.HookedProcess.hProcess &&
        failedSearch_.ramStart == p.RamStart && failedSearch_.ndsOffset == p.NdsOffset &&
        now - failedSearch_.when < std::chrono::seconds(1)) {
        return 0;
    }
    constexpr std::uint64_t kChunk = 16 << 20;
    std::vector<std::uint8_t> buffer;
    for (const MemoryRegion& region : WalkWritableRegions(memory, pid).Regions) {
        if (region.Size > kReservationSize) {
            continue;
        }
        // Chunks overlap by 8 bytes so a marker across a chunk edge is still seen.
        for (std::uint64_t offset = 0; offset + 12 <= region.Size; offset += kChunk) {
            // Example: a 20 MiB region is read as 16 MiB + 8 bytes at offset 0, then 4 MiB at
            // offset 16 MiB.
            const std::uint64_t length = std::min(region.Size - offset, kChunk + 8);
            buffer.resize(length);
            const IoResult r = memory.read(pid, region.Base + offset, buffer.data(), length);
            if (!r.ok(length)) {
                break;  // skipped, as a full-process dump skips it
            }
            // The scan steps by 4, so only markers at 4-byte steps from the region's base are
            // found.
            for (std::uint64_t at = 0; at + 12 <= length; at += 4) {
                const std::uint64_t found = region.Base + offset + at;
                if (!HasMarkerAt(buffer.data() + at) || found < p.NdsOffset) {
                    continue;
                }
                failedSearch_.valid = false;
                // Above 4 GiB the preset stays as it is and ramFound reports the RAM start; below
                // that, the preset becomes static at the marker and presetChanged is raised.
                if (found > 0xFFFFFFFFu) {
                    wideMarker_ = {
                        session_.HookedProcess.hProcess, p.RamStartType, p.RamStart, p.NdsOffset,
                        std::string(FieldText(p.Name)),  found,          true};
                    session_.events().ramFound(found - p.NdsOffset);
                    return found - p.NdsOffset;
                }
                wideMarker_.valid = false;
                p.RamStart = static_cast<std::uint32_t>(found);
                p.RamStartType = RAMSTART_STATIC;
                session_.events().presetChanged();
                return std::uint64_t{p.RamStart} - p.NdsOffset;
            }
        }
    }
    // Reached only when no region held a marker; the time stamp starts the one-second pause.
    failedSearch_ = {session_.HookedProcess.hProcess, p.RamStart, p.NdsOffset, now, true};
    return 0;
}
