// "Find pointer paths" over the practice target with 1 GiB of RAM in an anonymous mapping above
// 4 GiB, beside a plain process_vm_readv of the same writable memory, measured in the same run.
// The argument is how sparse pointers into the RAM are: one every 512 words (4 KiB), as in a
// game's data, or one every 8 words, the crowded case that fills the pointer table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/hook/modules.h"
#include "core/hook/pointer_scan.h"
#include "core/platform/linux_process_memory.h"

// posix_spawn is handed this program's own environment through environ.
extern char** environ;

namespace {

// Both the size put on the target's command line and the span fill() writes, 1 GiB.
constexpr std::size_t kRamSize = std::size_t{1} << 30;
// Each fill write and each reference read moves at most this much; fill's word buffer holds kChunk
// / 8 64-bit values.
constexpr std::size_t kChunk = 4 << 20;

// The high layout, paused, its RAM filled so that all of it is resident: data that looks like
// a game's, with one pointer into the RAM every `every` words as linked structures would have.
class HighTarget {
  public:
    explicit HighTarget(std::size_t every) : every_(every) {
        int in[2], out[2];
        // On a pipe failure the constructor returns with pid 0, so filled stays false and Ready
        // skips both benchmarks. O_CLOEXEC keeps the originals out of the child; dup2 gives it
        // only its stdin and stdout copies.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        // argv points into this string, so it has to outlive posix_spawn.
        std::string size = std::to_string(kRamSize);
        std::vector<char*> argv{const_cast<char*>(TRAWLER_PRACTICE_PATH),
                                const_cast<char*>("--paused"),
                                const_cast<char*>("--layout"),
                                const_cast<char*>("high"),
                                const_cast<char*>("--ram-size"),
                                size.data(),
                                nullptr};
        // The child reads its commands from in[0] and writes its replies to out[1]; its stderr
        // goes to /dev/null.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // Resetting pid to 0 on failure keeps the destructor from signalling and makes Ready skip.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toTarget_ = in[1];
        fromTarget_ = out[0];
        if (pid > 0) {
            // The RAM's address is asked for first because fill writes at ram + offset.
            ram = Status("ram");
            fill();
        }
    }
    // SIGTERM followed by waitpid leaves no zombie; the pipe ends are closed even when spawning
    // failed.
    ~HighTarget() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(toTarget_);
        ::close(fromTarget_);
    }

    pid_t pid = 0;
    std::uint64_t ram = 0;
    // True only when every chunk of the RAM was written in full.
    bool filled = false;

  private:
    // Writes "status\n", then reads one byte at a time so it never reads past the reply ending in
    // "ok\n" or the end of the pipe. It then parses the number after "key=" with base 0, so a 0x
    // prefix reads as hex; a failed write or a missing key gives 0.
    std::uint64_t Status(const std::string& key) {
        const std::string command = "status\n";
        if (::write(toTarget_, command.data(), command.size()) !=
            static_cast<ssize_t>(command.size())) {
            return 0;
        }
        std::string text;
        char c;
        while (::read(fromTarget_, &c, 1) == 1) {
            text += c;
            if (text.size() >= 3 && text.compare(text.size() - 3, 3, "ok\n") == 0) {
                break;
            }
        }
        const auto at = text.find(key + "=");
        return at == std::string::npos
                   ? 0
                   : std::strtoull(text.c_str() + at + key.size() + 1, nullptr, 0);
    }

    void fill() {
        std::vector<std::uint64_t> words(kChunk / 8);
        // xorshift64 needs a nonzero state, or every word would stay 0.
        std::uint64_t state = 0x9E3779B97F4A7C15;
        for (std::size_t done = 0; done < kRamSize; done += kChunk) {
            for (std::size_t i = 0; i < words.size(); ++i) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                // One word in every every_ becomes a pointer: state mod kRamSize with its low
                // three bits cleared, an 8-aligned offset, plus ram. With every_ = 512 that is
                // indices 7, 519, 1031, one per 4 KiB; with 8 it is one per 64 bytes. 7 % every_
                // keeps a match possible when every_ is 7 or less, and because kChunk / 8 divides
                // by both arguments the pattern runs on unbroken across chunks.
                words[i] = i % every_ == 7 % every_ ? ram + ((state % kRamSize) & ~std::uint64_t{7})
                                                    : state;
            }
            iovec local{words.data(), kChunk};
            iovec remote{reinterpret_cast<void*>(ram + done), kChunk};
            // A short write stops here with filled false, so no benchmark scans RAM that is only
            // partly set.
            if (::process_vm_writev(pid, &local, 1, &remote, 1, 0) !=
                static_cast<ssize_t>(kChunk)) {
                return;
            }
        }
        filled = true;
    }

    std::size_t every_;
    int toTarget_ = -1;
    int fromTarget_ = -1;
};

// One target per pointer density, kept for the reference read of the same memory.
// Peak resident memory of this program so far, in MiB: run one benchmark alone to read it.
double PeakResidentMiB() {
    // VmHWM is given in kB; strtod skips the spaces after the colon, and dividing by 1024 gives
    // MiB. Returns 0 when the line is absent.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024;
        }
    }
    return 0;
}

