#include "core/base/popcount.h"

#include <cstring>

// GCC only: clang 14 names the dispatching symbol "CountSetBits [clone .ifunc]", so callers in
// other files (the fuzz targets' build) find no CountSetBits to link to.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TRAWLER_POPCNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define TRAWLER_POPCNT_CLONES
#endif

TRAWLER_POPCNT_CLONES
std::uint64_t CountSetBits(const std::uint8_t* data, std::size_t length) {
    std::uint64_t count = 0;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        count += static_cast<std::uint64_t>(__builtin_popcountll(word));
    }
    for (; i < length; ++i) {
        count += static_cast<std::uint64_t>(__builtin_popcount(data[i]));
    }
    return count;
}
