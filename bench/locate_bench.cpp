// The mGBA locator over the writable memory of a 1 GiB process (the practice target, where it
// finds no core and so reads everything), beside the build check a fitting build takes instead.
#include <benchmark/benchmark.h>

#include "core/hook/locate_mgba.h"
#include "core/hook/preset_fit.h"
#include "core/platform/linux_process_memory.h"
#include "core/settings/defaults.h"
#include "practice_target.h"

namespace {

constexpr std::size_t kGiB = std::size_t{1} << 30;

void BM_LocateMgbaIn1GiB(benchmark::State& state) {
    Target target(kGiB);
    LinuxProcessMemory memory;
    for (auto _ : state) {
        const LocateOutcome found = LocateMgbaRam(memory, target.pid, SYSTEM_GBA_WRAM);
        if (found.PointerAt || found.Problem.empty()) {
            state.SkipWithError("the practice target holds no mGBA core");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kGiB));
}
BENCHMARK(BM_LocateMgbaIn1GiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildCheckIn1GiB(benchmark::State& state) {
    Target target(kGiB);
    LinuxProcessMemory memory;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            CheckPresetFits(memory, target.pid, BuiltinBuildFits().front().Location));
    }
}
BENCHMARK(BM_BuildCheckIn1GiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
