// The "Memory Editor" page, clicked and typed into, over the practice target and a fake process.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QWheelEvent>
#include <QtTest>
#include <cstring>
#include <filesystem>

#include "core/base/fixed_text.h"
#include "core/hook/ram_address.h"
#include "core/platform/fake_process_memory.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/preset_store.h"
#include "core/settings/settings_file.h"
#include "gui/app_state.h"
#include "gui/memedit/tab_memedit.h"
#include "gui/widgets/combo_menu.h"
#include "page_helpers.h"
#include "practice_process.h"

namespace {

// Drives the memory editor tab with real mouse, keyboard and wheel events, then checks what its
// table shows and what reaches process memory. Page builds an AppState over temporary settings,
// scripted dialogs and a chosen ProcessMemory, and opens a hook session. The tab itself is made
// only by open(), so a test can change settings or the preset first. PracticePage hooks a launched
// practice target through an imported preset; N64Page hooks an 8 MiB fake mapping. Each slot
// builds its own page, acts as a user would, and checks cells, CurrMemAddress, the refresh timer,
// the target's named values and the recorded dialogs. Hex8 renders a value as upper-case hex,
// zero-padded to at least eight digits, to match a cell.
QString Hex8(quint64 v) {
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

// The page on its own settings and dialogs, over the process layer a test chooses.
struct Page {
    // Holds the settings file and the searches folder, so no test reads or writes the user's real
    // settings.
    QTemporaryDir dir;
    // Records each message in `shown` and answers file prompts from the `files` queue, which is
    // how the tests check for errors and script the dump's file choice.
    ScriptedDialogs dialogs;
    std::unique_ptr<AppState> state = AppState::Create();
    std::unique_ptr<MemoryEditorTab> tab;

    // Points INIFile into the temporary folder and loads settings from there before the hook
    // session opens, so the session starts from default settings.
    explicit Page(ProcessMemory& memory) {
        const std::string folder = dir.path().toStdString();
        state->INIFile = folder + "/Trw.cfg";
        LoadSettings(state->Settings, state->Defaults, {state->INIFile, folder + "/Searches/"});
        state->OpenHookSession(memory, dialogs);
    }
    // Settings changed between construction and this call, such as the refresh rate, byteswap flag
    // or RamSize, are read when the tab is built. The wait for exposure lets later clicks land on
    // widgets that are really on screen.
    void open() {
        tab = std::make_unique<MemoryEditorTab>(*state, dialogs);
        // The size hint gives the table a definite height before it is shown, and that height sets
        // how many rows it holds.
        tab->resize(tab->sizeHint());
        tab->show();
        QVERIFY(QTest::qWaitForWindowExposed(tab.get()));
    }
    Preset& preset() { return state->Settings.CurrPreset; }
    // The hooked process carries only the pid, narrowed to 32 bits, with its other fields zero.
    // InitHook must return 0 and VerifyHook 1, or the test stops here.
    void hook(int pid) {
        state->Hook->HookedProcess = {0, 0, static_cast<std::uint32_t>(pid), 0};
        QCOMPARE(state->Hook->InitHook(), 0);
        QCOMPARE(state->Hook->VerifyHook(), 1);
    }
    // Both widgets are found by object name, so renaming either object in the tab breaks every
    // test that uses them.
    QTableWidget* list() const { return tab->findChild<QTableWidget*>(QStringLiteral("MemData")); }
    QLineEdit* editor() const { return tab->findChild<QLineEdit*>(QStringLiteral("MemEditBox")); }
    // An empty cell yields an empty string rather than a null dereference, so a wrong row count
    // fails a comparison instead of crashing.
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = list()->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
    // The point is in viewport coordinates, which is what mouse events sent to the table's
    // viewport expect.
    QPoint cellCenter(int row, int column) const {
        return list()->visualRect(list()->model()->index(row, column)).center();
    }
    // Picks a menu item as the user does: a click on the header item, then on the item, through
    // "Refresh Rate" for the rates.
    void choose(int id) {
        auto* bar = tab->findChild<HeaderMenuBar*>(QStringLiteral("MemEditMenuBar"));
        const int index = id == MemoryEditorTab::ID_SAVE_DUMP ? 0 : 1;
        QMenu* menu = bar->menu(index);
        QAction* item = MenuItem(menu, id);
        QVERIFY(item != nullptr);
        ClickMenuBar(bar, index);
        QTRY_VERIFY(menu->isVisible());
        if (!menu->actions().contains(item)) {
            QAction* rates = menu->actions().at(0);
            QCOMPARE(ShownText(rates->text()), QStringLiteral("Refresh Rate"));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(rates).center());
            menu = rates->menu();
            QTRY_VERIFY(menu->isVisible());
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QTRY_VERIFY(!bar->menu(index)->isVisible());
    }
    // Keys go straight to the table, not to whatever widget has focus, so the table's own
    // navigation handles them.
    void key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(list(), static_cast<Qt::Key>(key), modifiers);
    }
    // The wheel event lands on cell (0,1) and is delivered synchronously, so the view has already
    // moved when this returns. One step is a vertical angle delta of 120; the tests send -120 for
    // a turn toward the user, which moves to higher addresses.
    void wheel(int delta, Qt::KeyboardModifiers modifiers = {}) {
        const QPoint at = cellCenter(0, 1);
        QWheelEvent event(at, list()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list()->viewport(), &event);
    }
    // Opens the in-place editor on a cell the way a user does: a click, then a double click.
    void editCell(int row, int column) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCenter(row, column));
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cellCenter(row, column));
    }
    // Select-all makes the typed text replace the whole cell. Return commits; callers also pass
    // Escape to drop the edit or Tab to commit and move on.
    void type(const QString& text, int end = Qt::Key_Return) {
        editor()->selectAll();
        QTest::keyClicks(editor(), text);
        QTest::keyClick(editor(), static_cast<Qt::Key>(end));
    }
    // The first row shows CurrMemAddress, and every row the one after it.
    void checkInStep() {
        const std::uint32_t mask = GetSystemAddressMask(preset().GameSystem, 4);
        QVERIFY(list()->rowCount() > 0);
        for (int row = 0; row < list()->rowCount(); ++row) {
            QCOMPARE(cell(row, 0), Hex8(mask | (tab->CurrMemAddress + 16u * row)));
        }
    }
};

