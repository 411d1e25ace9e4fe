// Emulators as Debian packages them (mGBA's SDL and Qt programs, Mednafen, RetroArch's mGBA
// core), running the test ROM (tests/emulators/gba/counter.s) under Xvfb: the built-in presets
// find their RAM with nothing typed; in mGBA, searches find the frame counter and writes reach
// the game.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "core/chain/search_chain.h"
#include "core/hook/modules.h"
#include "core/hook/pointer_preset.h"
#include "core/hook/preset_fit.h"
#include "core/platform/linux_process_memory.h"
#include "core/search/results_list.h"
#include "core/settings/defaults.h"
#include "core/settings/preset_store.h"
#include "emulators/emulator_session.h"
#include "emulators/other_build.h"
#include "support/hook_fixture.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kMgba = "/usr/games/mgba";
constexpr std::uint32_t kMarker = 0x57415254;      // "TRAW" at 0x02000004
constexpr std::uint32_t kIramMarker = 0x4D415249;  // "IRAM" at 0x03000000
constexpr int kWramSlot = BUILTIN_PRESET_COUNT, kIramSlot = BUILTIN_PRESET_COUNT + 1;

struct Mgba : ::testing::Test, EmulatorSession {
    void SetUp() override {
        if (!std::filesystem::exists(kMgba)) {
            GTEST_SKIP() << kMgba << " is not installed (Debian package mgba-sdl; "
                         << "scripts/setup.sh installs it)";
        }
        ASSERT_TRUE(std::filesystem::exists(TRAWLER_GBA_ROM))
            << "the test ROM was not built: install binutils-arm-none-eabi (scripts/setup.sh)";
        loadDefaults();
    }

    // Starts mGBA with the ROM and waits until the preset of slot finds its RAM.
    void startAndHook(int slot, const char* rom = TRAWLER_GBA_ROM) {
        SelectPreset(*settings, slot, &exts);
        ASSERT_TRUE(startWithRetries([&]() -> std::string {
            const std::string why = emulator.start(kMgba, {rom}, dir.path());
            if (!why.empty()) {
                return why;
            }
            // Hook once the dynamic loader has mapped the core library, as a user hooks a
            // running emulator.
            WaitUntil([&] {
                return ModuleBase(memory, emulator.pid(), "libmgba.so.0.10.1") ||
                       !emulator.ended().empty();
            });
            const ::testing::AssertionResult hooked = hookWhenReady();
            return hooked ? "" : hooked.message();
        }));
        const std::uint32_t at = slot == kIramSlot ? 0 : 4;
        const std::uint32_t want = slot == kIramSlot ? kIramMarker : kMarker;
        std::uint32_t marker = 0;
        WaitUntil([&] {
            ram.ReadRAM(at, &marker, 4, BYTEORDER_LITTLE);
            return marker == want;
        });
        ASSERT_EQ(marker, want) << "the preset did not lead to the ROM's marker";
    }

    std::uint32_t read32(std::uint32_t offset) {
        std::uint32_t v = 0;
        EXPECT_EQ(ram.ReadRAM(offset, &v, 4, BYTEORDER_LITTLE), 4);
        return v;
    }
};

TEST_F(Mgba, PresetFindsWramAndSearchesFindTheCounter) {
    startAndHook(kWramSlot);
    ASSERT_FALSE(HasFatalFailure());
    SearchChain chain{session, ram, *settings};
    std::vector<std::uint32_t> found;
    ASSERT_TRUE(findGrowingWords(chain, 0, found));
    EXPECT_EQ(found, std::vector<std::uint32_t>{0});  // only the frame counter grows

    // A value written where the game reads it comes back in the game's copy.
    ASSERT_EQ(ram.WriteRAM(8, 4242, 4, BYTEORDER_LITTLE), 4);
    EXPECT_EQ(read32(8), 4242u);
    std::uint32_t copy = 0;
    WaitUntil([&] { return (copy = read32(12)) == 4242; });
    EXPECT_EQ(copy, 4242u);
}

TEST_F(Mgba, IramPresetAndAnotherRomSize) {
    startAndHook(kIramSlot, TRAWLER_GBA_ROM_LARGE);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(read32(0), kIramMarker);
    // The window ends at the preset's RAM size.
    std::uint32_t v = 0;
    EXPECT_EQ(ram.ReadRAM(0x7FFC, &v, 4, BYTEORDER_LITTLE), 4);
    EXPECT_EQ(ram.ReadRAM(0x8000, &v, 4, BYTEORDER_LITTLE), 0);
}

