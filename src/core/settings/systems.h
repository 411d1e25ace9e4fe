#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings/config.h"

// Everything Trawler knows of each console, in one table: the hook, dumps and their maps, the
// pages' address prefixes, active codes, code text and engines, the front ends' names all read it.

// How code lines are written: PC "TAAAAAAAA VVVVVVVV" (a whole 32-bit address), N64/PS1
// "TTAAAAAA VVVV" (12 or 16 digits), PS2/GBA/DS "TAAAAAAA VVVVVVVV" (16 digits).
enum class CodeNotation { Pc, N64, Ps2 };

// The engine that runs a database's codes.
enum class CodeEngine { Ps2, N64, Gba, Nds };

struct SystemInfo {
    std::uint32_t Id;            // the GameSystem / CodeSystem value
    std::string_view Short;      // trawler-cli's name for it
    std::string_view Name;       // "Game System" caption
    std::string_view CodeType;   // the Cheat page's "Code Type" caption
    std::uint32_t RamSize;       // highest offset of its RAM; 0 when it has none of its own
    std::uint32_t Prefix;        // console address of offset 0 (offset | prefix)
    std::uint32_t BytePrefix;    // the same for 1-byte values
    std::uint32_t MirrorPrefix;  // where the console also sees its RAM (uncached); 0: nowhere
    std::uint64_t CodeMask;      // offset bits an active code keeps before it writes
    CodeNotation Notation;
    unsigned CodeAddressBits;  // bits of the address field of an exported code line
    CodeEngine Engine;
};

inline constexpr std::uint64_t kNoMask = ~std::uint64_t{0};

inline constexpr std::array<SystemInfo, 7> kSystems{{
    {SYSTEM_PC, "pc", "PC", "PC", 0, 0, 0, 0, kNoMask, CodeNotation::Pc, 32, CodeEngine::Ps2},
    {SYSTEM_N64, "n64", "Nintendo 64", "Nintendo 64", 0x7FFFFF, 0x80000000, 0x80000000, 0xA0000000,
     0x7FFFFF, CodeNotation::N64, 24, CodeEngine::N64},
    // A PlayStation byte code's address reads 3xxxxxxx; its active codes keep N64-wide offsets.
    {SYSTEM_PSX, "psx", "Playstation", "Playstation", 0x1FFFFF, 0x80000000, 0x30000000, 0xA0000000,
     0x7FFFFF, CodeNotation::N64, 24, CodeEngine::N64},
    {SYSTEM_PS2, "ps2", "Playstation 2", "Playstation 2", 0x1FFFFFF, 0, 0, 0, 0x1FFFFFF,
     CodeNotation::Ps2, 28, CodeEngine::Ps2},
    {SYSTEM_GBA_WRAM, "gba-wram", "Gameboy Advance (WRAM)", "Gameboy Advance WRAM (0200)", 0x3FFFF,
     0x02000000, 0x02000000, 0, 0x3FFFF, CodeNotation::Ps2, 28, CodeEngine::Gba},
    {SYSTEM_GBA_IRAM, "gba-iram", "Gameboy Advance (IRAM)", "Gameboy Advance IRAM (0300)", 0x7FFF,
     0x03000000, 0x03000000, 0, 0x7FFF, CodeNotation::Ps2, 28, CodeEngine::Gba},
    {SYSTEM_NDS, "nds", "Gameboy DS", "Gameboy DS", 0x3FFFFF, 0x02000000, 0x02000000, 0, 0x3FFFFF,
     CodeNotation::Ps2, 28, CodeEngine::Nds},
}};

// The console of a GameSystem value, or nullptr for a value no console has.
constexpr const SystemInfo* FindSystemInfo(std::uint32_t id) {
    for (const SystemInfo& s : kSystems) {
        if (s.Id == id) {
            return &s;
        }
    }
    return nullptr;
}

// Digits of a code line's type: two in N64 and PS1 codes, one elsewhere.
constexpr int CodeTypeDigits(std::uint32_t id) {
    const SystemInfo* s = FindSystemInfo(id);
    return s != nullptr && s->Notation == CodeNotation::N64 ? 2 : 1;
}

// The "Game System" caption, or "system N" for an unknown value.
std::string SystemName(std::uint32_t id);
// The "Code Type" caption, or "system N" for an unknown value.
std::string CodeTypeName(std::uint32_t id);
