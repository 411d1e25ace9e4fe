// A code found by a search travels to RetroArch: exported as a .cht, loaded by RetroArch with its
// mGBA core at the next start (cheat_database_path, apply_cheats_after_load), and the game's
// value it sets is read back from the running emulator.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/chain/search_chain.h"
#include "core/cheats/cheat_db_commands.h"
#include "core/hook/modules.h"
#include "core/platform/linux_process_memory.h"
#include "core/search/results_list.h"
#include "core/settings/defaults.h"
#include "core/settings/preset_store.h"
#include "emulators/headless_emulator.h"
#include "support/hook_fixture.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kRetroArch = "/usr/bin/retroarch";
constexpr const char* kCore = "/usr/lib/x86_64-linux-gnu/libretro/mgba_libretro.so";
constexpr int kRetroArchWram = BUILTIN_PRESET_COUNT + 2;
constexpr std::uint32_t kMarker = 0x57415254;  // "TRAW" at 0x02000004

struct RetroArchCheats : ::testing::Test {
    TempDir dir;
    HeadlessEmulator emulator;
    LinuxProcessMemory memory;
    ScriptedDialogs dialogs;
    RecordedHookEvents events;
    std::unique_ptr<ConfigData> settings = std::make_unique<ConfigData>();
    PresetExts exts;
    HookSession session{memory, dialogs, events, settings->CurrPreset};
    RamAccess ram{session};
    std::string config;

    void SetUp() override {
        if (!std::filesystem::exists(kRetroArch) || !std::filesystem::exists(kCore)) {
            GTEST_SKIP() << "RetroArch or its mGBA core is not installed (Debian packages "
                            "retroarch and libretro-mgba; scripts/setup.sh installs them)";
        }
        ASSERT_TRUE(std::filesystem::exists(TRAWLER_GBA_ROM))
            << "the test ROM was not built: install binutils-arm-none-eabi (scripts/setup.sh)";
        std::filesystem::create_directories(dir.path() / "Searches");
        FillDefaults(*settings, (dir.path() / "Searches/").string());
        FillDefaultExts(exts.Presets);
        session.CurrPresetExt = &exts.CurrPreset;
        settings->InputType = 0;  // decimal
        config = dir.file("extra.cfg");
        std::ofstream(config) << "pause_nonactive = \"false\"\naudio_driver = \"null\"\n"
                              << "cheat_database_path = \"" << dir.file("cheats") << "\"\n"
                              << "apply_cheats_after_load = \"true\"\n";
    }

    void startAndHook() {
        ASSERT_EQ(
            emulator.start(kRetroArch, {"--appendconfig", config, "-L", kCore, TRAWLER_GBA_ROM},
                           dir.path()),
            "");
        for (int i = 0; i < 150 && !ModuleBase(memory, emulator.pid(), "mgba_libretro.so"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        SelectPreset(*settings, kRetroArchWram, &exts);
        session.HookedProcess = {0, 0, static_cast<std::uint32_t>(emulator.pid()), 0};
        ASSERT_EQ(session.InitHook(), 0) << dialogs.lastText();
        std::uint32_t marker = 0;
        for (int i = 0; i < 150 && marker != kMarker; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ram.ReadRAM(4, &marker, 4, BYTEORDER_LITTLE);
        }
        ASSERT_EQ(marker, kMarker) << "the preset did not lead to the ROM's marker";
    }

    // The value at offset once it equals want, or the last one read within about 3 seconds.
    std::uint32_t await(std::uint32_t offset, std::uint32_t want) {
        std::uint32_t v = 0;
        for (int i = 0; i < 150; ++i) {
            v = 0;
            ram.ReadRAM(offset, &v, 4, BYTEORDER_LITTLE);
            if (v == want) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return v;
    }
};

TEST_F(RetroArchCheats, ACodeFoundBySearchRunsInRetroArchFromAnExportedCht) {
    startAndHook();
    ASSERT_FALSE(HasFatalFailure());
    // The game keeps 100 at 0x02000008 and copies it to 0x0200000C every frame.
    SearchChain chain{session, ram, *settings};
    SearchChoices choice;
    choice.Type = SEARCH_KNOWN;
    choice.Size = 4;
    choice.Value1Text = "100";
    choice.Value2Text = "0";
    ASSERT_EQ(chain.CmdSearch(choice), 1) << dialogs.lastText();
    ResultsList list;
    list.LoadResultsList(dialogs, chain.Folder(), chain.Steps());
    const auto rows = list.Page(0, 10);
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows[0].Offset, 8u);

    // A 32-bit write of 77 where the search found the value, as the user types it.
    auto db = NewCheatDB();
    db->CodeSystem = SYSTEM_GBA_WRAM;
    const std::string line = "2" + HexText(rows[0].Address & 0x0FFFFFFF, 7) + " 0000004D";
    EXPECT_EQ(line, "22000008 0000004D");
    std::strcpy(db->Codes[0].CodeName, "Seventy-seven");
    std::uint8_t changed = 0;
    ASSERT_EQ(ParseCode(dialogs, *db, changed, line, "", 0), 1) << dialogs.lastText();
    db->Codes[0].Enabled = 1;
    // RetroArch looks for <cheat_database_path>/<core name>/<content name>.cht.
    std::filesystem::create_directories(dir.path() / "cheats" / "mGBA");
    const std::string cht = (dir.path() / "cheats" / "mGBA" /
                             std::filesystem::path(TRAWLER_GBA_ROM).stem().concat(".cht"))
                                .string();
    ExportReport report;
    ASSERT_EQ(ExportCodes(dialogs, *db, CheatFileForm::RetroArch, false, cht, "", report), 1)
        << dialogs.lastText();
    emulator.stop();

    startAndHook();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(await(8, 77), 77u) << "RetroArch did not run the exported code";
    EXPECT_EQ(await(12, 77), 77u) << "the game did not see the code's value";
    emulator.stop();

    // Without the file the game keeps its own value: the 77 came from the code.
    std::filesystem::remove(cht);
    startAndHook();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(await(8, 100), 100u);
}

}  // namespace
