// A whole "Search" step against the practice target with 256 MiB of RAM: the dump, the pass
// and the search file, beside a raw read of the same bytes in the same run.
#include <benchmark/benchmark.h>
#include <sys/uio.h>

#include <filesystem>

#include "core/base/fixed_text.h"
#include "core/chain/search_chain.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "practice_target.h"

namespace {

constexpr std::uint64_t kRam = 0x10000000;
constexpr std::size_t kSize = 256 << 20;

void BM_SearchStepNotEqual4(benchmark::State& state) {
    Target target(kSize);
    const auto folder = std::filesystem::temp_directory_path() / "trawler-bench-step";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto settings = std::make_unique<ConfigData>();
    (void)SetFieldText(settings->DumpFolder, folder.string() + "/");
    Preset& p = settings->CurrPreset;
    (void)SetFieldText(p.ProcessName, "trawler-practice");
    p.HookType = HOOK_PROCESS;
    p.RamStart = static_cast<std::uint32_t>(kRam);
    p.RamSize = kSize - 1;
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
        chain.SelectCompareTo(1);
        if (!chain.CmdSearch(step)) {
            state.SkipWithError(dialogs.lastText().c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SearchStepNotEqual4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Reference_RawRead(benchmark::State& state) {
    Target target(kSize);
    std::vector<std::uint8_t> buffer(kSize - 1, 1);
    for (auto _ : state) {
        iovec local{buffer.data(), buffer.size()};
        iovec remote{reinterpret_cast<void*>(kRam), buffer.size()};
        benchmark::DoNotOptimize(::process_vm_readv(target.pid, &local, 1, &remote, 1, 0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_Reference_RawRead)->Unit(benchmark::kMillisecond);

}  // namespace
