#include "core/hook/locate_mgba.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "core/base/values.h"
#include "core/hook/ram_reach.h"
#include "core/hook/region_walk.h"

namespace {

constexpr std::uint64_t kEwramSize = 0x40000;
constexpr std::uint64_t kIwramSize = 0x8000;
// The cartridge header's fixed byte, which every GBA game holds for the BIOS to boot it.
constexpr std::size_t kFixedByteAt = 0xB2;
constexpr std::uint8_t kFixedByte = 0x96;
constexpr std::uint64_t kChunk = 16 << 20;

// struct GBAMemory begins: bios, wram, iwram (wram + EWRAM size), rom.
struct Pointers {
    std::uint64_t Bios, Wram, Iwram, Rom;
};
static_assert(sizeof(Pointers) == 32);

// The addresses of every place in writable memory that holds the EWRAM and IWRAM pointers as
// mGBA sets them, with a BIOS pointer before them.
std::vector<std::uint64_t> FindPointerPairs(ProcessMemory& memory, int pid,
                                            const std::vector<MemoryRegion>& regions) {
    std::set<std::uint64_t> found;
    std::vector<std::uint8_t> buffer;
    for (const MemoryRegion& region : regions) {
        if (region.Size > kReservationSize) {
            continue;
        }
        // Chunks overlap by one record so that one across a chunk edge is still seen.
        for (std::uint64_t offset = 0; offset + sizeof(Pointers) <= region.Size; offset += kChunk) {
            const std::uint64_t length = std::min(region.Size - offset, kChunk + sizeof(Pointers));
            buffer.resize(length);
            if (!memory.read(pid, region.Base + offset, buffer.data(), length).ok(length)) {
                break;
            }
            for (std::uint64_t at = 0; at + sizeof(Pointers) <= length; at += 8) {
                std::uint64_t wram, iwram;
                std::memcpy(&iwram, buffer.data() + at + 16, 8);
                std::memcpy(&wram, buffer.data() + at + 8, 8);
                if (iwram - wram != kEwramSize || wram == 0) {
                    continue;
                }
                Pointers p;
                std::memcpy(&p, buffer.data() + at, sizeof p);
                if (p.Bios != 0 && p.Wram % 8 == 0) {
                    found.insert(region.Base + offset + at + 8);
                }
            }
        }
    }
    return {found.begin(), found.end()};
}

// Empty when the pointers at slot (the EWRAM pointer's place) belong to a core with a game
// loaded; else why not.
std::string CheckCandidate(ProcessMemory& memory, int pid,
                           const std::vector<MemoryRegion>& writable, std::uint64_t slot) {
    Pointers p{};
    if (!memory.read(pid, slot - 8, &p, sizeof p).ok(sizeof p)) {
        return "its pointers can no longer be read";
    }
    if (MappedBytesFrom(writable, p.Wram) < kEwramSize + kIwramSize) {
        return "its RAM at " + AddressText(p.Wram) + " is not 288 KiB of writable memory";
    }
    if (p.Rom == 0) {
        return "it has no game loaded";
    }
    std::array<std::uint8_t, 0xC0> header{};
    if (!memory.read(pid, p.Rom, header.data(), header.size()).ok(header.size())) {
        return "its ROM pointer leads to " + AddressText(p.Rom) + ", which cannot be read";
    }
    if (header[kFixedByteAt] != kFixedByte) {
        return "what its ROM pointer leads to (" + AddressText(p.Rom) +
               ") is no GBA cartridge header (byte 0xB2 is 0x" + HexText(header[kFixedByteAt], 2) +
               ", not 0x96)";
    }
    return {};
}

}  // namespace

LocateOutcome LocateMgbaRam(ProcessMemory& memory, int pid, std::uint32_t gameSystem) {
    LocateOutcome out;
    if (memory.pointerWidth(pid) != 8) {
        out.Problem = "mGBA's core is looked for only in a 64-bit process.";
        return out;
    }
    const RegionWalk walk = WalkWritableRegions(memory, pid);
    const std::vector<std::uint64_t> slots = FindPointerPairs(memory, pid, walk.Regions);
    std::vector<std::uint64_t> passed;
    std::string rejected;
    for (const std::uint64_t slot : slots) {
        const std::string why = CheckCandidate(memory, pid, walk.Regions, slot);
        if (why.empty()) {
            passed.push_back(slot);
        } else if (rejected.empty()) {
            rejected = why;
        }
    }
    const std::string looked =
        "mGBA's GBA core was looked for by its pointers to EWRAM and IWRAM (one mapping of "
        "288 KiB) beside its pointer to the loaded ROM";
    if (passed.size() > 1) {
        out.Problem = looked + ": " + std::to_string(passed.size()) +
                      " cores with a game were found (their pointers at " + AddressText(passed[0]) +
                      " and " + AddressText(passed[1]) + "), so which one is meant cannot be told.";
        return out;
    }
    if (passed.empty()) {
        if (slots.empty()) {
            out.Problem = looked + ", and none is in the process's memory.";
        } else if (slots.size() == 1) {
            out.Problem = looked + ": one was found, but " + rejected + ".";
        } else {
            out.Problem = looked + ": " + std::to_string(slots.size()) +
                          " were found and none passed (the first: " + rejected + ").";
        }
        return out;
    }
    const std::uint64_t slot = passed[0] + (gameSystem == SYSTEM_GBA_IRAM ? 8 : 0);
    std::uint64_t ram = 0;
    if (!memory.read(pid, slot, &ram, 8).ok(8)) {
        out.Problem = looked + ": its pointer at " + AddressText(slot) + " cannot be read.";
        return out;
    }
    out.PointerAt = slot;
    out.Ram = ram;
    return out;
}
