// Whole trawler-cli commands, as a user at a terminal waits for them: each timed from the
// process's start to its exit (the step committed), beside scanmem driven in one interactive
// session limited to the same region, both in the same iteration. The practice target's RAM is
// random with 1 % of its aligned 4-byte words 1000 (a tenth of those the chain's survivors) and
// about 10,000 others 7777. Counters, each a median over the iterations:
//   trawler_s    the trawler-cli command(s) of the figure, start to exit
//   scanmem_s    the same search in scanmem's session, command sent to its next prompt
//   ratio        trawler_s / scanmem_s (below 1: Trawler is faster); goal: the ratio the goal
//                allows, where it sets one
//   trawler_MiB  the peak resident size of the trawler-cli processes (wait4), peak_x_ram the
//                same over the RAM size
// Arguments: the RAM size in MiB. Figures:
//   FirstKnownValue  a new chain's 4-byte "Known Value" 1000
//   FewCandidates    "Equal To" from about 10,000 candidates
//   Chain5           Known Value 1000 (1 %), then 1001, then three "Equal To" (0.1 %)
//   SnapshotChanged  "Initial Dump" then "Not Equal To", 1 byte, beside snapshot then "!="
//   NewAfterChain    "--new" over an 8 MiB window after a Chain5 of the whole RAM, beside the same
//                    command after a one-step chain; again on a small ext4 mounted with discard
//   ResultsPage      "results --page" of an Initial Dump of 1-byte values (2^30 results at
//                    1 GiB), first and middle page, beside a plain read of its search file
#include <benchmark/benchmark.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "marked_ram.h"
#include "practice_target.h"
#include "scanmem_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::size_t Bytes(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0)) << 20;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Run {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

// The target with its marked RAM, a copy of trawler-cli in a folder of its own (its Trw.cfg and
// Searches/ beside it, as a portable copy keeps them) hooked to it.
class Rig {
  public:
    Rig(std::size_t size, const fs::path& parent = fs::temp_directory_path()) : target(size) {
        marks = FillMarked(target.pid, size);
        std::string pattern = (parent / "trawler-cli-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            problem_ = "cannot make a folder in " + parent.string();
            return;
        }
        folder_ = pattern;
        fs::copy_file(TRAWLER_CLI_PATH, folder_ / "trawler-cli");
        Hook(size);
    }
    ~Rig() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

    // Makes the working preset a RAM window of size bytes at the target's RAM.
    bool Hook(std::size_t size) {
        const std::string presets = (folder_ / ("presets-" + std::to_string(size))).string();
        fs::create_directories(presets);
        const std::string bytes = std::to_string(size);
        if (!Spawn({TRAWLER_PRACTICE_PATH, "--ram-size", bytes, "--write-presets", presets}).ok ||
            !Cli({"hook", "--preset", presets + "/practice-le.preset", "--pid", pid()}).ok) {
            problem_ = "hooking the practice target failed: " + lastError();
            return false;
        }
        return true;
    }