// One HighTarget per density, kept in a static map until program exit, so both benchmarks with the
// same argument share one spawned and filled 1 GiB target. A target that failed stays cached and
// is not retried.
HighTarget& Target(std::size_t every) {
    static std::map<std::size_t, std::unique_ptr<HighTarget>> targets;
    auto& target = targets[every];
    if (!target) {
        target = std::make_unique<HighTarget>(every);
    }
    return *target;
}

bool Ready(benchmark::State& state) {
    if (!Target(static_cast<std::size_t>(state.range(0))).filled) {
        state.SkipWithError("practice target not started or not filled");
        return false;
    }
    return true;
}

void BM_FindPointerPaths(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    LinuxProcessMemory memory;
    const HighTarget& target = Target(static_cast<std::size_t>(state.range(0)));
    PointerScanResult result;
    // Seconds spent in each stage, from the progress reports, to show where the time goes.
    using Clock = std::chrono::steady_clock;
    // Indexed by the stage cast to int, three slots, matching the read, index and search counters
    // below.
    double stageSeconds[3] = {};
    Clock::time_point stageStart;
    PointerScanStage stage = PointerScanStage::Reading;
    PointerScanControl control;
    // Only a change of stage closes the running interval and opens the next; repeated reports of
    // the same stage do nothing.
    control.progress = [&](PointerScanStage now, std::uint64_t, std::uint64_t) {
        if (now != stage) {
            const Clock::time_point t = Clock::now();
            stageSeconds[static_cast<int>(stage)] +=
                std::chrono::duration<double>(t - stageStart).count();
            stageStart = t;
            stage = now;
        }
    };
    for (auto _ : state) {
        // Reset before each scan, because the previous scan ended in its last stage.
        stage = PointerScanStage::Reading;
        stageStart = Clock::now();
        result = FindPointerPaths(memory, target.pid, target.ram, {}, control);
        // No report closes the final stage, so its time is added once the call returns.
        stageSeconds[static_cast<int>(stage)] +=
            std::chrono::duration<double>(Clock::now() - stageStart).count();
        if (result.Status != PointerScanStatus::Done) {
            state.SkipWithError("scan did not finish");
            return;
        }
    }
    // The check runs on the last iteration's result: a one-offset path from the core library must
    // be among the paths.
    const bool throughCore =
        std::any_of(result.Paths.begin(), result.Paths.end(), [](const PointerPath& p) {
            return p.Module == "libtrawler-practice-core.so" && p.Offsets.size() == 1;
        });
    if (!throughCore) {
        state.SkipWithError("the core library's pointer was not found");
        return;
    }
    state.counters["paths"] = static_cast<double>(result.Paths.size());
    state.counters["pointers"] = static_cast<double>(result.PointersIndexed);
    state.counters["table_MiB"] =
        static_cast<double>(result.PointersIndexed * 2 * sizeof(std::uint64_t)) / (1 << 20);
    state.counters["MiB"] = static_cast<double>(result.BytesRead) / (1 << 20);
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
    const char* names[] = {"read_ms", "index_ms", "search_ms"};
    for (int i = 0; i < 3; ++i) {
        // The average per iteration: 6 s of reading over 3 iterations shows as 2000 ms.
        state.counters[names[i]] = 1000 * stageSeconds[i] / static_cast<double>(state.iterations());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * result.BytesRead));
}
// UseRealTime reports wall-clock time rather than the main thread's CPU time.
BENCHMARK(BM_FindPointerPaths)
    ->Arg(512)
    ->Arg(8)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// process_vm_readv of every writable mapping in the same chunks: the least a scan can cost.
void BM_Reference_ReadWritable(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    LinuxProcessMemory memory;
    const HighTarget& target = Target(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> buffer(kChunk);
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        // The mappings are listed anew each iteration, as a scan has to list them.
        const auto regions = memory.regions(target.pid);
        if (!regions) {
            state.SkipWithError("no mappings");
            return;
        }
        bytes = 0;
        // Regions that carry neither writable flag, or that are marked unreadable, are left out.
        for (const MemoryRegion& r : *regions) {
            if (!(r.Protection & (PROT_FLAG_READWRITE | PROT_FLAG_EXECUTE_READWRITE)) ||
                r.Unreadable) {
                continue;
            }
            for (std::uint64_t at = r.Base; at < r.Base + r.Size; at += kChunk) {
                // A region's last chunk can be shorter: a 10 MiB region reads as 4, 4 and 2 MiB.
                const std::size_t size = std::min<std::uint64_t>(kChunk, r.Base + r.Size - at);
                iovec local{buffer.data(), size};
                iovec remote{reinterpret_cast<void*>(at), size};
                // Only chunks read in full are added to bytes, so MiB shows what actually came
                // across.
                if (::process_vm_readv(target.pid, &local, 1, &remote, 1, 0) ==
                    static_cast<ssize_t>(size)) {
                    bytes += size;
                }
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Reference_ReadWritable)
    ->Arg(512)
    ->Arg(8)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
