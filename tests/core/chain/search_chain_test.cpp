// Search chains end to end against the practice target as a real process.
#include "core/chain/search_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/base/values.h"
#include "core/chain/step_trash.h"
#include "core/memview/mem_view.h"
#include "core/platform/linux_process_memory.h"
#include "core/results/active_codes.h"
#include "core/results/rank_file.h"
#include "core/search/results_list.h"
#include "core/search/search_file.h"
#include "core/settings/preset_store.h"
#include "support/hook_fixture.h"
#include "support/practice_memory.h"
#include "support/practice_target.h"
#include "support/temp_dir.h"

namespace {

constexpr std::uint32_t kLives = 0x1000, kCoins = 0x1002, kTimer = 0x1004;

struct Chain {
    PracticeTarget target;
    TempDir dir;
    PracticeMemory memory;
    ScriptedDialogs dialogs;
    RecordedHookEvents events;
    std::unique_ptr<ConfigData> settings = std::make_unique<ConfigData>();
    HookSession session{memory, dialogs, events, settings->CurrPreset};
    RamAccess ram{session};
    SearchChain chain{session, ram, *settings};

    explicit Chain(const char* layout = "le", const char* preset = "practice-le.preset",
                   std::uint32_t access = ACCESS_AUTO, const char* ramSize = "0x10000",
                   std::uint32_t fullProcess = 0)
        : target({"--layout", layout, "--ram-size", ramSize}) {
        EXPECT_EQ(ImportPreset(dialogs, settings->CurrPreset,
                               std::string(TRAWLER_PRESET_FOLDER) + "/" + preset),
                  1);
        settings->CurrPreset.RamSize =
            static_cast<std::uint32_t>(std::strtoul(ramSize, nullptr, 0)) - 1;
        settings->CurrPreset.SearchAccess = access;
        settings->CurrPreset.FullProcess = fullProcess;
        EXPECT_TRUE(SetFieldText(settings->DumpFolder, dir.path().string() + "/"));
        session.HookedProcess = {0, 0, static_cast<std::uint32_t>(target.pid()), 0};
        EXPECT_EQ(session.InitHook(), 0);
    }

