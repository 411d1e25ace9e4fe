// A whole "Search" step against the practice target, in a chain that lives on as the window's
// does (each step compares with the newest one), beside what the step cannot do without in the
// same run: a raw read of the same bytes, and that read followed by the same pass in memory.
// Arguments: the RAM size in MiB.
#include <benchmark/benchmark.h>
#include <sys/uio.h>

#include <filesystem>

#include "core/base/fixed_text.h"
#include "core/chain/search_chain.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "core/search/pass.h"
#include "practice_target.h"

namespace {

constexpr std::uint64_t kRam = 0x10000000;

std::size_t Bytes(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0)) << 20;
}

long PeakResident() {
    long peak = 0;
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    while (f && std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) {
            break;
        }
    }
    if (f) {
        std::fclose(f);
    }
    return peak * 1024;
}

void BM_SearchStepNotEqual4(benchmark::State& state) {
    const std::size_t size = Bytes(state);
    Target target(size);
    const auto folder = std::filesystem::temp_directory_path() / "trawler-bench-step";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto settings = std::make_unique<ConfigData>();
    (void)SetFieldText(settings->DumpFolder, folder.string() + "/");
    Preset& p = settings->CurrPreset;
    (void)SetFieldText(p.ProcessName, "trawler-practice");
    p.HookType = HOOK_PROCESS;
    p.RamStart = static_cast<std::uint32_t>(kRam);
    p.RamSize = static_cast<std::uint32_t>(size - 1);
    LinuxProcessMemory memory;
    ScriptedDialogs dialogs;
    NoHookEvents events;
    HookSession session(memory, dialogs, events, p);
    session.HookedProcess = {static_cast<std::uint32_t>(target.pid), 0,
                             static_cast<std::uint32_t>(target.pid), 0};
    RamAccess ram(session);
    SearchChain chain(session, ram, *settings);
    SearchChoices first;
    first.Size = 4;
    first.Type = SEARCH_INITIAL_DUMP;
    if (!chain.CmdSearch(first)) {
        state.SkipWithError(dialogs.lastText().c_str());
        return;
    }
    SearchChoices step = first;
    step.Type = SEARCH_NOT_EQUAL;
    for (auto _ : state) {
        // The chain's limit is 100 steps: start over out of the clock when it nears.
        if (chain.Steps() >= 99) {
            state.PauseTiming();
            chain.SelectCompareTo(0);
            chain.CmdSearch(first);
            state.ResumeTiming();
        }
        chain.CompareWithLatest();
        if (!chain.CmdSearch(step)) {
            state.SkipWithError(dialogs.lastText().c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["peak_x_ram"] = static_cast<double>(PeakResident()) / static_cast<double>(size);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SearchStepNotEqual4)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// The floor of a step: the read of the RAM and the pass over it, both in memory, buffers reused.
void BM_Reference_ReadAndPass(benchmark::State& state) {
    const std::size_t size = Bytes(state);
    Target target(size);
    RamInfoData r;
    r.AccessMode = ACCESSMODE_ARRAY;
    r.NewData.resize(size);
    r.OldData.resize(size);
    r.New.DumpSize = r.Old.DumpSize = static_cast<std::uint32_t>(size - 1);
    iovec remote{reinterpret_cast<void*>(kRam), size - 1};
    iovec local{r.OldData.data(), size - 1};
    ::process_vm_readv(target.pid, &local, 1, &remote, 1, 0);
    SearchData s{};
    s.Type = SEARCH_NOT_EQUAL;
    s.Size = 4;
    r.Results.assign(BitArrayLength(size - 1, 4), 0xFF);
    for (auto _ : state) {
        local = {r.NewData.data(), size - 1};
        benchmark::DoNotOptimize(::process_vm_readv(target.pid, &local, 1, &remote, 1, 0));
        r.New.ResultCount = 0;
        CodeSearch(s, r, 0);
        benchmark::DoNotOptimize(r.New.ResultCount);
        std::swap(r.NewData, r.OldData);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_Reference_ReadAndPass)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_Reference_RawRead(benchmark::State& state) {
    const std::size_t size = Bytes(state);
    Target target(size);
    std::vector<std::uint8_t> buffer(size - 1, 1);
    iovec first{buffer.data(), buffer.size()};
    iovec ram{reinterpret_cast<void*>(kRam), buffer.size()};
    ::process_vm_readv(target.pid, &first, 1, &ram, 1, 0);  // the target's pages, made once
    for (auto _ : state) {
        iovec local{buffer.data(), buffer.size()};
        iovec remote{reinterpret_cast<void*>(kRam), buffer.size()};
        benchmark::DoNotOptimize(::process_vm_readv(target.pid, &local, 1, &remote, 1, 0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_Reference_RawRead)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
