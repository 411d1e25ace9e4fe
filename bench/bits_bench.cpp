// Bit array throughput over a results array the size a 32 MiB dump of 1-byte values makes,
// beside memcpy of the same bytes as the reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/base/bits.h"
#include "core/base/popcount.h"
#include "core/base/values.h"

namespace {

// 4 << 20 is 4,194,304 bytes, and at one bit each that gives 33,554,432 flags, one for each byte
// of a 32 MiB dump.
constexpr std::size_t kBytes = 4 << 20;  // 32 Mi candidates

std::vector<std::uint8_t> RandomBits() {
    std::vector<std::uint8_t> bits(kBytes);
    // A fixed seed gives every run and every benchmark here the same bit pattern, so their figures
    // compare like for like.
    std::mt19937 rng(42);
    for (auto& b : bits) {
        // Only the low 8 bits of each 32-bit draw are kept.
        b = static_cast<std::uint8_t>(rng());
    }
    return bits;
}

void BM_Reference_Memcpy(benchmark::State& state) {
    const auto bits = RandomBits();
    std::vector<std::uint8_t> copy(kBytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), bits.data(), kBytes);
        // DoNotOptimize and ClobberMemory mark the copy as used, so the compiler cannot drop the
        // memcpy.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    // Every benchmark here reports the bit array's byte count per iteration, so their throughputs
    // share one unit.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_Reference_Memcpy);

void BM_BitCountWords(benchmark::State& state) {
    const auto bits = RandomBits();
    for (auto _ : state) {
        std::uint64_t total = 0;
        // kBytes is a multiple of 8, so the word loop covers every byte with no tail.
        for (std::size_t i = 0; i < kBytes; i += 8) {
            std::uint64_t word;
            // memcpy loads the 8 bytes as one word without an unaligned or aliasing pointer cast.
            std::memcpy(&word, bits.data() + i, 8);
            total += BitCount(word);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_BitCountWords);

// The whole array at once, with popcnt where the CPU has it.
void BM_CountSetBits(benchmark::State& state) {
    const auto bits = RandomBits();
    for (auto _ : state) {
        // The count passes through DoNotOptimize so that the call is not elided.
        benchmark::DoNotOptimize(CountSetBits(bits.data(), bits.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_CountSetBits);

void BM_GetBitFlagEveryCandidate(benchmark::State& state) {
    const auto bits = RandomBits();
    for (auto _ : state) {
        std::uint64_t total = 0;
        // Each of the kBytes * 8 bit indexes is read once per pass.
        for (std::uint64_t n = 0; n < kBytes * 8; ++n) {
            total += static_cast<std::uint64_t>(GetBitFlag(bits.data(), n));
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_GetBitFlagEveryCandidate);

void BM_SetBitFlagEveryCandidate(benchmark::State& state) {
    // The array is zeroed once and not reset, so later passes write the same pattern over it
    // again.
    std::vector<std::uint8_t> bits(kBytes);
    for (auto _ : state) {
        for (std::uint64_t n = 0; n < kBytes * 8; ++n) {
            // The value alternates 0 and 1 with n.
            SetBitFlag(bits.data(), n, static_cast<int>(n & 1));
        }
        benchmark::DoNotOptimize(bits.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_SetBitFlagEveryCandidate);

}  // namespace
