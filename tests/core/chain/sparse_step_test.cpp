// A later step costs what its candidates cost: it reads from the process only the pages they
// are on and saves a dump of full length with holes elsewhere; Cancel stops a dump being read.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "core/chain/kept_buffers.h"
#include "core/chain/search_chain.h"
#include "core/search/results_list.h"
#include "core/search/search_file.h"
#include "support/fake_chain_folder.h"

namespace {

struct Emulator : FakeChainFolder {
    SearchChain chain{h.session, h.ram, *settings};

    explicit Emulator(std::size_t ramSize) : FakeChainFolder(ramSize) {
        for (std::size_t i = 0; i < ramSize; ++i) {
            ram[i] = static_cast<std::uint8_t>(i % 199 + 1);  // never 0 nor 200
        }
    }
    int search(std::uint32_t type, std::uint64_t value = 0, const PassControl& control = {}) {
        return SearchStep(chain, type, value, control);
    }
    // Bytes read from the process by the search.
    std::uint64_t readBy(std::uint32_t type, std::uint64_t value = 0) {
        const std::uint64_t before = h.memory.BytesRead;
        EXPECT_EQ(search(type, value), 1) << h.dialogs.lastText();
        return h.memory.BytesRead - before;
    }
    std::vector<std::uint8_t> dump(unsigned step) const {
        return ReadBytes(DumpFileName(chain.Folder(), step));
    }
};

std::uint64_t Allocated(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
}

TEST(SparseStep, LaterStepsReadAndSaveOnlyTheirCandidatesPages) {
    constexpr std::size_t kRam = 4 << 20;
    Emulator e(kRam);
    e.ram[0x5001] = 200;  // the only bytes of 200
    e.ram[0x300000] = 200;
    EXPECT_EQ(e.readBy(SEARCH_KNOWN, 200), kRam);  // a new chain reads the whole RAM
    EXPECT_EQ(e.chain.ResultCounter(), 2u);

    // Values change everywhere; of the candidates only one.
    for (std::size_t i = 0; i < kRam; i += 3) {
        e.ram[i] ^= 0x55;
    }
    e.ram[0x5001] = 201;
    e.ram[0x300000] = 200;
    EXPECT_EQ(e.readBy(SEARCH_NOT_EQUAL), 2 * 4096u);
    EXPECT_EQ(e.chain.ResultCounter(), 1u);
    e.ram[0x5001] = 202;
    EXPECT_EQ(e.readBy(SEARCH_KNOWN, 202), 4096u);
    EXPECT_EQ(e.chain.ResultCounter(), 1u);

    // The files have the dump's length, holes elsewhere, and the values at the candidates.
    const auto third = e.dump(3);
    ASSERT_EQ(third.size(), kRam);
    EXPECT_EQ(third[0x5001], 202);
    EXPECT_EQ(third[0x5002], e.ram[0x5002]);  // the whole page is saved
    EXPECT_EQ(third[0x6001], 0);
    EXPECT_EQ(third[0x300000], 0);
    EXPECT_EQ(e.dump(2)[0x300000], 200);
    EXPECT_LT(Allocated(DumpFileName(e.chain.Folder(), 3)), kRam / 16);
    EXPECT_GE(Allocated(DumpFileName(e.chain.Folder(), 1)), kRam - 4096);  // step 1 is whole

    // Against an earlier step, whose dump is no longer the one kept in memory: read from its file.
    e.ram[0x5001] = 205;
    e.chain.SelectCompareTo(2);
    EXPECT_EQ(e.readBy(SEARCH_GREATER), 4096u);
    EXPECT_EQ(e.chain.ResultCounter(), 1u);
    e.ram[0x5001] = 202;
    e.chain.SelectCompareTo(2);
    EXPECT_EQ(e.readBy(SEARCH_EQUAL), 4096u);
    EXPECT_EQ(e.chain.ResultCounter(), 0u);  // 202 is not 201
    ASSERT_EQ(e.chain.CmdUndoSearch(), 1);
    ASSERT_EQ(e.chain.CmdUndoSearch(), 1);

    ResultsList list;
    ASSERT_EQ(list.LoadResultsList(e.h.dialogs, e.chain.Folder(), 3), 1u);
    const auto rows = list.Page(0, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Offset, 0x5001u);
    EXPECT_EQ(rows[0].Values, (std::vector<std::optional<std::uint64_t>>{202, 201, 200}));
    EXPECT_TRUE(e.h.dialogs.shown.empty()) << e.h.dialogs.lastText();
}

// A step off the newest step's way back compared with other candidates: its dump has a hole where
// a result lies now, and its column says so instead of showing the hole's zero.
TEST(SparseStep, AColumnShowsOnlyValuesItsStepRead) {
    constexpr std::size_t kRam = 1 << 20;
    Emulator e(kRam);
    e.ram[0x5000] = 0x77;
    e.ram[0x1000] = 200;  // the only byte of 200
    ASSERT_EQ(e.search(SEARCH_INITIAL_DUMP), 1);
    ASSERT_EQ(e.search(SEARCH_KNOWN, 200), 1);  // one candidate, far from 0x5000
    ASSERT_EQ(e.search(SEARCH_EQUAL), 1);       // reads only their pages
    e.chain.SelectCompareTo(1);
    ASSERT_EQ(e.search(SEARCH_EQUAL), 1);  // every byte again
    EXPECT_EQ(e.dump(3)[0x5000], 0);       // the hole

    ResultsList list;
    ASSERT_EQ(list.LoadResultsList(e.h.dialogs, e.chain.Folder(), 4), kRam);
    const auto rows = list.Page(0x5000, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Values, (std::vector<std::optional<std::uint64_t>>{0x77, {}, 0x77, 0x77}));
    EXPECT_EQ(FormatResValue(IDM_VIEW_HEX, 1, rows[0].Values[1]), "--");
    // A result of the step it compared with was read: its page is there.
    EXPECT_EQ(list.Page(0x1000, 1)[0].Values,
              (std::vector<std::optional<std::uint64_t>>{200, 200, 200, 200}));
    EXPECT_TRUE(e.h.dialogs.shown.empty()) << e.h.dialogs.lastText();
}

// The 4 KiB pages of a buffer that are in memory.
std::size_t ResidentPages(const DumpBuffer& buffer) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((buffer.size() + page - 1) / page);
    EXPECT_EQ(::mincore(const_cast<std::uint8_t*>(buffer.data()), buffer.size(), in.data()), 0);
    std::size_t resident = 0;
    for (const unsigned char p : in) {
        resident += p & 1;
    }
    return resident;
}