TEST_F(Mgba, BuildIdsAreReadFromTheRunningProcess) {
    startAndHook(kWramSlot);
    ASSERT_FALSE(HasFatalFailure());
    const auto regions = memory.regions(emulator.pid());
    ASSERT_TRUE(regions);
    const std::string exe = memory.exePath(emulator.pid());
    for (const BuildRequirement& need : BuiltinBuildFits().front().Requires) {
        EXPECT_EQ(ModuleBuildId(memory, emulator.pid(), *regions, need.Module, exe),
                  std::string(need.BuildId))
            << need.Module;
    }
}

// The finder's roots reach mappings placed beside a module, where mGBA's RAM is found. Whether
// such a path survives a restart depends on the order the emulator's threads map memory in: it
// varies from start to start, so the count is printed, not required.
TEST_F(Mgba, PointerPathsFromBesideAModuleAreFoundAndCheckedAfterARestart) {
    startAndHook(kWramSlot);
    ASSERT_FALSE(HasFatalFailure());
    std::uint64_t first = 0;
    PointerScanResult found;
    long long ms = 0;
    ASSERT_TRUE(findPathsToRam(first, found, ms));
    // The emulator runs on meanwhile and may move what a path goes through.
    std::size_t leading = 0;
    for (const auto& lead : ResolvePointerPaths(memory, emulator.pid(), found.Paths)) {
        leading += lead == first ? 1 : 0;
    }
    EXPECT_GT(leading, 0u);
    emulator.stop();
    startAndHook(kWramSlot, TRAWLER_GBA_ROM_LARGE);
    ASSERT_FALSE(HasFatalFailure());
    std::uint64_t second = 0;
    ASSERT_TRUE(ram.RamBase(second));
    const RestartCheck check = CheckPathsAfterRestart(memory, emulator.pid(), found.Paths, second);
    std::printf(
        "found %zu paths in %lld ms (%llu MiB read); %zu lead to the RAM after a restart"
        " with another ROM size, e.g. %s\n",
        found.Paths.size(), ms, static_cast<unsigned long long>(found.BytesRead >> 20),
        check.Kept.size(),
        check.Kept.empty()
            ? "none"
            : DescribePresetExt(PresetExtFromPath(found.Paths[check.Kept[0]])).c_str());
    EXPECT_EQ(check.Target, second);
}

// Emulators that stop emulating under Xvfb after a few hundred frames (RetroArch even with
// pause_nonactive off, Mednafen): the hook and the markers are checked, with both ROM sizes.
struct MarkerCase {
    const char* name;
    const char* program;
    const char* install;
    std::vector<std::string> args;  // before the ROM; "{config}" is RetroArch's extra config
    const char* library;            // mapped before the preset can lead anywhere
    int wramSlot;
};

const MarkerCase kMarkerCases[] = {
    {"RetroArch with the mGBA core",
     "/usr/bin/retroarch",
     "Debian packages retroarch and libretro-mgba; scripts/setup.sh installs them",
     {"--appendconfig", "{config}", "-L", "/usr/lib/x86_64-linux-gnu/libretro/mgba_libretro.so"},
     "mgba_libretro.so",
     BUILTIN_PRESET_COUNT + 2},
    {"Mednafen",
     "/usr/games/mednafen",
     "Debian package mednafen; scripts/setup.sh installs it",
     {"-sound", "0"},
     "libSDL2-2.0.so.0.2600.5",
     BUILTIN_PRESET_COUNT + 4},
    {"mGBA's Qt program",
     "/usr/games/mgba-qt",
     "Debian package mgba-qt; scripts/setup.sh installs it",
     {},
     "libmgba.so.0.10.1",
     BUILTIN_PRESET_COUNT + 6},
};

