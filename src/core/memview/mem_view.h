#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/hook/ram_io.h"
#include "core/platform/process_memory.h"
#include "core/settings/config.h"

constexpr std::uint32_t MEM_ROW_BYTES = 16;
constexpr std::uint32_t MEM_GROUPS = 4;
// A full-process preset has no RAM size; offsets are process addresses up to here.
constexpr std::uint64_t MEM_FULL_PROCESS_LIMIT = HIGHEST_APP_ADDRESS + 1;

// The first offset past the RAM the editor shows.
std::uint64_t MemLimit(const Preset& preset);

// One row of the hex view: the RAM offset of its first byte and its four 32-bit groups as shown
// (read least significant byte first, byte-reversed when the view is byteswapped).
struct MemRow {
    std::uint64_t Offset = 0;
    std::array<std::uint32_t, MEM_GROUPS> Groups{};
    std::array<bool, MEM_GROUPS> Readable{};
};

// The texts of a row's six columns.
struct MemRowText {
    std::string Address;
    std::array<std::string, MEM_GROUPS> Groups;
    std::string Ascii;
};

// Shown for each byte of a group whose read failed, so stale bytes never pass for live ones.
constexpr const char* MEM_UNREADABLE = "??";

MemRowText RowText(const MemRow& row, std::uint32_t systemMask);

// The rows of one screenful of emulated RAM.
class MemView {
  public:
    // Refills up to rows rows from the RAM offset address, stopping at the limit, and returns
    // address; for an address at or beyond the limit, returns the limit and keeps the rows.
    // The visible rows are read at once; only when that read fails is each group read alone,
    // so that the readable ones still show.
    std::uint64_t ShowRAM(RamIO& ram, const Preset& preset, std::uint64_t address, int rows,
                          bool byteswapped);

    const std::vector<MemRow>& rows() const { return rows_; }

  private:
    std::vector<MemRow> rows_;
    std::vector<std::uint8_t> buffer_;
};

// Where the first row goes when the view moves by delta bytes from current, with page rows on
// screen: never before offset 0, and forward no further than the page that ends with the last
// row of RAM (a view already past that point does not move forward).
std::uint64_t ScrollTarget(std::uint64_t current, std::int64_t delta, std::uint64_t limit,
                           int page);

// The first row to show for current: itself when it lies in the RAM, else the last page.
std::uint64_t PlaceInRam(std::uint64_t current, std::uint64_t limit, int page);

// The RAM offset of the group shown in row, column (1 to 4) of a view starting at first.
constexpr std::uint64_t GroupOffset(std::uint64_t first, int row, int column) {
    return first + MEM_ROW_BYTES * static_cast<std::uint64_t>(row) +
           4 * static_cast<std::uint64_t>(column - 1);
}

// One byte that an edit of a group writes.
struct MemByteEdit {
    std::uint64_t Offset = 0;
    std::uint8_t Value = 0;
};

// The bytes an edit writes to the group at offset. shown is the group's text when the editor
// opened, text its text now (hexadecimal, most significant digit first) and typed holds a bit for
// each digit the user typed over (bit 0 the leftmost). A text of all eight digits writes only
// the bytes with a digit typed or changed, so the others keep what the game holds; a shorter text
// is a whole new value of four bytes. Nothing when the text is no hexadecimal number.
std::vector<MemByteEdit> GroupEdits(std::uint64_t offset, std::string_view shown,
                                    std::string_view text, std::uint32_t typed, bool byteswapped);