    int search(std::uint32_t type, std::uint32_t size, std::uint64_t v1 = 0,
               const PassControl& control = {}) {
        SearchChoices c;
        c.Type = type;
        c.Size = size;
        c.Value1 = v1;
        return chain.CmdSearch(c, control);
    }
    std::vector<std::uint32_t> offsets() {
        ResultsList list;
        list.LoadResultsList(dialogs, chain.Folder(), chain.Steps());
        std::vector<std::uint32_t> out;
        for (const auto& row : list.Page(0, 1000)) {
            out.push_back(row.Offset);
        }
        return out;
    }
};

TEST(SearchChain, FindTheLivesInTwoSearches) {
    Chain c;
    ASSERT_EQ(c.search(SEARCH_KNOWN, 1, 3), 1) << c.dialogs.lastText();
    EXPECT_EQ(c.chain.CompareToEntries(), (std::vector<std::string>{"New Search", "Search 1"}));
    EXPECT_EQ(c.chain.CompareToSelection(), 1);
    EXPECT_EQ(c.chain.ResultCounter(), 2u);  // lives and its mirror
    c.target.send("lose");
    ASSERT_EQ(c.search(SEARCH_KNOWN, 1, 2), 1) << c.dialogs.lastText();
    EXPECT_EQ(c.chain.ResultCounter(), 1u);
    EXPECT_EQ(c.offsets(), (std::vector<std::uint32_t>{kLives}));
    EXPECT_TRUE(c.dialogs.shown.empty());

    // Undo goes back to step 1's results; its files stay.
    EXPECT_EQ(c.chain.CmdUndoSearch(), 1);
    EXPECT_EQ(c.chain.Steps(), 1u);
    EXPECT_EQ(c.chain.ResultCounter(), 2u);
    EXPECT_TRUE(std::filesystem::exists(SearchFileName(c.chain.Folder(), 2)));
    EXPECT_EQ(c.chain.CmdUndoSearch(), 1);
    EXPECT_EQ(c.chain.ResultCounter(), 0u);
    EXPECT_EQ(c.chain.CompareToSelection(), 0);
    EXPECT_EQ(c.chain.CmdUndoSearch(), 0);
}

// A new chain waits for no delete: the old chain's files leave their names at once (into the
// trash, emptied in the background) and the new chain's are never touched by the emptying.
TEST(SearchChain, ANewChainSetsTheOldFilesAsideAndWorksAtOnce) {
    Chain c;
    const std::string folder = c.chain.Folder();
    ASSERT_EQ(c.search(SEARCH_KNOWN, 1, 3), 1) << c.dialogs.lastText();
    ASSERT_EQ(c.search(SEARCH_KNOWN, 1, 3), 1) << c.dialogs.lastText();
    ASSERT_EQ(c.search(SEARCH_KNOWN, 1, 3), 1) << c.dialogs.lastText();
    EXPECT_TRUE(std::filesystem::exists(RankFileName(SearchFileName(folder, 3))));
    c.target.send("lose");
    c.chain.SelectCompareTo(0);
    ASSERT_EQ(c.search(SEARCH_KNOWN, 1, 2), 1) << c.dialogs.lastText();
    for (unsigned k = 2; k <= 3; ++k) {
        EXPECT_FALSE(std::filesystem::exists(SearchFileName(folder, k))) << k;
        EXPECT_FALSE(std::filesystem::exists(DumpFileName(folder, k))) << k;
        EXPECT_FALSE(std::filesystem::exists(RankFileName(SearchFileName(folder, k)))) << k;
    }
    // Step 1's old dump made way for the new one's; the later steps' files went with it.
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(TrashFolder(folder))) {
        aside.push_back(entry.path().filename().string());
    }
    for (const std::string name : {"ram1.bin.", "ram2.bin.", "search3.bin.", "search3.rank."}) {
        EXPECT_TRUE(std::any_of(aside.begin(), aside.end(), [&](const std::string& a) {
            return a.starts_with(name);
        })) << name;
    }
    EmptyTrashInBackground(folder, TrashEmptier::Process);
    EXPECT_EQ(c.chain.Steps(), 1u);
    EXPECT_EQ(c.offsets(), (std::vector<std::uint32_t>{kLives}));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (TrashHasFiles(folder) && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(TrashHasFiles(folder));
    EXPECT_EQ(c.offsets(), (std::vector<std::uint32_t>{kLives}));
    EXPECT_TRUE(std::filesystem::exists(RankFileName(SearchFileName(folder, 1))));
    EXPECT_TRUE(c.dialogs.shown.empty());
}

TEST(SearchChain, TheLastBytesOfTheRamAreSearched) {
    struct Case {
        const char* what;
        std::uint32_t ramSize;  // the preset's highest offset
        std::uint64_t value;
        std::vector<std::uint32_t> offsets;
    };
    std::vector<std::uint32_t> top;
    for (std::uint32_t o = 0xFFF0; o <= 0xFFFF; ++o) {
        top.push_back(o);
    }
    const Case cases[] = {
        {"the last 16 bytes", 0xFFFF, 0x5A, top},
        {"lives just inside", 0x1006, 3, {kLives}},
    };
    for (const Case& k : cases) {
        Chain c;
        for (std::uint32_t o = 0xFFF0; o <= 0xFFFF; ++o) {
            char line[40];
            std::snprintf(line, sizeof line, "set %X 1 5A", o);
            c.target.send(line);
        }
        c.settings->CurrPreset.RamSize = k.ramSize;
        ASSERT_EQ(c.search(SEARCH_KNOWN, 1, k.value), 1) << k.what << c.dialogs.lastText();
        EXPECT_EQ(c.offsets(), k.offsets) << k.what;
        EXPECT_EQ(std::filesystem::file_size(DumpFileName(c.chain.Folder(), 1)), k.ramSize + 1u)
            << k.what;
    }
}

TEST(SearchChain, DecreasedAndUnchangedValues) {
    Chain c;
    ASSERT_EQ(c.search(SEARCH_INITIAL_DUMP, 4), 1);
    EXPECT_EQ(c.chain.ResultCounter(), 0x10000u / 4);  // the dump holds RamSize + 1 bytes
    SearchChain restored(c.session, c.ram, *c.settings);
    ASSERT_TRUE(restored.RestoreChain());
    EXPECT_EQ(restored.ResultCounter(), 0x10000u / 4);
    c.target.send("step 5");
    ASSERT_EQ(c.search(SEARCH_LESS, 4), 1);
    // The timer counts down and the health float shrinks.
    EXPECT_EQ(c.offsets(), (std::vector<std::uint32_t>{kTimer, 0x1008}));
    ASSERT_EQ(c.search(SEARCH_EQUAL, 4), 1);
    EXPECT_EQ(c.chain.ResultCounter(), 2u);
    c.target.send("coins 5");
    ASSERT_EQ(c.search(SEARCH_GREATER_BY, 4, 0), 1);  // by 0: unchanged
    EXPECT_EQ(c.chain.Steps(), 4u);
    EXPECT_TRUE(c.dialogs.shown.empty());
}

TEST(SearchChain, RefusalsLeaveTheChainAsItWas) {
    Chain c;
    EXPECT_EQ(c.search(SEARCH_GREATER, 4), 0);
    EXPECT_EQ(c.dialogs.lastText(), "You can't compare without an initial dump, asshole.");
    EXPECT_EQ(c.chain.Steps(), 0u);
    EXPECT_FALSE(std::filesystem::exists(DumpFileName(c.chain.Folder(), 1)));

    ASSERT_EQ(c.search(SEARCH_INITIAL_DUMP, 4), 1);
    EXPECT_EQ(c.search(SEARCH_KNOWN, 2, 3), 0);
    EXPECT_EQ(c.dialogs.lastText(),
              "Search 1 was made with 4-byte values. Choose that size to compare with it. "
              "(CMD_CS_SEARCH)");

    // A cancelled step changes no file and no entry.
    const auto before = ReadBytes(SearchFileName(c.chain.Folder(), 1));
    std::atomic<bool> cancel{true};
    EXPECT_EQ(c.search(SEARCH_EQUAL, 4, 0, PassControl{{}, &cancel, {}}), 0);
    EXPECT_EQ(c.chain.Steps(), 1u);
    EXPECT_FALSE(std::filesystem::exists(SearchFileName(c.chain.Folder(), 2)));
    EXPECT_FALSE(std::filesystem::exists(DumpFileName(c.chain.Folder(), 2)));
    EXPECT_FALSE(std::filesystem::exists(DumpFileName(c.chain.Folder(), 2) + ".part"));
    EXPECT_EQ(ReadBytes(SearchFileName(c.chain.Folder(), 1)), before);

    // The emulator gone: the dump says so, and nothing changes.
    c.target.stop();
    c.dialogs.shown.clear();
    EXPECT_EQ(c.search(SEARCH_EQUAL, 4), 0);
    EXPECT_EQ(c.dialogs.lastText(),
              "ProcessID no longer valid. Unable to read memory (DumpRAM, 1)");
    EXPECT_EQ(c.chain.Steps(), 1u);
}

TEST(SearchChain, AnEarlierDumpCutShortFailsTheStep) {
    for (std::uint32_t access : {ACCESSMODE_ARRAY, ACCESSMODE_FILE}) {
        SCOPED_TRACE(access);
        Chain c("le", "practice-le.preset", access);
        ASSERT_EQ(c.search(SEARCH_INITIAL_DUMP, 4), 1);
        const std::string dump = DumpFileName(c.chain.Folder(), 1);
        std::filesystem::resize_file(dump, 0x8000);
        EXPECT_EQ(c.search(SEARCH_EQUAL, 4), 0);
        EXPECT_EQ(c.dialogs.lastText(), "Unable to read dump file " + dump +
                                            ": it holds 32768 bytes, not 65536. (CMD_CS_SEARCH)");
        EXPECT_EQ(c.chain.Steps(), 1u);
        EXPECT_FALSE(std::filesystem::exists(SearchFileName(c.chain.Folder(), 2)));
        EXPECT_FALSE(std::filesystem::exists(DumpFileName(c.chain.Folder(), 2)));
        EXPECT_FALSE(std::filesystem::exists(DumpFileName(c.chain.Folder(), 2) + ".part"));
    }
}

// The request's numbers reach the pass as they are: -5 as its 1-byte pattern with "Signed",
// and a count of bits.
TEST(SearchChain, TypedValuesReachThePass) {
    struct Case {
        std::uint32_t type;
        std::uint64_t value;
        bool isSigned;
    };
    const Case cases[] = {
        {SEARCH_KNOWN, 0xFB, true},
        {SEARCH_KNOWN, 0xFB, false},
        {SEARCH_EQUAL_BITS, 7, false},
    };
    Chain c;
    c.target.send("set 2000 1 FB");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        c.chain.SelectCompareTo(0);
        SearchChoices choices;
        choices.Type = k.type;
        choices.Size = 1;
        choices.Value1 = k.value;
        if (k.isSigned) {
            choices.Ticked.push_back({EXS_SIGNED});
        }
        ASSERT_EQ(c.chain.CmdSearch(choices), 1) << c.dialogs.lastText();
        EXPECT_EQ(c.chain.LastSearch().Value1, k.value);
        const auto found = c.offsets();
        EXPECT_NE(std::find(found.begin(), found.end(), 0x2000u), found.end());
    }
    EXPECT_TRUE(c.dialogs.shown.empty());
}

