/*
 * Checks the preset store functions against a fixture whose settings start as a byte copy of the
 * built-in defaults. The tests cover listing which slots are in use, adding into the first free
 * slot, updating and deleting by slot, and resetting to the built-ins along with their extended
 * locations. They also cover exporting and importing single preset files. ScriptedDialogs collects
 * each message box in shown instead of displaying it, so tests assert on its caption and text. The
 * last test passes each unusable preset through import, hook and settings load and expects the
 * same reason from each.
 */
#include "core/settings/preset_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "core/base/fixed_text.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/defaults.h"
#include "core/settings/settings_file.h"
#include "support/hook_fixture.h"
#include "support/temp_dir.h"

namespace {

class PresetStore : public ::testing::Test {
  protected:
    // FillDefaults must run before the copy: settings() then begins byte-equal to defaults(), so
    // tests can compare against defaults() after changing settings().
    void SetUp() override {
        FillDefaults(defaults(), "/d/Searches/");
        std::memcpy(&settings(), &defaults(), sizeof(ConfigData));
    }
    ConfigData& settings() { return records_->Settings; }
    ConfigData& defaults() { return records_->Defaults; }

    // Replaces the working copy with a zeroed preset carrying only the name and a process hook
    // type; a failed ASSERT_TRUE here ends only this helper, so the calling test carries on.
    void SetWorking(const char* name) {
        Preset p{};
        ASSERT_TRUE(SetFieldText(p.Name, name));
        p.HookType = HOOK_PROCESS;
        settings().CurrPreset = p;
    }

    // Slot numbers in the order ListPresets returns them; tests read front() as the lowest slot in
    // use and back() as the highest.
    std::vector<int> Slots() {
        std::vector<int> slots;
        for (const auto& e : ListPresets(settings())) {
            slots.push_back(e.Slot);
        }
        return slots;
    }

    ScriptedDialogs dialogs;

