// Comparison passes over two dumps, beside a memcpy of one dump measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "core/base/fixed_text.h"
#include "core/platform/scripted_dialogs.h"
#include "core/search/pass.h"
#include "core/search/results_list.h"
#include "core/search/search_file.h"

namespace {

// Each dump is 256 MiB; a Pass holds two copies in RamInfoData besides the two static dumps.
constexpr std::size_t kBig = 256 << 20;

// The second field of statm counts resident pages, turned into bytes at 4096 per page; an
// unreadable or unparsable file gives 0.
long ResidentBytes() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * 4096;
}

// Dumps where about half the values changed between the two steps.
const std::vector<std::uint8_t>& Dump(int which) {
    // Built once, on the first call. Each 8-byte word of dump 1 either equals dump 0's word or has
    // the low bit of every byte flipped, chosen by one random bit, so about half differ at every
    // value size from 1 to 8. Seed 1 makes every run the same.
    static const auto dumps = [] {
        std::vector<std::vector<std::uint8_t>> d(2, std::vector<std::uint8_t>(kBig));
        std::mt19937_64 rng(1);
        for (std::size_t i = 0; i < kBig; i += 8) {
            const std::uint64_t v = rng();
            std::memcpy(d[0].data() + i, &v, 8);
            const std::uint64_t w = (rng() & 1) ? v : v ^ 0x0101010101010101;
            std::memcpy(d[1].data() + i, &w, 8);
        }
        return d;
    }();
    return dumps[which];
}

void BM_Reference_Memcpy(benchmark::State& state) {
    // Building the dumps here keeps that cost out of the first timed iteration.
    Dump(0);  // made before the clock starts
    std::vector<std::uint8_t> copy(kBig, 1);
    for (auto _ : state) {
        std::memcpy(copy.data(), Dump(0).data(), kBig);
        // ClobberMemory stops the compiler from dropping the copy as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBig));
}
BENCHMARK(BM_Reference_Memcpy)->Unit(benchmark::kMillisecond);

// A pass in Array mode with the given share of results set (per mille; 1000 = a new chain).
void Pass(benchmark::State& state, std::uint32_t type, std::uint32_t size, int perMille) {
    RamInfoData r;
    r.AccessMode = ACCESSMODE_ARRAY;
    r.NewData.assign(Dump(1).begin(), Dump(1).end());
    r.OldData.assign(Dump(0).begin(), Dump(0).end());
    r.New.DumpSize = r.Old.DumpSize = kBig;
    // One bit per value of size bytes; all 0xFF marks every value a candidate, as in a new chain.
    std::vector<std::uint8_t> bits(BitArrayLength(kBig, size), 0xFF);
    if (perMille < 1000) {
        std::mt19937_64 rng(2);
        std::fill(bits.begin(), bits.end(), 0);
        // Each bit is set with chance perMille / 1000. At size 4 and perMille 10, about 1 % of
        // 67,108,864 values, roughly 671,000 candidates, are set; seed 2 keeps it the same each
        // run.
        for (std::uint64_t i = 0; i < bits.size() * 8; ++i) {
            if (rng() % 1000 < static_cast<std::uint64_t>(perMille)) {
                bits[i / 8] |= static_cast<std::uint8_t>(1 << (i % 8));
            }
        }
    }
    SearchData s{};
    s.Type = type;
    s.Size = size;
    for (auto _ : state) {
        // Restoring Results and the count is kept off the clock, since CodeSearch rewrites both.
        state.PauseTiming();
        r.Results = bits;
        r.New.ResultCount = 0;
        state.ResumeTiming();
        CodeSearch(s, r, 0);
        benchmark::DoNotOptimize(r.New.ResultCount);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBig));
}

void BM_FirstNotEqual4(benchmark::State& state) {
    Pass(state, SEARCH_NOT_EQUAL, 4, 1000);
}
void BM_FirstNotEqual1(benchmark::State& state) {
    Pass(state, SEARCH_NOT_EQUAL, 1, 1000);
}
void BM_FirstKnown1(benchmark::State& state) {
    Pass(state, SEARCH_KNOWN, 1, 1000);
}
void BM_LaterNotEqual4_1PerMille(benchmark::State& state) {
    Pass(state, SEARCH_NOT_EQUAL, 4, 1);
}
void BM_LaterNotEqual4_10PerMille(benchmark::State& state) {
    Pass(state, SEARCH_NOT_EQUAL, 4, 10);
}
BENCHMARK(BM_FirstNotEqual4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstNotEqual1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstKnown1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterNotEqual4_1PerMille)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterNotEqual4_10PerMille)->Unit(benchmark::kMillisecond);