TEST(SearchChain, IForgotKeepsTheResultsAndTheLimitIsAHundred) {
    Chain c("le", "practice-le.preset", ACCESS_AUTO, "0x2000");
    EXPECT_EQ(c.search(SEARCH_I_FORGOT, 1), 0);
    EXPECT_EQ(c.dialogs.lastText(),
              "No previous results. You apparently forgot to start a search at all, you fuckin "
              "idiot. Try again.");
    EXPECT_EQ(c.chain.Steps(), 1u);  // step 1 was made with every candidate
    ASSERT_EQ(c.search(SEARCH_KNOWN, 1, 3), 1);
    ASSERT_EQ(c.search(SEARCH_I_FORGOT, 1), 1);
    DumpInfo h{};
    ASSERT_EQ(LoadSearchHeader(c.dialogs, SearchFileName(c.chain.Folder(), 3), h), 1);
    EXPECT_EQ(h.ResultCount, 2u);  // the kept results' count
    EXPECT_EQ(FieldText(h.DumpPath), DumpFileName(c.chain.Folder(), 3));
    // The counter shows what the step kept, not the count shown before it.
    c.chain.SelectCompareTo(1);
    ASSERT_EQ(c.search(SEARCH_I_FORGOT, 1), 1);
    EXPECT_EQ(c.chain.ResultCounter(), 0x2000u);
    while (c.chain.Steps() < 100) {
        ASSERT_EQ(c.search(SEARCH_I_FORGOT, 1), 1) << c.chain.Steps();
    }
    c.dialogs.shown.clear();
    EXPECT_EQ(c.search(SEARCH_I_FORGOT, 1), 0);
    EXPECT_EQ(c.dialogs.lastText(),
              "Holy fuck! 100 searches? If you didn't find the code by now, give it up.");
    EXPECT_FALSE(std::filesystem::exists(DumpFileName(c.chain.Folder(), 101)));
}

