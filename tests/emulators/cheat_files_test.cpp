// A code found by a search travels to the emulators: exported as a RetroArch .cht and as mGBA's
// .cheats, loaded by RetroArch with its mGBA core (cheat_database_path, apply_cheats_after_load)
// and by mGBA's SDL program (--cheats) at their next start, and the value it sets is read back
// from the running emulator. A code exported switched off stays off.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/base/fixed_text.h"
#include "core/base/values.h"
#include "core/chain/search_chain.h"
#include "core/cheats/cheat_files.h"
#include "core/hook/modules.h"
#include "core/platform/linux_process_memory.h"
#include "core/search/results_list.h"
#include "core/settings/defaults.h"
#include "core/settings/preset_store.h"
#include "emulators/emulator_session.h"
#include "support/hook_fixture.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kRetroArch = "/usr/bin/retroarch";
constexpr const char* kMgba = "/usr/games/mgba";
constexpr int kMgbaWram = BUILTIN_PRESET_COUNT;
constexpr const char* kCore = "/usr/lib/x86_64-linux-gnu/libretro/mgba_libretro.so";
constexpr int kRetroArchWram = BUILTIN_PRESET_COUNT + 2;
constexpr std::uint32_t kMarker = 0x57415254;  // "TRAW" at 0x02000004

struct EmulatorCheats : ::testing::Test, EmulatorSession {
    std::string config;

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(TRAWLER_GBA_ROM))
            << "the test ROM was not built: install binutils-arm-none-eabi (scripts/setup.sh)";
        loadDefaults();
        config = dir.file("extra.cfg");
        std::ofstream(config) << "pause_nonactive = \"false\"\naudio_driver = \"null\"\n"
                              << "cheat_database_path = \"" << dir.file("cheats") << "\"\n"
                              << "apply_cheats_after_load = \"true\"\n";
    }

    // RetroArch with the mGBA core, or mGBA's SDL program with cheats (a file) when given.
    void startAndHook(bool retroArch, const std::string& cheats = {}) {
        std::vector<std::string> args{"--appendconfig", config, "-L", kCore, TRAWLER_GBA_ROM};
        if (!retroArch) {
            args = {TRAWLER_GBA_ROM};
            if (!cheats.empty()) {
                args.insert(args.begin(), {"--cheats", cheats});
            }
        }
        const char* module = retroArch ? "mgba_libretro.so" : "libmgba.so.0.10.1";
        SelectPreset(*settings, retroArch ? kRetroArchWram : kMgbaWram, &exts);
        ASSERT_TRUE(startWithRetries([&]() -> std::string {
            const std::string why =
                emulator.start(retroArch ? kRetroArch : kMgba, args, dir.path());
            if (!why.empty()) {
                return why;
            }
            WaitUntil([&] {
                return ModuleBase(memory, emulator.pid(), module) || !emulator.ended().empty();
            });
            const ::testing::AssertionResult hooked = hookWhenReady();
            return hooked ? "" : hooked.message();
        }));
        std::uint32_t marker = 0;
        WaitUntil([&] {
            ram.ReadRAM(4, &marker, 4, BYTEORDER_LITTLE);
            return marker == kMarker;
        });
        ASSERT_EQ(marker, kMarker) << "the preset did not lead to the ROM's marker";
    }

    // The value at offset once it equals want, or the last one read when the wait ended.
    std::uint32_t await(std::uint32_t offset, std::uint32_t want) {
        std::uint32_t v = 0;
        WaitUntil([&] {
            v = 0;
            ram.ReadRAM(offset, &v, 4, BYTEORDER_LITTLE);
            return v == want;
        });
        return v;
    }

    // A code found by a search: the game keeps 100 at 0x02000008 and copies it to 0x0200000C
    // every frame. A 32-bit write of 77 there, as the user types it.
    std::string foundLine(bool retroArch) {
        startAndHook(retroArch);
        if (HasFatalFailure()) {
            return {};
        }
        SearchChain chain{session, ram, *settings};
        SearchChoices choice;
        choice.Type = SEARCH_KNOWN;
        choice.Size = 4;
        choice.Value1 = 100;
        EXPECT_EQ(chain.CmdSearch(choice), 1) << dialogs.lastText();
        ResultsList list;
        list.LoadResultsList(dialogs, chain.Folder(), chain.Steps());
        const auto rows = list.Page(0, 10);
        emulator.stop();
        if (rows.empty() || rows[0].Offset != 8) {
            ADD_FAILURE() << "the search did not find the value first at offset 8";
            return {};
        }
        return "2" + HexText(rows[0].Address & 0x0FFFFFFF, 7) + " 0000004D";
    }

    // The found code, switched on, and a code switched off that would write 0x55 at 0x02000010.
    std::unique_ptr<CheatDBData> database(const std::string& line) {
        auto db = NewCheatDB();
        db->CodeSystem = SYSTEM_GBA_WRAM;
        std::uint8_t changed = 0;
        std::strcpy(db->Codes[0].CodeName, "Seventy-seven");
        EXPECT_EQ(ParseCode(dialogs, *db, changed, line, "", 0), 1) << dialogs.lastText();
        db->Codes[0].Enabled = 1;
        std::strcpy(db->Codes[1].CodeName, "Off");
        EXPECT_EQ(ParseCode(dialogs, *db, changed, "02000010 00000055", "", 1), 1);
        return db;
    }

    void expectTheCodeRan() {
        EXPECT_EQ(await(8, 77), 77u) << "the emulator did not run the exported code";
        EXPECT_EQ(await(12, 77), 77u) << "the game did not see the code's value";
        // By now the emulator has run its codes for at least a frame.
        std::uint32_t off = 0;
        EXPECT_EQ(ram.ReadRAM(0x10, &off, 4, BYTEORDER_LITTLE), 4);
        EXPECT_EQ(off, 0u) << "a code exported switched off ran";
        emulator.stop();
    }
};

