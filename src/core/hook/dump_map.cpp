/*
 * Converts map entries between the 12-byte and 24-byte on-disk forms and the WideMapEntry held at
 * run time, and checks map bytes before they are used. LoadDumpMap loads a file, runs CheckMap on
 * it, and hands the bytes over only if they pass. MapEntries and MapEntryAt read entries back
 * widened to 64 bits, and MapEntryBytes narrows them again for writing.
 */
#include "core/hook/dump_map.h"

#include <bit>
#include <cstring>

#include "core/base/fileio.h"
#include "core/platform/process_memory.h"

// Entries are copied byte for byte; on a big-endian host they would need swapping.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr std::uint64_t k4GiB = 0x100000000ull;

}  // namespace

// Any form other than MAP_WIDE, MAP_NONE included, is read as the 12-byte form and widened field
// by field.
WideMapEntry MapEntryAt(const std::uint8_t* bytes, std::uint8_t form) {
    if (form == MAP_WIDE) {
        WideMapEntry e;
        std::memcpy(&e, bytes, sizeof e);
        return e;
    }
    MapEntry e;
    std::memcpy(&e, bytes, sizeof e);
    return {e.Offset, e.Address, e.Size};
}

bool NeedsWideMap(std::uint64_t address, std::uint64_t size) {
    // Comparing size with k4GiB - address avoids overflowing address + size. For example, address
    // 0xFFFF0000 with size 0x10000 ends exactly at 4 GiB and stays narrow, while size 0x10001
    // needs the wide form.
    return address >= k4GiB || size > k4GiB - address;
}

std::string CheckMap(const std::uint8_t* bytes, std::size_t length, std::uint8_t form) {
    const std::size_t step = MapEntryLength(form);
    if (length == 0 || length % step != 0) {
        return "its " + std::to_string(length) + " bytes are not a whole number of " +
               std::to_string(step) + "-byte entries";
    }
    // top is the highest address the form can name, so top + 1 - Address is the room left above
    // the entry's start.
    const std::uint64_t top = form == MAP_WIDE ? HIGHEST_APP_ADDRESS : 0xFFFFFFFFu;
    std::uint64_t offset = 0;
    for (std::size_t at = 0; at < length; at += step) {
        const WideMapEntry e = MapEntryAt(bytes + at, form);
        const std::string which = "entry " + std::to_string(at / step + 1);
        if (e.Offset != offset) {
            return which + " does not start where the one before it ends";
        }
        if (e.Address > top || e.Size > top + 1 - e.Address) {
            return which + " lies outside a process's address space";
        }
        // offset is the running total of sizes and may reach 0xFFFFFFFF but no further. For
        // example, offset 0xFFFFFF00 leaves 0xFF bytes, so a size of 0x100 is refused.
        if (e.Size > 0xFFFFFFFFu - offset) {
            return which + " ends beyond the largest dump";
        }
        offset += e.Size;
    }
    return {};
}

std::vector<WideMapEntry> MapEntries(const std::uint8_t* bytes, std::size_t length,
                                     std::uint8_t form) {
    std::vector<WideMapEntry> entries;
    const std::size_t step = MapEntryLength(form);
    // A null pointer yields no entries, and a trailing partial entry is dropped.
    for (std::size_t at = 0; bytes && at + step <= length; at += step) {
        entries.push_back(MapEntryAt(bytes + at, form));
    }
    return entries;
}

std::vector<std::uint8_t> MapEntryBytes(const WideMapEntry& entry, std::uint8_t form) {
    std::vector<std::uint8_t> bytes(MapEntryLength(form));
    if (form == MAP_WIDE) {
        std::memcpy(bytes.data(), &entry, sizeof entry);
    } else {
        // Higher bits are cut off silently, so the caller must have checked NeedsWideMap.
        const MapEntry narrow{static_cast<std::uint32_t>(entry.Offset),
                              static_cast<std::uint32_t>(entry.Address),
                              static_cast<std::uint32_t>(entry.Size)};
        std::memcpy(bytes.data(), &narrow, sizeof narrow);
    }
    return bytes;
}

std::size_t LoadDumpMap(UserDialogs& dialogs, const std::string& path, std::uint8_t form,
                        std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> loaded;
    const std::size_t length = LoadFile(dialogs, loaded, path, 0);
    // LoadFile returns 0 both on failure and for an empty file. An empty file goes on to CheckMap,
    // which refuses it as damaged.
    if (length == 0 && FileLength(path) != 0) {
        return 0;  // after LoadFile's message
    }
    const std::string why = CheckMap(loaded.data(), loaded.size(), form);
    if (!why.empty()) {
        dialogs.error("Map file " + path + " is damaged: " + why + ". (LoadMapFile)");
        return 0;
    }
    // bytes is replaced only after the check passes.
    bytes = std::move(loaded);
    return length;
}