TEST_F(Mgba, OtherEmulatorsPresetsFindWramAndIram) {
    const std::string config = (dir.path() / "extra.cfg").string();
    std::FILE* f = std::fopen(config.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("pause_nonactive = \"false\"\naudio_driver = \"null\"\n", f);
    std::fclose(f);
    for (const MarkerCase& c : kMarkerCases) {
        SCOPED_TRACE(c.name);
        if (!std::filesystem::exists(c.program) ||
            (!c.args.empty() && c.args.back().front() == '/' &&
             !std::filesystem::exists(c.args.back()))) {
            std::printf("skipped %s: not installed (%s)\n", c.name, c.install);
            continue;
        }
        for (const char* rom : {TRAWLER_GBA_ROM, TRAWLER_GBA_ROM_LARGE}) {
            SCOPED_TRACE(rom);
            std::vector<std::string> args;
            for (const std::string& a : c.args) {
                args.push_back(a == "{config}" ? config : a);
            }
            args.emplace_back(rom);
            ASSERT_EQ(emulator.start(c.program, args, dir.path()), "");
            WaitUntil([&] { return ModuleBase(memory, emulator.pid(), c.library).has_value(); });
            for (const int slot : {c.wramSlot, c.wramSlot + 1}) {
                SelectPreset(*settings, slot, &exts);
                ASSERT_TRUE(hookWhenReady()) << " exe " << memory.exePath(emulator.pid());
                EXPECT_FALSE(session.Located) << "the build the preset fits keeps its location";
                const bool iram = slot != c.wramSlot;
                const std::uint32_t want = iram ? kIramMarker : kMarker;
                std::uint32_t marker = 0;
                // The game is loaded a moment after the program starts.
                WaitUntil([&] {
                    ram.ReadRAM(iram ? 0 : 4, &marker, 4, BYTEORDER_LITTLE);
                    return marker == want;
                });
                EXPECT_EQ(marker, want) << slot;
            }
            emulator.stop();
        }
    }
}

// Each mGBA build of the built-in presets, run as another build (a copy whose build id differs):
// the preset's locator finds the RAM by mGBA's core, and the kit ROM's markers are read there.
struct OtherBuildCase {
    const char* name;
    const char* program;
    const char* changed;            // the file copied as another build: the program or the core
    std::vector<std::string> args;  // before the ROM; "{config}": RetroArch's, "{core}": the copy
    const char* library;            // mapped before the game can be loaded
    int wramSlot;
};

const OtherBuildCase kOtherBuildCases[] = {
    {"mGBA's SDL program", kMgba, kMgba, {}, "libmgba.so.0.10.1", kWramSlot},
    {"mGBA's Qt program",
     "/usr/games/mgba-qt",
     "/usr/games/mgba-qt",
     {},
     "libmgba.so.0.10.1",
     BUILTIN_PRESET_COUNT + 6},
    {"RetroArch with the mGBA core",
     "/usr/bin/retroarch",
     "/usr/lib/x86_64-linux-gnu/libretro/mgba_libretro.so",
     {"--appendconfig", "{config}", "-L", "{core}"},
     "mgba_libretro.so",
     BUILTIN_PRESET_COUNT + 2},
};

TEST_F(Mgba, AnotherBuildIsFoundByItsCore) {
    const std::string config = (dir.path() / "extra.cfg").string();
    std::FILE* f = std::fopen(config.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("pause_nonactive = \"false\"\naudio_driver = \"null\"\n", f);
    std::fclose(f);
    for (const OtherBuildCase& c : kOtherBuildCases) {
        SCOPED_TRACE(c.name);
        if (!std::filesystem::exists(c.program) || !std::filesystem::exists(c.changed)) {
            std::printf("skipped %s: not installed\n", c.name);
            continue;
        }
        const std::filesystem::path copy =
            dir.path() / "other" / std::filesystem::path(c.changed).filename();
        ASSERT_EQ(CopyAsAnotherBuild(c.changed, copy), "");
        const std::string program = c.changed == c.program ? copy.string() : c.program;
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            args.push_back(a == "{config}" ? config : a == "{core}" ? copy.string() : a);
        }
        args.emplace_back(TRAWLER_GBA_ROM);
        ASSERT_TRUE(startWithRetries([&]() -> std::string {
            const std::string why = emulator.start(program, args, dir.path());
            if (!why.empty()) {
                return why;
            }
            WaitUntil([&] {
                return ModuleBase(memory, emulator.pid(), c.library).has_value() ||
                       !emulator.ended().empty();
            });
            return emulator.ended();
        }));
        for (const int slot : {c.wramSlot, c.wramSlot + 1}) {
            SelectPreset(*settings, slot, &exts);
            ASSERT_TRUE(hookWhenReady());
            ASSERT_TRUE(session.Located) << "the build was taken as the one the preset fits";
            const bool iram = slot != c.wramSlot;
            const std::uint32_t want = iram ? kIramMarker : kMarker;
            std::uint32_t marker = 0;
            WaitUntil([&] {
                ram.ReadRAM(iram ? 0 : 4, &marker, 4, BYTEORDER_LITTLE);
                return marker == want;
            });
            EXPECT_EQ(marker, want) << slot;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(session.InitHook(), 0) << dialogs.lastText();
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
            std::printf("%s: hooked by the locator in %lld ms\n", c.name,
                        static_cast<long long>(ms));
        }
        emulator.stop();
    }
}

}  // namespace
