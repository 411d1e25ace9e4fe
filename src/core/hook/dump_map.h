#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "core/platform/user_dialogs.h"

// A map file describes where each region of a dump came from. It has no header and no count;
// DumpInfo.HasMap says which of two entry forms it holds, so a reader of the 12-byte form alone
// never takes the wide form for its own.
enum MapForms : std::uint8_t {
    MAP_NONE = 0,
    MAP_NARROW = 1,  // 12-byte entries: every dump whose regions all lie below 4 GiB
    MAP_WIDE = 2,    // 24-byte entries: a full-process dump reaching above 4 GiB
};

// The 12-byte form, three little-endian u32.
struct MapEntry {
    std::uint32_t Offset;   // where the region's bytes begin in the dump
    std::uint32_t Address;  // console prefix (window dump) or process address (full process)
    std::uint32_t Size;
    bool operator==(const MapEntry&) const = default;
};
static_assert(std::is_trivially_copyable_v<MapEntry> && std::is_standard_layout_v<MapEntry>);
static_assert(sizeof(MapEntry) == 12);
static_assert(offsetof(MapEntry, Offset) == 0);
static_assert(offsetof(MapEntry, Address) == 4);
static_assert(offsetof(MapEntry, Size) == 8);

// The wide form, three little-endian u64 in the same order. Also how a region of either form is
// held at run time.
struct WideMapEntry {
    std::uint64_t Offset;
    std::uint64_t Address;
    std::uint64_t Size;
    bool operator==(const WideMapEntry&) const = default;
};
static_assert(std::is_trivially_copyable_v<WideMapEntry> &&
              std::is_standard_layout_v<WideMapEntry>);
static_assert(sizeof(WideMapEntry) == 24);
static_assert(offsetof(WideMapEntry, Offset) == 0);
static_assert(offsetof(WideMapEntry, Address) == 8);
static_assert(offsetof(WideMapEntry, Size) == 16);

// The bytes of one entry in a form.
constexpr std::size_t MapEntryLength(std::uint8_t form) {
    return form == MAP_WIDE ? sizeof(WideMapEntry) : sizeof(MapEntry);
}

// Whether a region needs the wide form: it ends above 4 GiB or is 4 GiB or more long.
bool NeedsWideMap(std::uint64_t address, std::uint64_t size);

// What is wrong with the bytes of a map in a form, or empty when they can be used: a whole number
// of entries, at least one, laid end to end in the dump from offset 0, each inside the address
// space the form can name, all within a 32-bit dump.
std::string CheckMap(const std::uint8_t* bytes, std::size_t length, std::uint8_t form);

// The entry that begins at bytes, which must hold MapEntryLength(form) bytes.
WideMapEntry MapEntryAt(const std::uint8_t* bytes, std::uint8_t form);

// The entries of a map's bytes, which should have passed CheckMap; only whole entries are read.
std::vector<WideMapEntry> MapEntries(const std::uint8_t* bytes, std::size_t length,
                                     std::uint8_t form);

// The bytes of an entry in a form; a narrow one must fit (NeedsWideMap false).
std::vector<std::uint8_t> MapEntryBytes(const WideMapEntry& entry, std::uint8_t form);

// Loads a map file of the given form, checked: a damaged one (empty included) is refused with a
// message naming the file. The length loaded, 0 on failure (LoadFile reports its own failures);
// bytes are left as they were on failure.
std::size_t LoadDumpMap(UserDialogs& dialogs, const std::string& path, std::uint8_t form,
                        std::vector<std::uint8_t>& bytes);