TEST(SearchChain, ArrayAndFileAccessGiveTheSameFiles) {
    std::vector<std::vector<std::uint8_t>> bits;
    for (std::uint32_t access : {ACCESS_ARRAY, ACCESS_FILE}) {
        Chain c("le", "practice-le.preset", access);
        ASSERT_EQ(c.search(SEARCH_INITIAL_DUMP, 2), 1);
        c.target.send("step 12");
        ASSERT_EQ(c.search(SEARCH_NOT_EQUAL, 2), 1);
        DumpInfo h{};
        std::vector<std::uint8_t> b;
        ASSERT_EQ(LoadSearchFile(c.dialogs, SearchFileName(c.chain.Folder(), 2), h, b), 1);
        b.push_back(static_cast<std::uint8_t>(h.ResultCount));
        bits.push_back(b);
    }
    EXPECT_EQ(bits[0], bits[1]);
}

TEST(SearchChain, OtherByteOrders) {
    {
        Chain c("swapped", "practice-swapped.preset");
        ASSERT_EQ(c.search(SEARCH_KNOWN, 1, 3), 1);
        c.target.send("lose");
        ASSERT_EQ(c.search(SEARCH_KNOWN, 1, 2), 1);
        EXPECT_EQ(c.offsets(), (std::vector<std::uint32_t>{kLives}));
    }
    {
        Chain c("be", "practice-be.preset");
        c.target.send("coins 301");  // the timer's 300 would match too
        ASSERT_EQ(c.search(SEARCH_KNOWN, 2, 301), 1);
        EXPECT_EQ(c.offsets(), (std::vector<std::uint32_t>{kCoins}));
    }
}