// The practice target, paused, hooked by the page through its shipped preset.
struct PracticePage : Page {
    // Declared before the copy and the target, and handed to Page as the layer the hook session
    // reads through.
    LinuxProcessMemory memory;
    // The copy's name becomes the preset's process name, so the hook finds this launched copy.
    PracticeCopy copy;
    PracticeProcess target;

    // Launches the target with the given layout and 65536 bytes of RAM, imports the named preset
    // from TRAWLER_PRESET_FOLDER, then hooks the pid and opens the tab. A nonzero fullProcess
    // makes the page read the whole process instead of only the RAM.
    explicit PracticePage(const char* layout = "le", const char* presetFile = "practice-le.preset",
                          std::uint32_t fullProcess = 0)
        : Page(memory),
          target(copy, {QStringLiteral("--layout"), QString::fromLatin1(layout),
                        QStringLiteral("--ram-size"), QStringLiteral("65536")}) {
        QVERIFY(copy.ok() && target.ready());
        QCOMPARE(
            ImportPreset(dialogs, preset(), std::string(TRAWLER_PRESET_FOLDER) + "/" + presetFile),
            1);
        (void)SetFieldText(preset().ProcessName, copy.name());
        // RamSize holds the last offset, not the length: 0xFFFF for the 65536 bytes launched. The
        // dump in saveDump comes out at 0x10000 bytes.
        preset().RamSize = 0xFFFF;
        preset().FullProcess = fullProcess;
        hook(static_cast<int>(target.pid()));
        open();
    }
};

// A fake emulator with the 8 MiB RAM of a Nintendo 64.
struct N64Page : Page {
    // Pid 42 named "emu.exe" gets one 8 MiB mapping at 0x10000000. `ram` refers to that mapping,
    // so tests can change the game's bytes directly.
    FakeProcessMemory memory;
    std::vector<std::uint8_t>* ram = nullptr;

    // The default 0x7FFFFF is the last offset of the 8 MiB, matching how RamSize is used on the
    // practice page.
    explicit N64Page(std::uint32_t ramSize = 0x7FFFFF) : Page(memory) {
        memory.addProcess(42, "emu.exe");
        ram = &memory.map(42, 0x10000000, 0x800000);
        // Each byte is the low byte of its offset shifted right by four, so every 16-byte row
        // repeats one value. Offset 0x10 gives 0x01, so row 1 reads 01010101. Offset 0x1004 gives
        // 0x100, truncated to 0x00.
        for (std::size_t i = 0; i < ram->size(); ++i) {
            (*ram)[i] = static_cast<std::uint8_t>(i >> 4);
        }
        (void)SetFieldText(preset().ProcessName, "emu.exe");
        // A process hook with a static RAM start at the mapped base, so the tab's address 0 is the
        // mapping's first byte.
        preset().HookType = HOOK_PROCESS;
        preset().RamStartType = RAMSTART_STATIC;
        preset().RamStart = 0x10000000;
        preset().RamSize = ramSize;
        preset().GameSystem = SYSTEM_N64;
        hook(42);
        open();
    }
};

}  // namespace