    // One trawler-cli command, start to exit.
    Run Cli(std::vector<std::string> args) {
        args.insert(args.begin(), (folder_ / "trawler-cli").string());
        return Spawn(args);
    }
    Run Search(std::vector<std::string> args) {
        args.insert(args.begin(), "search");
        args.insert(args.end(), {"--pid", pid()});
        return Cli(args);
    }
    std::string pid() const { return std::to_string(target.pid); }
    std::string lastError() const {
        std::ifstream in(folder_ / "stderr.txt");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    fs::path searches() const { return folder_ / "Searches"; }

    Target target;
    Marks marks;

  private:
    Run Spawn(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        const std::string err = (folder_ / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Run run;
        const auto start = Clock::now();
        pid_t child = 0;
        if (::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            rusage usage{};
            ::wait4(child, &status, 0, &usage);
            run.seconds = Seconds(Clock::now() - start);
            run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024;
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }

    fs::path folder_;
    std::string problem_;
};

// The figure's pairs, one per iteration, and the counters made of their medians.
struct Pairs {
    std::vector<double> trawler, scanmem, peak;
    void Add(double t, double s, double peakMiB) {
        trawler.push_back(t);
        scanmem.push_back(s);
        peak.push_back(peakMiB);
    }
    void Report(benchmark::State& state, std::size_t size, double goal,
                const char* reference = "scanmem_s") const {
        const double t = Median(trawler), s = Median(scanmem);
        state.counters["trawler_s"] = t;
        state.counters[reference] = s;
        state.counters["ratio"] = s > 0 ? t / s : 0;
        if (goal > 0) {
            state.counters["goal"] = goal;
        }
        state.counters["trawler_MiB"] = Median(peak);
        state.counters["peak_x_ram"] = Median(peak) * (1 << 20) / static_cast<double>(size);
    }
};

bool Fail(benchmark::State& state, const std::string& why) {
    state.SkipWithError(why.c_str());
    return false;
}

// A rig and a scanmem session on its one region; false (and the benchmark skipped) if not.
bool Ready(benchmark::State& state, Rig& rig, ScanmemSession& scanmem, const char* type) {
    if (!rig.ok()) {
        return Fail(state, rig.problem());
    }
    if (!scanmem.ok() || !scanmem.OnlyRegion(kRam, type)) {
        return Fail(state, "scanmem: " + scanmem.output());
    }
    return true;
}

// scanmem starts over on the same region: its matches are forgotten by a reset.
bool Restart(benchmark::State& state, ScanmemSession& scanmem, const char* type) {
    return scanmem.OnlyRegion(kRam, type) || Fail(state, "scanmem: " + scanmem.output());
}

void BM_FirstKnownValue(benchmark::State& state) {
    Rig rig(Bytes(state));
    ScanmemSession scanmem(rig.target.pid);
    if (!Ready(state, rig, scanmem, "int32")) {
        return;
    }
    Pairs pairs;
    for (auto _ : state) {
        const Run t = rig.Search({"Known Value", std::to_string(kKnown), "--size", "4", "--new"});
        if (!t.ok) {
            Fail(state, rig.lastError());
            break;
        }
        if (!Restart(state, scanmem, "int32")) {
            break;
        }
        const double s = scanmem.Do(std::to_string(kKnown));
        pairs.Add(t.seconds, s, t.peakMiB);
    }
    pairs.Report(state, Bytes(state), 0.1);
    state.counters["scanmem_matches"] = static_cast<double>(scanmem.Matches());
    state.counters["scanmem_MiB"] = static_cast<double>(scanmem.PeakKiB()) / 1024;
}

void BM_FewCandidates(benchmark::State& state) {
    Rig rig(Bytes(state));
    ScanmemSession scanmem(rig.target.pid);
    if (!Ready(state, rig, scanmem, "int32")) {
        return;
    }
    Pairs pairs;
    for (auto _ : state) {
        const bool first =
            rig.Search({"Known Value", std::to_string(kFew), "--size", "4", "--new"}).ok;
        const bool restarted = Restart(state, scanmem, "int32");
        const double scanmemFirst = restarted ? scanmem.Do(std::to_string(kFew)) : -1;
        if (!first || scanmemFirst < 0) {
            Fail(state, first ? "scanmem: " + scanmem.output() : rig.lastError());
            break;
        }
        // The RAM holds still: "Equal To" keeps every candidate, as a value that did not change.
        const Run t = rig.Search({"Equal To", "--size", "4"});
        const double s = scanmem.Do("=");
        if (!t.ok || s < 0) {
            Fail(state, t.ok ? "scanmem: " + scanmem.output() : rig.lastError());
            break;
        }
        pairs.Add(t.seconds, s, t.peakMiB);
    }
    pairs.Report(state, Bytes(state), 2);
    state.counters["candidates"] = static_cast<double>(rig.marks.few);
    state.counters["scanmem_matches"] = static_cast<double>(scanmem.Matches());
}

// Known Value 1000 (1 %); the survivors become 1001: Known Value 1001 (0.1 %); three "Equal To".
void BM_Chain5(benchmark::State& state) {
    Rig rig(Bytes(state));
    ScanmemSession scanmem(rig.target.pid);
    if (!Ready(state, rig, scanmem, "int32")) {
        return;
    }
    const pid_t pid = rig.target.pid;
    const std::array<std::vector<std::string>, 5> steps{{
        {"Known Value", std::to_string(kKnown), "--size", "4", "--new"},
        {"Known Value", std::to_string(kSurvivor), "--size", "4"},
        {"Equal To", "--size", "4"},
        {"Equal To", "--size", "4"},
        {"Equal To", "--size", "4"},
    }};
    const std::array<std::string, 5> scanmemSteps{
        {std::to_string(kKnown), std::to_string(kSurvivor), "=", "=", "="}};
    Pairs pairs;
    for (auto _ : state) {
        double t = 0, s = 0, peak = 0;
        bool ok = Restart(state, scanmem, "int32");
        for (std::size_t i = 0; ok && i < steps.size(); ++i) {
            if (i == 1) {
                SetWords(pid, rig.marks.survivors, kSurvivor);
            }
            const Run run = rig.Search(steps[i]);
            ok = run.ok || Fail(state, rig.lastError());
            t += run.seconds;
            peak = std::max(peak, run.peakMiB);
        }
        // scanmem sees the same RAM at each of its steps.
        SetWords(pid, rig.marks.survivors, kKnown);
        for (std::size_t i = 0; ok && i < scanmemSteps.size(); ++i) {
            if (i == 1) {
                SetWords(pid, rig.marks.survivors, kSurvivor);
            }
            const double took = scanmem.Do(scanmemSteps[i]);
            ok = took >= 0 || Fail(state, "scanmem: " + scanmem.output());
            s += took;
        }
        SetWords(pid, rig.marks.survivors, kKnown);
        if (!ok) {
            break;
        }
        pairs.Add(t, s, peak);
    }
    pairs.Report(state, Bytes(state), 1.0 / 3);
    state.counters["survivors"] = static_cast<double>(rig.marks.survivors.size());
    state.counters["scanmem_matches"] = static_cast<double>(scanmem.Matches());
}

void BM_SnapshotChanged(benchmark::State& state) {
    Rig rig(Bytes(state));
    ScanmemSession scanmem(rig.target.pid);
    if (!Ready(state, rig, scanmem, "int8")) {
        return;
    }
    Pairs pairs;
    for (auto _ : state) {
        const Run dump = rig.Search({"Initial Dump", "--size", "1", "--new"});
        const Run changed = dump.ok ? rig.Search({"Not Equal To", "--size", "1"}) : Run{};
        if (!changed.ok) {
            Fail(state, rig.lastError());
            break;
        }
        if (!Restart(state, scanmem, "int8")) {
            break;
        }
        const double snapshot = scanmem.Do("snapshot");
        const double notEqual = snapshot >= 0 ? scanmem.Do("!=") : -1;
        if (notEqual < 0) {
            Fail(state, "scanmem: " + scanmem.output());
            break;
        }
        pairs.Add(dump.seconds + changed.seconds, snapshot + notEqual,
                  std::max(dump.peakMiB, changed.peakMiB));
    }
    pairs.Report(state, Bytes(state), 0);
    state.counters["scanmem_MiB"] = static_cast<double>(scanmem.PeakKiB()) / 1024;
}

// Builds a Chain5 of the whole RAM (dense and sparse dumps), then times a new chain of an 8 MiB
// window: the whole RAM is not read again, so what is left is the start, the small step and the
// old chain's removal. The reference is the same command right after, over a one-step chain.
void NewAfterChain(benchmark::State& state, Rig& rig) {
    constexpr std::size_t kSmall = 8 << 20;
    const pid_t pid = rig.target.pid;
    Pairs pairs;
    for (auto _ : state) {
        bool ok = rig.Hook(Bytes(state));
        ok = ok && rig.Search({"Known Value", std::to_string(kKnown), "--size", "4", "--new"}).ok;
        SetWords(pid, rig.marks.survivors, kSurvivor);
        ok = ok && rig.Search({"Known Value", std::to_string(kSurvivor), "--size", "4"}).ok;
        for (int i = 0; i < 3; ++i) {
            ok = ok && rig.Search({"Equal To", "--size", "4"}).ok;
        }
        SetWords(pid, rig.marks.survivors, kKnown);
        ok = ok && rig.Hook(kSmall);
        if (!ok) {
            Fail(state, rig.problem().empty() ? rig.lastError() : rig.problem());
            break;
        }
        const std::vector<std::string> fresh{"Known Value", std::to_string(kKnown), "--size", "4",
                                             "--new"};
        // Each from a clean page cache: the old chain's blocks are on the disk, so removing them
        // costs what it does a user who starts over later, and neither pays the other's writeback.
        ::sync();
        const Run big = rig.Search(fresh);
        ::sync();
        const Run small = big.ok ? rig.Search(fresh) : Run{};
        if (!small.ok) {
            Fail(state, rig.lastError());
            break;
        }
        pairs.Add(big.seconds, small.seconds, big.peakMiB);
    }
    pairs.Report(state, kSmall, 0, "one_step_old_s");
    state.counters["goal_s"] = 0.1;
}

void BM_NewAfterChain(benchmark::State& state) {
    Rig rig(Bytes(state));
    if (!rig.ok()) {
        Fail(state, rig.problem());
        return;
    }
    NewAfterChain(state, rig);
}

// A small ext4 image mounted with discard, as SSDs often are; removed whatever happens.
class DiscardMount {
  public:
    explicit DiscardMount(std::size_t bytes) {
        if (::geteuid() != 0) {
            problem_ = "not root: the ext4 mount with discard needs root";
            return;
        }
        // In memory, so removing the image afterwards costs no discards of the disk below.
        char pattern[] = "/dev/shm/trawler-discard-XXXXXX";
        if (!::mkdtemp(pattern)) {
            problem_ = "cannot make a folder in /dev/shm";
            return;
        }
        base_ = pattern;
        image_ = base_ / "ext4.img";
        point_ = base_ / "mnt";
        fs::create_directories(point_);
        { std::ofstream create(image_); }
        fs::resize_file(image_, bytes);
        if (Shell("mkfs.ext4 -q -F " + image_.string()) != 0 ||
            Shell("mount -o loop,discard " + image_.string() + " " + point_.string()) != 0) {
            problem_ = "mounting a loop ext4 image with discard failed (mkfs.ext4, mount)";
            return;
        }
        mounted_ = true;
        ::chmod(point_.c_str(), 0700);
    }
    ~DiscardMount() {
        if (mounted_ && ::umount(point_.c_str()) != 0) {
            ::umount2(point_.c_str(), MNT_DETACH);
        }
        std::error_code ec;
        if (!base_.empty()) {
            fs::remove_all(base_, ec);
        }
    }
    const std::string& problem() const { return problem_; }
    const fs::path& point() const { return point_; }

  private:
    static int Shell(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str());
    }
    fs::path base_, image_, point_;
    bool mounted_ = false;
    std::string problem_;
};

void BM_NewAfterChainDiscard(benchmark::State& state) {
    // Room for the chain's dumps (about three of the whole RAM) and its search files.
    DiscardMount mount(Bytes(state) * 4 + (256 << 20));
    if (!mount.problem().empty()) {
        state.SkipWithError(("skipped: " + mount.problem()).c_str());
        return;
    }
    Rig rig(Bytes(state), mount.point());
    if (!rig.ok()) {
        Fail(state, rig.problem());
        return;
    }
    NewAfterChain(state, rig);
}

void BM_ResultsPage(benchmark::State& state) {
    const std::size_t size = Bytes(state);
    Rig rig(size);
    if (!rig.ok()) {
        Fail(state, rig.problem());
        return;
    }
    if (!rig.Search({"Initial Dump", "--size", "1", "--new"}).ok) {
        Fail(state, rig.lastError());
        return;
    }
    const std::string file = (rig.searches() / "search1.bin").string();
    const std::string middle = std::to_string(size / 2 / 20);
    Pairs pairs;
    std::vector<double> middles;
    for (auto _ : state) {
        const Run first = rig.Cli({"results", "--page", "0"});
        const Run mid = first.ok ? rig.Cli({"results", "--page", middle}) : Run{};
        if (!mid.ok) {
            Fail(state, rig.lastError());
            break;
        }
        // The floor of reading the search file whole once, what a page should not need.
        std::vector<char> buffer(1 << 20);
        const auto start = Clock::now();
        std::ifstream in(file, std::ios::binary);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
        }
        pairs.Add(first.seconds, Seconds(Clock::now() - start),
                  std::max(first.peakMiB, mid.peakMiB));
        middles.push_back(mid.seconds);
    }
    pairs.Report(state, size, 0, "read_file_s");
    state.counters["middle_page_s"] = Median(middles);
    state.counters["results"] = static_cast<double>(size);
    state.counters["goal_s"] = 0.05;
    state.counters["goal_MiB"] = 64;
}

// Each figure at 512 MiB and 1 GiB, three pairs; the Time column is the whole iteration, set-up
// included: read the counters.
void Figure(benchmark::internal::Benchmark* b) {
    b->Arg(512)->Arg(1024)->Unit(benchmark::kSecond)->Iterations(3);
}
// One pair: scanmem's snapshot and "!=" take minutes at these sizes; 64 MiB for a quick look.
void OnePair(benchmark::internal::Benchmark* b) {
    b->Arg(64)->Arg(512)->Arg(1024)->Unit(benchmark::kSecond)->Iterations(1);
}
BENCHMARK(BM_FirstKnownValue)->Apply(Figure);
BENCHMARK(BM_FewCandidates)->Apply(Figure);
BENCHMARK(BM_Chain5)->Apply(Figure);
BENCHMARK(BM_SnapshotChanged)->Apply(OnePair);
BENCHMARK(BM_NewAfterChain)->Apply(Figure);
BENCHMARK(BM_NewAfterChainDiscard)->Apply(Figure);
BENCHMARK(BM_ResultsPage)->Apply(Figure);

}  // namespace
