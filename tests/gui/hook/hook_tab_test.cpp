/*
 * A Qt Test suite that drives the main window's hook page with real mouse clicks and key input,
 * then checks the settings, the recorded dialogs and the hooked process. Each test builds a Gui
 * fixture over a process layer it chooses. FakeProcessMemory scripts the processes, their
 * mappings, their access errors and any launches. LinuxProcessMemory instead hooks running copies
 * of the practice program. The fixture loads settings from a temporary folder, opens the hook
 * session, runs an optional prepare step and only then builds the window, so the window shows what
 * prepare put in. Controls are found by object name under the hook page.
 */
#include <signal.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QtTest>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "core/base/fixed_text.h"
#include "core/platform/fake_process_memory.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/defaults.h"
#include "core/settings/preset_store.h"
#include "core/settings/settings_file.h"
#include "gui/app_state.h"
#include "gui/hook/permission_panel.h"
#include "gui/hook/pointer_paths_dialog.h"
#include "gui/hook/process_picker.h"
#include "gui/hook/tab_hook.h"
#include "gui/main_window.h"
#include "page_helpers.h"
#include "practice_process.h"
#include "support/fake_proc.h"

namespace {

// The presets of a fresh start; the first free slot.
constexpr int kBuiltins = int{BUILTIN_PRESETS_IN_ALL};

// The main window on its own settings and dialogs, over the process layer a test chooses.
struct Gui {
    // Holds the config file, the searches folder and any files a test writes, such as exported
    // presets. All of it is removed when the fixture ends.
    QTemporaryDir dir;
    // Tests queue file-dialog answers in dialogs.files and read every message shown from
    // dialogs.shown and lastText(), so no real dialog ever blocks a test.
    ScriptedDialogs dialogs;
    std::unique_ptr<AppState> state = AppState::Create();
    // Declared after state and dialogs, so it is destroyed before them; the window keeps
    // references to both.
    std::unique_ptr<MainWindow> window;

    // The order is load settings, open the hook session, run prepare, then build the window. A
    // preset that prepare writes into a slot is therefore already in the Presets box the window
    // fills.
    explicit Gui(ProcessMemory& memory, const std::function<void(AppState&)>& prepare = {}) {
        const std::string folder = dir.path().toStdString();
        // The config path points into the temporary folder, so no test reads or writes a real
        // settings file.
        state->INIFile = folder + "/Trw.cfg";
        // On an empty folder this yields a fresh start; presetStore checks that the box then holds
        // exactly kBuiltins presets.
        LoadSettings(state->Settings, state->Defaults, {state->INIFile, folder + "/Searches/"});
        // Opened before prepare and before the window, so both see a hook session over the chosen
        // process layer.
        state->OpenHookSession(memory, dialogs);
        if (prepare) {
            prepare(*state);
        }
        // Built from the prepared state, so the page's controls start out showing the working
        // preset.
        window = std::make_unique<MainWindow>(*state, dialogs);
        // Shown so that isVisible checks mean something and simulated clicks reach on-screen
        // widgets.
        window->show();
    }
    // The destructor body runs before any member is destroyed, so state->Hook is still valid here.
    ~Gui() {
        // Whatever the test launched is stopped by its id.
        const HookedProcessInfo& hooked = state->Hook->HookedProcess;
        // A zero id means nothing was launched. Tests that launch only through the fake layer set
        // it to zero themselves, so no unrelated real id gets the signal.
        if (hooked.hThread != 0) {
            ::kill(static_cast<pid_t>(hooked.hThread), SIGTERM);
        }
    }

    // Page 0 of the main window is the hook page; the cast relies on that order.
    HookTab* tab() const { return static_cast<HookTab*>(window->page(0)); }
    ProcessPicker* picker() const { return get<ProcessPicker>("ProcessPicker"); }
    template <typename W>
    W* get(const char* name) const {
        // Finds a descendant of the hook page by object name. Every control a test names must
        // carry that object name.
        return FindControl<W>(tab(), name);
    }
    // Radio buttons and check boxes take clicks on their mark and text only, so those are
    // clicked on the mark.
    void click(const char* button) const {
        auto* b = get<QAbstractButton>(button);
        // Any button that is not a push button counts as marked. A check box 20 pixels high, for
        // example, is clicked at (6, 10).
        const bool marked = qobject_cast<QPushButton*>(b) == nullptr;
        QTest::mouseClick(b, Qt::LeftButton, {},
                          marked ? QPoint(6, b->height() / 2) : b->rect().center());
    }
    // Returns whether the keys reached the text, so callers wrap it in QVERIFY to stop at a
    // missing entry.
    bool choose(const char* combo, const QString& text) const {
        return ChooseWithKeys(get<QComboBox>(combo), text);
    }
    void type(const char* edit, const QString& text) const { TypeInto(get<QLineEdit>(edit), text); }
    // Clicks the process list row of process pid.
    void clickProcess(std::uint32_t pid, Qt::MouseButton button = Qt::LeftButton) const {
        auto* list = get<QTableWidget>("ProcessList");
        // Matches on the handle column's text read as an unsigned number, so the row is found by
        // id whatever the sort order.
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->item(row, ProcessPicker::COL_HANDLE)->text().toUInt() == pid) {
                // Scrolling first keeps the row's rectangle inside the viewport; a row below the
                // fold would otherwise take no click.
                list->scrollToItem(list->item(row, 0));
                // The table takes mouse input on its viewport, so the click goes there at the
                // centre of the row's first cell.
                QTest::mouseClick(list->viewport(), button, {},
                                  list->visualItemRect(list->item(row, 0)).center());
                return;
            }
        }
        QFAIL("process not listed");
    }
    // The names of the process list's rows that are not hidden, top down.
    QStringList shownProcesses() const {
        auto* list = get<QTableWidget>("ProcessList");
        QStringList names;
        for (int row = 0; row < list->rowCount(); ++row) {
            // Rows left out by the filter or by an unticked Show all are hidden rather than
            // removed, so they are skipped here.
            if (!list->isRowHidden(row)) {
                names << list->item(row, ProcessPicker::COL_NAME)->text();
            }
        }
        return names;
    }
    // Item texts in index order. Tests read index i as preset slot i, as the first presetStore
    // case confirms by comparing presetNames()[3] with Presets[3].
    QStringList presetNames() const {
        QStringList names;
        auto* box = get<QComboBox>("Presets");
        for (int i = 0; i < box->count(); ++i) {
            names << box->itemText(i);
        }
        return names;
    }
    // The hooked process id; every test reads 0 as "not hooked".
    std::uint32_t hookedPid() const { return state->Hook->HookedProcess.hProcess; }
};

// Builds a whole-process-hook preset for processName. Its RAM range matches the fake mappings
// tests add with map(pid, 0x10000000, 0x800000): RamSize is the highest offset, so 0x7FFFFF covers
// 0x800000 bytes.
Preset PracticePreset(const std::string& processName, const char* name = "Practice") {
    // Value-initialised, so every field not set below starts at zero.
    Preset p{};
    (void)SetFieldText(p.Name, name);
    (void)SetFieldText(p.ProcessName, processName);
    p.HookType = HOOK_PROCESS;
    p.RamStart = 0x10000000;
    p.RamSize = 0x7FFFFF;
    return p;
}

}  // namespace

class HookTabTest : public QObject {
    Q_OBJECT