// A later step of a short process (the command line) has no kept buffers: the pages of the
// candidates are read from the process and from the compared dump into fresh memory, and no other
// page of it is touched, neither cleared whole 2 MiB at a time nor filled from the file.
TEST(SparseStep, ScatteredReadsTouchOnlyTheirPages) {
    constexpr std::size_t kRam = 32 << 20;
    const std::vector<ByteRun> runs{{0x5000, 0x6000}, {0x900000, 0x902000}, {0x1F00000, 0x1F01000}};
    Emulator e(kRam);
    RamInfoData info;
    info.Sparse = runs;
    info.DeferWrite = true;
    info.New.ValueSize = 1;
    ASSERT_TRUE(SetFieldText(info.New.DumpPath, e.dir.file("ram.bin")));
    ASSERT_EQ(DumpRAM(e.h.ram, e.h.session, info), kRam) << e.h.dialogs.lastText();
    EXPECT_EQ(ResidentPages(info.NewData), 4u);
    EXPECT_EQ(info.NewData[0x900001], e.ram[0x900001]);

    WriteBytes(e.dir.file("old.bin"), e.ram);
    DumpBuffer old;
    ASSERT_EQ(ReadDumpRuns(e.dir.file("old.bin"), kRam, runs, old), 0);
    ASSERT_EQ(old.size(), kRam);
    EXPECT_EQ(ResidentPages(old), 4u);
    EXPECT_EQ(old[0x1F00FFF], e.ram[0x1F00FFF]);
    EXPECT_EQ(old[0x1F01000], 0);
}

TEST(SparseStep, CancelStopsTheReadAndChangesNothing) {
    constexpr std::size_t kRam = 48 << 20;  // read in three pieces
    for (const bool later : {false, true}) {
        Emulator e(kRam);
        if (later) {
            ASSERT_EQ(e.search(SEARCH_INITIAL_DUMP), 1);
        }
        const auto before = ReadBytes(e.chain.Folder() + "trawler-chain.txt");
        std::atomic<bool> cancel{false};
        int reads = 0;
        e.h.memory.OnRead = [&](std::uint64_t, std::size_t) {
            if (++reads == 1) {
                cancel = true;
            }
        };
        const std::uint64_t start = e.h.memory.BytesRead;
        PassControl control;
        control.cancel = &cancel;
        EXPECT_EQ(e.search(later ? SEARCH_NOT_EQUAL : SEARCH_KNOWN, 5, control), 0);
        EXPECT_LE(e.h.memory.BytesRead - start, 16u << 20) << later;
        EXPECT_TRUE(e.h.dialogs.shown.empty()) << e.h.dialogs.lastText();
        EXPECT_EQ(ReadBytes(e.chain.Folder() + "trawler-chain.txt"), before);
        EXPECT_EQ(e.chain.Steps(), later ? 1u : 0u);
        for (const auto& f : std::filesystem::directory_iterator(e.dir.path())) {
            const std::string name = f.path().filename().string();
            EXPECT_EQ(name.find(".part"), std::string::npos) << name;
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        }
        e.h.memory.OnRead = nullptr;
        EXPECT_EQ(e.search(later ? SEARCH_NOT_EQUAL : SEARCH_KNOWN, 5), 1) << later;
    }
}

}  // namespace
