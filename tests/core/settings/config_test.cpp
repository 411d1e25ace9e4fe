/*
 * Tests the settings record: its built-in defaults, loading and saving the settings file, refusal
 * of short, malformed or unreadable files, and where the settings and dump folder are placed. Each
 * test builds a Configs pair on the heap, points LoadSettings at a temporary folder through In,
 * and compares whole records with memcmp, so any field or padding byte that differs fails. As used
 * here, LoadSettings returns 1 on a first start with no file, 0 when the file was read, and 2 when
 * the file was refused. SaveSettings reports through a ScriptedDialogs whose shown list stays
 * empty when nothing went wrong.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "core/base/fixed_text.h"
#include "core/platform/paths.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/config_check.h"
#include "core/settings/defaults.h"
#include "core/settings/preset_store.h"
#include "core/settings/settings_file.h"
#include "support/temp_dir.h"

namespace {

// The two records a LoadSettings call fills: the working settings, and the defaults they were
// taken from.
struct Configs {
    ConfigData Settings{};
    ConfigData Defaults{};
};

// Kept on the heap rather than the stack, since each of the two records takes 237,384 bytes.
std::unique_ptr<Configs> MakeConfigs() {
    return std::make_unique<Configs>();
}

// The settings file and dump folder inside a temporary folder. The dump folder carries the
// trailing slash that a loaded record is expected to hold in DumpFolder.
SettingsLocation In(const TempDir& dir) {
    return {dir.file("Trw.cfg"), dir.file("Searches") + "/"};
}

// The built-in table, written out again here so that a slip in either copy shows.
struct Row {
    const char* name;
    const char* process;
    std::uint32_t startType, ramStart, ramSize, byteOrder, system;
};
// Row i is compared with slot i of the defaults, so the order of the rows is checked as well as
// their values.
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
        // Every built-in preset has HookType 1 and no program path, and only slot 0 has
        // FullProcess set.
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
    // Every slot past the table stays zero byte for byte, padding included.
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
    // The working preset starts empty, not as a copy of any built-in preset.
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
    // Filling the record with 0x77 first proves that LoadSettings writes every byte, because the
    // memcmp below would catch any byte it left.
    std::memset(&c->Settings, 0x77, sizeof c->Settings);
    // With no file yet, the load returns 1, copies the defaults into Settings and creates the dump
    // folder on disk.
    EXPECT_EQ(LoadSettings(c->Settings, c->Defaults, In(dir)), 1);
    EXPECT_EQ(std::memcmp(&c->Settings, &c->Defaults, sizeof(ConfigData)), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Searches"));
    EXPECT_EQ(FieldText(c->Settings.DumpFolder), dir.file("Searches") + "/");

    ScriptedDialogs dialogs;
    // Saving without an extension list writes the bare record: 237,384 bytes, which is
    // sizeof(ConfigData), the length the short-file cases below compare against.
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
    // A file now exists, so the load returns 0, and saving it again must give the identical bytes.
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
    // SetFieldText reports whether the text fit its field. A failed set would leave the comparison
    // below checking the wrong thing, so the test stops there.
    ASSERT_TRUE(SetFieldText(c->Settings.CheatDbPath, "/games/mario.db"));
    ASSERT_TRUE(SetFieldText(c->Settings.Presets[40].Name, "mine"));
    c->Settings.Presets[40].HookType = 2;
    SaveSettings(dialogs, c->Settings, dir.file("Trw.cfg"));

    auto again = MakeConfigs();
    EXPECT_EQ(LoadSettings(again->Settings, again->Defaults, In(dir)), 0);
    // Every byte must come back as it was saved, the untouched presets included.
    EXPECT_EQ(std::memcmp(&again->Settings, &c->Settings, sizeof(ConfigData)), 0);
}

TEST(SettingsFile, LongFileKeepsTheRecord) {
    TempDir dir;
    auto c = MakeConfigs();
    LoadSettings(c->Settings, c->Defaults, In(dir));
    ScriptedDialogs dialogs;
    SaveSettings(dialogs, c->Settings, dir.file("Trw.cfg"));
    // Bytes beyond the record are not the record's.
    std::vector<std::uint8_t> bytes = ReadBytes(dir.file("Trw.cfg"));
    // The file gains 500 bytes of 0xFF after the record, yet the load still returns 0 and yields
    // the same record.
    bytes.resize(sizeof(ConfigData) + 500, 0xFF);
    WriteBytes(dir.file("Trw.cfg"), bytes);
    auto again = MakeConfigs();
    EXPECT_EQ(LoadSettings(again->Settings, again->Defaults, In(dir)), 0);
    EXPECT_EQ(std::memcmp(&again->Settings, &c->Settings, sizeof(ConfigData)), 0);
}

// A file cut short, or of bytes no program wrote, is no settings file: taken as it was, it would
// lose every preset when saved and make folders of junk names. It is refused as an unreadable one
// is: reported, the defaults used, never saved over.
TEST(SettingsFile, ShortOrMalformedFileIsRefusedAndKept) {
    auto sound = MakeConfigs();
    FillDefaults(sound->Settings, "/x/Searches/");
    // Builds a full-length image of the sound record with one change applied by change, so each
    // case damages exactly one thing.
    auto image = [&](const std::function<void(ConfigData&)>& change) {
        auto c = MakeConfigs();
        c->Settings = sound->Settings;
        change(c->Settings);
        std::vector<std::uint8_t> bytes(sizeof(ConfigData));
        std::memcpy(bytes.data(), &c->Settings, bytes.size());
        return bytes;
    };
    // The sound image cut to length bytes.
    auto cut = [&](std::size_t length) {
        std::vector<std::uint8_t> bytes = image([](ConfigData&) {});
        bytes.resize(length);
        return bytes;
    };
    std::vector<std::uint8_t> noise(sizeof(ConfigData));
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : noise) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    // Each case holds the bytes written as Trw.cfg and a phrase that the problem text must
    // contain.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* why;
    } kCases[] = {
        {"empty", cut(0), "is 0 bytes, not the 237384 of a settings file"},
        {"1000 bytes", cut(1000), "is 1000 bytes, not the 237384 of a settings file"},
        {"2412 bytes", cut(2412), "is 2412 bytes, not the 237384"},
        {"120000 bytes", cut(120000), "is 120000 bytes, not the 237384"},
        {"one byte short", cut(237383), "is 237383 bytes, not the 237384"},
        {"all 'A'", std::vector<std::uint8_t>(sizeof(ConfigData), 'A'),
         "(its first field, always 0, is not)"},
        {"noise", noise, "(its first field, always 0, is not)"},
        {"endless name", image([](ConfigData& s) { std::memset(s.Presets[3].Name, 'n', 1024); }),
         "(a text of preset slot 3 has no end)"},
        {"reserved", image([](ConfigData& s) { s.Reserved = 1; }),
         "(its first field, always 0, is not)"},
        {"endless code database path",
         image([](ConfigData& s) { std::memset(s.CheatDbPath, 'c', 260); }),
         "(the code database path has no end)"},
        {"empty dump folder", image([](ConfigData& s) { std::memset(s.DumpFolder, 0, 260); }),
         "(the dump folder is empty)"},
        {"endless dump folder", image([](ConfigData& s) { std::memset(s.DumpFolder, 'd', 260); }),
         "(the dump folder has no end)"},
        {"junk dump folder",
         image([](ConfigData& s) { (void)SetFieldText(s.DumpFolder, "ab\x01\x02/"); }),
         "(the dump folder holds control characters)"},
        {"dump folder without separator",
         image([](ConfigData& s) { (void)SetFieldText(s.DumpFolder, "/x/Searches"); }),
         "(the dump folder does not end in a folder separator)"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        ScopedChdir here(dir.path());  // where a junk dump folder would be made
        WriteBytes(dir.file("Trw.cfg"), row.bytes);
        auto c = MakeConfigs();
        std::string problem;
        // 2 means refused: the defaults are used, and the problem text starts with the file's path
        // and a space and then says why.
        EXPECT_EQ(LoadSettings(c->Settings, c->Defaults, In(dir), nullptr, &problem), 2);
        EXPECT_EQ(std::memcmp(&c->Settings, &c->Defaults, sizeof(ConfigData)), 0);
        EXPECT_EQ(problem.rfind(dir.file("Trw.cfg") + " ", 0), 0u) << problem;
        EXPECT_NE(problem.find(row.why), std::string::npos) << problem;
        EXPECT_NE(problem.find(": it was not read and will not be saved over."), std::string::npos)
            << problem;
        // Only the file and the default dump folder: nothing named from the file's bytes.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Searches", "Trw.cfg"}));
        // The refused file is left exactly as it was written.
        EXPECT_EQ(ReadBytes(dir.file("Trw.cfg")), row.bytes);
    }
}

// A sound file of the Windows program loads whole; only its dump folder, a Windows path, gives
// way to the default one, and the user hears of it.
TEST(SettingsFile, WindowsDumpFolderGivesWayToTheDefault) {
    TempDir dir;
    ScopedChdir here(dir.path());
    auto windows = MakeConfigs();
    // A record built with a Windows-style dump folder, and one user preset copied from slot 1 into
    // slot 40 and renamed.
    FillDefaults(windows->Settings, "C:\\Games\\Searches\\");
    windows->Settings.Presets[40] = windows->Settings.Presets[1];
    ASSERT_TRUE(SetFieldText(windows->Settings.Presets[40].Name, "mine"));
    std::vector<std::uint8_t> bytes(sizeof(ConfigData));
    std::memcpy(bytes.data(), &windows->Settings, bytes.size());
    WriteBytes(dir.file("Trw.cfg"), bytes);

    auto c = MakeConfigs();
    std::string problem;
    // The load returns 0 even though problem is set: the record loads, and only its dump folder is
    // replaced.
    EXPECT_EQ(LoadSettings(c->Settings, c->Defaults, In(dir), nullptr, &problem), 0);
    EXPECT_EQ(problem,
              "The dump folder C:\\Games\\Searches\\ in " + dir.file("Trw.cfg") +
                  " cannot be used here (it is a Windows folder); the dump folder is now " +
                  In(dir).DumpFolder + ". (LoadSettings)");
    EXPECT_EQ(FieldText(c->Settings.DumpFolder), In(dir).DumpFolder);
    EXPECT_EQ(FieldText(c->Settings.Presets[40].Name), "mine");
    // All presets come through unchanged, the user's own slot 40 included.
    EXPECT_EQ(std::memcmp(c->Settings.Presets, windows->Settings.Presets,
                          sizeof windows->Settings.Presets),
              0);
    // The Windows path is not created as a folder under the working directory.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "C:\\Games\\Searches\\"));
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
        // A folder in place of the file loads as 2, and the problem text carries the error from
        // the failed read.
        EXPECT_EQ(LoadSettings(c->Settings, c->Defaults, In(dir), nullptr, &problem), 2);
        EXPECT_EQ(std::memcmp(&c->Settings, &c->Defaults, sizeof(ConfigData)), 0);
        EXPECT_NE(problem.find("cannot be read: Is a directory"), std::string::npos) << problem;
        // The save must not replace the folder, and the dialog gives the reason instead.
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
        // The folder is opened to everyone so that the unprivileged child below can reach the
        // file, while the file itself gets no permissions at all.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
        std::filesystem::permissions(In(dir).INIFile, std::filesystem::perms::none);
        // The child is forked because a setuid cannot be undone. When run as root, the child drops
        // to uid and gid 65534 because root would read the file anyway, and it exits 9 if that
        // drop fails.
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
        // The file is made readable again only to compare its bytes: the child's save must have
        // left it untouched.
        std::filesystem::permissions(In(dir).INIFile, std::filesystem::perms::owner_read);
        EXPECT_EQ(ReadBytes(In(dir).INIFile), before);
    }
}

TEST(SettingsFile, HostileRecordIsReadSafely) {
    // Such a file is refused, but a record in memory is still read within its fields.
    auto c = MakeConfigs();
    std::memset(&c->Settings, 'A', sizeof c->Settings);
    // With no zero byte anywhere, each text is still read no further than its field: 1024
    // characters for a name and 260 for the dump folder.
    const auto entries = ListPresets(c->Settings);
    ASSERT_EQ(entries.size(), MAX_PRESETS);
    EXPECT_EQ(entries[0].Name.size(), 1024u);
    EXPECT_EQ(FieldText(c->Settings.DumpFolder).size(), 260u);
    // CheckConfigRecord returns a non-empty reason for such a record, which is what makes a load
    // refuse it.
    EXPECT_FALSE(CheckConfigRecord(c->Settings).empty());
}

TEST(SettingsFile, SaveCreatesTheConfigFolder) {
    TempDir dir;
    ScriptedDialogs dialogs;
    auto c = MakeConfigs();
    // Two folder levels that do not exist yet, which SaveSettings must create.
    const std::string ini = dir.file("config/trawler/Trw.cfg");
    SaveSettings(dialogs, c->Settings, ini);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(std::filesystem::file_size(ini), sizeof(ConfigData));
}

TEST(SettingsLocation, BesideAWritableProgramElseXdg) {
    TempDir dir;
    const XdgDirs xdg{"/cfg", "/data", "/home/u"};
    const std::string folder = dir.path().string();
    // The folder exists and can be written, so the settings and the dump folder go beside the
    // program.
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
    // Without share/trawler beside bin this counts as a build folder: the file goes beside the
    // program, and InstalledDataFolder returns empty.
    EXPECT_EQ(where.INIFile, bin + "Trw.cfg");  // a build folder: portable
    EXPECT_EQ(WindowSettingsFile(where), bin + "window.ini");
    EXPECT_EQ(InstalledDataFolder(bin), "");

    // Once share/trawler exists beside bin, the same folder counts as installed and the XDG
    // folders are used.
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
    // The XDG dump folder would be "/" plus 240 characters plus "/trawler/Searches/", 259
    // characters in all. It is refused as too long and the relative default is used, while the
    // settings file still goes under the XDG config folder.
    SettingsLocation where = LocateSettings(deep, {deep, deep, deep});
    EXPECT_EQ(where.DumpFolder, "Searches/");
    EXPECT_EQ(where.INIFile, deep + "/trawler/Trw.cfg");
}

}  // namespace
