// One refresh of a full memory editor page from the practice target: its time and the number
// of process reads it makes, beside a raw process_vm_readv of the same bytes.
#include <benchmark/benchmark.h>
#include <sys/uio.h>

#include "core/base/fixed_text.h"
#include "core/hook/ram_access.h"
#include "core/memview/mem_view.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "practice_target.h"

namespace {

constexpr std::uint64_t kRam = 0x10000000;
constexpr std::size_t kRamSize = 1 << 20;

// Counts the reads that reach the other process.
class CountingMemory : public LinuxProcessMemory {
  public:
    std::int64_t Reads = 0;
    IoResult read(int pid, std::uint64_t address, void* buffer, std::size_t size) override {
        ++Reads;
        return LinuxProcessMemory::read(pid, address, buffer, size);
    }
};

struct Hooked {
    CountingMemory memory;
    ScriptedDialogs dialogs;
    NoHookEvents events;
    Preset preset{};
    HookSession session{memory, dialogs, events, preset};
    RamAccess ram{session};
    explicit Hooked(int pid) {
        (void)SetFieldText(preset.ProcessName, "trawler-practice");
        preset.RamStart = static_cast<std::uint32_t>(kRam);
        preset.RamSize = static_cast<std::uint32_t>(kRamSize - 1);
        session.HookedProcess = {static_cast<std::uint32_t>(pid), 0,
                                 static_cast<std::uint32_t>(pid), 0};
    }
};

// The hook check, the batched read and the texts of every row, as one timer tick does them.
void BM_MemEditRefresh(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Target target(kRamSize);
    Hooked h(target.pid);
    MemView view;
    const std::int64_t before = h.memory.Reads;
    for (auto _ : state) {
        RamAccess::OneCheck check(h.ram);
        if (view.ShowRAM(h.ram, h.preset, 0x1000, rows, false) != 0x1000 ||
            !view.rows()[0].Readable[0]) {
            state.SkipWithError("refresh failed");
            break;
        }
        for (const MemRow& row : view.rows()) {
            benchmark::DoNotOptimize(RowText(row, 0));
        }
    }
    state.counters["reads_per_refresh"] = benchmark::Counter(
        static_cast<double>(h.memory.Reads - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_MemEditRefresh)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_Reference_ReadvPage(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0)) * MEM_ROW_BYTES;
    Target target(kRamSize);
    std::vector<std::uint8_t> buffer(bytes);
    for (auto _ : state) {
        iovec local{buffer.data(), bytes};
        iovec remote{reinterpret_cast<void*>(kRam + 0x1000), bytes};
        benchmark::DoNotOptimize(::process_vm_readv(target.pid, &local, 1, &remote, 1, 0));
    }
}
BENCHMARK(BM_Reference_ReadvPage)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
