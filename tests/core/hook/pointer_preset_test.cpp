// From a value found in the whole process to a preset that still finds the RAM after a restart.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/base/fixed_text.h"
#include "core/hook/pointer_preset.h"
#include "core/hook/ram_address.h"
#include "core/platform/linux_process_memory.h"
#include "support/hook_fixture.h"
#include "support/practice_target.h"

namespace {

constexpr std::uint32_t kLives = 0x1000, kCoins = 0x1002;

TEST(PointerPreset, RamStartFromAValueAndItsConsoleAddress) {
    const struct {
        std::uint64_t process;
        std::uint32_t console, system, ramSize;
        std::optional<std::uint64_t> start;
    } cases[] = {
        {0x7F0012341234, 0x1234, SYSTEM_PC, 0x7FFFFF, 0x7F0012340000},
        {0x7F0012341234, 0x02001234, SYSTEM_GBA_WRAM, 0x3FFFF, 0x7F0012340000},
        {0x7F0012341234, 0x80001234, SYSTEM_N64, 0x7FFFFF, 0x7F0012340000},
        {0x7F0012341234, 0xA0001234, SYSTEM_PSX, 0x1FFFFF, 0x7F0012340000},    // uncached
        {0x7F0012341234, 0x03001234, SYSTEM_GBA_WRAM, 0x3FFFF, std::nullopt},  // internal RAM
        {0x7F0012341234, 0x00001234, SYSTEM_N64, 0x7FFFFF, std::nullopt},      // no prefix
        {0x7F0012341234, 0x801234, SYSTEM_PC, 0x7FFFFF, std::nullopt},         // past the RAM
        {0x1000, 0x2000, SYSTEM_PC, 0, std::nullopt},  // RAM before address 0
        {0x1000, 0x1000, SYSTEM_PC, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RamStartFromValue(c.process, c.console, c.system, c.ramSize), c.start)
            << std::hex << c.process << " " << c.console;
    }
}

// A DS preset made from a path takes the path's RAM start as it is: no marker offset, the
// system the console address was typed for, and its RAM's size.
TEST(PointerPreset, MadePresetTakesTheSystemAndItsRamSize) {
    Preset p{};
    p.GameSystem = SYSTEM_PC;
    p.FullProcess = 1;
    p.NdsOffset = 0x4000;
    p.RamSize = 0x7FFFFFFF;
    PresetExt ext;
    MakePathPreset(p, ext, {"desmume", 0x2EAD40, {0}}, SYSTEM_NDS, SystemRamSize(SYSTEM_NDS));
    EXPECT_EQ(p.GameSystem, std::uint32_t{SYSTEM_NDS});
    EXPECT_EQ(p.RamSize, 0x3FFFFFu);
    EXPECT_EQ(p.NdsOffset, 0u);
    EXPECT_EQ(p.FullProcess, 0u);
    EXPECT_TRUE(StillExtended(p));
    EXPECT_EQ(DescribePresetExt(ext), "[desmume+0x2EAD40]+0x0");
    // Named after the process and the path, not after the preset it was made from.
    (void)SetFieldText(p.Name, "PC Games");
    (void)SetFieldText(p.ProcessName, "desmume");
    EXPECT_EQ(PathPresetName(p, ext), "desmume [desmume+0x2EAD40]+0x0");
    (void)SetFieldText(p.ProcessName, std::string(1020, 'e'));
    EXPECT_EQ(PathPresetName(p, ext).size(), sizeof p.Name - 1);
}

TEST(PointerPreset, RestartCheckKeepsThePathsThatAgree) {
    FakeProcessMemory memory;
    auto& p = memory.addProcess(7, "emu");
    memory.map(7, 0x400000, 0x1000);
    p.Regions.at(0x400000).Name = p.Path;
    auto put = [&](std::uint64_t at, std::uint64_t v) { memory.write(7, at, &v, 8); };
    memory.map(7, 0x900000, 0x2000);
    memory.map(7, 0xA00000, 0x1000);
    put(0x400010, 0x900000);  // two paths agree on 0x900000
    put(0x400018, 0x900000);
    put(0x400020, 0xA00000);  // one goes elsewhere
    for (const std::uint64_t at : {0x400028, 0x400030, 0x400038}) {
        put(at, 0x1B27000000000000);  // more read the same garbage: nothing is mapped there
    }
    const std::vector<PointerPath> paths = {
        {"", 0x10, {0}}, {"", 0x20, {0}}, {"", 0x18, {0}}, {"missing.so", 0x10, {0}},
        {"", 0x28, {0}}, {"", 0x30, {0}}, {"", 0x38, {0}}};
    RestartCheck check = CheckPathsAfterRestart(memory, 7, paths, std::nullopt);
    EXPECT_EQ(check.Target, 0x900000u);
    EXPECT_EQ(check.Kept, (std::vector<std::size_t>{0, 2}));
    check = CheckPathsAfterRestart(memory, 7, paths, 0xA00000);
    EXPECT_EQ(check.Kept, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(CheckPathsAfterRestart(memory, 7, {paths[3]}, std::nullopt).Kept.empty());
    EXPECT_TRUE(CheckPathsAfterRestart(memory, 7, {paths[4]}, std::nullopt).Kept.empty());
    EXPECT_TRUE(CheckPathsAfterRestart(memory, 7, paths, 0x1B27000000000000).Kept.empty());
    // The RAM start needs its RAM Size mapped: 0x1FFF fits at 0x900000, 0x1000 not at 0xA00000.
    check = CheckPathsAfterRestart(memory, 7, paths, std::nullopt, 0x1FFF);
    EXPECT_EQ(check.Kept, (std::vector<std::size_t>{0, 2}));
    EXPECT_TRUE(CheckPathsAfterRestart(memory, 7, paths, 0xA00000, 0x1000).Kept.empty());
}

// The practice target's 64-bit layouts, started twice so that everything moves: the path found in
// the first run makes a preset that reads and writes the game in the second.
TEST(PointerPreset, PathsFoundInOneRunHookTheNext) {
    const struct {
        const char* layout;
        const char* module;  // of the path the test picks
        std::size_t levels;
        std::uint32_t type;
    } cases[] = {
        {"high", "libtrawler-practice-core.so", 1, RAMSTART_POINTER_PATH},
        {"bss", "", 0, RAMSTART_MODULE_OFFSET},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        LinuxProcessMemory memory;
        std::vector<PointerPath> paths;
        std::uint64_t firstRam = 0;
        {
            PracticeTarget first({"--layout", c.layout});
            firstRam = first.value("ram");
            const PointerScanResult found = FindPointerPaths(memory, first.pid(), firstRam, {});
            ASSERT_EQ(found.Status, PointerScanStatus::Done);
            paths = found.Paths;
        }
        const auto chosen = std::find_if(paths.begin(), paths.end(), [&](const PointerPath& p) {
            return p.Module == c.module && p.Offsets.size() == c.levels;
        });
        ASSERT_NE(chosen, paths.end()) << paths.size() << " paths";

        PracticeTarget second({"--layout", c.layout});
        const std::uint64_t secondRam = second.value("ram");
        EXPECT_NE(secondRam, firstRam);  // the address-space randomisation moved it
        const RestartCheck check =
            CheckPathsAfterRestart(memory, second.pid(), paths, std::nullopt);
        EXPECT_EQ(check.Target, secondRam);
        EXPECT_NE(std::find(check.Kept.begin(), check.Kept.end(),
                            static_cast<std::size_t>(chosen - paths.begin())),
                  check.Kept.end());

        ScriptedDialogs dialogs;
        RecordedHookEvents events;
        Preset preset{};
        (void)SetFieldText(preset.ProcessName, "trawler-practice");
        preset.HookType = HOOK_PROCESS;
        preset.RamSize = 0x7FFFFF;
        MarkExtended(preset);
        const PresetExt ext = PresetExtFromPath(*chosen);
        EXPECT_EQ(ext.RamStartType, c.type);
        HookSession session(memory, dialogs, events, preset);
        session.CurrPresetExt = &ext;
        RamAccess ram(session);
        session.HookedProcess.dwProcessId = static_cast<std::uint32_t>(second.pid());
        ASSERT_EQ(session.InitHook(), 0);
        std::uint64_t base = 0;
        ASSERT_TRUE(ram.RamBase(base));
        EXPECT_EQ(base, secondRam);
        second.send("set 1000 1 2A");
        std::uint8_t lives = 0;
        EXPECT_EQ(ram.ReadRAM(kLives, &lives, 1, BYTEORDER_LITTLE), 1);
        EXPECT_EQ(lives, 0x2A);
        EXPECT_EQ(ram.WriteRAM(kCoins, 777, 2, BYTEORDER_LITTLE), 2);
        EXPECT_EQ(second.value("coins"), 777u);
    }
}

}  // namespace