// The practice target's RAM in a mapping above 4 GiB, searched as a whole process: the chain
// finds the value there, and its result, an active code and the memory editor use the full
// address.
TEST(SearchChain, FullProcessFindsAValueAbove4GiB) {
    constexpr std::uint32_t kScore = 0x1010;
    Chain c("high", "practice-le.preset", ACCESS_AUTO, "0x10000", 1);
    const std::uint64_t ram = c.target.value("ram");
    ASSERT_GT(ram, 0xFFFFFFFFu);
    const std::uint64_t score = ram + kScore;
    c.target.send("set 1010 8 5A17C3E96B28D4FA");
    ASSERT_EQ(c.search(SEARCH_KNOWN, 8, 0x5A17C3E96B28D4FA), 1) << c.dialogs.lastText();
    c.target.send("set 1010 8 0123456789ABCDEF");
    ASSERT_EQ(c.search(SEARCH_KNOWN, 8, 0x0123456789ABCDEF), 1) << c.dialogs.lastText();
    DumpInfo step2{};
    std::vector<std::uint8_t> bits;
    ASSERT_EQ(LoadSearchFile(c.dialogs, SearchFileName(c.chain.Folder(), 2), step2, bits), 1);
    EXPECT_EQ(step2.HasMap, MAP_WIDE);

    ResultsList list;
    ASSERT_GT(list.LoadResultsList(c.dialogs, c.chain.Folder(), 2), 0u);
    // The value may linger on the target's stack as well; the RAM's copy must be among them.
    std::optional<ResultsList::Row> found;
    for (const auto& row : list.Page(0, list.MaxResNum())) {
        if (row.Address == score) {
            found = row;
        }
    }
    ASSERT_TRUE(found) << "no result at " << AddressText(score);
    EXPECT_EQ(found->Values,
              (std::vector<std::optional<std::uint64_t>>{0x0123456789ABCDEF, 0x5A17C3E96B28D4FA}));

    const Preset& preset = c.settings->CurrPreset;
    ActiveCodes codes;
    ASSERT_EQ(codes.Add(c.dialogs, found->Address, 0x1111222233334444, 8), 0);
    {
        RamAccess::OneCheck tick(c.ram);
        EXPECT_TRUE(codes.Tick(c.ram, preset));
    }
    EXPECT_EQ(c.target.value("score"), 0x1111222233334444u);
    EXPECT_TRUE(codes.Rows()[0].Enabled);

    MemView view;
    const std::uint64_t line = found->Address & ~std::uint64_t{15};
    EXPECT_EQ(view.ShowRAM(c.ram, preset, line, 2, false), line);
    ASSERT_EQ(view.rows().size(), 2u);
    const MemRowText text = RowText(view.rows()[0], 0);
    EXPECT_EQ(text.Address, AddressText(line));
    EXPECT_GT(text.Address.size(), 8u);
    EXPECT_EQ(text.Groups[(score - line) / 4], "33334444");
    EXPECT_EQ(text.Groups[(score - line) / 4 + 1], "11112222");
    EXPECT_TRUE(c.dialogs.shown.empty());
}

