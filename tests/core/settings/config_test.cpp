#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "core/base/fixed_text.h"
#include "core/platform/paths.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/defaults.h"
#include "core/settings/preset_store.h"
#include "core/settings/settings_file.h"
#include "support/temp_dir.h"

namespace {

struct Configs {
    ConfigData Settings{};
    ConfigData Defaults{};
};

std::unique_ptr<Configs> MakeConfigs() {
    return std::make_unique<Configs>();
}

SettingsLocation In(const TempDir& dir) {
    return {dir.file("Trw.cfg"), dir.file("Searches") + "/"};
}

// The built-in table, written out again here so that a slip in either copy shows.
struct Row {
    const char* name;
    const char* process;
    std::uint32_t startType, ramStart, ramSize, byteOrder, system;
};
const Row kTable[] = {
    {"PC Games", "", 0, 0, 0, 0, 0},
    {"Project64 v1.6 (Static)", "Project64.exe", 0, 0x3B0A0000, 0x7FFFFF, 1, 1},
    {"Project64 v1.6 (Pointer)", "Project64.exe", 1, 0x4D6A1C, 0x7FFFFF, 1, 1},
    {"Mupen 64 0.5.1 (Static)", "mupen64.exe", 0, 0x8DCC00, 0x7FFFFF, 1, 1},
    {"Mupen 64 0.5.1 (Pointer)", "mupen64.exe", 1, 0x46D010, 0x7FFFFF, 1, 1},
    {"Nemu64 0.8 4MB (Static)", "nemu64.exe", 0, 0x10020000, 0x3FFFFF, 1, 1},
    {"Nemu64 0.8 8MB (Static)", "nemu64.exe", 0, 0x10020000, 0x7FFFFF, 1, 1},
    {"PCSX 1.5 w/Debugger (Pointer)", "pcsx.exe", 1, 0x49BFB8, 0x1FFFFF, 0, 2},
    {"PCSX2 0.9.4 (TLB Build Only)", "pcsx2t.exe", 1, 0x263E8A8, 0x1FFFFFF, 0, 4},
    {"PCSX2 0.9.4 SVN390 (TLB Build Only)", "pcsx2tsvn390.exe", 0, 0x9B10050, 0x1FFFFFF, 0, 4},
    {"PCSX2 0.9.6", "pcsx2 0.9.6.exe", 0, 0x4DB1000, 0x1FFFFFF, 0, 4},
    {"VBA-M SVN750 (WRAM/0200)", "visualboyadvance.exe", 1, 0x67A988, 0x3FFFF, 0, 8},
    {"VBA-M SVN750 (IRAM/0300)", "visualboyadvance.exe", 1, 0x67A990, 0x7FFF, 0, 16},
    {"VisualBoyAdvance 1.7.2 SDL (WRAM/0200)", "visualboyadvance-sdl.exe", 1, 0x587170, 0x3FFFF, 0,
     8},
    {"VisualBoyAdvance 1.7.2 SDL (IRAM/0300)", "visualboyadvance-sdl.exe", 1, 0x587178, 0x7FFF, 0,
     16},
    {"No$GBA 2.6a (NDS RAM)", "no$gba.exe", 1, 0x473DE4, 0x3FFFFF, 0, 32},
    // Extended: "Static" at 0 in the record, the location in the extension block.
    {"mGBA 0.10.1 Debian 12 (WRAM/0200)", "mgba", 0, 0, 0x3FFFF, 0, 8},
    {"mGBA 0.10.1 Debian 12 (IRAM/0300)", "mgba", 0, 0, 0x7FFF, 0, 16},
    {"RetroArch + mGBA core Debian 12 (WRAM/0200)", "retroarch", 0, 0, 0x3FFFF, 0, 8},
    {"RetroArch + mGBA core Debian 12 (IRAM/0300)", "retroarch", 0, 0, 0x7FFF, 0, 16},
    {"Mednafen 1.29 Debian 12 GBA (WRAM/0200)", "mednafen", 0, 0, 0x3FFFF, 0, 8},
    {"Mednafen 1.29 Debian 12 GBA (IRAM/0300)", "mednafen", 0, 0, 0x7FFF, 0, 16},
    {"mGBA 0.10.1 Qt Debian 12 (WRAM/0200)", "mgba-qt", 0, 0, 0x3FFFF, 0, 8},
    {"mGBA 0.10.1 Qt Debian 12 (IRAM/0300)", "mgba-qt", 0, 0, 0x7FFF, 0, 16},
    {"Mupen64Plus 2.5.9 Debian 12 (RDRAM)", "mupen64plus", 0, 0, 0x7FFFFF, 1, 1},
    {"PCSX-R 1.9.94 Debian 12 (RAM)", "pcsxr", 0, 0, 0x1FFFFF, 0, 2},
    {"DeSmuME 0.9.11 Debian 12 (NDS RAM)", "desmume", 0, 0, 0x3FFFFF, 0, 32},
    {"DeSmuME 0.9.11 CLI Debian 12 (NDS RAM)", "desmume-cli", 0, 0, 0x3FFFFF, 0, 32},
    {"RetroArch + DeSmuME core Debian 12 (NDS RAM)", "retroarch", 0, 0, 0x3FFFFF, 0, 32},
};

TEST(Defaults, BuiltinPresetsMatchTheTable) {
    auto c = MakeConfigs();
    FillDefaults(c->Defaults, "/x/Searches/");
    for (std::size_t slot = 0; slot < std::size(kTable); ++slot) {
        SCOPED_TRACE(slot);
        const Preset& p = c->Defaults.Presets[slot];
        const Row& row = kTable[slot];
        EXPECT_EQ(FieldText(p.Name), row.name);
        EXPECT_EQ(p.HookType, 1);
        EXPECT_EQ(FieldText(p.ProgramPath), "");
        EXPECT_EQ(FieldText(p.ProcessName), row.process);
        EXPECT_EQ(p.RamStartType, row.startType);
        EXPECT_EQ(p.RamStart, row.ramStart);
        EXPECT_EQ(p.RamSize, row.ramSize);
        EXPECT_EQ(p.FullProcess, slot == 0 ? 1u : 0u);
        EXPECT_EQ(p.ByteOrder, row.byteOrder);
        EXPECT_EQ(p.SearchAccess, 0u);
        EXPECT_EQ(p.GameSystem, row.system);
        EXPECT_EQ(p.NdsOffset, 0u);
        // Unused bytes of the texts are zero, so the file is the same at every save.
        EXPECT_EQ(p.Name[1023], 0);
        EXPECT_EQ(p.pad0[0] | p.pad0[1] | p.pad0[2], 0);
    }
    const Preset empty{};
    for (std::size_t slot = std::size(kTable); slot < MAX_PRESETS; ++slot) {
        EXPECT_EQ(std::memcmp(&c->Defaults.Presets[slot], &empty, sizeof empty), 0) << slot;
    }
}

TEST(Defaults, OptionsAndFont) {
    auto c = MakeConfigs();
    FillDefaults(c->Defaults, "/x/Searches/");
    const ConfigData& d = c->Defaults;
    EXPECT_EQ(d.Reserved, 0u);
    EXPECT_EQ(FieldText(d.DumpFolder), "/x/Searches/");
    EXPECT_EQ(d.InputType, 1u);
    EXPECT_EQ(d.InputTypeMenuId, 1794u);
    EXPECT_EQ(d.ResViewMenuId, 514u);
    EXPECT_EQ(d.ResExportMenuId, 0u);
    EXPECT_EQ(d.ResWriteRate, 100u);
    EXPECT_EQ(d.ResWriteRateMenuId, 524u);
    EXPECT_EQ(d.MemEditFollowsResults, 0u);
    EXPECT_EQ(d.MemEditRefreshRate, 0u);
    EXPECT_EQ(d.MemEditByteswapped, 0u);
    EXPECT_EQ(d.CheatWriteRate, 100u);
    EXPECT_EQ(d.CheatWriteRateMenuId, 2052u);
    EXPECT_EQ(d.CheatButton, 0u);
    EXPECT_EQ(d.CheatDbChanged, 0u);
    EXPECT_EQ(FieldText(d.CheatDbPath), "");
    const Preset empty{};
    EXPECT_EQ(std::memcmp(&d.CurrPreset, &empty, sizeof empty), 0);

    const LogFontA& f = d.FontInfo;
    EXPECT_EQ(f.lfHeight, 0);
    EXPECT_EQ(f.lfWidth, 10);
    EXPECT_EQ(f.lfEscapement, 0);
    EXPECT_EQ(f.lfOrientation, 0);
    EXPECT_EQ(f.lfWeight, 10);
    EXPECT_EQ(f.lfItalic | f.lfUnderline | f.lfStrikeOut | f.lfCharSet, 0);
    EXPECT_EQ(f.lfOutPrecision | f.lfClipPrecision | f.lfQuality, 0);
    EXPECT_EQ(f.lfPitchAndFamily, 0x30);
    EXPECT_EQ(FieldText(f.lfFaceName), "Terminal");
}

TEST(SettingsFile, FirstStartTakesDefaultsAndCreatesTheDumpFolder) {
    TempDir dir;
    auto c = MakeConfigs();
    std::memset(&c->Settings, 0x77, sizeof c->Settings);
    EXPECT_EQ(LoadSettings(c->Settings, c->Defaults, In(dir)), 1);
    EXPECT_EQ(std::memcmp(&c->Settings, &c->Defaults, sizeof(ConfigData)), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Searches"));
    EXPECT_EQ(FieldText(c->Settings.DumpFolder), dir.file("Searches") + "/");

    ScriptedDialogs dialogs;
    EXPECT_EQ(SaveSettings(dialogs, c->Settings, dir.file("Trw.cfg")), 0);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(std::filesystem::file_size(dir.file("Trw.cfg")), 237384u);
}

TEST(SettingsFile, LoadThenSaveIsByteForByte) {
    TempDir dir;
    ScriptedDialogs dialogs;
    auto c = MakeConfigs();
    LoadSettings(c->Settings, c->Defaults, In(dir));
    SaveSettings(dialogs, c->Settings, dir.file("Trw.cfg"));
    const auto first = ReadBytes(dir.file("Trw.cfg"));

    auto again = MakeConfigs();
    EXPECT_EQ(LoadSettings(again->Settings, again->Defaults, In(dir)), 0);
    SaveSettings(dialogs, again->Settings, dir.file("Trw.cfg"));
    EXPECT_EQ(ReadBytes(dir.file("Trw.cfg")), first);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(SettingsFile, ChangedFieldsSurviveARestart) {
    TempDir dir;
    ScriptedDialogs dialogs;
    auto c = MakeConfigs();
    LoadSettings(c->Settings, c->Defaults, In(dir));
    c->Settings.ResWriteRate = 250;
    c->Settings.CheatButton = 0x70;
    c->Settings.CheatDbChanged = 1;
    ASSERT_TRUE(SetFieldText(c->Settings.CheatDbPath, "/games/mario.db"));
    ASSERT_TRUE(SetFieldText(c->Settings.Presets[40].Name, "mine"));
    c->Settings.Presets[40].HookType = 2;
    SaveSettings(dialogs, c->Settings, dir.file("Trw.cfg"));

    auto again = MakeConfigs();
    EXPECT_EQ(LoadSettings(again->Settings, again->Defaults, In(dir)), 0);
    EXPECT_EQ(std::memcmp(&again->Settings, &c->Settings, sizeof(ConfigData)), 0);
}

TEST(SettingsFile, ShortAndLongFiles) {
    TempDir dir;
    ScopedChdir here(dir.path());  // the garbage dump folder is made relative to it
    auto c = MakeConfigs();
    // Header fields and the working preset only: every slot empty, every option zero.
    std::vector<std::uint8_t> bytes(2412, 0);
    bytes[0x44] = 'X';  // first byte of CurrPreset.Name
    WriteBytes(dir.file("Trw.cfg"), bytes);
    EXPECT_EQ(LoadSettings(c->Settings, c->Defaults, In(dir)), 0);
    EXPECT_EQ(FieldText(c->Settings.CurrPreset.Name), "X");
    EXPECT_TRUE(ListPresets(c->Settings).empty());
    EXPECT_EQ(c->Settings.ResWriteRate, 0u);
    EXPECT_EQ(c->Settings.InputType, 0u);
    EXPECT_EQ(FieldText(c->Settings.DumpFolder), "");

    // Bytes beyond the record are ignored.
    bytes.assign(sizeof(ConfigData) + 500, 0xFF);
    WriteBytes(dir.file("Trw.cfg"), bytes);
    EXPECT_EQ(LoadSettings(c->Settings, c->Defaults, In(dir)), 0);
    EXPECT_EQ(c->Settings.CheatButton, 0xFFFFFFFFu);
}

// A Trw.cfg that is there but cannot be read holds someone's presets: it is reported, the
// defaults are used, and no save replaces it.
TEST(SettingsFile, UnreadableFileIsReportedAndNeverReplaced) {
    {
        TempDir dir;
        ScriptedDialogs dialogs;
        auto c = MakeConfigs();
        std::filesystem::create_directory(dir.path() / "Trw.cfg");  // opens, cannot be read
        std::string problem;
        EXPECT_EQ(LoadSettings(c->Settings, c->Defaults, In(dir), nullptr, &problem), 2);
        EXPECT_EQ(std::memcmp(&c->Settings, &c->Defaults, sizeof(ConfigData)), 0);
        EXPECT_NE(problem.find("cannot be read: Is a directory"), std::string::npos) << problem;
        SaveSettings(dialogs, c->Settings, In(dir).INIFile);
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Trw.cfg"));
        EXPECT_NE(dialogs.lastText().find("it is a folder"), std::string::npos)
            << dialogs.lastText();
    }
    {
        // Mode 000 in a folder anyone may write, tried as an ordinary user.
        TempDir dir;
        ScriptedDialogs dialogs;
        auto c = MakeConfigs();
        LoadSettings(c->Settings, c->Defaults, In(dir));
        c->Settings.Presets[7].RamSize = 0x1234;
        SaveSettings(dialogs, c->Settings, In(dir).INIFile);
        const auto before = ReadBytes(In(dir).INIFile);
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
        std::filesystem::permissions(In(dir).INIFile, std::filesystem::perms::none);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                ::_exit(9);
            }
            ScriptedDialogs d;
            auto mine = MakeConfigs();
            std::string problem;
            const int loaded =
                LoadSettings(mine->Settings, mine->Defaults, In(dir), nullptr, &problem);
            SaveSettings(d, mine->Settings, In(dir).INIFile);
            const bool said =
                problem.find("Permission denied") != std::string::npos && !d.lastText().empty();
            ::_exit(loaded == 2 && said ? 0 : 1 + loaded);
        }
        ASSERT_GT(child, 0);
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::filesystem::permissions(In(dir).INIFile, std::filesystem::perms::owner_read);
        EXPECT_EQ(ReadBytes(In(dir).INIFile), before);
    }
}

TEST(SettingsFile, HostileFileIsReadSafely) {
    TempDir dir;
    ScopedChdir here(dir.path());
    auto c = MakeConfigs();
    // No terminator anywhere: every text must still be read within its field.
    WriteBytes(dir.file("Trw.cfg"), std::vector<std::uint8_t>(sizeof(ConfigData), 'A'));
    EXPECT_EQ(LoadSettings(c->Settings, c->Defaults, In(dir)), 0);
    const auto entries = ListPresets(c->Settings);
    ASSERT_EQ(entries.size(), MAX_PRESETS);
    EXPECT_EQ(entries[0].Name.size(), 1024u);
    EXPECT_EQ(FieldText(c->Settings.DumpFolder).size(), 260u);
}

TEST(SettingsFile, SaveCreatesTheConfigFolder) {
    TempDir dir;
    ScriptedDialogs dialogs;
    auto c = MakeConfigs();
    const std::string ini = dir.file("config/trawler/Trw.cfg");
    SaveSettings(dialogs, c->Settings, ini);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(std::filesystem::file_size(ini), sizeof(ConfigData));
}

TEST(SettingsLocation, BesideAWritableProgramElseXdg) {
    TempDir dir;
    const XdgDirs xdg{"/cfg", "/data", "/home/u"};
    const std::string folder = dir.path().string();
    SettingsLocation where = LocateSettings(folder, xdg);
    EXPECT_EQ(where.INIFile, folder + "/Trw.cfg");
    EXPECT_EQ(where.DumpFolder, folder + "/Searches/");

    where = LocateSettings(dir.file("not-there") + "/", xdg);
    EXPECT_EQ(where.INIFile, "/cfg/trawler/Trw.cfg");
    EXPECT_EQ(where.DumpFolder, "/data/trawler/Searches/");

    // Unset or relative XDG variables fall back to the home folder's defaults.
    where = LocateSettings(dir.file("not-there"), {"", "rel/data", "/home/u"});
    EXPECT_EQ(where.INIFile, "/home/u/.config/trawler/Trw.cfg");
    EXPECT_EQ(where.DumpFolder, "/home/u/.local/share/trawler/Searches/");

    where = LocateSettings("", xdg);
    EXPECT_EQ(where.INIFile, "Trw.cfg");
    EXPECT_EQ(where.DumpFolder, "Searches/");
}

// Installed under a prefix (bin/ beside share/trawler/), the program keeps its settings in the
// XDG folders even where it could write beside itself (root, or a prefix the user owns); the
// window's size and place always go beside Trw.cfg.
TEST(SettingsLocation, AnInstalledProgramNeverWritesBesideItself) {
    TempDir prefix;
    const std::string bin = prefix.file("bin") + "/";
    std::filesystem::create_directories(bin);
    const XdgDirs xdg{"/cfg", "/data", "/home/u"};
    SettingsLocation where = LocateSettings(bin, xdg);
    EXPECT_EQ(where.INIFile, bin + "Trw.cfg");  // a build folder: portable
    EXPECT_EQ(WindowSettingsFile(where), bin + "window.ini");
    EXPECT_EQ(InstalledDataFolder(bin), "");

    std::filesystem::create_directories(prefix.file("share/trawler"));
    where = LocateSettings(bin, xdg);
    EXPECT_EQ(where.INIFile, "/cfg/trawler/Trw.cfg");
    EXPECT_EQ(where.DumpFolder, "/data/trawler/Searches/");
    EXPECT_EQ(WindowSettingsFile(where), "/cfg/trawler/window.ini");
    EXPECT_EQ(InstalledDataFolder(bin), prefix.file("share/trawler") + "/");

    EXPECT_EQ(WindowSettingsFile(LocateSettings("", xdg)), "window.ini");
}

TEST(SettingsLocation, DumpFolderAlwaysFitsItsField) {
    const std::string deep = "/" + std::string(240, 'd');
    SettingsLocation where = LocateSettings(deep, {deep, deep, deep});
    EXPECT_EQ(where.DumpFolder, "Searches/");
    EXPECT_EQ(where.INIFile, deep + "/trawler/Trw.cfg");
}

}  // namespace
