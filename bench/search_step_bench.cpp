// Search steps against the practice target (its RAM random, marked as bench/marked_ram.h says),
// each beside its reference measured in the same iteration. The window runs a step in its own
// process, keeping buffers between steps; each step reports step_ms (until its count is known,
// what the window shows first) and committed_ms (until its files are written and the chain
// committed, which the next step waits for), and the goals are set on committed_ms:
//   CompareStep      a dense "Equal To" step in a chain that lives on beside the raw read of the
//                    RAM followed by the same pass in memory (x_read_pass); peak memory
//   FirstKnownScan   a new chain's 1-byte "Known Value" beside scanmem's first scan
//   SnapshotChanged  "Initial Dump" then "Not Equal To" beside scanmem's snapshot then "!="
//   FewCandidates    "Equal To" from about 10,000 candidates beside scanmem's "=" from as many
//   ResultsFirstPage the first and a middle Results page of 10^9 results, beside a plain read
//                    of their search file
// Arguments: the RAM size in MiB. scanmem runs in one interactive session limited to the
// target's RAM (bench/scanmem_session.h): a step there is timed from its command to its prompt.
// ratio is Trawler's committed time over scanmem's (below 1: Trawler is faster).
#include <benchmark/benchmark.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/base/fixed_text.h"
#include "core/chain/search_chain.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "core/search/pass.h"
#include "core/search/results_list.h"
#include "core/search/search_file.h"
#include "marked_ram.h"
#include "practice_target.h"
#include "scanmem_session.h"

namespace {

using Clock = std::chrono::steady_clock;

std::size_t Bytes(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0)) << 20;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

long StatusKb(const char* key) {
    long value = 0;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            value = std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
        }
    }
    return value;
}

// Starts the peak resident size over from what is resident now.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The raw read of the RAM and the pass over it, both in memory, buffers reused: a step's floor.
double ReadAndPassMs(pid_t pid, std::size_t size) {
    RamInfoData r;
    r.AccessMode = ACCESSMODE_ARRAY;
    r.NewData.resize(size);
    r.OldData.resize(size);
    r.New.DumpSize = r.Old.DumpSize = static_cast<std::uint32_t>(size);
    iovec remote{reinterpret_cast<void*>(kRam), size};
    iovec local{r.OldData.data(), size};
    ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
    SearchData s{};
    s.Type = SEARCH_NOT_EQUAL;
    s.Size = 4;
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        r.Results.assign(BitArrayLength(size, 4), 0xFF);
        const auto start = Clock::now();
        local = {r.NewData.data(), size};
        ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
        r.New.ResultCount = 0;
        CodeSearch(s, r, 0);
        benchmark::DoNotOptimize(r.New.ResultCount);
        times.push_back(Ms(Clock::now() - start));
        std::swap(r.NewData, r.OldData);
    }
    return Median(times);
}

// The practice target hooked with a RAM window of its whole RAM and a chain in a fresh folder.
struct Rig {
    Target target;
    Marks marks;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "trawler-bench-step";
    std::unique_ptr<ConfigData> settings = std::make_unique<ConfigData>();
    LinuxProcessMemory memory;
    ScriptedDialogs dialogs;
    NoHookEvents events;
    HookSession session{memory, dialogs, events, settings->CurrPreset};
    RamAccess ram{session};
    SearchChain chain{session, ram, *settings};

    explicit Rig(std::size_t size) : target(size) {
        marks = FillMarked(target.pid, size);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        (void)SetFieldText(settings->DumpFolder, folder.string() + "/");
        Preset& p = settings->CurrPreset;
        (void)SetFieldText(p.ProcessName, "trawler-practice");
        p.HookType = HOOK_PROCESS;
        p.RamStart = static_cast<std::uint32_t>(kRam);
        p.RamSize = static_cast<std::uint32_t>(size - 1);
        session.HookedProcess = {static_cast<std::uint32_t>(target.pid), 0,
                                 static_cast<std::uint32_t>(target.pid), 0};
    }
    ~Rig() { std::filesystem::remove_all(folder); }

    bool search(std::uint32_t type, std::uint32_t size, std::uint64_t v1 = 0,
                std::uint64_t v2 = 0) {
        SearchChoices c;
        c.Type = type;
        c.Size = size;
        c.Value1 = v1;
        c.Value2 = v2;
        PassControl control;
        const auto start = Clock::now();
        auto counted = start;
        control.counted = [&](std::uint64_t) { counted = Clock::now(); };
        const bool made = chain.CmdSearch(c, control) == 1;
        resultMs = Ms(counted - start);
        stepMs = Ms(Clock::now() - start);
        return made;
    }
    // The last step: until its count was shown, and until it was committed with its files.
    double resultMs = 0, stepMs = 0;
    // Starts over out of the clock when the chain nears its limit of 100 steps.
    void roomFor(int steps, benchmark::State& state, std::uint32_t size) {
        if (chain.Steps() + static_cast<unsigned>(steps) >= 99) {
            state.PauseTiming();
            chain.SelectCompareTo(0);
            search(SEARCH_INITIAL_DUMP, size);
            state.ResumeTiming();
        }
    }
};

