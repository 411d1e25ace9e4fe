// Window dumps and 4-byte RAM reads from the practice target, each beside the raw transfer it is
// built on, measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/base/fixed_text.h"
#include "core/hook/dump.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "practice_target.h"

namespace {

constexpr std::uint64_t kRam = 0x10000000;

// Members initialise in declaration order, so memory, dialogs, events and preset exist before
// session takes them, and session exists before ram is built on it. Reordering these fields would
// hand uninitialised objects to the constructors.
struct Hooked {
    LinuxProcessMemory memory;
    ScriptedDialogs dialogs;
    NoHookEvents events;
    Preset preset{};
    HookSession session{memory, dialogs, events, preset};
    RamAccess ram{session};
    Hooked(int pid, std::size_t ramSize) {
        (void)SetFieldText(preset.ProcessName, "trawler-practice");
        preset.RamStart = static_cast<std::uint32_t>(kRam);
        // RamSize is the window's last offset. An 8 MiB window gives 8,388,607.
        preset.RamSize = static_cast<std::uint32_t>(ramSize - 1);
        // The session is given the target's pid directly instead of going through a hook.
        session.HookedProcess = {static_cast<std::uint32_t>(pid), 0,
                                 static_cast<std::uint32_t>(pid), 0};
    }
};

// Each benchmark calls this. create_directories does not fail when the folder already exists.
std::string Folder() {
    auto folder = std::filesystem::temp_directory_path() / "trawler-bench";
    std::filesystem::create_directories(folder);
    return folder.string();
}

void BM_WindowDump(benchmark::State& state) {
    // The window size comes from the argument: 8 MiB or 256 MiB.
    const auto size = static_cast<std::size_t>(state.range(0));
    Target target(size);
    Hooked h(target.pid, size);
    RamInfoData RamInfo;
    const std::string folder = Folder();
    (void)SetFieldText(RamInfo.New.DumpPath, folder + "/ram1.bin");
    (void)SetFieldText(RamInfo.New.MapPath, folder + "/ram1.map");
    for (auto _ : state) {
        // DumpRAM must return size - 1, matching RamSize; with 8 MiB that is 8,388,607. Any other
        // value ends the benchmark with the dialog's last text as the error.
        if (DumpRAM(h.ram, h.session, RamInfo) != size - 1) {
            state.SkipWithError(h.dialogs.lastText().c_str());
            break;
        }
    }
    // Bytes are counted as the full window size, matching the reference's count.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WindowDump)->Arg(8 << 20)->Arg(256 << 20)->Unit(benchmark::kMillisecond);

// process_vm_readv of the same bytes into a reused buffer, then a write of them to a file in the
// same folder: the least a dump can cost.
void BM_Reference_ReadvAndWrite(benchmark::State& state) {
    // It reads size - 1 bytes, the count DumpRAM is held to, while the target keeps the full
    // argument size.
    const auto size = static_cast<std::size_t>(state.range(0)) - 1;
    Target target(size + 1);
    std::vector<std::uint8_t> buffer(size);
    const std::string path = Folder() + "/reference.bin";
    for (auto _ : state) {
        iovec local{buffer.data(), size};
        iovec remote{reinterpret_cast<void*>(kRam), size};
        // A short or failed read ends the benchmark, since the write would then time less than a
        // whole window.
        if (::process_vm_readv(target.pid, &local, 1, &remote, 1, 0) !=
            static_cast<ssize_t>(size)) {
            state.SkipWithError("process_vm_readv failed");
            break;
        }
        // O_TRUNC makes each pass write the file from empty, as a fresh dump would.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool ok = ::write(fd, buffer.data(), size) == static_cast<ssize_t>(size);
        ::close(fd);
        if (!ok) {
            state.SkipWithError("write failed");
            break;
        }
    }
    // size + 1 reports the same byte count as BM_WindowDump, so the two throughputs line up.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (size + 1)));
}
BENCHMARK(BM_Reference_ReadvAndWrite)->Arg(8 << 20)->Arg(256 << 20)->Unit(benchmark::kMillisecond);

void BM_ReadRAM4(benchmark::State& state) {
    Target target(1 << 20);
    Hooked h(target.pid, 1 << 20);
    std::uint32_t value = 0;
    for (auto _ : state) {
        // Offset 0x1004 lies inside the 1 MiB window. Anything but 4 bytes read counts as failure.
        if (h.ram.ReadRAM(0x1004, &value, 4, 0) != 4) {
            state.SkipWithError("ReadRAM failed");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ReadRAM4);

void BM_Reference_Readv4(benchmark::State& state) {
    Target target(1 << 20);
    std::uint32_t value = 0;
    for (auto _ : state) {
        iovec local{&value, 4};
        // The same spot is addressed raw: kRam, the preset's RamStart, plus 0x1004.
        iovec remote{reinterpret_cast<void*>(kRam + 0x1004), 4};
        // The read's result is kept only against optimisation and is not checked.
        benchmark::DoNotOptimize(::process_vm_readv(target.pid, &local, 1, &remote, 1, 0));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Reference_Readv4);

}  // namespace