// File mode with both dumps in the page cache.
void BM_FirstNotEqual4_File(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "trawler-bench";
    std::filesystem::create_directories(folder);
    const std::string a = (folder / "old.bin").string(), b = (folder / "new.bin").string();
    // old.bin gets dump 0 and new.bin dump 1; writing them just before reading leaves them in the
    // page cache.
    for (const auto& [path, which] : {std::pair{a, 0}, std::pair{b, 1}}) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(Dump(which).data(), 1, kBig, f);
        std::fclose(f);
    }
    RamInfoData r;
    r.AccessMode = ACCESSMODE_FILE;
    r.New.DumpSize = r.Old.DumpSize = kBig;
    r.OldFile.reset(std::fopen(a.c_str(), "rb"));
    r.NewFile.reset(std::fopen(b.c_str(), "rb"));
    SearchData s{};
    s.Type = SEARCH_NOT_EQUAL;
    s.Size = 4;
    for (auto _ : state) {
        state.PauseTiming();
        // Every value starts as a candidate, as in a new chain's first pass.
        r.Results.assign(BitArrayLength(kBig, 4), 0xFF);
        r.New.ResultCount = 0;
        state.ResumeTiming();
        CodeSearch(s, r, 0);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBig));
    // Both files are removed once timing ends.
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}
BENCHMARK(BM_FirstNotEqual4_File)->Unit(benchmark::kMillisecond);

// A 10-step chain with 1,000,000 results: what the load keeps resident per result.
void BM_LoadChainOfAMillion(benchmark::State& state) {
    const auto folder =
        (std::filesystem::temp_directory_path() / "trawler-bench-chain").string() + "/";
    std::filesystem::create_directories(folder);
    // At 4 bytes per value, 4 MiB holds 1,048,576 values.
    constexpr std::size_t kDump = 4 << 20;  // 1 Mi candidates at 4 bytes
    const std::vector<std::uint8_t> dump(kDump, 7);
    std::vector<std::uint8_t> bits(BitArrayLength(kDump, 4), 0xFF);
    bits.back() = 0;
    for (std::size_t i = 0; i < 8; ++i)
        bits[i] = 0;  // 1,048,512 results
    ScriptedDialogs dialogs;
    // Ten steps with identical dump and search files, so the load walks a full 10-step chain.
    for (unsigned s = 1; s <= 10; ++s) {
        std::FILE* f = std::fopen(DumpFileName(folder, s).c_str(), "wb");
        std::fwrite(dump.data(), 1, dump.size(), f);
        std::fclose(f);
        DumpInfo h{};
        (void)SetFieldText(h.DumpPath, DumpFileName(folder, s));
        h.ValueSize = 4;
        h.DumpSize = kDump;
        h.ResultCount = 1048512;
        SaveSearchFile(dialogs, SearchFileName(folder, s), h, bits);
    }
    std::uint64_t loaded = 0;
    double residentPerResult = -1;
    for (auto _ : state) {
        // Resident size is read just before the list is built; the difference after the load,
        // divided by loaded, gives bytes per result.
        const long before = ResidentBytes();
        ResultsList list;
        loaded = list.LoadResultsList(dialogs, folder, 10);
        // Asking for a middle page makes the load's result used, so it is not optimized away.
        benchmark::DoNotOptimize(list.Page(500000, 40));
        // Later loads reuse the memory the first one freed, so only the first one tells.
        if (residentPerResult < 0) {
            residentPerResult =
                static_cast<double>(ResidentBytes() - before) / static_cast<double>(loaded);
        }
    }
    state.counters["results"] = static_cast<double>(loaded);
    state.counters["resident_bytes_per_result"] = residentPerResult;
    // The whole chain folder is deleted after the run.
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadChainOfAMillion)->Unit(benchmark::kMillisecond);

}  // namespace
