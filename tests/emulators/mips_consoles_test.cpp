// Mupen64Plus (Nintendo 64) and PCSX-R (PlayStation) as Debian packages them, running the test
// programs built here (tests/emulators/n64/counter.s, tests/emulators/psx/counter.s): the
// built-in presets find the RAM with nothing typed, the RAM's byte order is read from what the
// console's own stores left there, searches find the game's values, and active codes, exported
// codes and code database lines reach the game.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "core/chain/search_chain.h"
#include "core/cheats/cheat_engine.h"
#include "core/cheats/code_text.h"
#include "core/hook/preset_fit.h"
#include "core/platform/key_state.h"
#include "core/platform/linux_process_memory.h"
#include "core/results/active_codes.h"
#include "core/results/export.h"
#include "core/search/results_list.h"
#include "core/settings/defaults.h"
#include "core/settings/preset_store.h"
#include "emulators/emulator_session.h"
#include "support/hook_fixture.h"
#include "support/temp_dir.h"

namespace {

// The test programs' variables, as RAM offsets (console address 0x80100000 and up).
constexpr std::uint32_t kCounter = 0x100000, kMarkerAt = 0x100004, kCommand = 0x100008;
constexpr std::uint32_t kLives = 0x100011, kScore = 0x100016, kGold = 0x100018;
constexpr std::uint32_t kMarker = 0x54524157;

struct Console {
    const char* name;
    const char* program;
    const char* install;
    std::size_t slot;
    std::uint32_t system;
    const char* small;
    const char* large;
};

const Console kMupen{"Mupen64Plus",
                     "/usr/games/mupen64plus",
                     "Debian packages mupen64plus-ui-console, mupen64plus-rsp-hle",
                     BUILTIN_PRESET_COUNT + 8,
                     SYSTEM_N64,
                     TRAWLER_N64_ROM,
                     TRAWLER_N64_ROM_LARGE};
const Console kPcsxr{
    "PCSX-R",   "/usr/games/pcsxr", "Debian package pcsxr", BUILTIN_PRESET_COUNT + 9,
    SYSTEM_PSX, TRAWLER_PSX_EXE,    TRAWLER_PSX_EXE_LARGE};

// The plugins that run with no GPU and no sound card, the built-in BIOS, no memory cards.
// ("Bios" first: the program finds a key by its first occurrence, and "BiosDir" holds it too.)
constexpr const char* kPcsxrConfig =
    "Bios = HLE\nGpu = libpeopsxgl.so\nSpu = libDFSound.so\nCdr = libDFCdrom.so\n"
    "Sio1 = libBladeSio1.so\nPad1 = libDFInput.so\nPad2 = libDFInput.so\nNet = Disabled\n"
    "NoMemcard = 1\nCpu = 0\nPsxType = 0\n";

struct MipsConsole : ::testing::TestWithParam<Console>, EmulatorSession {
    const Console& console = GetParam();

    void SetUp() override {
        if (!std::filesystem::exists(console.program)) {
            GTEST_SKIP() << console.program << " is not installed (" << console.install
                         << "; scripts/setup.sh installs it)";
        }
        ASSERT_TRUE(std::filesystem::exists(console.small))
            << "the test program was not built: install binutils-mips-linux-gnu and "
               "binutils-mipsel-linux-gnu (scripts/setup.sh)";
        std::filesystem::create_directories(dir.path() / "Searches");
        std::filesystem::create_directories(dir.path() / "m64");
        std::filesystem::create_directories(dir.path() / ".pcsxr");
        // The program links its plugins into ~/.pcsxr/plugins at start and loads them from there.
        std::ofstream(dir.path() / ".pcsxr/pcsxr.cfg")
            << kPcsxrConfig << "PluginsDir = " << (dir.path() / ".pcsxr/plugins/").string()
            << "\nBiosDir = " << (dir.path() / ".pcsxr/bios/").string() << "\n";
        loadDefaults();
    }

    std::uint32_t order() const { return settings->CurrPreset.ByteOrder; }