  private:
    struct Records {
        ConfigData Settings;
        ConfigData Defaults;
    };
    // Both records sit in one heap allocation made when the fixture is constructed, before SetUp
    // fills them.
    std::unique_ptr<Records> records_ = std::make_unique<Records>();
};

TEST_F(PresetStore, ListsSlotsInUseInSlotOrder) {
    const auto entries = ListPresets(settings());
    // The built-ins fill slots from 0 with no gaps, so list index and slot coincide, as
    // entries[15].Slot == 15 shows.
    ASSERT_EQ(entries.size(), BUILTIN_PRESETS_IN_ALL);
    EXPECT_EQ(entries[0].Name, "PC Games");
    EXPECT_EQ(entries[15].Name, "No$GBA 2.6a (NDS RAM)");
    EXPECT_EQ(entries[15].Slot, 15);
    EXPECT_EQ(entries[16].Name, "mGBA 0.10.1 Debian 12 (WRAM/0200)");
    EXPECT_EQ(entries[17].Name, "mGBA 0.10.1 Debian 12 (IRAM/0300)");
    EXPECT_EQ(entries[18].Name, "RetroArch + mGBA core Debian 12 (WRAM/0200)");
    EXPECT_EQ(entries[19].Name, "RetroArch + mGBA core Debian 12 (IRAM/0300)");
    EXPECT_EQ(entries[21].Name, "Mednafen 1.29 Debian 12 GBA (IRAM/0300)");
    EXPECT_EQ(entries[23].Name, "mGBA 0.10.1 Qt Debian 12 (IRAM/0300)");
    EXPECT_EQ(entries[24].Name, "Mupen64Plus 2.5.9 Debian 12 (RDRAM)");
    EXPECT_EQ(entries[25].Name, "PCSX-R 1.9.94 Debian 12 (RAM)");
    EXPECT_EQ(entries[26].Name, "DeSmuME 0.9.11 Debian 12 (NDS RAM)");
    EXPECT_EQ(entries[28].Name, "RetroArch + DeSmuME core Debian 12 (NDS RAM)");
    // HookType is read as a signed byte: 0x80 and above are not in use.
    settings().Presets[50].HookType = 0x80;
    // Slot 51 carries hook type 2, so it is the only added entry and, being the highest, it is
    // listed last.
    settings().Presets[51].HookType = 2;
    EXPECT_EQ(Slots().back(), 51);
    EXPECT_EQ(Slots().size(), BUILTIN_PRESETS_IN_ALL + 1);
}

TEST_F(PresetStore, AddFillsTheFirstFreeSlot) {
    // Freeing slot 3 leaves a gap among the built-ins; AddPreset takes that gap before any slot
    // past them.
    ASSERT_TRUE(DeletePreset(settings(), 3));
    SetWorking("new one");
    EXPECT_EQ(AddPreset(dialogs, settings()), 3);
    const auto entries = ListPresets(settings());
    EXPECT_EQ(entries[3].Name, "new one");
    EXPECT_EQ(entries[2].Slot, 2);
    EXPECT_EQ(entries[4].Slot, 4);
    // With the gap filled, the next free slot is the first one past the built-ins.
    EXPECT_EQ(AddPreset(dialogs, settings()), int{BUILTIN_PRESETS_IN_ALL});
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(PresetStore, AddWithEverySlotInUseChangesNothing) {
    SetWorking("x");
    // Filling every slot from the end of the built-ins up to 99 leaves no free slot for the next
    // add.
    for (int i = int{BUILTIN_PRESETS_IN_ALL}; i < 100; ++i) {
        ASSERT_EQ(AddPreset(dialogs, settings()), i);
    }
    // A byte snapshot of the whole ConfigData shows that the refused add wrote nothing anywhere.
    std::vector<std::uint8_t> before(sizeof(ConfigData));
    std::memcpy(before.data(), &settings(), before.size());
    EXPECT_EQ(AddPreset(dialogs, settings()), std::nullopt);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Error");
    EXPECT_EQ(dialogs.shown[0].text, "Max number of presets reached. Delete some.");
    EXPECT_EQ(std::memcmp(before.data(), &settings(), before.size()), 0);
}

TEST_F(PresetStore, UpdateAndDeleteNeedASelection) {
    SetWorking("changed");
    // -1 is no selection and 100 is out of range; both are refused without touching any slot.
    EXPECT_FALSE(UpdatePreset(settings(), -1));
    EXPECT_FALSE(DeletePreset(settings(), -1));
    EXPECT_FALSE(DeletePreset(settings(), 100));
    EXPECT_EQ(Slots().size(), BUILTIN_PRESETS_IN_ALL);

    EXPECT_TRUE(UpdatePreset(settings(), 5));
    EXPECT_EQ(FieldText(settings().Presets[5].Name), "changed");
    EXPECT_TRUE(DeletePreset(settings(), 0));
    // Deletion zeroes every byte of the slot, not just its hook type.
    const Preset empty{};
    EXPECT_EQ(std::memcmp(&settings().Presets[0], &empty, sizeof empty), 0);
    EXPECT_EQ(Slots().front(), 1);
}

TEST_F(PresetStore, ResetAllBringsBackTheBuiltins) {
    SetWorking("mine");
    // Twenty adds fill slots past the built-ins, and deleting 7 removes a built-in, so the reset
    // must both clear added slots and restore a deleted one.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(AddPreset(dialogs, settings()).has_value());
    }
    DeletePreset(settings(), 7);
    PresetExts ext;
    // Ext slot 30 gets a location that no built-in has, and slot 16 loses its own; the reset must
    // undo both.
    ext.Presets[30] = {RAMSTART_MODULE_OFFSET, "libx.so", 0x10, {}};
    ext.Presets[16] = {};
    ResetAllPresets(settings(), defaults(), &ext);
    EXPECT_EQ(Slots().size(), BUILTIN_PRESETS_IN_ALL);
    EXPECT_EQ(std::memcmp(settings().Presets, defaults().Presets, sizeof settings().Presets), 0);
    EXPECT_EQ(FieldText(settings().CurrPreset.Name), "mine");  // the working copy stays
    // The extended built-ins come back with their locations; every other slot has none.
    for (std::size_t slot = 0; slot < MAX_PRESETS; ++slot) {
        const bool extended = slot >= BUILTIN_PRESET_COUNT && slot < BUILTIN_PRESETS_IN_ALL;
        EXPECT_EQ(ext.Presets[slot].used(), extended) << slot;
    }
    EXPECT_EQ(DescribePresetExt(ext.Presets[16]),
              "[[[[ld-linux-x86-64.so.2+0x32A58]-0x4B8]+0x8]+0x28]+0x0");
    EXPECT_EQ(DescribePresetExt(ext.Presets[17]),
              "[[[[ld-linux-x86-64.so.2+0x32A58]-0x4B8]+0x8]+0x30]+0x0");
    EXPECT_EQ(DescribePresetExt(ext.Presets[18]), "[[[mgba_libretro.so+0x2CF800]+0x8]+0x28]+0x0");
    EXPECT_EQ(DescribePresetExt(ext.Presets[19]), "[[[mgba_libretro.so+0x2CF800]+0x8]+0x30]+0x0");
    EXPECT_EQ(DescribePresetExt(ext.Presets[20]), "[<executable>+0x1558788]+0x0");
    EXPECT_EQ(DescribePresetExt(ext.Presets[21]), "[<executable>+0x1558790]+0x0");
    EXPECT_EQ(DescribePresetExt(ext.Presets[22]),
              "[[[[[ld-linux-x86-64.so.2+0x32A58]-0xA40]+0x10]+0x8]+0x28]+0x0");
    EXPECT_EQ(DescribePresetExt(ext.Presets[24]), "[libmupen64plus.so.2.0.0+0x14F27D8]+0x0");
    EXPECT_EQ(DescribePresetExt(ext.Presets[25]), "[<executable>+0x8C798]+0x0");
    EXPECT_EQ(DescribePresetExt(ext.Presets[26]), "<executable>+0x63D140");
    EXPECT_EQ(DescribePresetExt(ext.Presets[27]), "<executable>+0x5B5740");
    EXPECT_EQ(DescribePresetExt(ext.Presets[28]), "desmume_libretro.so+0x738400");
}

TEST_F(PresetStore, ExportThenImportKeepsEveryField) {
    TempDir dir;
    // Several fields of slot 15's built-in are changed so the round trip covers more than default
    // values.
    Preset p = settings().Presets[15];
    ASSERT_TRUE(SetFieldText(p.ProgramPath, "/opt/emu/no$gba.exe"));
    p.NdsOffset = 0x1234;
    p.SearchAccess = ACCESS_FILE;
    p.FullProcess = 1;
    const std::string path = dir.file("nds.preset");
    // ExportPreset returns the number of bytes written, which is the raw struct, and the file
    // holds nothing more.
    EXPECT_EQ(ExportPreset(dialogs, p, path), sizeof(Preset));
    EXPECT_EQ(std::filesystem::file_size(path), sizeof(Preset));

    Preset imported{};
    EXPECT_EQ(ImportPreset(dialogs, imported, path), 1);
    EXPECT_EQ(std::memcmp(&imported, &p, sizeof p), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(PresetStore, ImportRefusesFilesOfAnyOtherLength) {
    TempDir dir;
    const Preset before = settings().Presets[1];
    // Empty, arbitrary, one byte short and one byte long are all refused; the expected message
    // fixes the accepted length at 2344, which must equal sizeof(Preset).
    for (std::size_t length :
         {std::size_t{0}, std::size_t{100}, sizeof(Preset) - 1, sizeof(Preset) + 1}) {
        SCOPED_TRACE(length);
        const std::string path = dir.file("bad.preset");
        // A uniform 0x41 fill keeps content out of the picture, so only the length decides.
        WriteBytes(path, std::vector<std::uint8_t>(length, 0x41));
        Preset working = before;
        dialogs.shown.clear();
        EXPECT_EQ(ImportPreset(dialogs, working, path), 0);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].caption, "Error");
        EXPECT_EQ(dialogs.shown[0].text,
                  "Not a preset file: a preset file is exactly 2344 bytes long, this one has " +
                      std::to_string(length) + ". (ImportPreset)");
        EXPECT_EQ(std::memcmp(&working, &before, sizeof before), 0);
    }
    Preset working = before;
    dialogs.shown.clear();
    // A missing file fails inside the load and reports the errno value, and the working preset
    // stays as it was.
    EXPECT_EQ(ImportPreset(dialogs, working, dir.file("missing")), 0);
    EXPECT_EQ(dialogs.lastText(),
              "Unable to open/create file (LoadStruct,1) -- Error " + std::to_string(ENOENT));
    EXPECT_EQ(std::memcmp(&working, &before, sizeof before), 0);
}

TEST_F(PresetStore, PresetsThatCannotHookAreRefusedWhereTheyAreRead) {
    struct Case {
        const char* what;
        std::function<void(Preset&)> change;
        std::string why;  // empty: usable
    };
    // Each case gives the reason CheckPreset must return; the last two show that RAM Size 0 is
    // refused only for a process hook that does not read the full process.
    const Case cases[] = {
        {"as built in", [](Preset&) {}, ""},
        {"byte order 3", [](Preset& p) { p.ByteOrder = 3; }, "its byte order 3 is not 0, 1 or 2"},
        {"hook type 0", [](Preset& p) { p.HookType = 0; },
         "its hook type 0 is not 1 (Process) or 2 (File)"},
        {"hook type 3", [](Preset& p) { p.HookType = 3; },
         "its hook type 3 is not 1 (Process) or 2 (File)"},
        {"RAM Size 0", [](Preset& p) { p.RamSize = 0; }, "its RAM Size is 0"},
        {"RAM Size 0, full process", [](Preset& p) { p.RamSize = 0, p.FullProcess = 1; }, ""},
        {"RAM Size 0, file", [](Preset& p) { p.RamSize = 0, p.HookType = HOOK_FILE; }, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempDir dir;
        Preset bad = settings().Presets[1];  // a process RAM window
        k.change(bad);
        EXPECT_EQ(CheckPreset(bad), k.why);

        // Import
        const std::string path = dir.file("bad.preset");
        ASSERT_EQ(ExportPreset(dialogs, bad, path), sizeof(Preset));
        Preset working = settings().Presets[2];
        dialogs.shown.clear();
        EXPECT_EQ(ImportPreset(dialogs, working, path), k.why.empty() ? 1 : 0);
        if (!k.why.empty()) {
            EXPECT_EQ(dialogs.lastText(),
                      "Preset file " + path + " cannot be used: " + k.why + ". (ImportPreset)");
            EXPECT_EQ(std::memcmp(&working, &settings().Presets[2], sizeof working), 0);
        }

        // Hook
        FakeHook h;
        h.CurrPreset = bad;
        (void)SetFieldText(h.CurrPreset.ProcessName, "emu.exe");
        // The fake process maps one byte more than RamSize at RamStart, so a usable preset's
        // window is readable and only the preset's own fields can make InitHook fail.
        h.memory.map(FakeHook::kPid, bad.RamStart, std::uint64_t{bad.RamSize} + 1);
        // InitHook returns 0 when it hooks and 1 when the preset is refused, with the reason shown
        // in a dialog.
        EXPECT_EQ(h.session.InitHook(), k.why.empty() ? 0 : 1);
        EXPECT_EQ(h.dialogs.shown.empty(), k.why.empty());
        if (!k.why.empty()) {
            EXPECT_EQ(h.dialogs.lastText(), "The preset " + std::string(FieldText(bad.Name)) +
                                                " cannot hook: " + k.why + ". (InitHook)");
        }

        // Trw.cfg: kept, so nothing is lost, and named at once.
        settings().Presets[7] = bad;
        SaveSettings(dialogs, settings(), dir.file("Trw.cfg"));
        auto loaded = std::make_unique<ConfigData>();
        auto defaults = std::make_unique<ConfigData>();
        std::string problem;
        // The null argument loads no extended locations; problem receives any refusal that
        // LoadSettings names.
        LoadSettings(*loaded, *defaults, {dir.file("Trw.cfg"), dir.file("Searches/")}, nullptr,
                     &problem);
        EXPECT_EQ(std::memcmp(&loaded->Presets[7], &bad, sizeof bad), 0);
        // No problem is expected for a usable preset or for one that SlotInUse does not count as
        // taken; either way, slot 7 loads back byte for byte.
        EXPECT_EQ(problem, k.why.empty() || !SlotInUse(bad)
                               ? std::string()
                               : "The preset " + std::string(FieldText(bad.Name)) + " in " +
                                     dir.file("Trw.cfg") + " cannot hook: " + k.why +
                                     ". (LoadSettings)");
    }
}

}  // namespace