TEST(SearchChain, DumpOnlyLoadSearchAndTheChainFile) {
    Chain c;
    c.dialogs.files = {c.dir.file("saved.bin")};
    EXPECT_EQ(c.chain.CmdDumpOnly(), 1);
    EXPECT_EQ(std::filesystem::file_size(c.dir.file("saved.bin")), 0x10000u);
    EXPECT_EQ(c.chain.Steps(), 0u);

    ASSERT_EQ(c.search(SEARCH_KNOWN, 1, 3), 1);
    c.target.send("lose");
    ASSERT_EQ(c.search(SEARCH_KNOWN, 1, 2), 1);
    std::filesystem::copy_file(SearchFileName(c.chain.Folder(), 2), c.dir.file("keep.bin"));

    // Another run of the program finds the chain where this one left it.
    SearchChain again(c.session, c.ram, *c.settings);
    ASSERT_TRUE(again.RestoreChain());
    EXPECT_EQ(again.Steps(), 2u);
    EXPECT_EQ(again.CompareToSelection(), 2);
    EXPECT_EQ(again.ResultCounter(), 1u);  // the last step's count

    c.dialogs.files = {c.dir.file("keep.bin")};
    EXPECT_EQ(c.chain.CmdLoadSearch(1), 1);
    EXPECT_EQ(c.chain.Steps(), 1u);
    EXPECT_EQ(c.chain.ResultCounter(), 1u);
    EXPECT_EQ(c.offsets(), (std::vector<std::uint32_t>{kLives}));
    // Its dump, named for step 2, becomes step 1's, so the next step cannot overwrite it.
    DumpInfo h{};
    ASSERT_EQ(LoadSearchHeader(c.dialogs, SearchFileName(c.chain.Folder(), 1), h), 1);
    EXPECT_EQ(FieldText(h.DumpPath), DumpFileName(c.chain.Folder(), 1));
    EXPECT_FALSE(std::filesystem::exists(DumpFileName(c.chain.Folder(), 2)));
    c.target.send("lose");
    ASSERT_EQ(c.search(SEARCH_KNOWN, 1, 1), 1) << c.dialogs.lastText();
    ResultsList list;
    ASSERT_EQ(list.LoadResultsList(c.dialogs, c.chain.Folder(), 2), 1u);
    EXPECT_EQ(list.Page(0, 1)[0].Values, (std::vector<std::optional<std::uint64_t>>{1, 2}));
    EXPECT_TRUE(c.dialogs.shown.empty());
}

}  // namespace

namespace {

// A whole 64-bit process on the fake: the chain's dumps carry the wide map from step to step and
// its results come out with their full addresses.
TEST(SearchChain, FullProcessAbove4GiBKeepsTheWideMap) {
    FakeHook h;
    TempDir dir;
    auto settings = std::make_unique<ConfigData>();
    ASSERT_TRUE(SetFieldText(settings->DumpFolder, dir.path().string() + "/"));
    h.CurrPreset.FullProcess = 1;
    h.CurrPreset.GameSystem = SYSTEM_PC;
    auto& low = h.memory.map(42, 0x20000, 0x1000);
    auto& high = h.memory.map(42, 0x7FFF12340000, 0x2000);
    low[0x10] = 7;
    high[0x1234] = 7;
    SearchChain chain(h.session, h.ram, *settings);
    SearchChoices c;
    c.Type = SEARCH_KNOWN;
    c.Size = 1;
    c.Value1 = 7;
    ASSERT_EQ(chain.CmdSearch(c), 1) << h.dialogs.lastText();
    EXPECT_EQ(chain.ResultCounter(), 2u);
    high[0x1234] = 8;
    c.Value1 = 8;
    ASSERT_EQ(chain.CmdSearch(c), 1) << h.dialogs.lastText();
    EXPECT_EQ(chain.ResultCounter(), 1u);

    DumpInfo step2{};
    std::vector<std::uint8_t> bits;
    ASSERT_EQ(LoadSearchFile(h.dialogs, SearchFileName(chain.Folder(), 2), step2, bits), 1);
    EXPECT_EQ(step2.HasMap, MAP_WIDE);
    EXPECT_EQ(std::filesystem::file_size(MapFileName(chain.Folder(), 2)), 48u);
    ResultsList list;
    ASSERT_EQ(list.LoadResultsList(h.dialogs, chain.Folder(), chain.Steps()), 1u);
    const auto page = list.Page(0, 10);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].Address, 0x7FFF12341234u);
    EXPECT_EQ(page[0].Values, (std::vector<std::optional<std::uint64_t>>{8, 7}));
    EXPECT_TRUE(h.dialogs.shown.empty());
}

}  // namespace
