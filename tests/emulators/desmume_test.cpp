// DeSmuME as Debian packages it (the GTK program, the command-line program, RetroArch's DeSmuME
// core), running the test ROM (tests/emulators/nds/counter.s) under Xvfb: the built-in presets
// find the DS main RAM with nothing typed, at every start and with either ROM size; searches
// find the frame counter, and writes, active codes and cheat codes reach the game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "core/chain/search_chain.h"
#include "core/cheats/cheat_engine.h"
#include "core/cheats/code_text.h"
#include "core/hook/modules.h"
#include "core/hook/pointer_preset.h"
#include "core/platform/linux_process_memory.h"
#include "core/results/active_codes.h"
#include "core/search/results_list.h"
#include "core/settings/defaults.h"
#include "core/settings/preset_store.h"
#include "emulators/emulator_session.h"
#include "support/hook_fixture.h"
#include "support/temp_dir.h"

namespace {

// RAM offsets of the ROM's values (console address 0x02000000 + offset).
constexpr std::uint32_t kCounter = 0x100000, kMarkerAt = 0x100004, kValue = 0x100008,
                        kCopy = 0x10000C, kDsMarkerAt = 0x4000;
constexpr std::uint32_t kMarker = 0x57415254;  // "TRAW"
constexpr const char* kCore = "/usr/lib/x86_64-linux-gnu/libretro/desmume_libretro.so";

struct DsCase {
    const char* name;
    const char* program;
    const char* install;
    std::vector<std::string> args;  // before the ROM; "{config}" is RetroArch's extra config
    const char* library;            // mapped before the preset can lead anywhere; "" none
    const char* preset;             // the built-in preset's name
};

const DsCase kCases[] = {
    {"DeSmuME",
     "/usr/games/desmume",
     "Debian package desmume",
     {},
     "",
     "DeSmuME 0.9.11 Debian 12 (NDS RAM)"},
    {"DeSmuMECli",
     "/usr/games/desmume-cli",
     "Debian package desmume",
     {},
     "",
     "DeSmuME 0.9.11 CLI Debian 12 (NDS RAM)"},
    {"RetroArchDeSmuMECore",
     "/usr/bin/retroarch",
     "Debian packages retroarch and libretro-desmume",
     {"--appendconfig", "{config}", "-L", kCore},
     "desmume_libretro.so",
     "RetroArch + DeSmuME core Debian 12 (NDS RAM)"},
};

void PrintTo(const DsCase& c, std::ostream* os) {
    *os << c.name;
}

struct Desmume : ::testing::TestWithParam<DsCase>, EmulatorSession {
    void SetUp() override {
        const DsCase& c = GetParam();
        const std::vector<std::string> needed = {c.program, c.args.empty() ? "" : c.args.back()};
        for (const std::string& path : needed) {
            if (!path.empty() && !std::filesystem::exists(path)) {
                GTEST_SKIP() << path << " is not installed (" << c.install
                             << "; scripts/setup.sh installs what these tests need)";
            }
        }
        ASSERT_TRUE(std::filesystem::exists(TRAWLER_NDS_ROM))
            << "the test ROM was not built: install binutils-arm-none-eabi (scripts/setup.sh)";
        loadDefaults();
    }

    void start(const DsCase& c, const char* rom) {
        const std::string config = (dir.path() / "extra.cfg").string();
        std::FILE* f = std::fopen(config.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("pause_nonactive = \"false\"\naudio_driver = \"null\"\n", f);
        std::fclose(f);
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            args.push_back(a == "{config}" ? config : a);
        }
        args.emplace_back(rom);
        ASSERT_EQ(emulator.start(c.program, args, dir.path()), "");
        // Hooked before its exec has mapped the program, the child would still be this test.
        WaitUntil([&] {
            return !emulator.ended().empty() ||
                   (memory.exePath(emulator.pid()) == c.program &&
                    ModuleBase(memory, emulator.pid(), "") &&
                    (!*c.library || ModuleBase(memory, emulator.pid(), c.library)));
        });
    }

    // The slot of a built-in preset, as a fresh start lists it; -1 when there is none.
    int slotOf(const char* name) const {
        for (int slot = 0; slot < int{MAX_PRESETS}; ++slot) {
            if (FieldText(settings->Presets[slot].Name) == name) {
                return slot;
            }
        }
        ADD_FAILURE() << "no built-in preset \"" << name << "\"";
        return -1;
    }