  private slots:
    // Table-driven: each case acts through the controls and then checks. Each case gets its own
    // process layer and fixture, so no case sees another's presets.
    void presetStore() {
        struct Case {
            const char* name;
            std::function<void(Gui&)> act;
            std::function<void(Gui&)> check;
        };
        // The name of the working preset on a fresh start; case two shows that slot 0 carries it.
        const QString pc = QStringLiteral("PC Games");
        const std::vector<Case> cases = {
            {"a freed slot is filled first",
             [](Gui& g) {
                 // Deleting slot 3 leaves a gap. Choosing slot 0 then copies it into the working
                 // preset, which is renamed before the add.
                 QVERIFY(g.choose("Presets", g.presetNames()[3]));
                 g.click("DeletePreset");
                 QVERIFY(g.choose("Presets", g.presetNames()[0]));
                 g.type("PresetName", QStringLiteral("Mine"));
                 g.click("AddPreset");
             },
             [](Gui& g) {
                 // The count is back at kBuiltins because the add filled the gap at slot 3 instead
                 // of appending.
                 QCOMPARE(g.presetNames().size(), kBuiltins);
                 QCOMPARE(g.presetNames()[3], QStringLiteral("Mine"));
                 QCOMPARE(g.get<QComboBox>("Presets")->currentIndex(), 3);
                 QCOMPARE(FieldText(g.state->Settings.Presets[3].Name), "Mine");
             }},
            {"deleting slot 0 leaves nothing selected and the working preset as it was",
             [](Gui& g) { g.click("DeletePreset"); },
             [pc](Gui& g) {
                 // A fresh start has slot 0 selected, so the one click removed it. The working
                 // preset is a separate copy and keeps its name.
                 QCOMPARE(g.presetNames().size(), kBuiltins - 1);
                 QVERIFY(!g.presetNames().contains(pc));
                 QCOMPARE(g.get<QComboBox>("Presets")->currentIndex(), -1);
                 QCOMPARE(FieldText(g.state->Settings.CurrPreset.Name), "PC Games");
             }},
            {"two presets of one name are both listed and told apart",
             [](Gui& g) {
                 // Add copies the working preset, named pc, into the first free slot, kBuiltins.
                 // Update then writes the typed path only into that newly selected slot.
                 g.click("AddPreset");
                 g.type("ProgramPath", QStringLiteral("/emu/second"));
                 g.click("UpdatePreset");
             },
             [pc](Gui& g) {
                 QCOMPARE(g.presetNames().count(pc), 2);
                 // Slot 0 keeps an empty path, which shows that Update wrote to the new slot and
                 // not to the one copied from.
                 QCOMPARE(FieldText(g.state->Settings.Presets[0].ProgramPath), "");
                 QCOMPARE(FieldText(g.state->Settings.Presets[kBuiltins].ProgramPath),
                          "/emu/second");
             }},
            {"Reset ALL after adding 20 leaves the built-in presets",
             [](Gui& g) {
                 // Twenty adds fill slots kBuiltins through kBuiltins + 19. The count check below
                 // confirms every one was added before the reset.
                 for (int i = 0; i < 20; ++i) {
                     g.click("AddPreset");
                 }
                 QCOMPARE(g.presetNames().size(), kBuiltins + 20);
                 g.click("ResetAll");
             },
             [pc](Gui& g) {
                 QCOMPARE(g.presetNames().size(), kBuiltins);
                 // A built-in slot far from the end is restored by name, not only the count. The
                 // reset asked nothing, since no dialog was recorded.
                 QCOMPARE(g.presetNames()[16], QStringLiteral("mGBA 0.10.1 Debian 12 (WRAM/0200)"));
                 QCOMPARE(g.get<QComboBox>("Presets")->currentText(), pc);
                 QVERIFY(g.dialogs.shown.empty());
             }},
            {"a full store says so and changes nothing",
             [](Gui& g) {
                 // Fills the store up to 100 presets with no message, so the next add is the first
                 // one past the limit.
                 for (int i = kBuiltins; i < 100; ++i) {
                     g.click("AddPreset");
                 }
                 QVERIFY(g.dialogs.shown.empty());
                 g.click("AddPreset");
             },
             [](Gui& g) {
                 // The refused add changes nothing: still 100 presets and exactly one Error box.
                 QCOMPARE(g.presetNames().size(), 100);
                 QCOMPARE(g.dialogs.shown.size(), size_t{1});
                 QCOMPARE(g.dialogs.shown[0].caption, std::string("Error"));
                 QCOMPARE(g.dialogs.lastText(),
                          std::string("Max number of presets reached. Delete some."));
             }},
            {"export then import gives back every field",
             [](Gui& g) {
                 // Slot 1 is changed in four fields, so the round trip below must carry more than
                 // the stored slot.
                 QVERIFY(g.choose("Presets", g.presetNames()[1]));
                 g.type("ProgramPath", QStringLiteral("/emu/Project64.exe"));
                 QVERIFY(g.choose("GameSystem", QStringLiteral("Gameboy DS")));
                 g.type("NdsOffset", QStringLiteral("7ff0"));
                 QVERIFY(
                     g.choose("SearchAccess", QStringLiteral("File (might be slightly slower)")));
                 const std::string file = g.dir.filePath("p.preset").toStdString();
                 // Each queued path answers one file dialog; one is queued for the export and one
                 // for the import.
                 g.dialogs.files.push_back(file);
                 g.click("ExportPreset");
                 // The export writes the preset's raw bytes, so the file is exactly sizeof(Preset)
                 // long.
                 QCOMPARE(std::filesystem::file_size(file), sizeof(Preset));
                 // Switching to slot 0 before importing means only the import can bring back slot
                 // 1's edits.
                 QVERIFY(g.choose("Presets", g.presetNames()[0]));
                 g.dialogs.files.push_back(file);
                 g.click("ImportPreset");
                 // Both dialogs offered preset files first.
                 QCOMPARE(g.dialogs.fileKinds,
                          (std::vector<FileKind>{FileKind::Preset, FileKind::Preset}));
             },
             [](Gui& g) {
                 // The expected preset is the stored slot 1 plus the four edits, compared byte for
                 // byte with the imported working preset.
                 Preset expected = g.state->Settings.Presets[1];
                 (void)SetFieldText(expected.ProgramPath, "/emu/Project64.exe");
                 expected.GameSystem = SYSTEM_NDS;
                 expected.NdsOffset = 0x7FF0;
                 expected.SearchAccess = ACCESS_FILE;
                 QVERIFY(std::memcmp(&expected, &g.state->Settings.CurrPreset, sizeof expected) ==
                         0);
                 // The offset is shown as eight upper-case hex digits: 0x7FF0 becomes "00007FF0".
                 // The edit stays enabled because the system is the DS.
                 QCOMPARE(g.get<QLineEdit>("NdsOffset")->text(), QStringLiteral("00007FF0"));
                 QVERIFY(g.get<QLineEdit>("NdsOffset")->isEnabled());
                 // The Presets box names the imported preset, not the one chosen before.
                 auto* presets = g.get<QComboBox>("Presets");
                 // The imported preset sits in no slot, so nothing is selected and only the
                 // placeholder names it.
                 QCOMPARE(presets->currentIndex(), -1);
                 QCOMPARE(presets->placeholderText(), g.presetNames()[1]);
                 QVERIFY(g.dialogs.shown.empty());
             }},
        };
        // The table runs in order; qInfo puts the case name in the log, so a failure names its
        // case.
        for (const Case& c : cases) {
            qInfo("case: %s", c.name);
            FakeProcessMemory memory;
            Gui g(memory);
            QCOMPARE(g.presetNames().size(), kBuiltins);
            c.act(g);
            // A QVERIFY inside a lambda returns only from the lambda. The loop therefore checks
            // the failure flag itself and stops at the first failed case.
            if (QTest::currentTestFailed()) {
                return;
            }
            c.check(g);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
    }

    void importRefusesAFileOfTheWrongSize() {
        FakeProcessMemory memory;
        Gui g(memory);
        const Preset before = g.state->Settings.CurrPreset;
        const QString file = g.dir.filePath("short.preset");
        // Writes five bytes, far short of sizeof(Preset).
        std::ofstream(file.toStdString()) << "short";
        g.dialogs.files.push_back(file.toStdString());
        g.click("ImportPreset");
        // rfind at position 0 is a starts-with test. The message may carry more text after this
        // prefix.
        QVERIFY(g.dialogs.lastText().rfind("Not a preset file", 0) == 0);
        // The working preset is byte-for-byte as before, so a refused import changes nothing.
        QVERIFY(std::memcmp(&before, &g.state->Settings.CurrPreset, sizeof before) == 0);
    }

    void controlRules() {
        FakeProcessMemory memory;
        Gui g(memory);
        QVERIFY(g.choose("Presets", g.presetNames()[1]));  // a RAM range, not the whole process
        // Returns a '1' or '0' for each control, in the order given. One compare then checks all
        // seven controls at once.
        auto enabled = [&g](std::initializer_list<const char*> names) {
            QString states;
            for (const char* name : names) {
                states += g.get<QWidget>(name)->isEnabled() ? '1' : '0';
            }
            return states;
        };
        const auto ranged = {"RamStart",    "RamSize", "RamStartType", "ByteOrder",
                             "FullProcess", "SetPath", "AutoFindExe"};
        QCOMPARE(enabled(ranged), QStringLiteral("1111111"));
        g.click("HookFile");
        // A file hook keeps only RamStart and ByteOrder usable of these seven.
        QCOMPARE(enabled(ranged), QStringLiteral("1001000"));
        g.click("HookProcess");
        QCOMPARE(enabled(ranged), QStringLiteral("1111111"));
        g.click("FullProcess");
        // Whole-process mode turns off the four range controls and leaves FullProcess, SetPath and
        // AutoFindExe on, so it can be unticked again.
        QCOMPARE(enabled(ranged), QStringLiteral("0000111"));
        g.click("HookFile");
        g.click("HookProcess");  // still the whole process: no size, no start type
        QCOMPARE(enabled(ranged), QStringLiteral("0000111"));
        g.click("FullProcess");
        QCOMPARE(enabled(ranged), QStringLiteral("1111111"));

        // Only the DS takes a code offset.
        QVERIFY(!g.get<QLineEdit>("NdsOffset")->isEnabled());
        // Only the "Gameboy DS" system enables the offset edit; switching to another system turns
        // it off again.
        QVERIFY(g.choose("GameSystem", QStringLiteral("Gameboy DS")));
        QVERIFY(g.get<QLineEdit>("NdsOffset")->isEnabled());
        QVERIFY(g.choose("GameSystem", QStringLiteral("Gameboy Advance (IRAM)")));
        QVERIFY(!g.get<QLineEdit>("NdsOffset")->isEnabled());
    }

    // A 64-bit address pasted as a Static RAM Start is refused with the types that hold one,
    // never cut to its first 8 digits.
    void aRamStartAbove4GiBIsRefusedNotCut() {
        // Slot 1 has a static RAM start, so the 64-bit value below is checked against a type that
        // holds only 32 bits.
        FakeProcessMemory memory;
        Gui g(memory);
        QVERIFY(g.choose("Presets", g.presetNames()[1]));
        const Preset before = g.state->Settings.CurrPreset;
        // Twelve hex digits, 0x7F0012345678, is above 0xFFFFFFFF. The edit keeps every digit, so
        // the refusal happens on reading, not on typing.
        g.type("RamStart", QStringLiteral("7F0012345678"));
        QCOMPARE(g.get<QLineEdit>("RamStart")->text(), QStringLiteral("7F0012345678"));
        // Earlier messages are cleared so lastText can only be this refusal.
        g.dialogs.shown.clear();
        QTabBar* bar = g.window->tabs()->tabBar();
        // Clicking tab 1 leaves the hook page, which reads the controls into the working preset;
        // the message names that step.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(QString::fromStdString(g.dialogs.lastText()),
                 QStringLiteral("RAM Start: 7F0012345678 is above 4 GiB, where a Static or "
                                "Pointer RAM Start cannot reach; choose \"Module + Offset\" or "
                                "\"Pointer Path\" (Find pointer paths finds one). The preset's "
                                "RAM location was not changed. (ReadControls)"));
        // Neither the start nor its type was taken, so the refused value left the preset's RAM
        // location as it was.
        QCOMPARE(g.state->Settings.CurrPreset.RamStart, before.RamStart);
        QCOMPARE(g.state->Settings.CurrPreset.RamStartType, before.RamStartType);
    }