class MemEditTabTest : public QObject {
    Q_OBJECT
  private slots:
    // Checks the static parts of the page: column titles, menu texts and ids, each refresh rate's
    // interval in milliseconds, "Off" as the default, and the hidden in-place editor with its
    // 8-digit limit.
    void templateControlsAndTexts() {
        N64Page p;
        QStringList titles;
        for (int c = 0; c < p.list()->columnCount(); ++c) {
            titles << p.list()->horizontalHeaderItem(c)->text();
        }
        QCOMPARE(titles, (QStringList{"Address", "0-3", "4-7", "8-B", "C-F", "ASCII"}));
        auto* bar = p.tab->findChild<HeaderMenuBar*>(QStringLiteral("MemEditMenuBar"));
        QCOMPARE(ShownText(bar->item(0)->text()), QStringLiteral("File"));
        QCOMPARE(ShownText(bar->item(1)->text()), QStringLiteral("View"));
        QCOMPARE(ShownText(MenuItem(bar->menu(0), 1537)->text()), QStringLiteral("Save Dump"));
        QCOMPARE(ShownText(MenuItem(bar->menu(1), 1538)->text()), QStringLiteral("Byteswapped"));
        const char* rates[] = {"Off",      "10ms",      "100ms",     "500ms",
                               "1 Second", "10 Second", "30 Second", "1 Minute"};
        const std::uint32_t ms[] = {0, 10, 100, 500, 1000, 10000, 30000, 60000};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(ShownText(MenuItem(bar->menu(1), 1539 + i)->text()),
                     QString::fromLatin1(rates[i]));
            // The item data is the timer interval in milliseconds that each rate text stands for.
            QCOMPARE(GetMenuItemData(bar->menu(1), 1539 + i), ms[i]);
        }
        QVERIFY(MenuItem(bar->menu(1), 1539)->isChecked());
        QCOMPARE(p.editor()->maxLength(), 8);
        QVERIFY(!p.editor()->isVisible());
        // The first row of a Nintendo 64 reads 80000000; groups least significant byte first.
        QCOMPARE(p.cell(0, 0), QStringLiteral("80000000"));
        // Row 1 holds four 0x01 bytes from the fill, so it reads the same in either byte order.
        QCOMPARE(p.cell(1, 1), QStringLiteral("01010101"));
        // The table holds exactly PageRows rows, and the last of them lies fully inside the
        // viewport.
        QCOMPARE(p.list()->rowCount(), p.tab->PageRows());
        // Rows shown are whole rows.
        const QRect last =
            p.list()->visualRect(p.list()->model()->index(p.list()->rowCount() - 1, 0));
        QVERIFY(last.bottom() <= p.list()->viewport()->height());
    }

    // This page is never hooked; only the saved settings are set before open(), and they must be
    // reflected in the menu checks and the timer. Id 1541 is the third rate, "100ms".
    void savedRateAndSwapApplyAtStart() {
        FakeProcessMemory memory;
        Page p(memory);
        p.state->Settings.MemEditRefreshRate = 100;
        p.state->Settings.MemEditByteswapped = 1;
        p.open();
        auto* bar = p.tab->findChild<HeaderMenuBar*>(QStringLiteral("MemEditMenuBar"));
        QVERIFY(MenuItem(bar->menu(1), 1541)->isChecked());
        QVERIFY(!MenuItem(bar->menu(1), 1539)->isChecked());
        QVERIFY(MenuItem(bar->menu(1), 1538)->isChecked());
        QVERIFY(p.tab->MemEditRefreshTimer.isActive());
        QCOMPARE(p.tab->MemEditRefreshTimer.interval(), 100);
        // Choosing "Off" both stops the timer and stores 0 in the settings.
        p.choose(1539);  // "Off"
        QVERIFY(!p.tab->MemEditRefreshTimer.isActive());
        QCOMPARE(p.state->Settings.MemEditRefreshRate, 0u);
    }

    void showsTheGameAndFollowsIt() {
        PracticePage p;
        // ShowRAM makes the given offset the first row.
        p.tab->ShowRAM(0x1000);
        QCOMPARE(p.tab->CurrMemAddress, 0x1000u);
        QCOMPARE(p.cell(0, 0), QStringLiteral("00001000"));
        // Column 2 covers bytes 4 to 7 of the row, where the target keeps its timer.
        QCOMPARE(p.cell(0, 2), Hex8(p.target.value("timer")));
        p.target.send("step 2");
        // With no refresh rate set, the cells change only when F5 is pressed.
        p.key(Qt::Key_F5);
        QCOMPARE(p.cell(0, 2), Hex8(p.target.value("timer")));
        // With a refresh rate the view follows on its own.
        p.choose(1540);  // "10ms"
        p.target.send("set 1010 8 0000000041424344");
        // QTRY_COMPARE polls until a refresh tick has refilled the table.
        QTRY_COMPARE(p.cell(1, 1), QStringLiteral("41424344"));
        QCOMPARE(p.cell(1, 5).left(4), QStringLiteral("ABCD"));
        QVERIFY(p.dialogs.shown.empty());
    }

    // Checks that edits write to the target's memory, that the timer pauses while a cell is
    // edited, and how Escape, Tab and the text column behave.
    void editedCellReachesTheGame() {
        PracticePage p;
        p.choose(1541);  // "100ms": no refill may land while the cell is edited
        p.tab->ShowRAM(0x1000);
        const quint32 group = p.cell(0, 1).toUInt(nullptr, 16);
        p.editCell(0, 1);
        QVERIFY(p.editor()->isVisible());
        QCOMPARE(p.editor()->text(), p.cell(0, 1));
        QVERIFY(!p.tab->MemEditRefreshTimer.isActive());
        // Keeps the displayed group and replaces only its low two hex digits with 09; the lives
        // byte sits there on this layout.
        p.type(Hex8((group & 0xFFFFFF00u) | 0x09));
        QVERIFY(!p.editor()->isVisible());
        // The timer was stopped while the editor was open and runs again once the edit is
        // committed.
        QVERIFY(p.tab->MemEditRefreshTimer.isActive());
        QCOMPARE(p.target.value("lives"), 9ull);
        p.target.send("step");
        // After a step the target copies lives to the mirror, so this read shows the write reached
        // the target's own logic.
        QCOMPARE(p.target.value("mirror"), 9ull);
        p.key(Qt::Key_F5);
        QCOMPARE(p.cell(1, 3).right(2), QStringLiteral("09"));  // the mirror at 0x1018

        // Escape leaves the RAM alone; Tab writes and opens the next cell.
        p.editCell(0, 1);
        p.type(QStringLiteral("77777777"), Qt::Key_Escape);
        QCOMPARE(p.target.value("lives"), 9ull);
        p.editCell(0, 1);
        p.type(QStringLiteral("77777777"), Qt::Key_Tab);
        // Only the lives byte is checked, and it takes 0x77 from the low two digits.
        QCOMPARE(p.target.value("lives"), 0x77ull);
        QVERIFY(p.editor()->isVisible());
        // After Tab the editor is open on the next group, column 2 of the same row.
        QCOMPARE(p.editor()->text(), p.cell(0, 2));
        QTest::keyClick(p.editor(), Qt::Key_Escape);
        // Double-clicking the text opens no editor.
        p.editCell(0, MemoryEditorTab::COL_ASCII);
        QVERIFY(!p.editor()->isVisible());
        QVERIFY(p.dialogs.shown.empty());
    }

    // Digits are typed over: one typed byte changes that byte alone, and the other three keep
    // what the game holds now, even where it changed them while the cell was edited.
    void typedByteEditsOnlyThatByte() {
        N64Page p;
        p.tab->ShowRAM(0x1000);
        p.editCell(0, 1);
        // The editor opens with its cursor at 0 and nothing selected, so typing overwrites digits
        // and the text stays 8 long.
        QCOMPARE(p.editor()->cursorPosition(), 0);
        QVERIFY(!p.editor()->hasSelectedText());
        QTest::keyClicks(p.editor(), QStringLiteral("AB"));
        QCOMPARE(p.editor()->text().size(), 8);
        const std::uint8_t game[] = {0x11, 0x22, 0x33, 0x44};
        // The game changes all four bytes after the digits are typed but before Return, so the
        // commit must merge the one typed byte into what memory holds at that moment.
        std::memcpy(p.ram->data() + 0x1000, game, 4);
        QTest::keyClick(p.editor(), Qt::Key_Return);
        int typed = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t now = (*p.ram)[0x1000 + i];
            QVERIFY2(now == 0xAB || now == game[i], qPrintable(QString::number(i)));
            typed += now == 0xAB ? 1 : 0;
        }
        QCOMPARE(typed, 1);
        QVERIFY(p.cell(0, 1).startsWith(QStringLiteral("AB")));
        // 0x1004 is the first byte of the next group; the fill makes it 0x00 (0x1004 shifted right
        // by four is 0x100).
        QCOMPARE((*p.ram)[0x1004], std::uint8_t{0x00});  // the next group is untouched
        QVERIFY(p.dialogs.shown.empty());
    }

    // A click elsewhere writes what was typed, as Enter does; only Escape drops it.
    void clickElsewhereKeepsTheEdit() {
        N64Page p;
        p.tab->ShowRAM(0x2000);
        // An active window is needed so that the click on the address box moves focus and ends the
        // edit.
        QVERIFY(QTest::qWaitForWindowActive(p.tab.get()));
        p.editCell(1, 2);
        QTest::keyClick(p.editor(), Qt::Key_End);
        // End, then Left twice, puts the cursor before the last two digits, so "5A" overwrites the
        // last displayed byte.
        QTest::keyClick(p.editor(), Qt::Key_Left);
        QTest::keyClick(p.editor(), Qt::Key_Left);
        QTest::keyClicks(p.editor(), QStringLiteral("5A"));
        auto* address = p.tab->findChild<QLineEdit*>(QStringLiteral("MemAddress"));
        QTest::mouseClick(address, Qt::LeftButton);
        QTRY_VERIFY(!p.editor()->isVisible());
        QVERIFY(p.cell(1, 2).endsWith(QStringLiteral("5A")));
        int changed = 0;
        for (int i = 0; i < 4; ++i) {
            // Row 1, column 2 at top 0x2000 covers 0x2014 to 0x2017; exactly one of those bytes
            // must now be 0x5A.
            changed += (*p.ram)[0x2014 + i] == 0x5A ? 1 : 0;
        }
        QCOMPARE(changed, 1);
        QVERIFY(p.dialogs.shown.empty());
    }

    // Ctrl+G takes the focus to the address box; Enter shows that row, with or without the
    // console's prefix, and an address past the RAM is refused with a message.
    void addressBoxJumps() {
        N64Page p;
        QVERIFY(QTest::qWaitForWindowActive(p.tab.get()));
        auto* address = p.tab->findChild<QLineEdit*>(QStringLiteral("MemAddress"));
        QVERIFY(address != nullptr && address->isVisible());
        p.list()->setFocus();
        // The shortcut works while focus is on the table.
        QTest::keyClick(p.list(), Qt::Key_G, Qt::ControlModifier);
        QTRY_VERIFY(address->hasFocus());
        QTest::keyClicks(address, QStringLiteral("80123456"));
        QTest::keyClick(address, Qt::Key_Return);
        // The 80 prefix is dropped and the address is rounded down to its row: 0x123456 becomes
        // 0x123450.
        QCOMPARE(p.tab->CurrMemAddress, 0x123450u);
        p.checkInStep();
        TypeInto(address, QStringLiteral("4560"));
        QTest::keyClick(address, Qt::Key_Return);
        QCOMPARE(p.tab->CurrMemAddress, 0x4560u);
        TypeInto(address, QStringLiteral("80900000"));
        QTest::keyClick(address, Qt::Key_Return);
        // 0x900000 lies past the last offset 0x7FFFFF, so one message is shown and the view stays
        // at 0x4560.
        QCOMPARE(p.dialogs.shown.size(), std::size_t{1});
        QCOMPARE(p.tab->CurrMemAddress, 0x4560u);
    }

    // Runs the big-endian layout with Byteswapped turned on and the byteswapped layout with it
    // left off; both must show and write the same digits.
    void byteswappedShowsConsoleOrder() {
        struct Case {
            const char *layout, *preset;
            bool swapped;
        };
        // 41424344 in the console's order, shown as the console keeps it.
        const Case cases[] = {{"be", "practice-be.preset", true},
                              {"swapped", "practice-swapped.preset", false}};
        for (const Case& c : cases) {
            PracticePage p(c.layout, c.preset);
            p.target.send("set 1000 4 41424344");
            if (c.swapped) {
                p.choose(MemoryEditorTab::ID_BYTESWAPPED);
                // Choosing Byteswapped is also saved to the settings.
                QCOMPARE(p.state->Settings.MemEditByteswapped, 1u);
            }
            p.tab->ShowRAM(0x1000);
            QCOMPARE(p.cell(0, 1), QStringLiteral("41424344"));
            QCOMPARE(p.cell(0, 5).left(4), QStringLiteral("ABCD"));
            // Typed digits reach the RAM in the order shown: lives 01, coins 0304.
            p.editCell(0, 1);
            p.type(QStringLiteral("01020304"));
            QCOMPARE(p.target.value("lives"), 1ull);
            // The first displayed byte goes to lives and the next two to coins, in the order
            // shown.
            QCOMPARE(p.target.value("coins"), 0x0304ull);
        }
    }

    // Each case starts at a top address and a highlighted row, applies one move, and then checks
    // the new top, the highlight, and that no row goes past 0x7FFFF0.
    void scrollingKeepsViewAndAddressInStep() {
        N64Page p;
        const std::uint32_t page = static_cast<std::uint32_t>(p.tab->PageRows());
        // The top of the last full page, whose bottom row is 0x7FFFF0. With 20 rows it would be
        // 0x7FFFF0 - 0x130 = 0x7FFEC0.
        const std::uint32_t lastPage = 0x7FFFF0 - 16 * (page - 1);
        enum Move {
            Up,
            Down,
            CtrlUp,
            CtrlDown,
            PageUp,
            PageDown,
            WheelToward,
            WheelAway,
            CtrlWheelToward,
            BarEnd,
            BarStart
        };
        struct Case {
            std::uint32_t start;
            int selected;
            Move move;
            std::uint32_t expected;
            int selectedAfter;
        };
        // Per the cases below, one wheel step moves wheelScrollLines rows, and a Ctrl wheel step
        // moves one page.
        const std::uint32_t lines = static_cast<std::uint32_t>(QApplication::wheelScrollLines());
        const Case cases[] = {
            {0x000, 0, Up, 0x000, 0},
            {0x100, 0, Up, 0x0F0, 0},
            {0x100, 1, Up, 0x100, 0},  // only the highlight moves
            {0x100, static_cast<int>(page) - 1, Down, 0x110, static_cast<int>(page) - 1},
            {0x100, 0, Down, 0x100, 1},
            {0x000, 0, CtrlUp, 0x000, 0},
            {0x010, 0, PageUp, 0x000, 0},
            {0x100, 0, CtrlDown, 0x100 + 16 * page, 0},
            {0x100, 0, PageDown, 0x100 + 16 * page, 0},
            {lastPage, static_cast<int>(page) - 1, Down, lastPage, static_cast<int>(page) - 1},
            {lastPage - 16, 0, PageDown, lastPage, 0},
            {0x7FFFF0, 0, Down, 0x7FFFF0, 0},  // a jump to the last row: no further
            {0x7FFFF0, 0, Up, 0x7FFFE0, 0},
            {0x7FFFF0, 0, PageUp, 0x7FFFF0 - 16 * page, 0},
            {0x100, 0, WheelToward, 0x100 + 16 * lines, 0},
            {0x100, 3, WheelToward, 0x100 + 16 * lines, 3},
            {0x100, 2, PageDown, 0x100 + 16 * page, 2},
            {0x100, 0, WheelAway, 0x100 - 16 * lines, 0},
            {0x000, 0, WheelAway, 0x000, 0},
            {0x100, 0, CtrlWheelToward, 0x100 + 16 * page, 0},
            {0x100, 0, BarEnd, lastPage, 0},
            {0x7FFFF0, 0, BarStart, 0x000, 0},
        };
        for (const Case& c : cases) {
            p.tab->ShowRAM(c.start);
            QCOMPARE(p.tab->CurrMemAddress, c.start);
            // The highlight goes into column 1 and the table takes focus, so arrow and page keys
            // reach its navigation.
            p.list()->setCurrentCell(c.selected, 1);
            p.list()->setFocus();
            switch (c.move) {
                case Up:
                    p.key(Qt::Key_Up);
                    break;
                case Down:
                    p.key(Qt::Key_Down);
                    break;
                case CtrlUp:
                    p.key(Qt::Key_Up, Qt::ControlModifier);
                    break;
                case CtrlDown:
                    p.key(Qt::Key_Down, Qt::ControlModifier);
                    break;
                case PageUp:
                    p.key(Qt::Key_PageUp);
                    break;
                case PageDown:
                    p.key(Qt::Key_PageDown);
                    break;
                case WheelToward:
                    p.wheel(-120);
                    break;
                case WheelAway:
                    p.wheel(120);
                    break;
                case CtrlWheelToward:
                    p.wheel(-120, Qt::ControlModifier);
                    break;
                case BarEnd:
                case BarStart: {
                    auto* bar = p.tab->findChild<QScrollBar*>(QStringLiteral("MemScroll"));
                    bar->triggerAction(c.move == BarEnd ? QAbstractSlider::SliderToMaximum
                                                        : QAbstractSlider::SliderToMinimum);
                    break;
                }
            }
            // On failure, prints the start address, the move's index and the top actually reached.
            QVERIFY2(p.tab->CurrMemAddress == c.expected,
                     qPrintable(Hex8(c.start) + " " + QString::number(c.move) + " -> " +
                                Hex8(p.tab->CurrMemAddress)));
            p.checkInStep();
            // The highlight keeps its screen row while the contents move.
            QCOMPARE(p.list()->currentRow(), c.selectedAfter);
            // The bottom row must never pass 0x7FFFF0; a PageDown near the end stops at lastPage
            // instead.
            const std::uint32_t lastRow = c.expected + 16 * (p.list()->rowCount() - 1);
            QVERIFY(lastRow <= 0x7FFFF0);
        }
        // The view shows the short last page: the last row starts at 0x7FFFF0.
        p.tab->ShowRAM(0x7FFFC0);
        // Tops 0x7FFFC0, D0, E0 and F0 give a short last page of four rows.
        QCOMPARE(p.list()->rowCount(), 4);
        QCOMPARE(p.cell(3, 0), QStringLiteral("807FFFF0"));
        // Beyond the RAM the view stays where it is.
        p.tab->ShowRAM(0x7FFFFF);
        QCOMPARE(p.tab->CurrMemAddress, 0x7FFFC0u);
        p.checkInStep();
        // None of these moves or refused jumps showed a message.
        QVERIFY(p.dialogs.shown.empty());
    }

    void addressCellJumps() {
        N64Page p;
        // Editing the address column jumps the view just as the address box does.
        p.editCell(0, 0);
        p.type(QStringLiteral("80123456"));
        QCOMPARE(p.tab->CurrMemAddress, 0x123450u);
        // The first row now shows the start of the row, rounded down from the typed 80123456.
        QCOMPARE(p.cell(0, 0), QStringLiteral("80123450"));
        p.checkInStep();
        // Past the end: a message, and the view stays.
        p.editCell(2, 0);
        p.type(QStringLiteral("80900000"));
        QCOMPARE(p.dialogs.shown.size(), std::size_t{1});
        // The refused jump is reported with the caption "Error".
        QVERIFY(p.dialogs.shown[0].caption == "Error");
        QCOMPARE(p.tab->CurrMemAddress, 0x123450u);
        p.checkInStep();
    }

    // The practice target's RAM above 4 GiB, reached as a whole process: typed, shown and
    // written at its full address.
    void practiceRamAbove4GiB() {
        // The "high" layout puts the target's RAM above 4 GiB, and FullProcess 1 makes the page
        // address the whole process.
        PracticePage p("high", "practice-le.preset", 1);
        const quint64 ram = p.target.value("ram");
        QVERIFY(ram > 0xFFFFFFFFu);
        // The full address in upper-case hex with no padding, which is also how the address cell
        // shows it.
        const QString lives = QString::number(ram + 0x1000, 16).toUpper();
        p.editCell(0, 0);
        p.type(lives);
        QCOMPARE(p.tab->CurrMemAddress, ram + 0x1000);
        QCOMPARE(p.cell(0, 0), lives);
        QCOMPARE(p.cell(0, 2), Hex8(p.target.value("timer")));
        p.checkInStep();
        const quint32 group = p.cell(0, 1).toUInt(nullptr, 16);
        p.editCell(0, 1);
        // As on the low-RAM page, only the low two digits change, setting lives to 7.
        p.type(Hex8((group & 0xFFFFFF00u) | 0x07));
        QCOMPARE(p.target.value("lives"), 7ull);
        QVERIFY(p.dialogs.shown.empty());
    }

    // A whole 64-bit process: addresses above 4 GiB are typed, shown and written in full.
    void fullProcessAbove4GiB() {
        FakeProcessMemory memory;
        Page p(memory);
        memory.addProcess(42, "emu.exe");
        // Two mappings share the same low 32 bits, so a write that lost the top half would land in
        // `low`; low[0x30] staying 0 shows it did not.
        auto& high = memory.map(42, 0x7FFF12340000, 0x1000);
        high[0x24] = 0x5A;
        auto& low = memory.map(42, 0x12340000, 0x1000);  // where a cut address would land
        (void)SetFieldText(p.preset().ProcessName, "emu.exe");
        p.preset().HookType = HOOK_PROCESS;
        p.preset().FullProcess = 1;
        p.preset().GameSystem = SYSTEM_PC;
        p.hook(42);
        p.open();
        p.editCell(0, 0);
        // The address cell accepts 16 digits in full-process mode, while group cells stay at 8.
        QCOMPARE(p.editor()->maxLength(), 16);
        p.editor()->selectAll();
        QTest::keyClicks(p.editor(), QStringLiteral("7FFF1234002FFFFFF"));
        QCOMPARE(p.editor()->text(), QStringLiteral("7FFF1234002FFFFF"));  // 16 digits at most
        p.type(QStringLiteral("7FFF12340027"));
        // 0x7FFF12340027 is rounded down to its row, 0x7FFF12340020.
        QCOMPARE(p.tab->CurrMemAddress, Q_UINT64_C(0x7FFF12340020));
        QCOMPARE(p.cell(0, 0), QStringLiteral("7FFF12340020"));
        // The 0x5A at offset 0x24 is the first byte of column 2, and it shows as the rightmost
        // digits: least significant byte first.
        QCOMPARE(p.cell(0, 2), QStringLiteral("0000005A"));
        p.checkInStep();
        p.editCell(1, 1);
        QCOMPARE(p.editor()->maxLength(), 8);
        p.type(QStringLiteral("11223344"));
        QCOMPARE(high[0x30], 0x44);
        // The digits 11223344 go to memory low byte first: 0x44 at 0x30 and 0x11 at 0x33.
        QCOMPARE(high[0x33], 0x11);
        QCOMPARE(low[0x30], 0);
        p.list()->setCurrentCell(0, 1);
        p.key(Qt::Key_PageDown);
        // PageDown moves exactly PageRows rows at a 64-bit address as well.
        QCOMPARE(p.tab->CurrMemAddress, Q_UINT64_C(0x7FFF12340020) + 16u * p.tab->PageRows());
        p.checkInStep();
        QVERIFY(p.dialogs.shown.empty());
        // Past the top of the address space: a message, and the view stays.
        const quint64 before = p.tab->CurrMemAddress;
        p.editCell(0, 0);
        p.type(QStringLiteral("800000000000"));
        // The whole message text is compared, so any change to its wording breaks this check.
        QCOMPARE(p.dialogs.lastText(),
                 std::string("800000000000 is past the end of the RAM, which ends before "
                             "800000000000. (MemEditBoxProcedure)"));
        QCOMPARE(p.tab->CurrMemAddress, before);
    }

    // Tab from the last group of the bottom row scrolls down one row and opens the first group of
    // the new bottom row.
    void tabInTheLastCellMovesOn() {
        N64Page p;
        const int last = p.list()->rowCount() - 1;
        p.editCell(last, MemoryEditorTab::COL_GROUP3);
        QTest::keyClick(p.editor(), Qt::Key_Tab);
        QCOMPARE(p.tab->CurrMemAddress, 0x10u);
        QVERIFY(p.editor()->isVisible());
        QCOMPARE(p.editor()->text(), p.cell(last, 1));
        // The bottom row now shows the address one row past the previous bottom row.
        QCOMPARE(p.cell(last, 0), Hex8(0x80000000u + 16u * (last + 1)));
        QTest::keyClick(p.editor(), Qt::Key_Escape);
        QVERIFY(p.dialogs.shown.empty());
    }

    // Checks the markers shown when the target goes away while hooked, and on a page that was
    // never hooked at all.
    void notHookedOrGoneShowsMarkers() {
        PracticePage p;
        p.tab->ShowRAM(0x1000);
        QVERIFY(p.cell(0, 1) != QStringLiteral("????????"));
        p.choose(1540);  // "10ms"
        p.target.stop();
        // Once the process has stopped, refresh ticks fill every group with eight question marks
        // and the text column with sixteen.
        QTRY_COMPARE(p.cell(0, 1), QStringLiteral("????????"));
        QCOMPARE(p.cell(0, 5), QString(16, QLatin1Char('?')));
        QTest::qWait(100);  // ticks go on, silently
        // Failed reads do not stop the timer, and they raise no message.
        QVERIFY(p.tab->MemEditRefreshTimer.isActive());
        p.key(Qt::Key_PageDown);
        // Paging still moves the addresses in step even though nothing can be read.
        p.checkInStep();
        // An edit goes nowhere: it says so, and the cell shows the marker again.
        p.editCell(0, 1);
        p.type(QStringLiteral("12345678"));
        QCOMPARE(p.cell(0, 1), QStringLiteral("????????"));
        // A failed write shows exactly one message, starting "Nothing was written at ".
        QCOMPARE(p.dialogs.shown.size(), std::size_t{1});
        QVERIFY2(p.dialogs.lastText().rfind("Nothing was written at ", 0) == 0,
                 p.dialogs.lastText().c_str());
        p.dialogs.shown.clear();

        FakeProcessMemory memory;
        // This page never hooks, so the address column is filled but every group shows the marker,
        // and no message is shown.
        Page never(memory);
        never.preset().RamSize = 0xFFFF;
        never.open();
        QCOMPARE(never.cell(0, 0), QStringLiteral("00000000"));
        QCOMPARE(never.cell(0, 4), QStringLiteral("????????"));
        QVERIFY(never.dialogs.shown.empty());
    }

    // The file prompt is answered from `dialogs.files`; a nullopt entry stands for a cancelled
    // prompt.
    void saveDump() {
        PracticePage p;
        p.target.send("set 1000 4 41424344");
        const std::string path = p.dir.filePath(QStringLiteral("mine.bin")).toStdString();
        p.dialogs.files.push_back(path);
        p.choose(MemoryEditorTab::ID_SAVE_DUMP);
        QVERIFY2(p.dialogs.shown.empty(), p.dialogs.lastText().c_str());
        // The dump is RamSize + 1 bytes, 0x10000 here, and a RAM dump writes no map file.
        QCOMPARE(std::filesystem::file_size(path), std::uintmax_t{0x10000});
        QVERIFY(!std::filesystem::exists(path + ".map"));
        p.dialogs.files.push_back(std::nullopt);  // cancelled: nothing happens
        p.choose(MemoryEditorTab::ID_SAVE_DUMP);
        QVERIFY(p.dialogs.shown.empty());

        // A full-process dump keeps its map beside it.
        FakeProcessMemory memory;
        Page full(memory);
        memory.addProcess(42, "emu.exe");
        memory.map(42, 0x20000, 0x1000);
        memory.map(42, 0x40000, 0x3000);
        (void)SetFieldText(full.preset().ProcessName, "emu.exe");
        full.preset().FullProcess = 1;
        full.preset().HookType = HOOK_PROCESS;
        full.hook(42);
        full.open();
        const std::string fullPath = full.dir.filePath(QStringLiteral("all.bin")).toStdString();
        full.dialogs.files.push_back(fullPath);
        full.choose(MemoryEditorTab::ID_SAVE_DUMP);
        QVERIFY2(full.dialogs.shown.empty(), full.dialogs.lastText().c_str());
        // The full-process dump is the two mappings back to back: 0x1000 + 0x3000 = 0x4000 bytes,
        // with a 24-byte map file beside it.
        QCOMPARE(std::filesystem::file_size(fullPath), std::uintmax_t{0x4000});
        QCOMPARE(std::filesystem::file_size(fullPath + ".map"), std::uintmax_t{24});
    }

    // Saves a grab of the page to TRAWLER_GRAB_FOLDER, then checks its size and that it holds more
    // than two distinct colours as counted by DistinctColours.
    void grabIsNotBlank() {
        PracticePage p;
        p.tab->ShowRAM(0x1000);
        const QImage image = p.tab->grab().toImage();
        const QString file =
            QDir(QStringLiteral(TRAWLER_GRAB_FOLDER)).filePath(QStringLiteral("memedit_tab.png"));
        QVERIFY(image.save(file));
        QCOMPARE(image.size(), p.tab->size());
        QVERIFY(DistinctColours(image, 3) > 2);
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MemEditTabTest)
#include "memedit_tab_test.moc"
