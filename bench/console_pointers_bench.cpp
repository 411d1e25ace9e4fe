// The game's own pointers found in console RAM (trawler-cli pointers) beside a plain pass over
// the same words: 4 MiB of DS RAM and 32 MiB of PS2 RAM, random words with a chain of three
// pointers planted to the value.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "core/pointers/console_pointers.h"
#include "core/settings/config.h"

namespace {

struct Console {
    std::uint32_t system, bytes, prefix;
};
const Console kConsoles[] = {{SYSTEM_NDS, 4u << 20, 0x02000000}, {SYSTEM_PS2, 32u << 20, 0}};

std::vector<std::uint8_t> RandomRam(const Console& c) {
    std::vector<std::uint32_t> words(c.bytes / 4);
    std::mt19937 random(7);
    for (std::uint32_t& w : words) {
        w = random();
    }
    // value at 0x300010; its structure at 0x300000 <- [0x200008] in a structure at 0x200000
    // <- [0x100004] in one at 0x100000 <- [0x40], the static pointer.
    words[0x200008 / 4] = c.prefix | 0x300000;
    words[0x100004 / 4] = c.prefix | 0x200000;
    words[0x40 / 4] = c.prefix | 0x100000;
    std::vector<std::uint8_t> bytes(c.bytes);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

void BM_FindConsolePointers(benchmark::State& state) {
    const Console& c = kConsoles[state.range(0)];
    const std::vector<std::uint8_t> ram = RandomRam(c);
    ConsolePointerFind find;
    for (auto _ : state) {
        find = FindConsolePointers({c.system, ram}, c.prefix | 0x300010, {3, 0x1000, 1000});
        benchmark::DoNotOptimize(find.Paths.data());
    }
    const ConsolePointerPath planted{c.prefix | 0x40, {0x4, 0x8, 0x10}};
    state.counters["paths"] = static_cast<double>(find.Paths.size());
    state.counters["planted_found"] =
        std::find(find.Paths.begin(), find.Paths.end(), planted) != find.Paths.end();
    state.counters["MiB"] = c.bytes >> 20;
}
BENCHMARK(BM_FindConsolePointers)->ArgName("ps2")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: every word read once.
void BM_Reference_PassOverWords(benchmark::State& state) {
    const Console& c = kConsoles[state.range(0)];
    const std::vector<std::uint8_t> ram = RandomRam(c);
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (std::size_t at = 0; at + 4 <= ram.size(); at += 4) {
            std::uint32_t w;
            std::memcpy(&w, ram.data() + at, 4);
            sum ^= w;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["MiB"] = c.bytes >> 20;
}
BENCHMARK(BM_Reference_PassOverWords)
    ->ArgName("ps2")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