    // Starts the emulator on program and hooks it with the built-in preset once the game has
    // put its marker in place.
    void startAndHook(const char* program) {
        std::vector<std::string> args;
        if (console.system == SYSTEM_N64) {
            args = {"--noosd", "--nosaveoptions", "--configdir", (dir.path() / "m64").string(),
                    "--gfx",   "dummy",           "--audio",     "dummy",
                    "--input", "dummy",           "--rsp",       "mupen64plus-rsp-hle"};
        } else {
            args = {"-nogui"};
        }
        args.emplace_back(program);
        SelectPreset(*settings, static_cast<int>(console.slot), &exts);
        ASSERT_TRUE(startWithRetries([&]() -> std::string {
            const std::string why = emulator.start(console.program, args, dir.path());
            if (!why.empty()) {
                return why;
            }
            // Until the emulator has loaded its core and allocated the RAM, the hook is refused
            // (and a refused hook lets go of the process).
            std::uint32_t marker = 0;
            WaitUntil([&] {
                session.HookedProcess = {0, 0, static_cast<std::uint32_t>(emulator.pid()), 0};
                if (session.InitHook() == 0) {
                    ram.ReadRAM(kMarkerAt, &marker, 4, order());
                }
                return marker == kMarker || !emulator.ended().empty();
            });
            return marker == kMarker ? ""
                                     : "the preset did not lead to the program's marker; last "
                                       "message: " +
                                           dialogs.lastText();
        }));
    }

    std::uint64_t read(std::uint32_t offset, std::uint32_t size) {
        std::uint64_t v = 0;
        EXPECT_EQ(ram.ReadRAM(offset, &v, size, order()), static_cast<int>(size)) << offset;
        return v;
    }

