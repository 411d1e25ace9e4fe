#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/config.h"

// RAM locations the 32-bit preset record cannot hold. Such a preset keeps "Static" with RamStart 0
// in its record, which a reader that knows only the record takes as no RAM at all; the real type
// travels in an extension block appended after the record, in preset files and in "Trw.cfg".

enum RamStartTypesExt : std::uint32_t {
    RAMSTART_MODULE_OFFSET = 2,  // a module's load address plus Offset
    RAMSTART_POINTER_PATH = 3,   // from there, through pointers by each of Path's offsets
};

constexpr std::size_t MAX_PATH_OFFSETS = 8;
constexpr std::size_t MAX_MODULE_NAME = 255;  // a file name, as the mappings list shows it

struct PresetExt {
    std::uint32_t RamStartType = RAMSTART_STATIC;  // STATIC: nothing beyond the record
    std::string Module;                            // empty: the main executable
    std::uint64_t Offset = 0;
    std::vector<std::int64_t> Path;  // RAMSTART_POINTER_PATH only, 1 to MAX_PATH_OFFSETS

    bool used() const { return RamStartType != RAMSTART_STATIC; }
    bool operator==(const PresetExt&) const = default;
};

// What a version-1 block holds beyond the entries this program reads: entries of a RAM start type
// or slot it does not know (a later version's), each kept as its bytes, and bytes after the last
// entry. Written back inside the block, after the known entries.
struct ExtBlockExtra {
    std::vector<std::vector<std::uint8_t>> Entries;
    std::vector<std::uint8_t> Trailer;
    bool empty() const { return Entries.empty() && Trailer.empty(); }
};

// The extensions of the working preset and of the 100 slots, beside ConfigData.
struct PresetExts {
    PresetExt CurrPreset;
    std::array<PresetExt, MAX_PRESETS> Presets;
    ExtBlockExtra Extra;
    // Bytes after the record this program cannot read (blocks of other versions, a block cut
    // short, anything else), kept as they were to be written back after the block.
    std::vector<std::uint8_t> Unknown;
};

// Empty when ext can be stored, else why not.
std::string CheckPresetExt(const PresetExt& ext);

// Puts the record in the form a reader without the block sees: "Static" at RamStart 0.
void MarkExtended(Preset& preset);
// An extension belongs to a record only while the record keeps that form; a record changed by a
// program that does not know the block wins over it.
bool StillExtended(const Preset& preset);

// The block: "TRWX", u32 version 1, u32 length of what follows, u32 entry count, then per entry
// u32 slot (CURRENT_SLOT for the working preset), u32 type, u64 offset, u32 module length, the
// module's bytes, u32 path count, that many i64 offsets. Little-endian.
constexpr std::uint32_t CURRENT_SLOT = 0xFFFFFFFF;
struct ExtEntry {
    std::uint32_t Slot;
    PresetExt Ext;
};
std::vector<std::uint8_t> EncodeExtBlock(const std::vector<ExtEntry>& entries,
                                         const ExtBlockExtra& extra = {});
// The length of the block bytes start with (header included) and its version, or 0 when they do
// not start with a whole block.
std::size_t ExtBlockFrame(std::string_view bytes, std::uint32_t& version);
constexpr std::uint32_t EXT_BLOCK_VERSION = 1;
// Empty when the bytes are one well-formed block, else what is wrong with them.
std::string DecodeExtBlock(std::string_view bytes, std::vector<ExtEntry>& entries);
// The same, but an entry that can be told apart from the next and is not one this program knows,
// and bytes after the last entry, go to extra instead of failing the block. Fails only when the
// entries cannot be told apart (one runs past the block's end); nothing is read then.
std::string DecodeExtBlock(std::string_view bytes, std::vector<ExtEntry>& entries,
                           ExtBlockExtra& extra);

// The location as the Hook tab writes it: "libcore.so+0x1F0" for a module offset,
// "[[libcore.so+0x1F0]+0x10]-0x8" for a pointer path; "<executable>" names the main executable.
std::string DescribePresetExt(const PresetExt& ext);
// Reads that form back (hex with or without "0x", spaces ignored at the ends); empty when it
// read, else what is wrong. ext is changed only on success.
std::string ParsePresetExt(std::string_view text, PresetExt& ext);