    void leavingTheTabWritesTheWorkingPreset() {
        FakeProcessMemory memory;
        Gui g(memory);
        QVERIFY(g.choose("Presets", g.presetNames()[1]));
        const Preset stored = g.state->Settings.Presets[1];
        g.type("PresetName", QStringLiteral("Edited"));
        g.type("ProcessName", QStringLiteral("emu"));
        // The edit drops the 'G' and the '-', leaving "3b0a0000", which is stored as 0x3B0A0000
        // below.
        g.type("RamStart", QStringLiteral("3b0G-a0000"));  // only hex digits get in
        g.type("RamSize", QStringLiteral("7fffff"));
        QVERIFY(g.choose("RamStartType", QStringLiteral("Pointer")));
        g.click("HookFile");
        QVERIFY(g.choose("ByteOrder", QStringLiteral("Big Endian")));
        QVERIFY(g.choose("SearchAccess", QStringLiteral("Array (faster, more RAM usage)")));
        QVERIFY(g.choose("GameSystem", QStringLiteral("Playstation 2")));
        QTabBar* bar = g.window->tabs()->tabBar();
        // Leaving the page is the only step that writes these control values into the working
        // preset.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());

        const Preset& p = g.state->Settings.CurrPreset;
        QCOMPARE(FieldText(p.Name), "Edited");
        QCOMPARE(FieldText(p.ProcessName), "emu");
        QCOMPARE(p.RamStart, 0x3B0A0000u);
        QCOMPARE(p.RamSize, 0x7FFFFFu);
        QCOMPARE(p.HookType, HOOK_FILE);
        QCOMPARE(p.RamStartType, RAMSTART_POINTER);
        QCOMPARE(p.ByteOrder, BYTEORDER_BIG);
        QCOMPARE(p.SearchAccess, ACCESS_ARRAY);
        QCOMPARE(p.GameSystem, SYSTEM_PS2);
        // Stored slot 1 is untouched: leaving the page writes only the working preset, never a
        // slot.
        QVERIFY(std::memcmp(&stored, &g.state->Settings.Presets[1], sizeof stored) == 0);
    }

    void hooksThePracticeTargetByClickAndByPreset() {
        // The copy supplies the name, path and folder the preset and the process list use for the
        // practice program.
        PracticeCopy copy;
        QVERIFY(copy.ok());
        // Started before the fixture, so the practice process is already in the list when the
        // window is built.
        PracticeProcess target(copy);
        QVERIFY(target.ready());
        LinuxProcessMemory memory;
        // Slot 16 is overwritten before the window is built, so the Presets box lists "Practice".
        Gui g(memory, [&](AppState& s) {
            s.Settings.Presets[16] = PracticePreset(copy.name(), "Practice");
        });
        // Building the window hooks nothing on its own.
        QCOMPARE(g.hookedPid(), 0u);
        QCOMPARE(g.get<QLabel>("HookState")->text(), QStringLiteral("Not hooked"));

        // A left click on the row hooks that process. The title, the process name edit and the
        // status line all follow from it without any message.
        g.clickProcess(target.pid());
        QCOMPARE(g.hookedPid(), target.pid());
        const QString title =
            QStringLiteral("Trawler v1.05 - ") + QString::fromStdString(copy.name());
        QCOMPARE(g.window->windowTitle(), title);
        QCOMPARE(g.get<QLineEdit>("ProcessName")->text(), QString::fromStdString(copy.name()));
        QCOMPARE(g.get<QLabel>("HookState")->text(), QStringLiteral("Hooked: %1 (process %2)")
                                                         .arg(QString::fromStdString(copy.name()))
                                                         .arg(target.pid()));
        QVERIFY(g.dialogs.shown.empty());

        // Choosing another preset lets go; choosing the practice preset hooks it again.
        QVERIFY(g.choose("Presets", g.presetNames()[1]));
        // Choosing another preset lets go of the hook and drops the process name from the title.
        QCOMPARE(g.hookedPid(), 0u);
        QCOMPARE(g.window->windowTitle(), QStringLiteral("Trawler v1.05"));
        QVERIFY(g.choose("Presets", QStringLiteral("Practice")));
        QCOMPARE(g.hookedPid(), target.pid());
        // VerifyHook returns 1 here because the hooked process matches the preset's process name.
        QCOMPARE(g.state->Hook->VerifyHook(), 1);
        QCOMPARE(g.get<QComboBox>("AutoFindExe")->currentText(), QStringLiteral("Off"));
        QCOMPARE(g.window->windowTitle(), title);
    }

