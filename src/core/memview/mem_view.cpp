/*
 * Fills the memory editor's rows through RamIO, formats them as hex and ASCII, works out scroll
 * targets within the RAM limit and turns an edited hex group into byte writes. ShowRAM tries one
 * read for the whole page, then falls back to a 4-byte read per group, so unreadable gaps show as
 * marks instead of failing the page. LastRow and LastPage keep rows aligned to where the view
 * starts now.
 */
#include "core/memview/mem_view.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/base/values.h"

namespace {

std::string Hex8(std::uint32_t v) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// Limits stay below 2^48, so the signed sums here never overflow.
static_assert(MEM_FULL_PROCESS_LIMIT < (std::uint64_t{1} << 62));

// The start of the last row of RAM for a view whose rows start at current's alignment.
std::int64_t LastRow(std::uint64_t current, std::uint64_t limit) {
    // Past the limit, the last row is aligned down instead: limit 0x1000 with 16-byte rows gives
    // 0xFF0.
    if (current >= limit) {
        return (static_cast<std::int64_t>(limit) - 1) & ~std::int64_t{MEM_ROW_BYTES - 1};
    }
    // Otherwise rows keep current's alignment: current 0x4 with limit 0x100 and 16-byte rows gives
    // 0x4 + 16 * 15 = 0xF4.
    return static_cast<std::int64_t>(current +
                                     MEM_ROW_BYTES * ((limit - 1 - current) / MEM_ROW_BYTES));
}

std::int64_t LastPage(std::uint64_t current, std::uint64_t limit, int page) {
    const std::int64_t first = LastRow(current, limit) - std::int64_t{MEM_ROW_BYTES} * (page - 1);
    // A RAM shorter than one page puts the first row at 0.
    return std::max<std::int64_t>(first, 0);
}

}  // namespace

std::uint64_t MemLimit(const Preset& preset) {
    return preset.FullProcess == 1 ? MEM_FULL_PROCESS_LIMIT : preset.RamSize;
}

MemRowText RowText(const MemRow& row, std::uint32_t systemMask) {
    MemRowText text;
    text.Address = AddressText(systemMask | row.Offset);
    for (std::uint32_t g = 0; g < MEM_GROUPS; ++g) {
        if (!row.Readable[g]) {
            // An unreadable group shows four unreadable marks, and the first four characters of
            // that text go into the ASCII column.
            text.Groups[g] =
                std::string(MEM_UNREADABLE) + MEM_UNREADABLE + MEM_UNREADABLE + MEM_UNREADABLE;
            text.Ascii += text.Groups[g].substr(0, 4);
            continue;
        }
        text.Groups[g] = Hex8(row.Groups[g]);
        char ascii[5];
        Hex2ASCII(row.Groups[g], 4, ascii);
        text.Ascii += ascii;
    }
    return text;
}

std::uint64_t MemView::ShowRAM(RamIO& ram, const Preset& preset, std::uint64_t address, int rows,
                               bool byteswapped) {
    const std::uint64_t limit = MemLimit(preset);
    if (address >= limit) {
        return limit;
    }
    // The row count rounds up, so a partial last row still shows: 20 bytes left with 16-byte rows
    // give 2 rows.
    const std::uint64_t left = (limit - address + MEM_ROW_BYTES - 1) / MEM_ROW_BYTES;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(rows, 0), left));
    rows_.assign(count, MemRow{});
    buffer_.assign(count * MEM_ROW_BYTES, 0);
    const auto bytes = static_cast<std::uint32_t>(buffer_.size());
    // If the single read for the whole page fails, each 4-byte group below is read on its own and
    // records whether it could be read.
    const bool whole =
        count > 0 && ram.ReadRAM(address, buffer_.data(), bytes, preset.ByteOrder) != 0;
    for (std::size_t r = 0; r < count; ++r) {
        MemRow& row = rows_[r];
        row.Offset = address + r * MEM_ROW_BYTES;
        for (std::uint32_t g = 0; g < MEM_GROUPS; ++g) {
            std::uint8_t* at = buffer_.data() + r * MEM_ROW_BYTES + g * 4;
            row.Readable[g] =
                whole || ram.ReadRAM(row.Offset + g * 4, at, 4, preset.ByteOrder) != 0;
            std::uint32_t v = 0;
            for (int i = 3; i >= 0; --i) {
                v = (v << 8) | at[i];  // least significant byte first
            }
            // byteswapped changes only the value shown; buffer_ keeps the bytes as they were read.
            row.Groups[g] = byteswapped ? static_cast<std::uint32_t>(FlipBytes(v, 4)) : v;
        }
    }
    return address;
}

std::uint64_t ScrollTarget(std::uint64_t current, std::int64_t delta, std::uint64_t limit,
                           int page) {
    // A view already past the limit is placed on the last page rather than scrolled.
    if (current >= limit) {
        return PlaceInRam(current, limit, page);
    }
    const auto from = static_cast<std::int64_t>(current);
    if (delta < 0) {
        return static_cast<std::uint64_t>(delta < -from ? 0 : from + delta);
    }
    // Scrolling down stops at the last page, or at current when current is already further than
    // that.
    const std::int64_t furthest = std::max<std::int64_t>(LastPage(current, limit, page), from);
    return static_cast<std::uint64_t>(delta > furthest - from ? furthest : from + delta);
}

std::uint64_t PlaceInRam(std::uint64_t current, std::uint64_t limit, int page) {
    if (current < limit) {
        return current;
    }
    // A RAM with limit 0 puts the view at 0.
    return limit == 0 ? 0 : static_cast<std::uint64_t>(LastPage(current, limit, page));
}

std::vector<MemByteEdit> GroupEdits(std::uint64_t offset, std::string_view shown,
                                    std::string_view text, std::uint32_t typed, bool byteswapped) {
    constexpr std::size_t kDigits = 8;
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    // Only 1 to 8 hex digits are accepted; anything else yields no edits.
    if (text.empty() || text.size() > kDigits ||
        std::from_chars(text.data(), end, value, 16).ptr != end) {
        return {};
    }
    std::vector<MemByteEdit> edits;
    // Byte k of the text (k = 0 leftmost) is bits 8 * (3 - k) of the group, which was read
    // least significant byte first, or byte-reversed when the view is byteswapped.
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::size_t digit = 2 * k;
        // Text shorter than eight digits rewrites all four bytes, because its digits no longer
        // line up with the group shown.
        const bool whole = text.size() != kDigits;
        // Bits 2k and 2k+1 of typed mark byte k as typed into, which counts as a change even if
        // the digits match what was shown.
        const bool changed = whole || ((typed >> digit) & 3u) != 0 || shown.size() != kDigits ||
                             shown.substr(digit, 2) != text.substr(digit, 2);
        if (changed) {
            // Example: with no byteswap, the leftmost byte (k = 0) is written at offset + 3.
            const std::uint64_t at = offset + (byteswapped ? k : 3 - k);
            edits.push_back({at, static_cast<std::uint8_t>(value >> (8 * (3 - k)))});
        }
    }
    std::sort(edits.begin(), edits.end(),
              [](const MemByteEdit& a, const MemByteEdit& b) { return a.Offset < b.Offset; });
    return edits;
}