// Ready when scanmem runs and scans only the target's RAM; else the benchmark is skipped.
bool ScanmemReady(benchmark::State& state, ScanmemSession& scanmem, const char* type) {
    if (scanmem.ok() && scanmem.OnlyRegion(kRam, type)) {
        return true;
    }
    state.SkipWithError(("scanmem: " + scanmem.output()).c_str());
    return false;
}

void BM_CompareStep(benchmark::State& state) {
    const std::size_t size = Bytes(state);
    Rig rig(size);
    const double floor = ReadAndPassMs(rig.target.pid, size);
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    if (!rig.search(SEARCH_INITIAL_DUMP, 4)) {
        state.SkipWithError(rig.dialogs.lastText().c_str());
        return;
    }
    std::vector<double> steps, committed;
    for (auto _ : state) {
        rig.roomFor(1, state, 4);
        // The RAM holds still, so every candidate stays one: each step is the dense case.
        rig.chain.CompareWithLatest();
        if (!rig.search(SEARCH_EQUAL, 4)) {
            state.SkipWithError(rig.dialogs.lastText().c_str());
            break;
        }
        steps.push_back(rig.resultMs);
        committed.push_back(rig.stepMs);
    }
    state.counters["step_ms"] = Median(steps);
    state.counters["committed_ms"] = Median(committed);
    state.counters["read_pass_ms"] = floor;
    state.counters["x_read_pass"] = Median(committed) / floor;  // goal <= 2
    state.counters["peak_x_ram"] =
        static_cast<double>(StatusKb("VmHWM:") - before) * 1024 / static_cast<double>(size);
}
BENCHMARK(BM_CompareStep)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstKnownScan(benchmark::State& state) {
    const std::size_t size = Bytes(state);
    Rig rig(size);
    ScanmemSession scanmem(rig.target.pid);
    if (!ScanmemReady(state, scanmem, "int8")) {
        return;
    }
    std::vector<double> steps, committed, scanmems;
    for (auto _ : state) {
        rig.chain.SelectCompareTo(0);
        if (!rig.search(SEARCH_KNOWN, 1, 3)) {
            state.SkipWithError(rig.dialogs.lastText().c_str());
            break;
        }
        steps.push_back(rig.resultMs);
        committed.push_back(rig.stepMs);
        if (!ScanmemReady(state, scanmem, "int8")) {
            break;
        }
        scanmems.push_back(scanmem.Do("3") * 1000);
    }
    state.counters["step_ms"] = Median(steps);
    state.counters["committed_ms"] = Median(committed);
    // The first step of a window just started: its buffers are fresh memory.
    state.counters["fresh_window_ms"] = committed.empty() ? 0 : committed.front();
    state.counters["scanmem_ms"] = Median(scanmems);
    state.counters["ratio"] = Median(committed) / Median(scanmems);
}
BENCHMARK(BM_FirstKnownScan)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SnapshotChanged(benchmark::State& state) {
    const std::size_t size = Bytes(state);
    Rig rig(size);
    ScanmemSession scanmem(rig.target.pid);
    if (!ScanmemReady(state, scanmem, "int8")) {
        return;
    }
    std::vector<double> steps, committed, scanmems;
    for (auto _ : state) {
        rig.chain.SelectCompareTo(0);
        const bool made = rig.search(SEARCH_INITIAL_DUMP, 1);
        const double snapshot = rig.resultMs, snapshotCommitted = rig.stepMs;
        rig.chain.CompareWithLatest();
        if (!made || !rig.search(SEARCH_NOT_EQUAL, 1)) {
            state.SkipWithError(rig.dialogs.lastText().c_str());
            break;
        }
        // The player acts between the two: each step counts from its own start.
        steps.push_back(snapshot + rig.resultMs);
        committed.push_back(snapshotCommitted + rig.stepMs);
        if (!ScanmemReady(state, scanmem, "int8")) {
            break;
        }
        const double first = scanmem.Do("snapshot"), second = scanmem.Do("!=");
        if (first < 0 || second < 0) {
            state.SkipWithError(("scanmem: " + scanmem.output()).c_str());
            break;
        }
        scanmems.push_back((first + second) * 1000);
    }
    state.counters["steps_ms"] = Median(steps);
    state.counters["committed_ms"] = Median(committed);
    state.counters["scanmem_ms"] = Median(scanmems);
    state.counters["ratio"] = Median(committed) / Median(scanmems);
}
// One pair: scanmem's snapshot and "!=" take minutes at these sizes; 64 MiB for a quick look.
BENCHMARK(BM_SnapshotChanged)
    ->Arg(64)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_FewCandidates(benchmark::State& state) {
    const std::size_t size = Bytes(state);
    Rig rig(size);
    ScanmemSession scanmem(rig.target.pid);
    if (!ScanmemReady(state, scanmem, "int32")) {
        return;
    }
    std::vector<double> steps, committed, scanmems;
    for (auto _ : state) {
        // Out of the figure: a new chain of the words of kFew, in both.
        rig.chain.SelectCompareTo(0);
        if (!rig.search(SEARCH_KNOWN, 4, kFew)) {
            state.SkipWithError(rig.dialogs.lastText().c_str());
            break;
        }
        if (!ScanmemReady(state, scanmem, "int32") || scanmem.Do(std::to_string(kFew)) < 0) {
            state.SkipWithError(("scanmem: " + scanmem.output()).c_str());
            break;
        }
        // The RAM holds still: each "Equal To" keeps the same candidates, as a player's next
        // step after the value stopped changing does.
        rig.chain.CompareWithLatest();
        if (!rig.search(SEARCH_EQUAL, 4)) {
            state.SkipWithError(rig.dialogs.lastText().c_str());
            break;
        }
        steps.push_back(rig.resultMs);
        committed.push_back(rig.stepMs);
        scanmems.push_back(scanmem.Do("=") * 1000);
    }
    state.counters["candidates"] = static_cast<double>(rig.chain.ResultCounter().value_or(0));
    state.counters["scanmem_matches"] = static_cast<double>(scanmem.Matches());
    state.counters["step_ms"] = Median(steps);
    state.counters["committed_ms"] = Median(committed);  // goal <= 2x scanmem
    state.counters["scanmem_ms"] = Median(scanmems);
    state.counters["ratio"] = Median(committed) / Median(scanmems);
}
BENCHMARK(BM_FewCandidates)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(3);