    // Hooks with the preset of slot, as picked from the list, and waits for the game. Empty, or
    // why not.
    std::string hook(int slot) {
        if (slot < 0) {
            return "no such preset";
        }
        SelectPreset(*settings, slot, &exts);
        // As a user hooks again once the game runs: a path through a pointer leads nowhere
        // until the program has set that pointer, and the hook says so.
        if (!hookWhenReady()) {
            return dialogs.lastText();
        }
        std::uint32_t marker = 0;
        WaitUntil([&] {
            ram.ReadRAM(kMarkerAt, &marker, 4, BYTEORDER_LITTLE);
            return marker == kMarker || !emulator.ended().empty();
        });
        if (marker == kMarker) {
            return {};
        }
        std::uint64_t base = 0;
        const bool found = ram.RamBase(base);
        std::ostringstream why;
        why << "the preset did not lead to the ROM's marker (RAM base "
            << (found ? "at 0x" : "not found") << std::hex << base << ")";
        return why.str();
    }

    // Starts the program on rom and hooks it.
    void startAndHook(const DsCase& c, const char* rom, int slot) {
        ASSERT_TRUE(startWithRetries([&]() -> std::string {
            start(c, rom);
            return HasFatalFailure() ? "the emulator did not start" : hook(slot);
        }));
    }

    std::uint32_t read32(std::uint32_t offset) {
        std::uint32_t v = 0;
        EXPECT_EQ(ram.ReadRAM(offset, &v, 4, BYTEORDER_LITTLE), 4);
        return v;
    }

    // The game copies kValue to kCopy every frame: what it copies is what it sees.
    bool gameSees(std::uint32_t value, const std::function<void()>& eachFrame = {}) {
        return WaitUntil(
            [&] {
                if (eachFrame) {
                    eachFrame();
                }
                return read32(kCopy) == value;
            },
            kEmulatorPatience, std::chrono::milliseconds(10));
    }
};

TEST_P(Desmume, PresetHooksSearchesWritesAndFreezesThenHooksARestart) {
    const DsCase& c = GetParam();
    startAndHook(c, TRAWLER_NDS_ROM, slotOf(c.preset));
    ASSERT_FALSE(HasFatalFailure());

    // The game keeps a DS marker 0x4000 bytes in; the preset's RAM starts where the game's does
    // and stays as the list has it.
    for (std::uint32_t word = 0; word < 3; ++word) {
        EXPECT_EQ(read32(kDsMarkerAt + 4 * word), NDS_MARKER);
    }
    EXPECT_EQ(settings->CurrPreset.RamStart, 0u);
    EXPECT_EQ(settings->CurrPreset.RamStartType, std::uint32_t{RAMSTART_STATIC});
    EXPECT_EQ(events.PresetChanges, 0);

    SearchChain chain{session, ram, *settings};
    std::vector<std::uint32_t> found;
    ASSERT_TRUE(findGrowingWords(chain, kCounter, found));
    EXPECT_EQ(found, std::vector<std::uint32_t>{kCounter});  // only the frame counter grows

    ASSERT_EQ(ram.WriteRAM(kValue, 4242, 4, BYTEORDER_LITTLE), 4);
    EXPECT_TRUE(gameSees(4242));

    // An active code, as the results tester writes it on its timer, by console address.
    ActiveCodes codes;
    ASSERT_EQ(codes.Add(dialogs, 0x02000000 | kValue, 555, 4), 0);
    EXPECT_TRUE(gameSees(555, [&] { codes.Tick(ram, settings->CurrPreset); }));
    ASSERT_TRUE(codes.Rows()[0].Enabled) << "a write failed";

    // A DS cheat code, run by the cheat timer: while "TR" is at 0x02100004, write 3000.
    auto db = NewCheatDB();
    db->CodeSystem = SYSTEM_NDS;
    const ParsedCode parsed = ParseCodeText(SYSTEM_NDS, "D2100004 01005254\n22100008 00000BB8");
    ASSERT_EQ(parsed.message, "");
    CheatCode& code = db->Codes[0];
    SetCodeLines(code, parsed.lines);
    code.Enabled = 1;
    NoKeysHeld keys;
    EXPECT_TRUE(gameSees(3000, [&] { ApplyCheats(ram, settings->CurrPreset, *db, keys, 0); }));

    // Another start, with the larger ROM: the same preset, nothing typed.
    emulator.stop();
    startAndHook(c, TRAWLER_NDS_ROM_LARGE, slotOf(c.preset));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(awaitFrame(kCounter)) << "the counter does not run";
    EXPECT_EQ(read32(kValue), 100u);  // a new game, none of the first one's writes
}

INSTANTIATE_TEST_SUITE_P(Programs, Desmume, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DsCase>& info) {
                             return std::string(info.param.name);
                         });