TEST_F(EmulatorCheats, RetroArchRunsACodeFoundBySearchFromAnExportedCht) {
    if (!std::filesystem::exists(kRetroArch) || !std::filesystem::exists(kCore)) {
        GTEST_SKIP() << "RetroArch or its mGBA core is not installed (Debian packages retroarch "
                        "and libretro-mgba; scripts/setup.sh leaves them out, see there)";
    }
    const std::string line = foundLine(true);
    ASSERT_EQ(line, "22000008 0000004D");
    auto db = database(line);
    // RetroArch looks for <cheat_database_path>/<core name>/<content name>.cht.
    std::filesystem::create_directories(dir.path() / "cheats" / "mGBA");
    const std::string cht = (dir.path() / "cheats" / "mGBA" /
                             std::filesystem::path(TRAWLER_GBA_ROM).stem().concat(".cht"))
                                .string();
    ExportReport report;
    ASSERT_EQ(ExportCodes(dialogs, *db, CheatFileForm::RetroArch, false, cht, "", report), 2)
        << dialogs.lastText();
    startAndHook(true);
    ASSERT_FALSE(HasFatalFailure());
    expectTheCodeRan();

    // Without the file the game keeps its own value: the 77 came from the code.
    std::filesystem::remove(cht);
    startAndHook(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(await(8, 100), 100u);
}

TEST_F(EmulatorCheats, MgbaRunsACodeFoundBySearchFromItsOwnFileAndFromACht) {
    if (!std::filesystem::exists(kMgba)) {
        GTEST_SKIP() << kMgba << " is not installed (Debian package mgba-sdl)";
    }
    const std::string line = foundLine(false);
    ASSERT_EQ(line, "22000008 0000004D");
    auto db = database(line);
    for (const CheatFileForm form : {CheatFileForm::Mgba, CheatFileForm::RetroArch}) {
        SCOPED_TRACE(CheatFileFormName(form));
        const std::string file =
            dir.file(form == CheatFileForm::Mgba ? "codes.cheats" : "codes.cht");
        ExportReport report;
        ASSERT_EQ(ExportCodes(dialogs, *db, form, false, file, "", report), 2)
            << dialogs.lastText();
        startAndHook(false, file);
        ASSERT_FALSE(HasFatalFailure());
        expectTheCodeRan();
    }
}

}  // namespace