// A chain of one step whose search file holds 10^9 results over a 1 GiB dump (a file of holes).
void BM_ResultsFirstPage(benchmark::State& state) {
    constexpr std::uint64_t kResults = 1000000000, kDump = std::uint64_t{1} << 30;
    const auto folder = std::filesystem::temp_directory_path() / "trawler-bench-results";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string dir = folder.string() + "/";
    DumpInfo header{};
    header.ValueSize = 1;
    header.DumpSize = static_cast<std::uint32_t>(kDump - 1);
    (void)SetFieldText(header.DumpPath, DumpFileName(dir, 1));
    { std::ofstream create(DumpFileName(dir, 1)); }
    std::filesystem::resize_file(DumpFileName(dir, 1), header.DumpSize);
    header.ResultCount = static_cast<std::uint32_t>(kResults);
    {
        std::vector<std::uint8_t> bits(BitArrayLength(header.DumpSize, 1), 0);
        std::fill(bits.begin(), bits.begin() + kResults / 8, 0xFF);
        ScriptedDialogs dialogs;
        SaveSearchFile(dialogs, SearchFileName(dir, 1), header, bits);
    }
    // The floor of loading them all: reading the search file once.
    std::vector<double> reads;
    {
        std::vector<char> buffer(1 << 20);
        for (int i = 0; i < 3; ++i) {
            const auto start = Clock::now();
            std::ifstream in(SearchFileName(dir, 1), std::ios::binary);
            while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
            }
            reads.push_back(Ms(Clock::now() - start));
        }
    }
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    std::vector<double> firsts, middles;
    std::uint64_t shown = 0;
    for (auto _ : state) {
        ScriptedDialogs dialogs;
        ResultsList list;
        const auto start = Clock::now();
        shown = list.LoadResultsList(dialogs, dir, 1);
        const auto rows = list.Page(0, 40);
        firsts.push_back(Ms(Clock::now() - start));
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(list.Page(shown / 2, 40));
        middles.push_back(Ms(Clock::now() - middle));
        if (shown != kResults || rows.size() != 40) {
            state.SkipWithError(dialogs.lastText().c_str());
            break;
        }
    }
    state.counters["results"] = static_cast<double>(shown);
    state.counters["first_page_ms"] = Median(firsts);  // goal < 50
    state.counters["middle_page_ms"] = Median(middles);
    state.counters["peak_MiB"] =
        static_cast<double>(StatusKb("VmHWM:") - before) / 1024.0;  // goal < 64
    state.counters["read_file_ms"] = Median(reads);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ResultsFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
