// A pass of 1000 enabled one-line codes against the practice target, beside 1000 raw 4-byte
// process_vm_writev calls measured in the same run.
#include <benchmark/benchmark.h>
#include <sys/uio.h>

#include "core/base/fixed_text.h"
#include "core/cheats/cheat_engine.h"
#include "core/cheats/code_text.h"
#include "core/hook/ram_access.h"
#include "core/platform/key_state.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "practice_target.h"

namespace {

// This is the target's RAM address for both benchmarks: the preset's RamStart and the base of the
// raw writes' remote addresses.
constexpr std::uint64_t kRam = 0x10000000;
constexpr int kCodes = 1000;

void BM_ApplyCheats1000Codes(benchmark::State& state) {
    Target target(1 << 20);
    LinuxProcessMemory memory;
    ScriptedDialogs dialogs;
    NoHookEvents events;
    Preset preset{};
    (void)SetFieldText(preset.ProcessName, "trawler-practice");
    preset.RamStart = static_cast<std::uint32_t>(kRam);
    // RamSize holds the last offset of the 1 MiB window, 1,048,575, not its length.
    preset.RamSize = (1 << 20) - 1;
    preset.GameSystem = SYSTEM_N64;
    HookSession session(memory, dialogs, events, preset);
    // The session is pointed straight at the target's pid in place of a hook step.
    session.HookedProcess = {static_cast<std::uint32_t>(target.pid), 0,
                             static_cast<std::uint32_t>(target.pid), 0};
    RamAccess ram(session);
    auto db = NewCheatDB();
    db->CodeSystem = SYSTEM_N64;
    for (int slot = 0; slot < kCodes; ++slot) {
        char text[32];
        // Each code's address steps by 2 from 0x2000. For example, slot 3 gives "81002006 1234"
        // and slot 999 gives 0x27CE, so the 1000 16-bit writes never overlap.
        std::snprintf(text, sizeof text, "81%06X 1234", 0x2000 + 2 * slot);  // 16-bit writes
        std::uint8_t changed = 0;
        // Whether the database changed is not used here.
        ParseCode(dialogs, *db, changed, text, "", slot);
        db->Codes[slot].Enabled = 1;
    }
    NoKeysHeld keys;
    for (auto _ : state) {
        // It is constructed anew for each pass and lasts for that pass's ApplyCheats call.
        RamAccess::OneCheck tick(ram);  // as the cheat timer does
        ApplyCheats(ram, preset, *db, keys, 0);
    }
    std::uint16_t check = 0;
    // After timing, the last code's address (0x2000 + 2 * 999 = 0x27CE) is read back. Without
    // 0x1234 there, the timings would not reflect writes reaching the target.
    ram.ReadRAM(0x2000 + 2 * (kCodes - 1), &check, 2, 0);
    if (check != 0x1234) {
        state.SkipWithError("the codes did not reach the target");
    }
    // One item is one pass of all 1000 codes.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));  // passes
}
BENCHMARK(BM_ApplyCheats1000Codes)->Unit(benchmark::kMicrosecond);

void BM_Reference_1000RawWrites(benchmark::State& state) {
    Target target(1 << 20);
    std::uint32_t value = 0x1234;
    for (auto _ : state) {
        for (int i = 0; i < kCodes; ++i) {
            iovec local{&value, 4};
            // Each raw write is 4 bytes at a stride of 4, from 0x2000 up to 0x2F9C.
            iovec remote{reinterpret_cast<void*>(kRam + 0x2000 + 4 * i), 4};
            // The result is kept only so that the call is not optimised away; it is not checked.
            benchmark::DoNotOptimize(::process_vm_writev(target.pid, &local, 1, &remote, 1, 0));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Reference_1000RawWrites)->Unit(benchmark::kMicrosecond);

}  // namespace