    // The game loses a life; returns once it has.
    void lose() {
        ASSERT_EQ(ram.WriteRAM(kCommand, 1, 4, order()), 4);
        WaitUntil([&] { return read(kCommand, 4) == 0; }, kEmulatorPatience,
                  std::chrono::milliseconds(5));
        ASSERT_EQ(read(kCommand, 4), 0u) << "the game did not take the command";
    }
};

TEST_P(MipsConsole, PresetFindsTheRamByteOrderIsTheEmulatorsAndARestartHooksAgain) {
    startAndHook(console.small);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(CheckPresetFits(memory, emulator.pid(), exts.CurrPreset), "");

    // The byte order, from where the console's own byte and word stores landed in the
    // emulator's memory: lives (a byte at 0x11) and gold (a word, 500000, at 0x18).
    std::uint64_t base = 0;
    ASSERT_TRUE(ram.RamBase(base));
    std::uint8_t raw[0x20] = {};
    ASSERT_TRUE(memory.read(emulator.pid(), base + 0x100000, raw, sizeof raw).ok(sizeof raw));
    const bool wordsInPcOrder = raw[0x18] == 0x20 && raw[0x19] == 0xA1 && raw[0x1A] == 0x07;
    const bool wordsInConsoleOrder = raw[0x1B] == 0x20 && raw[0x1A] == 0xA1 && raw[0x19] == 0x07;
    ASSERT_TRUE(wordsInPcOrder || wordsInConsoleOrder);
    std::uint32_t learned = BYTEORDER_BIG;
    if (wordsInPcOrder) {
        // A big-endian console's byte 0x11 sits at 0x12 of a word kept in the PC's order.
        learned = raw[0x11] == 9 ? BYTEORDER_LITTLE : BYTEORDER_LITTLE_BIG_SYS;
        EXPECT_EQ(raw[learned == BYTEORDER_LITTLE ? 0x11 : 0x12], 9);
    }
    EXPECT_EQ(learned, console.system == SYSTEM_N64 ? BYTEORDER_LITTLE_BIG_SYS : BYTEORDER_LITTLE);
    EXPECT_EQ(order(), learned) << "the preset's byte order is not the emulator's";
    EXPECT_EQ(read(kLives, 1), 9u);
    EXPECT_EQ(read(kScore, 2), 1000u);
    EXPECT_EQ(read(kGold, 4), 500000u);

    // The window ends at the preset's RAM size.
    std::uint32_t v = 0;
    EXPECT_EQ(ram.ReadRAM(settings->CurrPreset.RamSize - 3, &v, 4, order()), 4);
    EXPECT_EQ(ram.ReadRAM(settings->CurrPreset.RamSize + 1, &v, 4, order()), 0);

    // Another start, with a program of another size: the same preset finds the new RAM.
    emulator.stop();
    startAndHook(console.large);
    ASSERT_FALSE(HasFatalFailure());
    std::uint64_t again = 0;
    ASSERT_TRUE(ram.RamBase(again));
    EXPECT_NE(again, base);
    EXPECT_TRUE(awaitFrame(kCounter, order())) << "the game does not run";
}

TEST_P(MipsConsole, KnownValuesOfEverySizeInThreeSearchesExportedCodesAndAFreeze) {
    startAndHook(console.small);
    ASSERT_FALSE(HasFatalFailure());
    struct Target {
        std::uint32_t size, offset;
        std::uint64_t values[3];  // at the start, after one lost life, after two
        std::unique_ptr<ConfigData> settings;
        std::unique_ptr<SearchChain> chain;
    };
    Target targets[] = {{1, kLives, {9, 8, 7}, {}, {}},
                        {2, kScore, {1000, 1250, 1500}, {}, {}},
                        {4, kGold, {500000, 600000, 700000}, {}, {}}};
    for (Target& t : targets) {
        // A chain per size, each in its own folder.
        t.settings = std::make_unique<ConfigData>(*settings);
        const auto folder = dir.path() / ("Searches" + std::to_string(t.size));
        std::filesystem::create_directories(folder);
        std::snprintf(t.settings->DumpFolder, sizeof t.settings->DumpFolder, "%s/", folder.c_str());
        t.chain = std::make_unique<SearchChain>(session, ram, *t.settings);
    }
    for (int step = 0; step < 3; ++step) {
        for (Target& t : targets) {
            SearchChoices c;
            c.Type = SEARCH_KNOWN;
            c.Size = t.size;
            c.Value1 = t.values[step];
            ASSERT_EQ(t.chain->CmdSearch(c), 1) << dialogs.lastText();
        }
        if (step < 2) {
            lose();
            ASSERT_FALSE(HasFatalFailure());
        }
    }
    auto db = NewCheatDB();
    db->CodeSystem = console.system;
    for (Target& t : targets) {
        SCOPED_TRACE(t.size);
        ResultsList list;
        ASSERT_EQ(list.LoadResultsList(dialogs, t.chain->Folder(), t.chain->Steps()), 1u)
            << "not one result after three searches";
        const ResultsList::Row row = list.Page(0, 1).at(0);
        EXPECT_EQ(row.Offset, t.offset);
        const std::uint32_t prefix =
            console.system == SYSTEM_PSX && t.size == 1 ? 0x30000000 : 0x80000000;
        EXPECT_EQ(row.Address, prefix | t.offset);
        const std::string code = ExportEntry(row, 0, IDM_EXPORT_CODES_ALL, t.size, console.system);
        std::uint8_t changed = 0;
        const int slot = static_cast<int>(t.size);
        ASSERT_EQ(ParseCode(dialogs, *db, changed, code, "", slot), 1) << code;
        db->Codes[slot].Enabled = 1;
    }
    // The exported codes put back the values they were found with, and the game goes on from
    // them: one more lost life after them leaves what one life after the third search leaves.
    lose();
    ASSERT_FALSE(HasFatalFailure());
    NoKeysHeld keys;
    ApplyCheats(ram, settings->CurrPreset, *db, keys, 0);
    lose();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(read(kLives, 1), 6u);
    EXPECT_EQ(read(kScore, 2), 1750u);
    EXPECT_EQ(read(kGold, 4), 800000u);

    // An active code holds the lives at 5 while the game keeps losing them.
    ActiveCodes active;
    ASSERT_EQ(active.Add(dialogs, console.system == SYSTEM_PSX ? 0x30100011 : 0x80100011, 5, 1), 0);
    auto tick = [&] {
        ASSERT_TRUE(active.Tick(ram, settings->CurrPreset));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(ram.WriteRAM(kCommand, 1, 4, order()), 4);
        WaitUntil(
            [&] {
                tick();
                return read(kCommand, 4) == 0;
            },
            kEmulatorPatience, std::chrono::milliseconds(0));
        ASSERT_EQ(read(kCommand, 4), 0u) << "the game did not take the command";
        for (int t = 0; t < 4; ++t) {
            tick();
        }
    }
    EXPECT_EQ(read(kLives, 1), 5u);
    EXPECT_EQ(read(kScore, 2), 1750u + 4 * 250) << "the game did not lose the lives";
}

// Code lines from a saved database, each checked by reading the RAM back; lines 0x100100 and up
// are free RAM the game does not touch.
struct CodeCheck {
    std::uint32_t offset, size;
    std::uint64_t expected;
};
struct CodeCase {
    std::uint32_t system;
    std::vector<const char*> codes;
    std::vector<CodeCheck> checks;
};

const CodeCase kCodeCases[] = {
    {SYSTEM_N64,
     {
         "80100011 0003",                 // 8-bit write: lives
         "81100016 1234",                 // 16-bit write: score
         "D0100011 0003\n81100100 BEEF",  // lives is 3: written
         "D0100011 0004\n81100102 DEAD",  // lives is not 4: not written
         "D1100016 1234\n80100104 0042",  // score is 0x1234: written
         "D1100016 4321\n80100105 0043",  // not written
         "50000402 0001\n81100110 0005",  // four halfwords, 5 to 8
     },
     {{kLives, 1, 3},
      {kScore, 2, 0x1234},
      {0x100100, 2, 0xBEEF},
      {0x100102, 2, 0},
      {0x100104, 1, 0x42},
      {0x100105, 1, 0},
      {0x100110, 2, 5},
      {0x100112, 2, 6},
      {0x100114, 2, 7},
      {0x100116, 2, 8},
      {0x100118, 2, 0}}},
    {SYSTEM_PSX,
     {
         "30100011 0003",                 // 8-bit write: lives
         "80100016 1234",                 // 16-bit write: score
         "D0100016 1234\n80100100 BEEF",  // score (16 bits) is 0x1234: written
         "D0100016 1235\n80100102 DEAD",  // not written
         "E0100011 0003\n30100104 0042",  // lives (8 bits) is 3: written
         "E0100011 0004\n30100105 0043",  // not written
     },
     {{kLives, 1, 3},
      {kScore, 2, 0x1234},
      {0x100100, 2, 0xBEEF},
      {0x100102, 2, 0},
      {0x100104, 1, 0x42},
      {0x100105, 1, 0}}},
};

TEST_P(MipsConsole, CodesFromADatabaseReachTheGame) {
    startAndHook(console.large);
    ASSERT_FALSE(HasFatalFailure());
    const CodeCase* c = nullptr;
    for (const CodeCase& each : kCodeCases) {
        c = each.system == console.system ? &each : c;
    }
    ASSERT_NE(c, nullptr);
    auto written = NewCheatDB();
    written->CodeSystem = console.system;
    for (std::size_t i = 0; i < c->codes.size(); ++i) {
        std::uint8_t changed = 0;
        ASSERT_EQ(ParseCode(dialogs, *written, changed, c->codes[i], "", static_cast<int>(i)), 1)
            << c->codes[i] << ": " << dialogs.lastText();
        written->Codes[i].Enabled = 1;
    }
    const std::string path = (dir.path() / "codes.cdb").string();
    ASSERT_GT(SaveCheatDB(dialogs, *written, path), 0u);
    auto db = NewCheatDB();
    ASSERT_EQ(LoadCheatDB(dialogs, *db, path), 1) << dialogs.lastText();

    NoKeysHeld keys;
    ApplyCheats(ram, settings->CurrPreset, *db, keys, 0);
    for (const CodeCheck& check : c->checks) {
        EXPECT_EQ(read(check.offset, check.size), check.expected)
            << std::hex << "at 0x" << check.offset;
    }
    // The game sees the written lives and score where it keeps them.
    lose();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(read(kLives, 1), 2u);
    EXPECT_EQ(read(kScore, 2), 0x1234u + 250);
}

void PrintTo(const Console& c, std::ostream* out) {
    *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(Emulators, MipsConsole, ::testing::Values(kMupen, kPcsxr),
                         [](const ::testing::TestParamInfo<Console>& info) {
                             return info.param.system == SYSTEM_N64 ? "Mupen64Plus" : "PcsxR";
                         });

}  // namespace
