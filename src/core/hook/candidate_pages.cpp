#include "core/hook/candidate_pages.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t kPage = 4096;

}  // namespace

std::vector<ByteRun> CandidatePages(const std::uint8_t* bits, std::size_t bitBytes,
                                    std::uint32_t valueSize, std::uint64_t dumpSize) {
    std::vector<ByteRun> runs;
    if (valueSize == 0) {
        return runs;
    }
    const std::uint64_t size = valueSize;
    const std::uint64_t candidates =
        std::min<std::uint64_t>(std::uint64_t{bitBytes} * 8, dumpSize / size);
    for (std::uint64_t k = 0; k < candidates; k += 64) {
        std::uint64_t word = 0;
        std::memcpy(&word, bits + k / 8, std::min<std::uint64_t>(8, bitBytes - k / 8));
        if (candidates - k < 64) {
            word &= (std::uint64_t{1} << (candidates - k)) - 1;
        }
        if (word == 0) {
            continue;
        }
        // A word's candidates span at most 512 bytes, so its lowest and highest bits name every
        // page it touches.
        const std::uint64_t low = k + static_cast<unsigned>(std::countr_zero(word));
        const std::uint64_t high = k + 63 - static_cast<unsigned>(std::countl_zero(word));
        const std::uint64_t start = low * size / kPage * kPage;
        const std::uint64_t end =
            std::min(dumpSize, ((high + 1) * size + kPage - 1) / kPage * kPage);
        if (!runs.empty() && start <= runs.back().End) {
            runs.back().End = std::max(runs.back().End, end);
        } else {
            runs.push_back({start, end});
        }
        // Candidates that end inside the run are covered: go on from the first that does not.
        const std::uint64_t next = runs.back().End / size / 64 * 64;
        if (next > k + 64) {
            k = next - 64;
        }
    }
    return runs;
}