    void autoFindHooksATargetThatStartsLate() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        LinuxProcessMemory memory;
        Gui g(memory, [&](AppState& s) {
            s.Settings.Presets[16] = PracticePreset(copy.name(), "Practice");
        });
        QVERIFY(g.choose("Presets", QStringLiteral("Practice")));
        QCOMPARE(g.hookedPid(), 0u);
        // A 100 ms interval starts the polling while the practice program is not running yet.
        QVERIFY(g.choose("AutoFindExe", QStringLiteral("100ms")));
        // About two intervals pass with no matching process, so nothing may be hooked yet.
        QTest::qWait(250);
        QCOMPARE(g.hookedPid(), 0u);
        // Starts the practice program only now; one of the next polls must find it.
        PracticeProcess target(copy);
        QVERIFY(target.ready());
        // Allows up to 5 s for a poll to find and hook the late process.
        QTRY_COMPARE_WITH_TIMEOUT(g.hookedPid(), target.pid(), 5000);
        QCOMPARE(g.state->Hook->VerifyHook(), 1);
        QCOMPARE(g.window->windowTitle(),
                 QStringLiteral("Trawler v1.05 - ") + QString::fromStdString(copy.name()));
    }

    void runPresetStartsTheProgramInItsFolder() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        LinuxProcessMemory memory;
        Gui g(memory, [&](AppState& s) {
            s.Settings.Presets[16] = PracticePreset(copy.name(), "Practice");
        });
        QVERIFY(g.choose("Presets", QStringLiteral("Practice")));
        // A missing path is refused with an Error box and hooks nothing.
        g.type("ProgramPath", QStringLiteral("/no/such/emulator"));
        g.click("RunPreset");
        QCOMPARE(g.dialogs.lastText(),
                 std::string("File Not Found. Try actually setting the Program Path, dipshit."));
        QCOMPARE(g.dialogs.shown.back().caption, std::string("Error"));
        QCOMPARE(g.hookedPid(), 0u);
        // A path that exists but names a folder gets the same refusal.
        g.type("ProgramPath", copy.folder());  // a folder is no program file
        g.click("RunPreset");
        QCOMPARE(g.dialogs.lastText(),
                 std::string("File Not Found. Try actually setting the Program Path, dipshit."));
        QCOMPARE(g.hookedPid(), 0u);

        // The real program path launches it, and the launched process is hooked.
        g.type("ProgramPath", QString::fromStdString(copy.path()));
        g.click("RunPreset");
        const std::uint32_t pid = g.hookedPid();
        QVERIFY(pid != 0);
        // Only the two refusals were shown, so the successful launch added no message.
        QCOMPARE(g.dialogs.shown.size(), size_t{2});  // the two refusals above
        QCOMPARE(g.window->windowTitle(),
                 QStringLiteral("Trawler v1.05 - ") + QString::fromStdString(copy.name()));
        // Retried because the module name of a freshly started process may not be readable at
        // once.
        QTRY_COMPARE(memory.moduleName(static_cast<int>(pid)), copy.name());
        QCOMPARE(g.state->Hook->VerifyHook(), 1);
        std::error_code ec;
        // The launched process's working directory, read from its /proc cwd link, is the program's
        // own folder.
        QCOMPARE(QString::fromStdString(
                     std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec)),
                 copy.folder());
        // The preset is not changed by a launch.
        QCOMPARE(FieldText(g.state->Settings.CurrPreset.ProcessName), copy.name());
    }

    void windowsProgramsRunUnderWine() {
        FakeProcessMemory memory;
        Gui g(memory);
        // An empty folder used as the program search path, so at first no runner for Windows
        // programs is found.
        QTemporaryDir bin;
        const QString exe = g.dir.filePath("Project64.exe");
        // A file with an .exe name whose content begins as a Windows executable does.
        std::ofstream(exe.toStdString()) << "MZ";
        g.type("ProgramPath", exe);

        // Only this folder is searched for the runner, so the result does not depend on what the
        // machine has installed.
        g.tab()->setProgramSearchPath(bin.path().toStdString());
        g.click("RunPreset");
        QCOMPARE(g.dialogs.lastText(),
                 std::string("Cannot start Project64.exe: it is a Windows program and wine is not "
                             "installed. Install wine (apt-get install wine) to run it. "
                             "(LaunchAndHook)"));
        // The refusal launched nothing and hooked nothing.
        QVERIFY(memory.Launched.empty());
        QCOMPARE(g.hookedPid(), 0u);

        const QString wine = bin.filePath("wine");
        // A script with the runner's name placed in the search folder. It is made executable for
        // its owner only, which is enough for this test.
        std::ofstream(wine.toStdString()) << "#!/bin/sh\n";
        QFile::setPermissions(wine, QFile::ReadOwner | QFile::ExeOwner);
        g.click("RunPreset");
        // The next run launches the runner with the .exe path as its only argument, in the .exe's
        // folder; the title names the .exe.
        QCOMPARE(memory.Launched.size(), size_t{1});
        QCOMPARE(memory.Launched[0].Program, wine.toStdString());
        QCOMPARE(memory.Launched[0].Arguments, std::vector<std::string>{exe.toStdString()});
        QCOMPARE(memory.Launched[0].Folder, g.dir.path().toStdString());
        QCOMPARE(g.window->windowTitle(), QStringLiteral("Trawler v1.05 - Project64.exe"));
        g.state->Hook->HookedProcess.hThread = 0;  // nothing real to stop
    }

    void refusedAndVanishedProcessesHookNothing() {
        FakeProcessMemory memory;
        // A read of process 500 fails with EPERM, as with another user's process.
        memory.addProcess(500, "locked").AccessError = EPERM;
        // Alive at first, so it is listed; it is ended below.
        memory.addProcess(501, "gone");
        Gui g(memory);
        // Listed and marked, so the user sees why it cannot be hooked.
        auto* processes = g.get<QTableWidget>("ProcessList");
        // Matched by exact name, so exactly one row must hold "locked".
        const QList<QTableWidgetItem*> locked =
            processes->findItems(QStringLiteral("locked"), Qt::MatchExactly);
        QCOMPARE(locked.size(), 1);
        // The path column explains in advance why this row cannot be hooked.
        QCOMPARE(processes->item(locked[0]->row(), ProcessPicker::COL_PATH)->text(),
                 QStringLiteral("(cannot read: another user's or a protected process)"));
        g.clickProcess(500);
        // A click on the refused row shows the privilege message, hooks nothing and opens the
        // permission panel.
        QCOMPARE(g.dialogs.lastText(), std::string("Cannot get required privilege"));
        QCOMPARE(g.hookedPid(), 0u);
        QVERIFY(g.get<PermissionPanel>("PermissionDoctor")->isVisible());

        memory.Processes[501].Alive = false;  // ends after it was listed
        g.clickProcess(501);
        QCOMPARE(g.dialogs.lastText(),
                 std::string("Process 501 is not running any more, so nothing was hooked. Pick it "
                             "again from the refreshed list. (InitHook)"));
        QCOMPARE(g.hookedPid(), 0u);
        QCOMPARE(g.window->windowTitle(), QStringLiteral("Trawler v1.05"));
        QCOMPARE(g.get<QLabel>("HookState")->text(), QStringLiteral("Not hooked"));
        // The refusal's findings were about process 500, not this attempt.
        QVERIFY(!g.get<PermissionPanel>("PermissionDoctor")->isVisible());

        // An empty part of the list hooks nothing: just below the last row, since the refusal
        // put the permission panel over the list's lower part.
        auto* list = g.get<QTableWidget>("ProcessList");
        // Counted so the click below is shown to add no message.
        const size_t messages = g.dialogs.shown.size();
        const QRect last = list->visualItemRect(list->item(list->rowCount() - 1, 0));
        // Checks that the spot is truly empty before clicking it, so the test cannot pass by
        // hitting a row.
        QCOMPARE(list->itemAt(QPoint(5, last.bottom() + 5)), nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, last.bottom() + 5));
        // The blank click showed nothing and hooked nothing.
        QCOMPARE(g.dialogs.shown.size(), messages);
        QCOMPARE(g.hookedPid(), 0u);
    }

    void onlyTheLeftButtonHooksAProcess() {
        FakeProcessMemory memory;
        memory.addProcess(600, "first");
        memory.addProcess(601, "second");
        Gui g(memory);
        // Right and middle clicks on a row are ignored for hooking.
        g.clickProcess(600, Qt::RightButton);
        g.clickProcess(600, Qt::MiddleButton);
        QCOMPARE(g.hookedPid(), 0u);
        g.clickProcess(600);
        QCOMPARE(g.hookedPid(), 600u);
        g.clickProcess(601, Qt::RightButton);  // e.g. for a menu: the hook stays
        QCOMPARE(g.hookedPid(), 600u);
    }

    void aPresetOfAnotherHookTypeChecksNeitherButton() {
        FakeProcessMemory memory;
        Gui g(memory);
        QVERIFY(g.get<QRadioButton>("HookProcess")->isChecked());
        // Zero is neither HOOK_PROCESS nor HOOK_FILE; it is set directly and then shown again
        // through ShowPreset.
        g.state->Settings.CurrPreset.HookType = 0;
        g.tab()->ShowPreset();
        QVERIFY(!g.get<QRadioButton>("HookProcess")->isChecked());
        QVERIFY(!g.get<QRadioButton>("HookFile")->isChecked());
        g.window->tabs()->setCurrentIndex(1);  // leaving the page stores its controls
        // Leaving the page keeps the unknown type instead of forcing it to one of the two buttons.
        QCOMPARE(g.state->Settings.CurrPreset.HookType, 0u);
        g.window->tabs()->setCurrentIndex(0);
        // Once a button is clicked, leaving the page stores its type.
        g.click("HookFile");
        g.window->tabs()->setCurrentIndex(1);
        QCOMPARE(g.state->Settings.CurrPreset.HookType, std::uint32_t{HOOK_FILE});
    }

    void refusedHooksShowWhyUntilAHookSucceeds() {
        // Each path is one way of meeting a refused process: it names the refused id, says whether
        // a privilege box is expected, and gives the steps that cause the refusal.
        struct Path {
            const char* name;
            std::uint32_t pid;
            bool message;  // a launch hooks without asking, so it has no privilege message
            std::function<void(Gui&, FakeProcessMemory&)> refuse;
        };
        const std::vector<Path> paths = {
            {"a click on the process", 500, true,
             [](Gui& g, FakeProcessMemory&) { g.clickProcess(500); }},
            {"choosing its preset", 500, true,
             [](Gui& g, FakeProcessMemory&) {
                 // Choosing the preset hooks by its process name, which finds process 500 and is
                 // refused.
                 QVERIFY(g.choose("Presets", QStringLiteral("Locked")));
             }},
            {"Auto Find EXE", 501, true,
             [](Gui& g, FakeProcessMemory& memory) {
                 // The Late preset has no running process at first, so the polling starts empty.
                 QVERIFY(g.choose("Presets", QStringLiteral("Late")));
                 QVERIFY(g.choose("AutoFindExe", QStringLiteral("100ms")));
                 // The process appears refused while the polling runs; the test waits until the
                 // panel shows.
                 memory.addProcess(501, "late").AccessError = EPERM;
                 QTRY_VERIFY(g.get<PermissionPanel>("PermissionDoctor")->isVisible());
             }},
            {"Launch + Hook", 501, false,
             [](Gui& g, FakeProcessMemory& memory) {
                 // Every launched process is refused on read. A script stands in as the program
                 // the file dialog answers for Launch + Hook.
                 memory.LaunchedAccessError = EPERM;
                 const QString program = g.dir.filePath("setuid-emu");
                 std::ofstream(program.toStdString()) << "#!/bin/sh\n";
                 g.dialogs.files.push_back(program.toStdString());
                 g.click("LaunchHook");
                 g.state->Hook->HookedProcess.hThread = 0;  // nothing real to stop
             }},
        };
        // Each path gets fresh memory, a fresh fixture and a fresh fake /proc tree, so the panel
        // starts hidden every time.
        for (const Path& path : paths) {
            qInfo("path: %s", path.name);
            FakeProcessMemory memory;
            // Process 500 is refused but mapped at the preset's RAM, so once access is allowed the
            // closing click hooks it.
            memory.addProcess(500, "locked").AccessError = EPERM;
            memory.map(500, 0x10000000, 0x800000);  // the preset's RAM
            Gui g(memory, [](AppState& s) {
                // The arrow keys choose every preset on the way: "Late" comes first.
                s.Settings.Presets[16] = PracticePreset("late", "Late");
                s.Settings.Presets[17] = PracticePreset("locked", "Locked");
            });
            QTemporaryDir root;
            // The permission panel reads process details from this fake /proc tree under a
            // temporary root, not from the system.
            FakeProc proc(root.filePath(QStringLiteral("proc")).toStdString());
            proc.process(500, 0, 0, 1);
            proc.process(501, 0, 0, 1);
            auto* panel = g.get<PermissionPanel>("PermissionDoctor");
            panel->setSystemView(proc.view());
            // The panel starts hidden, so its showing below comes from the refusal alone.
            QVERIFY(!panel->isVisible());

            path.refuse(g, memory);
            // Failures inside the path's steps return only from the lambda, so the loop stops
            // here.
            if (QTest::currentTestFailed()) {
                return;
            }
            QVERIFY(panel->isVisible());
            // The panel shows findings and cannot be edited.
            QVERIFY(panel->isReadOnly());
            // The screenshot is saved on one path only.
            if (path.pid == 500 && path.message) {
                // To look at: the panel beside the controls it must leave usable.
                SaveGrab(g.tab(), "hook_refused.png");
            }
            const QString pid = QString::number(path.pid);
            const QString text = panel->toPlainText();
            // The panel names the refused process and lists each problem with its fix; the whole
            // text is printed on failure.
            QVERIFY2(text.startsWith(QStringLiteral("Why process %1 cannot be read:\n").arg(pid)),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("[PROBLEM] Same user: Process %1 runs as user 0, "
                                                  "Trawler as user 1000.\n          Fix: Start the "
                                                  "emulator as the user who runs Trawler (not with "
                                                  "sudo), or start Trawler as root: sudo "
                                                  "/opt/trawler/trawler\n")
                                       .arg(pid)),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("[PROBLEM] CAP_SYS_PTRACE: Trawler lacks")),
                     qPrintable(text));
            // Paths that ask the system show the privilege box and stay unhooked. A launch hooks
            // without asking, so it shows no box and keeps the refused process hooked.
            if (path.message) {
                QCOMPARE(g.dialogs.lastText(), std::string("Cannot get required privilege"));
                QCOMPARE(g.hookedPid(), 0u);
            } else {
                QVERIFY(g.dialogs.shown.empty());
                QCOMPARE(g.hookedPid(), path.pid);
            }

            // A hook that works puts the panel away.
            memory.Processes[500].AccessError = 0;
            // Refresh relists the now readable process; the click hooks it, and that successful
            // hook hides the panel.
            g.click("Refresh");
            g.clickProcess(500);
            QCOMPARE(g.hookedPid(), 500u);
            QVERIFY(!panel->isVisible());
        }
    }

    void programFilesArePickedAndStarted() {
        FakeProcessMemory memory;
        Gui g(memory);
        QVERIFY(g.choose("Presets", g.presetNames()[1]));
        g.dialogs.files.push_back("/emu/n64/Project64.exe");
        // The chosen file becomes the Program Path, and its file name becomes the Process Name.
        g.click("SetPath");
        QCOMPARE(g.get<QLineEdit>("ProgramPath")->text(), QStringLiteral("/emu/n64/Project64.exe"));
        QCOMPARE(g.get<QLineEdit>("ProcessName")->text(), QStringLiteral("Project64.exe"));
        // A 301-character path is refused; the message names the 259-character limit, and the
        // earlier path stays.
        g.dialogs.files.push_back("/" + std::string(300, 'p'));
        g.click("SetPath");
        QVERIFY(g.dialogs.lastText().rfind("That path is longer than the 259 characters", 0) == 0);
        QCOMPARE(g.get<QLineEdit>("ProgramPath")->text(), QStringLiteral("/emu/n64/Project64.exe"));

        // A cancelled dialog or a file that is not there starts nothing.
        g.click("LaunchHook");
        // With no answer queued the call above acts as a cancelled dialog. This answer names a
        // file that does not exist; neither one launches anything.
        g.dialogs.files.push_back("/no/such/emulator");
        g.click("LaunchHook");
        QVERIFY(memory.Launched.empty());

        // A real script in the temporary folder is launched from that folder.
        const QString program = g.dir.filePath("mupen64");
        std::ofstream(program.toStdString()) << "#!/bin/sh\n";
        g.dialogs.files.push_back(program.toStdString());
        g.click("LaunchHook");
        QCOMPARE(memory.Launched.size(), size_t{1});
        QCOMPARE(memory.Launched[0].Program, program.toStdString());
        QCOMPARE(memory.Launched[0].Folder, g.dir.path().toStdString());
        QCOMPARE(g.window->windowTitle(), QStringLiteral("Trawler v1.05 - mupen64"));
        // A launch does not rename the preset's process: the title shows the launched file, while
        // the Process Name keeps the preset's value.
        QCOMPARE(g.get<QLineEdit>("ProcessName")->text(), QStringLiteral("Project64.exe"));
        QVERIFY(g.hookedPid() != 0);
        // VerifyHook gives 0 because the hooked program is not the executable the preset names.
        QCOMPARE(g.state->Hook->VerifyHook(), 0);  // not the preset's executable
        g.state->Hook->HookedProcess.hThread = 0;  // nothing real to stop
    }

    void thePresetHooksTheFirstOfTwoProcesses() {
        FakeProcessMemory memory;
        // Two names that differ only in case, so the preset's "EMU.BIN" matches both.
        memory.addProcess(600, "Emu.bin");
        memory.addProcess(601, "emu.bin");
        // Only the first process is mapped at the preset's RAM.
        memory.map(600, 0x10000000, 0x800000);  // the preset's RAM
        Gui g(memory,
              [](AppState& s) { s.Settings.Presets[16] = PracticePreset("EMU.BIN", "Emu"); });
        QVERIFY(g.choose("Presets", QStringLiteral("Emu")));
        QCOMPARE(g.hookedPid(), 600u);
        // The name lookup ignores case and returns the first match, 600.
        QCOMPARE(g.picker()->SearchProcList("emu.BIN"), 600u);
        // A bare "emu" matches no process: the lookup needs the whole name, not a prefix.
        QCOMPARE(g.picker()->SearchProcList("emu"), 0u);
    }

    // The user's pick among processes of one name holds: adding the preset, or choosing it
    // again, hooks the picked process, not the first of the name.
    void aPickedProcessStaysHookedByName() {
        FakeProcessMemory memory;
        // Two processes of one name, both mapped, so either one can be hooked.
        for (const int pid : {600, 601}) {
            memory.addProcess(pid, "emu.bin");
            memory.map(pid, 0x10000000, 0x800000);  // the preset's RAM
        }
        Gui g(memory,
              [](AppState& s) { s.Settings.Presets[16] = PracticePreset("emu.bin", "Emu"); });
        QVERIFY(g.choose("Presets", QStringLiteral("Emu")));
        // With no pick yet, the preset hooks the first process of its name.
        QCOMPARE(g.hookedPid(), 600u);
        // The user's click picks 601, and that pick is kept across the steps below.
        g.clickProcess(601);
        QCOMPARE(g.hookedPid(), 601u);
        g.type("PresetName", QStringLiteral("Emu 2"));
        // Adding a preset from the working one keeps the picked process hooked.
        g.click("AddPreset");
        QCOMPARE(g.hookedPid(), 601u);
        // The status line names both ids and which of them is hooked.
        QCOMPARE(g.get<QLabel>("HookState")->text(),
                 QStringLiteral("Hooked: emu.bin (process 601)\n2 processes named emu.bin (600, "
                                "601): hooked 601; pick a row to choose"));
        // Choosing the original preset again still hooks the pick, not the first of the name.
        QVERIFY(g.choose("Presets", QStringLiteral("Emu")));
        QCOMPARE(g.hookedPid(), 601u);
        // Once it is gone, the first of the name again.
        memory.Processes[601].Alive = false;
        // After 601 ends, Refresh relists, and a preset of that name falls back to the first
        // process, 600.
        g.click("Refresh");
        QVERIFY(g.choose("Presets", QStringLiteral("Emu 2")));
        QCOMPARE(g.hookedPid(), 600u);
        // No message was shown in any step; a failure prints the last one.
        QVERIFY2(g.dialogs.shown.empty(), g.dialogs.lastText().c_str());
    }

    // Auto Find EXE meets a process it may not read: one message, the polling stops and the
    // box says "Off", and the line under the list says why.
    void autoFindStopsAtARefusedHook() {
        // The Late preset has no process at first, so polling starts empty.
        FakeProcessMemory memory;
        Gui g(memory, [](AppState& s) { s.Settings.Presets[16] = PracticePreset("late", "Late"); });
        QVERIFY(g.choose("Presets", QStringLiteral("Late")));
        QVERIFY(g.choose("AutoFindExe", QStringLiteral("100ms")));
        memory.addProcess(501, "late").AccessError = EPERM;
        // Waits for the refusal's one message once process 501 appears refused.
        QTRY_COMPARE(g.dialogs.shown.size(), size_t{1});
        QCOMPARE(g.dialogs.lastText(), std::string("Cannot get required privilege"));
        // The refusal stops the polling and sets the box back to Off.
        QCOMPARE(g.get<QComboBox>("AutoFindExe")->currentText(), QStringLiteral("Off"));
        QCOMPARE(g.get<QLabel>("HookState")->text(),
                 QStringLiteral("Not hooked: late (process 501) was refused, so Auto Find EXE "
                                "stopped. Fix what the box below says, then pick the process or "
                                "choose Auto Find EXE again."));
        // About four 100 ms intervals pass; a second box would mean the polling still ran.
        QTest::qWait(450);  // several intervals: no second box
        QCOMPARE(g.dialogs.shown.size(), size_t{1});
        QCOMPARE(g.hookedPid(), 0u);
        // Once it may be read, choosing the interval again hooks it.
        memory.Processes[501].AccessError = 0;
        // Process 501 is now readable and mapped where the preset's RAM lies.
        memory.map(501, 0x10000000, 0x800000);
        // Choosing the interval again restarts the polling, which hooks 501 without a new message.
        QVERIFY(g.choose("AutoFindExe", QStringLiteral("100ms")));
        QTRY_COMPARE(g.hookedPid(), 501u);
        QCOMPARE(g.dialogs.shown.size(), size_t{1});
    }

    // The filter box narrows the list by name or id, ignoring case.
    // Sizes carry their unit; a wider window widens the names as well as the paths.
    void processColumnsUseTheWidth() {
        FakeProcessMemory memory;
        memory.addProcess(700, "alpha");
        Gui g(memory);
        // Waits for the window to be exposed, so column widths come from a real layout.
        QVERIFY(QTest::qWaitForWindowExposed(g.window.get()));
        auto* list = g.get<QTableWidget>("ProcessList");
        // Sizes are shown in MiB with two decimals.
        QCOMPARE(list->item(0, ProcessPicker::COL_SIZE)->text(), QStringLiteral("0.00 MiB"));
        const int name = list->columnWidth(ProcessPicker::COL_NAME);
        const int path = list->columnWidth(ProcessPicker::COL_PATH);
        // Widens the window well past its first size.
        g.window->resize(1600, 900);
        // Retried because the columns widen only after the resize has been laid out.
        QTRY_VERIFY(list->columnWidth(ProcessPicker::COL_PATH) > path);
        // The name column gains more than 100 pixels, so the extra width is not all given to the
        // path column.
        QVERIFY2(list->columnWidth(ProcessPicker::COL_NAME) > name + 100,
                 qPrintable(QString::number(list->columnWidth(ProcessPicker::COL_NAME))));
    }

    // The processes a preset is for come first, in bold; a process that starts later shows up
    // while the page is on show, without Refresh, and the selected row stays selected.
    void presetProcessesFirstAndListedAgain() {
        FakeProcessMemory memory;
        memory.addProcess(700, "bash");
        memory.addProcess(701, "make");
        // Slot 3's process name is set to "make", so that process counts as one a preset is for.
        Gui g(memory,
              [](AppState& s) { (void)SetFieldText(s.Settings.Presets[3].ProcessName, "make"); });
        auto* list = g.get<QTableWidget>("ProcessList");
        // "make" is listed first and in bold, ahead of the earlier "bash".
        QCOMPARE(g.shownProcesses(), (QStringList{"make", "bash"}));
        QVERIFY(list->item(0, ProcessPicker::COL_NAME)->font().bold());
        QVERIFY(!list->item(1, ProcessPicker::COL_NAME)->font().bold());
        list->setCurrentCell(1, ProcessPicker::COL_NAME);  // bash, picked by keyboard
        // A process that starts while the page is showing, with no Refresh clicked.
        memory.addProcess(702, "newgame");
        // Allows up to 20 s for the list to be rebuilt on its own.
        QTRY_COMPARE_WITH_TIMEOUT(g.shownProcesses(), (QStringList{"make", "bash", "newgame"}),
                                  20000);
        // The keyboard selection stays on "bash" after the list is rebuilt.
        QCOMPARE(list->item(list->currentRow(), ProcessPicker::COL_NAME)->text(),
                 QStringLiteral("bash"));
        // Rebuilding the list hooks nothing.
        QCOMPARE(g.hookedPid(), 0u);
    }

    void processFilterNarrowsTheList() {
        FakeProcessMemory memory;
        memory.addProcess(700, "alpha");
        memory.addProcess(701, "beta");
        Gui g(memory);
        QCOMPARE(g.shownProcesses(), (QStringList{"alpha", "beta"}));
        // Each filter and the names it must leave: a name in other case, an id, a text matching
        // nothing, and an empty filter showing all.
        const std::pair<const char*, QStringList> filters[] = {
            {"ALP", {"alpha"}}, {"701", {"beta"}}, {"zzz", {}}, {"", {"alpha", "beta"}}};
        // Each typed filter replaces the last one, so the empty filter at the end restores both
        // rows.
        for (const auto& [text, expected] : filters) {
            g.type("ProcessFilter", QString::fromLatin1(text));
            QCOMPARE(g.shownProcesses(), expected);
        }
    }

    // Kernel threads have no executable to hook: listed only when "Show all" is ticked, and the
    // filter narrows them as it does the others. Another user's process is always listed.
    void showAllAddsProcessesWithoutAnExecutable() {
        FakeProcessMemory memory;
        // An empty path marks a process with no executable.
        memory.addProcess(2, "kthreadd").Path.clear();
        memory.addProcess(710, "alpha");
        // A refused process has a path, so it is listed even with Show all unticked.
        memory.addProcess(711, "locked").AccessError = EPERM;
        memory.addProcess(712, "kworker/0:1").Path.clear();
        Gui g(memory);
        auto* showAll = g.get<QCheckBox>("ShowAllProcesses");
        QVERIFY(!showAll->isChecked());
        // With Show all unticked, both processes that have no executable are hidden.
        QCOMPARE(g.shownProcesses(), (QStringList{"alpha", "locked"}));
        g.click("ShowAllProcesses");
        QVERIFY(showAll->isChecked());
        QCOMPARE(g.shownProcesses(), (QStringList{"kthreadd", "alpha", "locked", "kworker/0:1"}));
        auto* list = g.get<QTableWidget>("ProcessList");
        // The first row is a process with no executable; its path column says so.
        QCOMPARE(list->item(0, ProcessPicker::COL_PATH)->text(), QStringLiteral("(no executable)"));

        // Each step gives a filter text, whether Show all should be ticked, and the rows it must
        // leave.
        const std::tuple<const char*, bool, QStringList> steps[] = {
            {"ER", true, {"locked", "kworker/0:1"}},  // "another user's" in the path column
            {"712", true, {"kworker/0:1"}},          {"712", false, {}}, {"ER", false, {"locked"}},
            {"", false, {"alpha", "locked"}},
        };
        // The filter is typed before Show all is toggled, so each step checks both together.
        for (const auto& [filter, all, expected] : steps) {
            g.type("ProcessFilter", QString::fromLatin1(filter));
            if (showAll->isChecked() != all) {
                g.click("ShowAllProcesses");
            }
            QCOMPARE(g.shownProcesses(), expected);
        }
        // A refresh keeps the choice.
        g.click("ShowAllProcesses");
        // Show all was ticked again just above; a Refresh keeps that choice.
        g.click("Refresh");
        QCOMPARE(g.shownProcesses(), (QStringList{"kthreadd", "alpha", "locked", "kworker/0:1"}));
    }

    // Two games of one name, as when another user plays too: the first is hooked as before, but
    // the status line names both, and a click picks the other.
    void twoPracticeTargetsOfOneNameAreBothNamed() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess first(copy);
        // Two copies of the practice program running at once, so both have the same name.
        PracticeProcess second(copy);
        QVERIFY(first.ready() && second.ready());
        LinuxProcessMemory memory;
        Gui g(memory, [&](AppState& s) {
            s.Settings.Presets[16] = PracticePreset(copy.name(), "Practice");
        });
        QVERIFY(g.choose("Presets", QStringLiteral("Practice")));
        // The preset hooks the lower id; the status line lists both in that order.
        const std::uint32_t low = std::min(first.pid(), second.pid());
        const std::uint32_t high = std::max(first.pid(), second.pid());
        QCOMPARE(g.hookedPid(), low);
        const QString name = QString::fromStdString(copy.name());
        QCOMPARE(g.get<QLabel>("HookState")->text(),
                 QStringLiteral("Hooked: %1 (process %2)\n2 processes named %1 (%2, %3): hooked "
                                "%2; pick a row to choose")
                     .arg(name)
                     .arg(low)
                     .arg(high));
        // Clicking the other row hooks it, and the status line then drops its list of both
        // processes.
        g.clickProcess(high);
        QCOMPARE(g.hookedPid(), high);
        QCOMPARE(g.get<QLabel>("HookState")->text(),
                 QStringLiteral("Hooked: %1 (process %2)").arg(name).arg(high));
    }

    // The game ends while hooked: within a tick the title and the status line say so, and the
    // active codes that stop with it say why.
    void aTargetThatEndsIsShownAsEnded() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        // Held by pointer so the process can be ended partway through the test.
        auto target = std::make_unique<PracticeProcess>(copy);
        QVERIFY(target->ready());
        LinuxProcessMemory memory;
        Gui g(memory, [&](AppState& s) {
            s.Settings.Presets[16] = PracticePreset(copy.name(), "Practice");
        });
        QVERIFY(g.choose("Presets", QStringLiteral("Practice")));
        const std::uint32_t pid = target->pid();
        QCOMPARE(g.hookedPid(), pid);
        // Page 2 holds the active codes; a code is added there while the practice process is
        // hooked.
        auto* results = g.window->page(2);
        // The code writes 9 at console address 1000, which the practice process reports as its
        // "lives" value.
        TypeInto(FindControl<QLineEdit>(results, "CodeAddress"), QStringLiteral("1000"));
        TypeInto(FindControl<QLineEdit>(results, "CodeValue"), QStringLiteral("9"));
        QTest::mouseClick(FindControl<QPushButton>(results, "Add"), Qt::LeftButton);
        auto* codes = FindControl<QTableWidget>(results, "ActiveCodes");
        QCOMPARE(codes->rowCount(), 1);
        QCOMPARE(codes->item(0, 0)->checkState(), Qt::Checked);
        // Retried until the active code has written the value into the practice process.
        QTRY_COMPARE(target->value("lives"), 9ull);

        // Ends the hooked process.
        target.reset();
        const QString name = QString::fromStdString(copy.name());
        // Within 1.5 s the title says the process ended; the hook is cleared and the status line
        // names the process.
        QTRY_COMPARE_WITH_TIMEOUT(g.window->windowTitle(),
                                  QStringLiteral("Trawler v1.05 - %1 ended, not hooked").arg(name),
                                  1500);
        QCOMPARE(g.hookedPid(), 0u);
        QCOMPARE(g.get<QLabel>("HookState")->text(),
                 QStringLiteral("Not hooked: %1 (process %2) ended. Start it again, or pick "
                                "another process.")
                     .arg(name)
                     .arg(pid));
        auto* note = FindControl<QLabel>(results, "ActiveCodesNote");
        // The code that was on is unticked, and a note says it stopped because the process ended.
        QTRY_COMPARE(codes->item(0, 0)->checkState(), Qt::Unchecked);
        QVERIFY(note->text().startsWith(
            QStringLiteral("Active codes stopped: the hooked process ended")));
    }

    void eventsFromAWorkerReachTheWindow() {
        FakeProcessMemory memory;
        Gui g(memory);
        // The event is raised on a thread other than the window's, which is how a hook found in
        // the background reports.
        std::thread worker(
            [&] { g.state->Events.hookChanged("Trawler v1.05 - far.exe", "far.exe"); });
        worker.join();
        // Right after the thread ends the title is still old: the event is queued for the window's
        // thread, not run at once.
        QCOMPARE(g.window->windowTitle(), QStringLiteral("Trawler v1.05"));  // queued, not yet
        // Retrying runs the event loop, which delivers the queued event to the title and the
        // process name edit.
        QTRY_COMPARE(g.window->windowTitle(), QStringLiteral("Trawler v1.05 - far.exe"));
        QCOMPARE(g.get<QLineEdit>("ProcessName")->text(), QStringLiteral("far.exe"));

        // The DS RAM search changed the working preset: the page shows it again.
        g.state->Settings.CurrPreset.RamStart = 0x02345678;
        // presetChanged from another thread makes the page show the working preset again, once the
        // event loop runs.
        std::thread search([&] { g.state->Events.presetChanged(); });
        search.join();
        // The changed start shows as eight hex digits: 0x02345678 becomes "02345678".
        QTRY_COMPARE(g.get<QLineEdit>("RamStart")->text(), QStringLiteral("02345678"));
    }

    // A fresh start's emulator presets show their location; hooking a process that has not
    // loaded what the location needs says so and hooks nothing.
    void builtInEmulatorPresetShowsItsPathAndChecksTheProcess() {
        FakeProcessMemory memory;
        memory.addProcess(600, "mgba").Path = "/usr/games/mgba";
        // Fills the extension presets, so the built-in emulator presets carry their pointer-path
        // locations.
        Gui g(memory, [](AppState& s) { FillDefaultExts(s.SettingsExt.Presets); });
        // This built-in preset's RAM start is a pointer path, shown in the path box with its size.
        QVERIFY(g.choose("Presets", QStringLiteral("mGBA 0.10.1 Debian 12 (WRAM/0200)")));
        QCOMPARE(g.get<QComboBox>("RamStartType")->currentText(), QStringLiteral("Pointer Path"));
        QCOMPARE(g.get<QLineEdit>("RamPath")->text(),
                 QStringLiteral("[[[[ld-linux-x86-64.so.2+0x32A58]-0x4B8]+0x8]+0x28]+0x0"));
        // The cursor sits at position 0, so the start of the long path is what shows in the box.
        QCOMPARE(g.get<QLineEdit>("RamPath")->cursorPosition(), 0);  // its start shows
        QCOMPARE(g.get<QLineEdit>("RamSize")->text(), QStringLiteral("0003FFFF"));
        // The fake process has loaded nothing the path needs, so hooking it is refused with a
        // message.
        QCOMPARE(g.hookedPid(), 0u);
        // Nor does mGBA's core lie in its memory, where the preset's locator looks next.
        const std::string said = g.dialogs.lastText();
        // The message says what the preset needed and that its core was looked for in memory too;
        // a failure prints it.
        QVERIFY2(said.find("yet, which this preset needs to find the RAM. mGBA's GBA core was "
                           "looked for") != std::string::npos,
                 said.c_str());
        QVERIFY2(said.find("none is in the process's memory. Hook it again once the game runs.") !=
                     std::string::npos,
                 said.c_str());
    }

    void moduleBasedStartTypesGoThroughTheControls() {
        FakeProcessMemory memory;
        Gui g(memory);
        // A static preset, so the path box starts disabled.
        QVERIFY(g.choose("Presets", QStringLiteral("Project64 v1.6 (Static)")));
        QVERIFY(!g.get<QLineEdit>("RamPath")->isEnabled());
        // Pointer Path enables the path box and disables the plain RAM Start.
        QVERIFY(g.choose("RamStartType", QStringLiteral("Pointer Path")));
        QVERIFY(g.get<QLineEdit>("RamPath")->isEnabled());
        QVERIFY(!g.get<QLineEdit>("RamStart")->isEnabled());
        g.type("PresetName", QStringLiteral("Core"));
        // The offsets are typed in hex without "0x"; the levels are read from the brackets.
        g.type("RamPath", QStringLiteral("[[libcore.so+4018]+10]-8"));
        g.click("AddPreset");
        QVERIFY(g.dialogs.shown.empty());
        // The location is kept as a type, a module, its offset and the further offsets: 0x4018,
        // then +0x10 and -8.
        const PresetExt expected{RAMSTART_POINTER_PATH, "libcore.so", 0x4018, {0x10, -8}};
        QCOMPARE(g.state->SettingsExt.Presets[kBuiltins], expected);
        // The base slot keeps a static type and a zero start, so the location lives only in the
        // extension.
        QCOMPARE(g.state->Settings.Presets[kBuiltins].RamStartType, std::uint32_t{RAMSTART_STATIC});
        QCOMPARE(g.state->Settings.Presets[kBuiltins].RamStart, 0u);

        // Away and back: the slot's location comes back into the box.
        QVERIFY(g.choose("Presets", QStringLiteral("Project64 v1.6 (Static)")));
        // Choosing a preset with no extension clears the working extension and empties the path
        // box.
        QVERIFY(!g.state->SettingsExt.CurrPreset.used());
        QCOMPARE(g.get<QLineEdit>("RamPath")->text(), QString());
        QVERIFY(g.choose("Presets", QStringLiteral("Core")));
        QCOMPARE(g.get<QComboBox>("RamStartType")->currentText(), QStringLiteral("Pointer Path"));
        // The path is shown again in a set form with "0x" on each offset: "+4018" becomes
        // "+0x4018" and "-8" becomes "-0x8".
        QCOMPARE(g.get<QLineEdit>("RamPath")->text(),
                 QStringLiteral("[[libcore.so+0x4018]+0x10]-0x8"));

        // A path without its pointers is not a Pointer Path: said, and nothing changes.
        g.type("RamPath", QStringLiteral("libcore.so+4018"));
        // A module plus offset with no brackets has no pointer level, so Update refuses it and the
        // stored extension stays.
        g.click("UpdatePreset");
        QCOMPARE(g.dialogs.lastText(),
                 std::string("RAM Path: a Pointer Path has at least one level: "
                             "[module+offset]+offset. The preset's RAM location was not changed. "
                             "(ReadControls)"));
        QCOMPARE(g.state->SettingsExt.Presets[kBuiltins], expected);

        // Back to a plain type: the extension goes with it.
        QVERIFY(g.choose("RamStartType", QStringLiteral("Static")));
        // Back to Static with a start typed: Update drops the slot's extension and stores the
        // plain start.
        g.type("RamStart", QStringLiteral("10000000"));
        g.click("UpdatePreset");
        QVERIFY(!g.state->SettingsExt.Presets[kBuiltins].used());
        QCOMPARE(g.state->Settings.Presets[kBuiltins].RamStart, 0x10000000u);
    }

    // The whole way a player takes with a 64-bit emulator: a value found in the whole process,
    // the paths to its RAM, a restart, the paths that last, and a preset made of one.
    void findPointerPathsAcrossARestart() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        // The practice process takes these arguments; its RAM address is read back from it below.
        auto first = std::make_unique<PracticeProcess>(copy, QStringList{"--layout", "high"});
        QVERIFY(first->ready());
        // The practice process reports where its RAM lies, and the test checks the dialog's answer
        // against that.
        const quint64 firstRam = first->value("ram");
        LinuxProcessMemory memory;
        Gui g(memory, [&](AppState& s) {
            Preset p = PracticePreset(copy.name(), "Practice");
            // A whole-process preset, which carries no game system for the dialog to use.
            p.FullProcess = 1;
            s.Settings.Presets[16] = p;
        });
        QVERIFY(g.choose("Presets", QStringLiteral("Practice")));
        QCOMPARE(g.hookedPid(), first->pid());

        // The dialog opens as a child of the hook page, so findChild finds it there.
        g.click("FindPointerPaths");
        auto* dialog = g.tab()->findChild<PointerPathsDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        auto* find = FindControl<QPushButton>(dialog, "Find");
        // Find stays disabled until both addresses and the game's system are given.
        QVERIFY(!find->isEnabled());
        // The process address is the RAM start plus 0x1000, paired below with console address
        // 1000, so the RAM start found is their difference, firstRam.
        QTest::keyClicks(FindControl<QLineEdit>(dialog, "ProcessAddress"),
                         QString::number(firstRam + 0x1000, 16));
        QTest::keyClicks(FindControl<QLineEdit>(dialog, "ConsoleAddress"), QStringLiteral("1000"));
        // A whole-process preset says nothing of the game's system: the dialog asks.
        QCOMPARE(FindControl<QLabel>(dialog, "RamStartFound")->text(),
                 QStringLiteral("(choose the game's system)"));
        // With both addresses typed but no system chosen, Find is still disabled.
        QVERIFY(!find->isEnabled());
        QVERIFY(ChooseWithKeys(FindControl<QComboBox>(dialog, "PathSystem"), QStringLiteral("PC")));
        // Choosing PC fills the RAM size from the preset's RamSize, 0x7FFFFF.
        QCOMPARE(FindControl<QLineEdit>(dialog, "PathRamSize")->text(), QStringLiteral("007FFFFF"));
        QCOMPARE(FindControl<QLabel>(dialog, "RamStartFound")->text(),
                 QString::number(firstRam, 16).toUpper());
        QTest::mouseClick(find, Qt::LeftButton);
        // Allows up to 30 s for the scan to finish with at least one path.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->scanning() && !dialog->paths().empty(), 30000);
        const std::size_t found = dialog->paths().size();

        first.reset();  // the emulator closes, and starts again somewhere else
        PracticeProcess second(copy, {"--layout", "high"});
        QVERIFY(second.ready());
        const quint64 secondRam = second.value("ram");
        // The restarted process has its RAM elsewhere, so only paths that still lead to it survive
        // the check.
        QVERIFY(secondRam != firstRam);
        // Hooks the restarted process by the preset.
        g.tab()->ShowPresetAndHook();
        QCOMPARE(g.hookedPid(), second.pid());

        // The check keeps only the paths that still reach RAM. The count cannot grow, and the
        // status names the new RAM address.
        QTest::mouseClick(FindControl<QPushButton>(dialog, "CheckAfterRestart"), Qt::LeftButton);
        QVERIFY(!dialog->paths().empty());
        QVERIFY(dialog->paths().size() <= found);
        QVERIFY2(FindControl<QLabel>(dialog, "ScanStatus")
                     ->text()
                     .contains(QString::number(secondRam, 16).toUpper()),
                 qPrintable(FindControl<QLabel>(dialog, "ScanStatus")->text()));
        auto* table = FindControl<QTableWidget>(dialog, "Paths");
        int row = 0;
        // Looks for a path that starts in the practice core library module.
        while (row < table->rowCount() &&
               !table->item(row, 0)->text().startsWith("[libtrawler-practice-core.so+")) {
            ++row;
        }
        QVERIFY(row < table->rowCount());
        table->selectRow(row);
        SaveGrab(dialog, "pointer_paths.png");
        // Make Preset writes the chosen path into the working preset's controls.
        QTest::mouseClick(FindControl<QPushButton>(dialog, "MakePreset"), Qt::LeftButton);

        QCOMPARE(g.get<QComboBox>("RamStartType")->currentText(), QStringLiteral("Pointer Path"));
        QCOMPARE(g.get<QLineEdit>("RamPath")->text(), table->item(row, 0)->text());
        // The made preset is not whole-process: it gets a pointer path, the PC system and the RAM
        // size given in the dialog.
        QVERIFY(!g.get<QCheckBox>("FullProcess")->isChecked());
        QCOMPARE(g.get<QComboBox>("GameSystem")->currentText(), QStringLiteral("PC"));
        QCOMPARE(g.state->Settings.CurrPreset.RamSize, 0x7FFFFFu);
        // Named after the process and the path: Add Preset keeps it beside the one it came from.
        const QString made =
            QString::fromStdString(copy.name()) + " " + table->item(row, 0)->text();
        // The made preset is named after the process and the path, so adding it keeps "Practice"
        // beside it.
        QCOMPARE(g.get<QLineEdit>("PresetName")->text(), made);
        g.click("AddPreset");
        QVERIFY(g.presetNames().contains(made));
        QVERIFY(g.presetNames().contains(QStringLiteral("Practice")));
        // The practice process is told to store 0x2A. A one-byte read at console address 0x1000,
        // made through the new pointer path, must return it.
        second.send("set 1000 1 2A");
        std::uint8_t lives = 0;
        QCOMPARE(g.state->Ram->ReadRAM(0x1000, &lives, 1, BYTEORDER_LITTLE), 1);
        QCOMPARE(lives, std::uint8_t{0x2A});
        dialog->close();
    }

    // A whole-process preset has no RAM Size to go by: Find asks for it before it scans.
    void findPointerPathsAsksForTheRamSizeFirst() {
        FakeProcessMemory memory;
        memory.addProcess(4300, "emu");
        // Maps 0x10000 bytes at 0x10000000, so "FFFF" below is the highest offset of that mapping.
        memory.map(4300, 0x10000000, 0x10000);
        Gui g(memory, [](AppState& s) {
            Preset p = PracticePreset("emu", "Whole");
            p.FullProcess = 1;
            // A zero size gives the dialog nothing to go by, so it shows "00000000".
            p.RamSize = 0;
            s.Settings.Presets[16] = p;
        });
        QVERIFY(g.choose("Presets", QStringLiteral("Whole")));
        QCOMPARE(g.hookedPid(), 4300u);
        g.click("FindPointerPaths");
        auto* dialog = g.tab()->findChild<PointerPathsDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        // Process address 0x10001000 with console address 1000 puts the RAM start at 0x10000000,
        // the mapping's base.
        QTest::keyClicks(FindControl<QLineEdit>(dialog, "ProcessAddress"),
                         QStringLiteral("10001000"));
        QTest::keyClicks(FindControl<QLineEdit>(dialog, "ConsoleAddress"), QStringLiteral("1000"));
        QVERIFY(ChooseWithKeys(FindControl<QComboBox>(dialog, "PathSystem"), QStringLiteral("PC")));
        auto* size = FindControl<QLineEdit>(dialog, "PathRamSize");
        QCOMPARE(size->text(), QStringLiteral("00000000"));
        QTest::mouseClick(FindControl<QPushButton>(dialog, "Find"), Qt::LeftButton);
        // The missing size stops Find before any scan starts, and exactly one message explains
        // why.
        QVERIFY(!dialog->scanning());
        QCOMPARE(g.dialogs.shown.size(), size_t{1});
        QCOMPARE(g.dialogs.lastText(),
                 std::string("Type the game's RAM Size first: its highest offset in hex, such as "
                             "7FFFFF for 8 MiB. The paths must lead to that much mapped memory, "
                             "and the preset made of one needs it. (FindPointerPaths)"));
        // Typing the size lets the same button start a scan, which ends with no further message.
        TypeInto(size, QStringLiteral("FFFF"));
        QTest::mouseClick(FindControl<QPushButton>(dialog, "Find"), Qt::LeftButton);
        QTRY_VERIFY(!dialog->scanning());
        QCOMPARE(g.dialogs.shown.size(), size_t{1});
        dialog->close();
    }

    void screenshotAtTheDefaultSize() {
        FakeProcessMemory memory;
        memory.addProcess(4242, "trawler-practice");
        Gui g(memory);
        QVERIFY(QTest::qWaitForWindowExposed(g.window.get()));
        // Saves a grab of the page at the window's default size.
        const QImage shot = SaveGrab(g.tab(), "hook_tab.png");
        QVERIFY(!shot.isNull());
        // Guards against an empty grab by asking for more than four distinct colours.
        QVERIFY2(DistinctColours(shot, 3) > 4, "the page is blank");
    }
};

// Creates the application object that widget tests need and runs each private slot of the test
// class.
QTEST_MAIN(HookTabTest)
#include "hook_tab_test.moc"
