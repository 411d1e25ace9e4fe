/*
 * Reads the value each results row holds in the game's RAM now, returning one optional per row in
 * row order. It finds the lowest and highest row position and widens that range to 16-byte
 * boundaries. If the widened span is no more than kSpan bytes, one ReadRAM call fetches it and
 * every row is decoded from it. Otherwise, or when that read comes back short, each row's own
 * aligned lines are read separately. Rows whose read fails stay nullopt.
 */
#include "core/results/now_values.h"

#include <algorithm>

#include "core/search/value_codec.h"

namespace {

// A page's rows further apart than this are read one by one rather than as one span.
constexpr std::uint64_t kSpan = 64 * 1024;

}  // namespace

std::vector<std::optional<std::uint64_t>> ReadNowValues(RamIO& ram,
                                                        const std::vector<ResultsList::Row>& rows,
                                                        bool byAddress, std::uint32_t size,
                                                        std::uint32_t byteOrder) {
    std::vector<std::optional<std::uint64_t>> now(rows.size());
    // With no rows, or a size outside 1..8, every entry is left nullopt and no RAM is read.
    if (rows.empty() || size == 0 || size > 8) {
        return now;
    }
    auto where = [&](const ResultsList::Row& r) {
        return byAddress ? r.Address : std::uint64_t{r.Offset};
    };
    // Raw bytes, 16-byte aligned as the dumps are, decoded as the step values were.
    std::uint64_t low = where(rows.front());
    std::uint64_t high = low;
    for (const ResultsList::Row& r : rows) {
        low = std::min(low, where(r));
        high = std::max(high, where(r));
    }
    // Example: rows at 0x1003 and 0x1021 with size 4 give base 0x1000 and end (0x1025 + 15)
    // rounded down = 0x1030, a 48-byte span.
    const std::uint64_t base = low & ~std::uint64_t{15};
    const std::uint64_t end = (high + size + 15) & ~std::uint64_t{15};
    if (end - base <= kSpan) {
        std::vector<std::uint8_t> span(end - base);
        // The bytes are fetched raw, and LoadValue applies byteOrder. A short read does not fail
        // the rows: control drops to the per-row reads below.
        if (ram.ReadRAM(base, span.data(), static_cast<std::uint32_t>(span.size()),
                        BYTEORDER_LITTLE) == static_cast<int>(span.size())) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                now[i] = LoadValue(span.data(), where(rows[i]) - base, size, byteOrder);
            }
            return now;
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::uint64_t line = where(rows[i]) & ~std::uint64_t{15};
        std::uint8_t bytes[32] = {};
        const auto length =
            static_cast<std::uint32_t>(((where(rows[i]) + size + 15) & ~15ull) - line);
        if (ram.ReadRAM(line, bytes, length, BYTEORDER_LITTLE) == static_cast<int>(length)) {
            now[i] = LoadValue(bytes, where(rows[i]) - line, size, byteOrder);
        }
    }
    return now;
}