// A program the location was not taken from is refused at hook, with the reason and the preset
// that fits it: here the GTK program's preset on the command-line program.
struct DesmumeWrongBuild : Desmume {};

TEST_P(DesmumeWrongBuild, IsRefusedAtHook) {
    start(GetParam(), TRAWLER_NDS_ROM);
    ASSERT_FALSE(HasFatalFailure());
    SelectPreset(*settings, slotOf(kCases[0].preset), &exts);
    (void)SetFieldText(settings->CurrPreset.ProcessName, "desmume-cli");
    session.HookedProcess = {0, 0, static_cast<std::uint32_t>(emulator.pid()), 0};
    EXPECT_EQ(session.InitHook(), 2);
    EXPECT_EQ(dialogs.lastText(),
              "This preset is for desmume (DeSmuME 0.9.11 (desmume) as packaged by Debian 12); "
              "process " +
                  std::to_string(emulator.pid()) +
                  " runs desmume-cli, another program, so its RAM is not where the preset looks. "
                  "Hook it with the built-in preset \"DeSmuME 0.9.11 CLI Debian 12 (NDS RAM)\" "
                  "instead. (InitHook)");
    EXPECT_EQ(session.HookedProcess.hProcess, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cli, DesmumeWrongBuild, ::testing::Values(kCases[1]),
                         [](const ::testing::TestParamInfo<DsCase>& info) {
                             return std::string(info.param.name);
                         });

// "Find pointer paths" on the GTK program: the preset's own location comes first, every path
// still leads to the RAM after a restart with the other ROM, and a preset made from a path with
// a pointer hooks a third start, where the game's DS marker does not move it.
struct DesmumePaths : Desmume {};

TEST_P(DesmumePaths, FoundCheckedAfterARestartAndMadeIntoAPreset) {
    const DsCase& c = GetParam();
    startAndHook(c, TRAWLER_NDS_ROM, slotOf(c.preset));
    ASSERT_FALSE(HasFatalFailure());
    std::uint64_t first = 0;
    PointerScanResult found;
    long long ms = 0;
    ASSERT_TRUE(findPathsToRam(first, found, ms));
    EXPECT_EQ(PresetExtFromPath(found.Paths[0]), exts.Presets[slotOf(c.preset)]);

    emulator.stop();
    startAndHook(c, TRAWLER_NDS_ROM_LARGE, slotOf(c.preset));
    ASSERT_FALSE(HasFatalFailure());
    std::uint64_t second = 0;
    ASSERT_TRUE(ram.RamBase(second));
    const RestartCheck check = CheckPathsAfterRestart(memory, emulator.pid(), found.Paths, second);
    std::printf("found %zu paths in %lld ms (%llu MiB read); %zu lead to the RAM after a restart\n",
                found.Paths.size(), ms, static_cast<unsigned long long>(found.BytesRead >> 20),
                check.Kept.size());
    EXPECT_EQ(check.Kept.size(), found.Paths.size());

    std::size_t pointer = 0;
    while (pointer < found.Paths.size() && found.Paths[pointer].Offsets.empty()) {
        ++pointer;
    }
    ASSERT_LT(pointer, found.Paths.size()) << "no path through a pointer";
    const int mine = int{BUILTIN_PRESETS_IN_ALL};
    MakePathPreset(settings->CurrPreset, exts.CurrPreset, found.Paths[pointer], SYSTEM_NDS,
                   0x3FFFFF);
    (void)SetFieldText(settings->CurrPreset.Name, "DeSmuME by a found path");
    settings->Presets[mine] = settings->CurrPreset;
    exts.Presets[mine] = exts.CurrPreset;
    emulator.stop();
    startAndHook(c, TRAWLER_NDS_ROM, mine);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(read32(kDsMarkerAt), NDS_MARKER);
    EXPECT_EQ(settings->CurrPreset.GameSystem, std::uint32_t{SYSTEM_NDS});
    EXPECT_EQ(DescribePresetExt(exts.CurrPreset), DescribePresetExt(exts.Presets[mine]));
}

INSTANTIATE_TEST_SUITE_P(Gtk, DesmumePaths, ::testing::Values(kCases[0]),
                         [](const ::testing::TestParamInfo<DsCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
