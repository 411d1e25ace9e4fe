/*
 * Drives the Results page through its real widgets, over either a FakeProcessMemory or a live
 * practice process read through LinuxProcessMemory. Page builds a private settings file and dump
 * folder, writes the dump and search files of each step, and only then creates the tab, which asks
 * Page for the step count. Each test first lays out its steps with step, chain or wideMap, then
 * calls show so that row geometry is real, and then acts with clicks, keys, wheel events and menu
 * items. Results are checked through the list, the code boxes, the active codes, the signals and
 * the ScriptedDialogs record. A step written after show reaches the list once the tab is hidden
 * and shown again.
 */
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/base/fixed_text.h"
#include "core/platform/fake_process_memory.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "core/search/pass.h"
#include "core/search/search_file.h"
#include "core/settings/settings_file.h"
#include "gui/app_state.h"
#include "gui/cheats/tab_cheat.h"
#include "gui/results/active_codes_panel.h"
#include "gui/results/tab_results.h"
#include "gui/widgets/combo_menu.h"
#include "page_helpers.h"
#include "practice_process.h"

namespace {

// Binary mode passes every byte through unchanged, and opening truncates any earlier file of that
// name, so a step can be rewritten in place.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The Results page on its own settings, dialogs and dump folder, over a process layer.
struct Page {
    // Holds the settings file, dumps, maps and search files. It is declared first, so it is
    // destroyed last, after the tab that reads from it.
    QTemporaryDir dir;
    // Tests queue answers here (texts, files) and read back what was shown, prompted or offered.
    ScriptedDialogs dialogs;
    std::unique_ptr<AppState> state = AppState::Create();
    // Created in the constructor, once the settings and the hook session exist.
    std::unique_ptr<SearchResultsTab> tab;
    // The highest step written so far. The tab reads it through the lambda given to setStepCount,
    // so steps written after construction are counted.
    unsigned steps = 0;

    // The process layer is held by reference through the hook session, so memory must outlive the
    // Page.
    explicit Page(ProcessMemory& memory) {
        const std::string folder = dir.path().toStdString();
        // The settings file sits in the temporary folder, so no test reads or changes the user's
        // own settings.
        state->INIFile = folder + "/Trw.cfg";
        LoadSettings(state->Settings, state->Defaults, {state->INIFile, folder + "/"});
        (void)SetFieldText(state->Settings.DumpFolder, folder + "/");
        // The session has to exist before the tab is built over this state.
        state->OpenHookSession(memory, dialogs);
        tab = std::make_unique<SearchResultsTab>(*state, dialogs);
        tab->setStepCount([this] { return steps; });
    }

    // Step s of a chain of 1-byte values whose first count candidates are the results.
    void step(unsigned s, const std::vector<std::uint8_t>& dump, std::size_t count) {
        // The dump folder ends in a slash, as the constructor set it, and the file-name helpers
        // build on it.
        const std::string folder = state->Settings.DumpFolder;
        WriteFile(DumpFileName(folder, s), dump);
        // Zero-initialised, so every field not set below, such as the map fields, starts empty.
        DumpInfo h{};
        // A QVERIFY failure inside this helper returns from step only; the test records the
        // failure but carries on.
        QVERIFY(SetFieldText(h.DumpPath, DumpFileName(folder, s)));
        h.ValueSize = 1;
        h.DumpSize = static_cast<std::uint32_t>(dump.size());
        h.ResultCount = static_cast<std::uint32_t>(count);
        // One bit per 1-byte value, all clear, sized by BitArrayLength for the dump length.
        std::vector<std::uint8_t> bits(BitArrayLength(dump.size(), 1), 0);
        QVERIFY(count <= bits.size() * 8);
        for (std::size_t i = 0; i < count; ++i) {
            // Sets bit i, so the first count offsets are candidates. For example, i = 10 sets bit
            // 2 of bits[1].
            bits[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        }
        QVERIFY(SaveSearchFile(dialogs, SearchFileName(folder, s), h, bits) > 0);
        // Takes the maximum, so a step written again or out of order never lowers the count the
        // tab sees.
        steps = std::max(steps, s);
    }
    // A two-step chain of n results; step 1 holds the offset's low byte, step 2 three times it.
    // Bit arrays hold whole bytes, so the dumps are a multiple of 8 long.
    void chain(std::size_t n) {
        // Rounds up to whole bytes of bits. For example, n = 5 gives 8-byte dumps, and n = 1000000
        // stays 1000000.
        const std::size_t length = (n + 7) / 8 * 8;
        std::vector<std::uint8_t> one(length), two(length);
        for (std::size_t i = 0; i < length; ++i) {
            one[i] = static_cast<std::uint8_t>(i);
            // Truncated to a byte. For example, offset 253 gives 759 & 0xFF = 0xF7, which the
            // tests expect as step 2's value.
            two[i] = static_cast<std::uint8_t>(3 * i);
        }
        step(1, one, n);
        step(2, two, n);
    }
    // Gives step 1 a wide map: one region of the whole dump at base, a process address.
    void wideMap(std::uint64_t base) {
        const std::string folder = state->Settings.DumpFolder;
        DumpInfo h{};
        std::vector<std::uint8_t> bits;
        // Reads back step 1's header and bits, so the rewrite below keeps its result count and
        // candidates.
        QVERIFY(LoadSearchFile(dialogs, SearchFileName(folder, 1), h, bits) == 1);
        // As the comment above describes, one region that spans the whole dump (DumpSize bytes)
        // from base.
        const WideMapEntry entry{0, base, h.DumpSize};
        std::vector<std::uint8_t> map(sizeof entry);
        // The map file is the entry's raw bytes, written exactly as the struct lies in memory.
        std::memcpy(map.data(), &entry, sizeof entry);
        WriteFile(MapFileName(folder, 1), map);
        QVERIFY(SetFieldText(h.MapPath, MapFileName(folder, 1)));
        h.HasMap = MAP_WIDE;
        // Saving again with HasMap set and the map path makes step 1's offsets read as addresses
        // from base.
        QVERIFY(SaveSearchFile(dialogs, SearchFileName(folder, 1), h, bits) > 0);
    }
    // Hooks the practice target's process pid, its RAM where the game keeps it.
    bool hookPractice(const PracticeCopy& copy, std::uint32_t pid) {
        Preset& preset = state->Settings.CurrPreset;
        // Reset to default values first, so nothing from the loaded settings leaks into the hook.
        preset = Preset{};
        // The copy's name is unique to this test run, so hooking by name can find only the
        // practice target.
        if (!SetFieldText(preset.ProcessName, copy.name())) {
            return false;
        }
        preset.HookType = HOOK_PROCESS;
        preset.RamStart = 0x10000000;
        preset.RamSize = 0x7FFFFF;
        // Sets the hooked process to the target's pid directly before InitHook runs.
        state->Hook->HookedProcess = {0, 0, pid, 0};
        // InitHook returns 0 on success, which is the only case treated as hooked.
        return state->Hook->InitHook() == 0;
    }
    void show() {
        tab->show();
        // Waits until the window is exposed, so rowsPerPage, visualRect and scroll-bar geometry
        // hold real values.
        QVERIFY(QTest::qWaitForWindowExposed(tab.get()));
    }

    template <typename W>
    W* get(const char* name) const {
        // FindControl stops the whole run with qFatal when no child has that object name.
        return FindControl<W>(tab.get(), name);
    }
    QTableWidget* list() const { return get<QTableWidget>("ResultsList"); }
    QTableWidget* codes() const { return get<QTableWidget>("ActiveCodes"); }
    const ActiveCodes& activeCodes() const {
        return get<ActiveCodesPanel>("ActiveCodesPanel")->codes();
    }

    // The addresses of the rows the list holds.
    std::vector<std::uint32_t> shown() const {
        std::vector<std::uint32_t> addresses;
        for (int r = 0; r < list()->rowCount(); ++r) {
            // Parses column 0 as hex into 32 bits, so this helper suits 32-bit addresses only; the
            // wide-address test reads the cell text instead.
            addresses.push_back(list()->item(r, 0)->text().toUInt(nullptr, 16));
        }
        return addresses;
    }
    QPoint cell(QTableWidget* table, int row, int column) const {
        // The centre of a cell in viewport coordinates, which is what mouse events on the viewport
        // expect.
        return table->visualRect(table->model()->index(row, column)).center();
    }
    void click(int row, int column = 0) const {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell(list(), row, column));
    }
    void doubleClick(int row, int column = 0) const {
        const QPoint at = cell(list(), row, column);
        // A plain click first makes the row current before the double click lands on it.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    }
    void wheel(int delta, Qt::KeyboardModifiers modifiers = {}) const {
        const QPoint at = cell(list(), 0, 0);
        // One notch is an angle delta of 120. With the three wheel lines set in initTestCase, one
        // notch moves the page by three results, for example 10 to 13 going down.
        QWheelEvent event(at, list()->viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list()->viewport(), &event);
    }
    void press(const char* button) const {
        QTest::mouseClick(get<QPushButton>(button), Qt::LeftButton);
    }
    // Pops an Export popup up as opening it does and chooses an item by its text.
    void exportItem(const char* popupName, const QString& item) const {
        // Popups are found by object name among the tab's children, because they are not opened
        // through the menu bar here.
        auto* popup = tab->findChild<QMenu*>(QString::fromLatin1(popupName));
        QVERIFY(popup != nullptr);
        // Pops the menu up so its actions reflect the current enabled state before one is chosen.
        popup->popup(QPoint(0, 0));
        QAction* chosen = nullptr;
        for (QAction* action : popup->actions()) {
            // Compares ShownText of each action's text with item; if several match, the last one
            // wins.
            if (ShownText(action->text()) == item) {
                chosen = action;
            }
        }
        // Like the QVERIFY calls in step, a failure here returns from this helper only.
        QVERIFY2(chosen != nullptr, qPrintable(item));
        QVERIFY(chosen->isEnabled());
        chosen->trigger();
        // Closed after triggering, so no popup stays open into the next step of a test.
        popup->close();
    }
    // Opens a result's context menu on a cell, as a right click does, and chooses an item.
    void resultMenu(int row, int column, const QString& item) const {
        QVERIFY(ChooseFromContextMenu(tab.get(), list(), cell(list(), row, column), "ResultMenu",
                                      item));
    }
    QStringList itemTexts(const char* popupName) const {
        auto* popup = tab->findChild<QMenu*>(QString::fromLatin1(popupName));
        popup->popup(QPoint(0, 0));
        QStringList texts;
        for (QAction* action : popup->actions()) {
            // A disabled item is written with " (off)" after it, so one string list captures both
            // the names and the enabled states.
            texts << ShownText(action->text()) + (action->isEnabled() ? "" : " (off)");
        }
        popup->close();
        return texts;
    }
};

// Each member names one user gesture that DoMove turns into real input on the list or its scroll
// bar.
enum class Move {
    None,
    PageUp,
    PageDown,
    Up,
    Down,
    CtrlUp,
    CtrlDown,
    WheelUp,
    WheelDown,
    CtrlWheelUp,
    BarLineDown,
    BarLineUp,
    BarPageDown,
    BarPageUp,
    BarDrag,
    BarDragToEnd,
    Home,
    End,
    CtrlHome,
    CtrlEnd
};

// Key moves go to the list widget and wheel moves to its viewport. Bar moves go through
// triggerAction, which emits the same action signal a click on the arrow or trough gives.
void DoMove(Page& p, Move move) {
    QTableWidget* list = p.list();
    auto* bar = p.get<QScrollBar>("ResultsScrollBar");
    switch (move) {
        case Move::None:
            break;
        case Move::PageUp:
            QTest::keyClick(list, Qt::Key_PageUp);
            break;
        case Move::PageDown:
            QTest::keyClick(list, Qt::Key_PageDown);
            break;
        case Move::Up:
            QTest::keyClick(list, Qt::Key_Up);
            break;
        case Move::Down:
            QTest::keyClick(list, Qt::Key_Down);
            break;
        case Move::CtrlUp:
            QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
            break;
        case Move::CtrlDown:
            QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
            break;
        case Move::WheelUp:
            p.wheel(120);
            break;
        case Move::WheelDown:
            p.wheel(-120);
            break;
        case Move::CtrlWheelUp:
            p.wheel(120, Qt::ControlModifier);
            break;
        case Move::BarLineDown:
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case Move::BarLineUp:
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case Move::BarPageDown:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        case Move::BarPageUp:
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case Move::BarDrag:
        case Move::BarDragToEnd:
            bar->setSliderDown(true);
            // Holds the thumb, moves it to half the maximum (or the maximum) and lets go, as a
            // drag would. The pagingMoves cases expect last / 2 and last.
            bar->setSliderPosition(move == Move::BarDrag ? bar->maximum() / 2 : bar->maximum());
            bar->setSliderDown(false);
            break;
        case Move::Home:
        case Move::End:
            QTest::keyClick(list, move == Move::Home ? Qt::Key_Home : Qt::Key_End);
            break;
        case Move::CtrlHome:
        case Move::CtrlEnd:
            QTest::keyClick(list, move == Move::CtrlHome ? Qt::Key_Home : Qt::Key_End,
                            Qt::ControlModifier);
            break;
    }
}

// Consecutive results from first. For example, Range(10, 3) is {10, 11, 12}, and a count of 0 or
// less gives an empty vector.
std::vector<std::uint32_t> Range(std::int64_t first, std::int64_t count) {
    std::vector<std::uint32_t> v;
    for (std::int64_t i = 0; i < count; ++i) {
        v.push_back(static_cast<std::uint32_t>(first + i));
    }
    return v;
}

}  // namespace

class ResultsTabTest : public QObject {
    Q_OBJECT

  private slots:
    // Three lines per notch is what the wheel cases count on: wheel up from 10 expects 7.
    void initTestCase() { QApplication::setWheelScrollLines(3); }

    void noSearchLeavesTheAddressColumnOnly() {
        FakeProcessMemory memory;
        Page p(memory);
        p.show();
        // With no search the list has only the address column and no rows, and the moves below
        // must leave it that way.
        QCOMPARE(p.list()->columnCount(), 1);
        QCOMPARE(p.list()->horizontalHeaderItem(0)->text(), QStringLiteral("Address"));
        QCOMPARE(p.list()->rowCount(), 0);
        DoMove(p, Move::PageDown);
        DoMove(p, Move::WheelDown);
        DoMove(p, Move::BarLineDown);
        QCOMPARE(p.list()->rowCount(), 0);
        // With nothing to export, each popup offers only a disabled "All".
        QCOMPARE(p.itemTexts("Hexadecimal"), QStringList{"All (off)"});
        QCOMPARE(p.itemTexts("Codes"), QStringList{"All (off)"});
        QVERIFY(p.dialogs.shown.empty());
    }

    // (first result, move) -> rows shown and the result a click then picks, on a million
    // results and on fewer results than rows.
    void pagingMoves() {
        // A million results, so paging, jumps to the end and dragging the thumb are tested far
        // from both ends.
        FakeProcessMemory memory;
        Page p(memory);
        p.chain(1000000);
        p.show();
        const std::int64_t P = p.tab->rowsPerPage();
        // Cases click rows up to 4 and expect room to move inside the page, so a page of at least
        // six rows is needed.
        QVERIFY(P > 5);
        // Steps appear newest first: header 1 is step 2 and header 2 is step 1.
        QCOMPARE(p.list()->columnCount(), 4);  // address, two steps, now
        QCOMPARE(p.list()->horizontalHeaderItem(1)->text(), QStringLiteral("2"));
        QCOMPARE(p.list()->horizontalHeaderItem(2)->text(), QStringLiteral("1"));
        QCOMPARE(p.shown(), Range(0, P));
        auto* bar = p.get<QScrollBar>("ResultsScrollBar");
        // The bar's maximum is the first result of the last page, so its value can equal the first
        // result shown.
        QCOMPARE(bar->maximum(), 1000000 - P);  // the last page's first result
        QCOMPARE(bar->pageStep(), P);

        // first is where ShowPageAt puts the page, sel is the row clicked before the move, shown
        // is the page's first result afterwards, and selAfter is the current row afterwards.
        struct Case {
            const char* name;
            std::int64_t first;  // reached through ShowPageAt
            int sel;             // row clicked before the move
            Move move;
            std::int64_t shown;
            int selAfter;
        };
        const std::int64_t last = 1000000 - P;
        // Moves that would pass either end are clamped. For example, page up from 5 lands on 0, Up
        // on the first row scrolls back one result while keeping row 0, and End lands on the last
        // page with the last row current.
        const Case cases[] = {
            {"page down", 0, 2, Move::PageDown, P, 2},
            {"page up", 3 * P, 2, Move::PageUp, 2 * P, 2},
            {"page up near the top", 5, 4, Move::PageUp, 0, 4},
            {"page up on top", 0, 0, Move::PageUp, 0, 0},
            {"ctrl up near the top", 3, 1, Move::CtrlUp, 0, 1},
            {"ctrl down", 10, 1, Move::CtrlDown, 10 + P, 1},
            {"up in the page", 10, 3, Move::Up, 10, 2},
            {"up on the first row", 10, 0, Move::Up, 9, 0},
            {"up on the first page", 0, 0, Move::Up, 0, 0},
            {"down in the page", 10, 3, Move::Down, 10, 4},
            {"down on the last row", 10, static_cast<int>(P - 1), Move::Down, 11,
             static_cast<int>(P - 1)},
            {"wheel up", 10, 2, Move::WheelUp, 7, 2},
            {"wheel up near the top", 2, 2, Move::WheelUp, 0, 2},
            {"wheel down", 10, 2, Move::WheelDown, 13, 2},
            {"ctrl wheel up near the top", P - 1, 2, Move::CtrlWheelUp, 0, 2},
            {"page down at the end", last, 2, Move::PageDown, last, 2},
            {"bar line down", 10, 2, Move::BarLineDown, 11, 2},
            {"bar line up on top", 0, 2, Move::BarLineUp, 0, 2},
            {"bar page down", 10, 2, Move::BarPageDown, 10 + P, 2},
            {"bar page up near the top", 4, 2, Move::BarPageUp, 0, 2},
            {"bar drag to the middle", 10, 2, Move::BarDrag, last / 2, 2},
            {"bar drag to the end", 10, 2, Move::BarDragToEnd, last, 2},
            {"end", 10, 2, Move::End, last, static_cast<int>(P - 1)},
            {"ctrl end", 10, 2, Move::CtrlEnd, last, static_cast<int>(P - 1)},
            {"home", 5000, 2, Move::Home, 0, 0},
            {"ctrl home", 5000, 2, Move::CtrlHome, 0, 0},
        };
        // Each case starts from ShowPageAt and a fresh click, so no case depends on the one before
        // it.
        for (const Case& c : cases) {
            p.tab->ShowPageAt(c.first);
            p.click(c.sel);
            DoMove(p, c.move);
            // CurrResNum is the result number of the top row.
            QVERIFY2(p.tab->CurrResNum() == c.shown, c.name);
            // Every row holds the next result, P of them, starting at shown.
            QVERIFY2(p.shown() == Range(c.shown, P), c.name);
            QVERIFY2(p.list()->currentRow() == c.selAfter, c.name);
            // The thumb stands where the page is among all results.
            QVERIFY2(bar->value() == c.shown, c.name);
            QVERIFY2(bar->sliderPosition() == c.shown, c.name);
            // The click picks the result of its row, the newest step's value.
            p.click(c.selAfter, 0);
            // The clicked row's result is the page's first result plus the row number.
            const std::int64_t picked = c.shown + c.selAfter;
            // The address box shows the result as eight upper-case hex digits; for example, result
            // 42 gives "0000002A".
            QVERIFY2(p.get<QLineEdit>("CodeAddress")->text() ==
                         QStringLiteral("%1").arg(picked, 8, 16, QLatin1Char('0')).toUpper(),
                     c.name);
            // Column 0 picks step 2's value. For example, result 253 gives (3 * 253) & 0xFF =
            // 0xF7, shown as "F7".
            QVERIFY2(p.get<QLineEdit>("CodeValue")->text() ==
                         QStringLiteral("%1")
                             .arg((3 * picked) & 0xFF, 2, 16, QLatin1Char('0'))
                             .toUpper(),
                     c.name);
        }
        // The oldest step's column gives its own value.
        p.tab->ShowPageAt(100);
        // Result 101, clicked in step 1's column, gives the low byte 101 = 0x65, so the box shows
        // "65".
        p.click(1, 2);
        QCOMPARE(p.get<QLineEdit>("CodeValue")->text(), QStringLiteral("65"));
        // The size box follows the chain's ValueSize of 1.
        QCOMPARE(p.get<QComboBox>("CodeSize")->currentText(), QStringLiteral("8-Bit (1 Byte)"));

        // Loading the chain and one page of paging, timed.
        QElapsedTimer timer;
        timer.start();
        p.tab->LoadResults();
        // The timings are only printed, never compared, so slow machines do not fail the test.
        qInfo("loading 1000000 results of 2 steps: %lld ms", timer.elapsed());
        timer.start();
        for (int i = 0; i < 100; ++i) {
            DoMove(p, Move::PageDown);
        }
        // Nanoseconds over 100 pages, divided by 1e6 per millisecond: dividing by 1e8 gives
        // milliseconds per page.
        qInfo("paging: %.3f ms per page of %lld rows", timer.nsecsElapsed() / 1e8,
              static_cast<long long>(P));
        // A list tall enough for 50 rows holds exactly 50 after a move.
        const int rowHeight = p.list()->verticalHeader()->defaultSectionSize();
        // Grows the list by the height of the missing rows. For example, if 20 rows fit, it grows
        // by 30 row heights, so that 50 fit.
        p.list()->resize(p.list()->width(), p.list()->height() + rowHeight * (50 - int(P)));
        QCOMPARE(p.tab->rowsPerPage(), 50);
        timer.start();
        for (int i = 0; i < 100; ++i) {
            DoMove(p, Move::PageDown);
        }
        qInfo("paging: %.3f ms per page of 50 rows", timer.nsecsElapsed() / 1e8);
        // After a move the page is refilled to the new height, not kept at the old row count.
        QCOMPARE(p.list()->rowCount(), 50);
        QVERIFY(p.dialogs.shown.empty());
    }

    // A page may start late enough to run short, as a move inside the results allows.
    // An Initial Dump keeps every address and lists none: the page says so, until a comparison.
    void anInitialDumpSaysWhyTheListIsEmpty() {
        FakeProcessMemory memory;
        Page p(memory);
        // Sixteen zero bytes, with every candidate set by the step below.
        const std::vector<std::uint8_t> dump(16);
        p.step(1, dump, 16);
        const std::string folder = p.state->Settings.DumpFolder;
        DumpInfo h{};
        std::vector<std::uint8_t> bits;
        QVERIFY(LoadSearchFile(p.dialogs, SearchFileName(folder, 1), h, bits) == 1);
        // All bits set with a count of 0 is the shape this test gives an Initial Dump; the page
        // shows a note instead of rows.
        h.ResultCount = 0;  // every bit set, none counted
        QVERIFY(SaveSearchFile(p.dialogs, SearchFileName(folder, 1), h, bits) > 0);
        p.show();
        auto* note = p.get<QLabel>("ResultsNote");
        QVERIFY(p.shown().empty());
        QVERIFY(note->isVisible());
        // The 16 in the note is the number of candidates in step 1's bit array.
        QCOMPARE(note->text(), QStringLiteral("Step 1 only dumped the RAM (Initial Dump or I "
                                              "Forgot): all 16 addresses are still candidates, "
                                              "listed after the next comparison search."));
        p.step(2, dump, 3);
        // Hiding and showing again makes the tab take up the new step 2.
        p.tab->hide();
        p.show();
        // Step 2 keeps results 0 to 2, and the note is gone.
        QCOMPARE(p.shown(), Range(0, 3));
        QVERIFY(!note->isVisible());
    }

    void fewerResultsThanRows() {
        FakeProcessMemory memory;
        Page p(memory);
        // Five results in 8-byte dumps, fewer than a page holds.
        p.chain(5);
        p.show();
        QCOMPARE(p.shown(), Range(0, 5));
        struct Case {
            const char* name;
            std::int64_t first;
            int sel;
            Move move;
            std::int64_t shown;
        };
        // Moves toward the end cannot scroll past the last result, so the first result stays 0.
        // The wheel and bar-line moves still start the page later (at 3 and 1) and leave it short;
        // the moves up return to 0.
        const Case cases[] = {
            {"page down", 0, 4, Move::PageDown, 0},
            {"ctrl down", 0, 4, Move::CtrlDown, 0},
            {"down on the last result", 0, 4, Move::Down, 0},
            {"bar page down", 0, 4, Move::BarPageDown, 0},
            {"wheel down", 0, 1, Move::WheelDown, 3},
            {"bar line down", 0, 1, Move::BarLineDown, 1},
            {"page up", 3, 1, Move::PageUp, 0},
            {"wheel up", 3, 1, Move::WheelUp, 0},
            {"ctrl up", 2, 1, Move::CtrlUp, 0},
        };
        for (const Case& c : cases) {
            p.tab->ShowPageAt(c.first);
            p.click(c.sel);
            DoMove(p, c.move);
            QVERIFY2(p.tab->CurrResNum() == c.shown, c.name);
            // The page lists from shown up to the last result. For example, when shown is 3 the
            // list holds {3, 4}.
            QVERIFY2(p.shown() == Range(c.shown, 5 - c.shown), c.name);
        }
        // A click below the rows picks nothing.
        p.tab->ShowPageAt(0);
        // Cleared first, so a pick on the click below would show up as text.
        p.get<QLineEdit>("CodeAddress")->clear();
        QTest::mouseClick(p.list()->viewport(), Qt::LeftButton, {},
                          QPoint(10, p.list()->viewport()->height() - 3));
        QCOMPARE(p.get<QLineEdit>("CodeAddress")->text(), QString());
    }

    void viewRedrawsInPlaceAndFollowSignals() {
        FakeProcessMemory memory;
        Page p(memory);
        p.chain(300);
        // Set on, so each click on a result emits showRam.
        p.state->Settings.MemEditFollowsResults = 1;
        p.show();
        p.tab->ShowPageAt(250);
        std::vector<quint64> asked;
        QObject::connect(p.tab.get(), &SearchResultsTab::showRam,
                         [&](quint64 offset) { asked.push_back(offset); });
        QMenu* view = p.tab->menuBar()->menu(0);
        // A view change redraws the same page; it neither moves it nor resets it.
        MenuItem(view, 516)->trigger();  // "Decimal (Signed)"
        QCOMPARE(p.state->Settings.ResViewMenuId, 516u);
        QCOMPARE(p.tab->CurrResNum(), std::int64_t{250});
        QCOMPARE(p.list()->item(0, 1)->text(), QString::number((3 * 250) & 0xFF));
        // The page starts at 250, so row 3 is result 253 (0xFD). showRam carries 0xF0, the result
        // rounded down to a multiple of 16.
        p.click(3);  // result 253 = 0xFD
        QCOMPARE(asked, std::vector<quint64>{0xF0});
        // "Memory Editor Follows Highlighted Results" turns the following off.
        MenuItem(p.tab->menuBar()->menu(2), 531)->trigger();
        QCOMPARE(p.state->Settings.MemEditFollowsResults, 0u);
        p.click(4);
        QCOMPARE(asked.size(), std::size_t{1});
    }

    void doubleClickAddsAnActiveCode() {
        FakeProcessMemory memory;
        Page p(memory);
        p.chain(1000);
        p.show();
        p.tab->ShowPageAt(40);
        // Result 42 (0x2A) in step 1's column has the value 0x2A.
        p.doubleClick(2, 2);  // result 42, step 1
        // The same address from step 2's column brings value 0x7E (126), which replaces the row
        // instead of adding a second one.
        p.doubleClick(2, 1);  // the same address, step 2: the row is replaced
        // Result 45 (0x2D) in column 0 adds a second code.
        p.doubleClick(5);
        QCOMPARE(p.codes()->rowCount(), 2);
        QCOMPARE(p.codes()->item(0, 0)->text(), QStringLiteral("0000002A"));
        QCOMPARE(p.codes()->item(0, 1)->text(), QStringLiteral("0000007E"));
        // Column 2 holds the size in bytes, here 1.
        QCOMPARE(p.codes()->item(0, 2)->text(), QStringLiteral("1"));
        QCOMPARE(p.codes()->item(1, 0)->text(), QStringLiteral("0000002D"));
        QCOMPARE(p.codes()->item(0, 0)->checkState(), Qt::Checked);
        QCOMPARE(p.codes()->item(1, 0)->checkState(), Qt::Checked);
        p.press("All Off");
        QVERIFY(!p.activeCodes().Rows()[0].Enabled && !p.activeCodes().Rows()[1].Enabled);
        p.press("All On");
        QVERIFY(p.activeCodes().Rows()[0].Enabled && p.activeCodes().Rows()[1].Enabled);
        // Makes code row 0 current, so Delete removes result 0x2A's code.
        QTest::mouseClick(p.codes()->viewport(), Qt::LeftButton, {}, p.cell(p.codes(), 0, 1));
        p.press("Delete");
        QCOMPARE(p.codes()->rowCount(), 1);
        QCOMPARE(p.codes()->item(0, 0)->text(), QStringLiteral("0000002D"));
        // Nothing is chosen after a delete: a second press deletes no other code.
        QCOMPARE(p.codes()->currentRow(), -1);
        QVERIFY(p.codes()->selectedItems().isEmpty());
        p.press("Delete");
        QCOMPARE(p.codes()->rowCount(), 1);
        p.press("Clear All");
        QCOMPARE(p.codes()->rowCount(), 0);
    }

    void addChecksAlignmentAndEditsInPlace() {
        FakeProcessMemory memory;
        Page p(memory);
        p.show();
        auto* size = p.get<QComboBox>("CodeSize");
        auto* address = p.get<QLineEdit>("CodeAddress");
        auto* value = p.get<QLineEdit>("CodeValue");
        // Non-hex characters are refused as typed, so the box keeps "1001".
        QTest::keyClicks(address, "1001zz");
        QCOMPARE(address->text(), QStringLiteral("1001"));
        // The value box takes at most 16 hex digits; the seventeenth is refused.
        QTest::keyClicks(value, "FFFFFFFFFFFFFFFF1");
        QCOMPARE(value->text(), QStringLiteral("FFFFFFFFFFFFFFFF"));
        QTest::keyClick(size, Qt::Key_Down);  // "16-Bit (2 Bytes)"
        QCOMPARE(size->currentText(), QStringLiteral("16-Bit (2 Bytes)"));
        // 0x1001 is odd, so a 2-byte code is refused with a message and no row is added.
        p.press("Add");
        QCOMPARE(p.dialogs.lastText(),
                 std::string("Address must be aligned to match the number of bytes being "
                             "written, fucknut."));
        QCOMPARE(p.codes()->rowCount(), 0);
        QTest::keyClick(size, Qt::Key_Up);
        value->clear();
        // With the size back at one byte, the box keeps two digits: "12".
        QTest::keyClicks(value, "123");
        QCOMPARE(value->text(), QStringLiteral("12"));  // two digits for one byte
        p.press("Add");
        QCOMPARE(p.codes()->rowCount(), 1);
        // A code's value is shown padded to eight hex digits.
        QCOMPARE(p.codes()->item(0, 1)->text(), QStringLiteral("00000012"));

        // column is the cell to edit (1 for value, 2 for size). text is what gets typed, value and
        // size are the cells expected afterwards, and message says whether a dialog is expected.
        struct Edit {
            int column;
            const char* text;  // null: Enter on what the editor opened with
            const char* value;
            const char* size;
            bool message;
        };
        // On a one-byte code, only the first edit changes anything, and it keeps "FF". Sizes 2 and
        // 3 at 0x1001, and an empty value, are refused with a message, and the code stays as it
        // was.
        const Edit edits[] = {
            {1, "FFEE", "000000FF", "1", false},   // two digits for one byte
            {1, nullptr, "000000FF", "1", false},  // opens on the code's value, not "00"
            {2, "2", "000000FF", "1", true},       // 0x1001 is odd
            {2, "3", "000000FF", "1", true},      {1, "", "000000FF", "1", true},
        };
        for (const Edit& e : edits) {
            const std::size_t before = p.dialogs.shown.size();
            const QPoint at = p.cell(p.codes(), 0, e.column);
            // A click, then a double click on the same cell, opens the cell's line-edit editor.
            QTest::mouseClick(p.codes()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(p.codes()->viewport(), Qt::LeftButton, {}, at);
            QLineEdit* box = nullptr;
            // Takes the last visible QLineEdit under the viewport, which is the open editor.
            for (QLineEdit* candidate : p.codes()->viewport()->findChildren<QLineEdit*>()) {
                box = candidate->isVisible() ? candidate : box;
            }
            QVERIFY(box != nullptr);
            if (e.text != nullptr) {
                box->selectAll();
                QTest::keyClick(box, Qt::Key_Delete);
                QTest::keyClicks(box, e.text);
            } else {
                // With no text to type, the editor must open on the code's value cut to its size.
                // For example, "000000FF" on one byte shows "FF".
                QCOMPARE(box->text(), QString::fromLatin1(e.value).right(2));
            }
            // Return commits the edit and closes the editor.
            QTest::keyClick(box, Qt::Key_Return);
            // The closed editor is deleted later; flushing DeferredDelete here removes it before
            // the next round searches the viewport.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(p.codes()->item(0, 1)->text(), QString::fromLatin1(e.value));
            QCOMPARE(p.codes()->item(0, 2)->text(), QString::fromLatin1(e.size));
            QCOMPARE(p.dialogs.shown.size() > before, e.message);
        }
        // The last message comes from the edit that left the value empty.
        QCOMPARE(p.dialogs.lastText(), std::string("Enter a hexadecimal number. (CodeListProc)"));
    }

    // Results of a whole 64-bit process: the list, the boxes, the codes and the memory editor
    // all get the full address.
    void wideAddressesReachEveryPart() {
        FakeProcessMemory memory;
        Page p(memory);
        p.chain(100);
        // Step 1's offsets become addresses from 0x7FFF12340000, wider than 32 bits.
        p.wideMap(0x7FFF12340000);
        p.state->Settings.MemEditFollowsResults = 1;
        p.show();
        QCOMPARE(p.list()->item(0, 0)->text(), QStringLiteral("7FFF12340000"));
        QCOMPARE(p.list()->item(3, 0)->text(), QStringLiteral("7FFF12340003"));
        std::vector<quint64> asked;
        QObject::connect(p.tab.get(), &SearchResultsTab::showRam,
                         [&](quint64 offset) { asked.push_back(offset); });
        // The page starts at result 0x10, so row 3 is 0x13 and row 4 is 0x14.
        p.tab->ShowPageAt(0x10);
        p.click(3);  // result 0x13
        auto* address = p.get<QLineEdit>("CodeAddress");
        QCOMPARE(address->text(), QStringLiteral("7FFF12340013"));
        // As in the 32-bit test, the memory editor is asked for the line start, here base + 0x10.
        QCOMPARE(asked, std::vector<quint64>{0x7FFF12340010});
        p.doubleClick(4);
        QCOMPARE(p.codes()->item(0, 0)->text(), QStringLiteral("7FFF12340014"));
        QCOMPARE(p.activeCodes().Rows()[0].Address, Q_UINT64_C(0x7FFF12340014));
        // The address box takes 16 digits, and "Add" keeps them all.
        address->clear();
        // Seventeen digits are typed and sixteen are kept, so a full 64-bit address fits.
        QTest::keyClicks(address, "7FFF123400000018F");
        QCOMPARE(address->text(), QStringLiteral("7FFF123400000018"));
        address->setText(QStringLiteral("7FFF12340018"));
        p.press("Add");
        QCOMPARE(p.codes()->item(1, 0)->text(), QStringLiteral("7FFF12340018"));
        QVERIFY(p.dialogs.shown.empty());
    }

    void exportThroughTheMenu() {
        FakeProcessMemory memory;
        Page p(memory);
        // Three results in an 8-byte dump, whose values are 0, 1 and 2 in step 1.
        p.chain(3);
        p.show();
        QCOMPARE(p.itemTexts("Hexadecimal"), (QStringList{"All", "Search 2", "Search 1"}));
        // The Codes popup has results here, yet its "All" is disabled while its per-step items are
        // enabled.
        QCOMPARE(p.itemTexts("Codes"), (QStringList{"All (off)", "Search 2", "Search 1"}));
        // Saved as results text: the extension is added to a name without one.
        const std::string path = p.dir.filePath("out.txt").toStdString();
        // Queued as the file the save dialog returns; it has no extension.
        p.dialogs.files.push_back(p.dir.filePath("out").toStdString());
        p.exportItem("Hexadecimal", "Search 1");
        // The chosen export item's id is stored in the settings.
        QCOMPARE(p.state->Settings.ResExportMenuId, 513u);
        QCOMPARE(p.dialogs.formOffers.size(), std::size_t{1});
        QCOMPARE(p.dialogs.formOffers[0].forms.size(), std::size_t{1});
        // The dialog offered one file form, "txt", whose extension was added to "out".
        QCOMPARE(p.dialogs.formOffers[0].forms[0].extension, std::string("txt"));
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // One line per result: an eight-digit address, a space, and step 1's byte.
        QCOMPARE(text.str(), std::string("00000000 00\n00000001 01\n00000002 02\n"));
        // A cancelled file dialog writes nothing.
        p.exportItem("Decimal (Unsigned)", "All");
        // The choice is stored even though nothing was written.
        QCOMPARE(p.state->Settings.ResExportMenuId, 518u);
        QVERIFY(p.dialogs.shown.empty());
    }

    // The bar's arrows and trough, clicked: the page moves by one result or one page.
    void scrollBarClicks() {
        FakeProcessMemory memory;
        Page p(memory);
        p.chain(1000000);
        p.show();
        const std::int64_t P = p.tab->rowsPerPage();
        auto* bar = p.get<QScrollBar>("ResultsScrollBar");
        // Clicks down the middle of a vertical bar.
        const int x = bar->width() / 2;
        // Two pixels from the bottom is the down arrow, which moves the page by one result.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, bar->height() - 2));
        QCOMPARE(p.tab->CurrResNum(), std::int64_t{1});
        QCOMPARE(bar->value(), 1);
        // Three quarters down is trough below the thumb, which sits near the top this early; the
        // click moves the page by one page, from 1 to 1 + P.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, bar->height() * 3 / 4));
        QCOMPARE(p.tab->CurrResNum(), 1 + P);
        QCOMPARE(p.shown(), Range(1 + P, P));
        // Two pixels from the top is the up arrow, which moves the page back one result, to P.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, 2));
        QCOMPARE(p.tab->CurrResNum(), P);
    }

    // A write that fails (nothing hooked) turns every code off at the first tick; with "Off"
    // chosen nothing is written at all.
    void failedWriteTurnsCodesOff() {
        FakeProcessMemory memory;
        Page p(memory);
        p.show();
        // Menu 2's item 522 sets the write rate to "Off", so no write is tried and the code stays
        // ticked.
        MenuItem(p.tab->menuBar()->menu(2), 522)->trigger();  // "Off"
        QTest::keyClicks(p.get<QLineEdit>("CodeAddress"), "10");
        p.press("Add");
        // Gives a write timer time to fire if one were running.
        QTest::qWait(50);
        QCOMPARE(p.codes()->item(0, 0)->checkState(), Qt::Checked);
        MenuItem(p.tab->menuBar()->menu(2), 523)->trigger();  // "10ms"
        QTest::qWait(50);
        // Changing the rate alone arms no writing; only adding a code does.
        QCOMPARE(p.codes()->item(0, 0)->checkState(), Qt::Checked);  // armed by a new code only
        // "10" plus "2" makes 0x102, a second code.
        QTest::keyClicks(p.get<QLineEdit>("CodeAddress"), "2");      // 0x102
        p.press("Add");
        // Adding a code starts the 10ms writes, and a failed write unticks every code.
        // QTRY_COMPARE polls until that happens or times out.
        QTRY_COMPARE(p.codes()->item(0, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(p.codes()->item(1, 0)->checkState(), Qt::Unchecked);
        QVERIFY(p.dialogs.shown.empty());
    }

    // Active codes are for the game hooked when they were ticked: a hook of another process, or
    // of the same one as another system, unticks them and says why; the same one again keeps them.
    void hookingAnotherGameUnticksTheCodes() {
        FakeProcessMemory memory;
        // Two processes share the name "emu", each with RAM mapped at the preset's RamStart.
        for (const int pid : {4100, 4200}) {
            memory.addProcess(pid, "emu");
            memory.map(pid, 0x10000000, 0x10000);
        }
        Page p(memory);
        p.show();
        // "Off", so only hooking, not writing, can untick the code.
        MenuItem(p.tab->menuBar()->menu(2), 522)->trigger();  // "Off": nothing written
        Preset& preset = p.state->Settings.CurrPreset;
        (void)SetFieldText(preset.ProcessName, "emu");
        preset.HookType = HOOK_PROCESS;
        preset.RamStart = 0x10000000;
        preset.RamSize = 0xFFFF;
        struct Hook {
            std::uint32_t pid, system;
            bool keptTicked;
        };
        const Hook hooks[] = {
            {4100, SYSTEM_PC, true},    // the first hook: the game the code is ticked for
            {4100, SYSTEM_PC, true},    // the same one again
            {4200, SYSTEM_PC, false},   // another process
            {4200, SYSTEM_PSX, false},  // the same process as another system
        };
        // One code at 0x10, ticked as it is added.
        QTest::keyClicks(p.get<QLineEdit>("CodeAddress"), "10");
        p.press("Add");
        for (const Hook& h : hooks) {
            // A round that unticked the code ticks it again, so every round starts ticked.
            if (p.codes()->item(0, 0)->checkState() != Qt::Checked) {
                p.codes()->item(0, 0)->setCheckState(Qt::Checked);
            }
            // Hidden first, so the note is visible afterwards only if this round showed it.
            p.get<QLabel>("ActiveCodesNote")->hide();
            preset.GameSystem = h.system;
            p.state->Hook->HookedProcess = {0, 0, h.pid, 0};
            QCOMPARE(p.state->Hook->InitHook(), 0);
            // Has the tab compare the new hook with the game its codes were ticked for.
            p.tab->FollowHook();
            QCOMPARE(p.codes()->item(0, 0)->checkState() == Qt::Checked, h.keptTicked);
            QCOMPARE(p.activeCodes().Rows()[0].Enabled, h.keptTicked);
            QCOMPARE(p.get<QLabel>("ActiveCodesNote")->isVisible(), !h.keptTicked);
        }
        // On failure the last dialog text is printed, showing what was said.
        QVERIFY2(p.dialogs.shown.empty(), p.dialogs.lastText().c_str());
    }

    // A result's menu: "Add as code" puts named codes of the chosen results in the Cheat
    // page's database, the others show the result's place on another page.
    void resultMenuMakesCodesAndShowsThePlace() {
        FakeProcessMemory memory;
        Page p(memory);
        p.state->Settings.CurrPreset.GameSystem = SYSTEM_PC;
        p.chain(300);
        p.show();
        // The Cheat page shares this state and these dialogs.
        CheatTab cheats(*p.state, p.dialogs);
        // Routes "Add as code" to the Cheat page's database through the sink the tab calls.
        p.tab->setCodeSink([&](const std::vector<NamedCode>& codes, std::uint32_t system) {
            return cheats.AddCodes(codes, system);
        });
        QSignalSpy shown(p.tab.get(), &SearchResultsTab::showInMemoryEditor);
        QSignalSpy paths(p.tab.get(), &SearchResultsTab::findPointerPaths);
        // The page starts at 16, so row 2 is result 0x12, row 3 is 0x13, row 4 is 0x14 and row 5
        // is 0x15.
        p.tab->ShowPageAt(16);
        const CheatDBData& db = cheats.db();
        // One result, named by the player; its newest step's value.
        p.click(2);
        // Queued as the answer to the naming prompt.
        p.dialogs.texts.push_back("Lives");
        p.resultMenu(2, 0, QStringLiteral("Add as code"));
        // The prompt offers "Code" plus the address as the default name.
        QCOMPARE(p.dialogs.prompts.back(),
                 std::string("Add as code: Name of the code for 00000012: [Code 00000012]"));
        QCOMPARE(db.CodeSystem, std::uint32_t{SYSTEM_PC});
        QCOMPARE(FieldText(db.Codes[0].CodeName), std::string_view("Lives"));
        QCOMPARE(db.Codes[0].NumLines, 1);
        QCOMPARE(db.Codes[0].LineAddress[0], 0x12u);
        // Column 0 gives step 2's value: (3 * 0x12) & 0xFF = 0x36.
        QCOMPARE(db.Codes[0].LineValue[0], (3u * 0x12) & 0xFF);
        // Two selected results: two codes, each named with its address; the oldest step's
        // column gives that step's values.
        p.click(3);
        // Control-click adds row 5 to row 3's selection, so two results are chosen.
        QTest::mouseClick(p.list()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          p.cell(p.list(), 5, 0));
        p.dialogs.texts.push_back("Coins");
        // Right-clicking in step 1's column gives step 1's values, so result 0x15 gets 0x15.
        p.resultMenu(5, 2, QStringLiteral("Add as code"));
        // With two codes, each gets the typed name followed by its address.
        QCOMPARE(FieldText(db.Codes[1].CodeName), std::string_view("Coins 00000013"));
        QCOMPARE(FieldText(db.Codes[2].CodeName), std::string_view("Coins 00000015"));
        QCOMPARE(db.Codes[2].LineValue[0], 0x15u);
        QCOMPARE(p.get<QLabel>("ResultsNote")->text(),
                 QStringLiteral("Added 2 codes to the Cheat tab's code database."));
        // Cancelled naming adds nothing.
        p.resultMenu(5, 0, QStringLiteral("Add as code"));
        QCOMPARE(db.Codes[3].NumLines, 0);
        QVERIFY2(p.dialogs.shown.empty(), p.dialogs.lastText().c_str());

        p.resultMenu(4, 0, QStringLiteral("Show in Memory Editor"));
        QCOMPARE(shown.size(), 1);
        // The memory editor gets 0x10, the start of the line holding 0x14.
        QCOMPARE(shown.back().at(0).toULongLong(), 0x10ull);  // the line of 0x14
        p.resultMenu(4, 0, QStringLiteral("Find pointer paths"));
        QCOMPARE(paths.size(), 1);
        // Pointer paths get the exact result, and the state remembers it as the picked result.
        QCOMPARE(paths.back().at(0).toULongLong(), 0x14ull);
        QCOMPARE(p.state->PickedResult, std::optional<std::uint64_t>(0x14));
    }

    void pageGrab() {
        FakeProcessMemory memory;
        Page p(memory);
        p.chain(1000);
        p.show();
        // Adds an active code, so the grab shows both tables with content.
        p.doubleClick(1);
        const QImage image = p.tab->grab().toImage();
        const QString path = QDir::temp().filePath(QStringLiteral("results_tab.png"));
        QVERIFY(image.save(path));
        // DistinctColours samples every fourth pixel of every fourth row; more than three colours
        // means the page drew more than a blank surface.
        QVERIFY(DistinctColours(image, 4) > 3);
        qInfo("page grab: %s", qPrintable(path));
    }

    // The "Now" column shows what the game holds at each result on show, and follows it.
    void nowColumnFollowsTheGame() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        // Started paused and answering, so its values change only on command.
        PracticeProcess target(copy);
        QVERIFY(target.ready());
        // Real process memory, so "Now" reads the practice target itself.
        LinuxProcessMemory memory;
        Page p(memory);
        QVERIFY(p.hookPractice(copy, target.pid()));
        // A zeroed 0x1010-byte dump (a multiple of 8) with 0x1001 candidates, offsets 0 to 0x1000;
        // 0x1000 is where lives is kept.
        p.step(1, std::vector<std::uint8_t>(0x1010), 0x1001);  // offsets 0 to 0x1000 (lives)
        p.show();
        // Puts the lives offset on the top row.
        p.tab->ShowPageAt(0x1000);
        QCOMPARE(p.shown().front(), 0x1000u);
        // "Now" is the last logical column, after the steps.
        const int now = p.list()->columnCount() - 1;
        QCOMPARE(p.list()->horizontalHeaderItem(now)->text(), QStringLiteral("Now"));
        // Formats lives as the current view formats a 1-byte value. The cell may not exist yet,
        // and then it does not match.
        auto shows = [&](std::uint64_t lives) {
            const QString want =
                QString::fromStdString(FormatResValue(p.state->Settings.ResViewMenuId, 1, lives));
            return p.list()->item(0, now) && p.list()->item(0, now)->text() == want;
        };
        // The cell must match the value the target reports for lives in its status answer.
        QVERIFY(shows(target.value("lives")));
        const std::uint64_t before = target.value("lives");
        target.send("lose");
        // After "lose" the test expects lives one lower; QTRY_VERIFY polls until "Now" shows it.
        QTRY_VERIFY(shows(before - 1));
    }

    // However many steps a chain has, "Now" stays in view, beside the address.
    void nowStaysInViewOnALongChain() {
        FakeProcessMemory memory;
        Page p(memory);
        p.chain(8);
        // Steps 3 to 6 over eight bytes, each filled with its step number, make a six-step chain.
        for (unsigned s = 3; s <= 6; ++s) {
            p.step(s, std::vector<std::uint8_t>(8, static_cast<std::uint8_t>(s)), 8);
        }
        p.show();
        const int now = p.list()->columnCount() - 1;
        QCOMPARE(p.list()->horizontalHeaderItem(now)->text(), QStringLiteral("Now"));
        const QHeaderView* header = p.list()->horizontalHeader();
        // "Now" is logically last but moved to visual position 1, beside the address.
        QCOMPARE(header->visualIndex(now), 1);
        // Its whole width fits inside the viewport, so it needs no horizontal scrolling.
        QVERIFY(header->sectionViewportPosition(now) + header->sectionSize(now) <=
                p.list()->viewport()->width());
        // Logical column 1, the newest step, comes right after "Now".
        QCOMPARE(header->visualIndex(1), 2);  // the steps follow in their order
    }

    void freezesLivesOnThePracticeTarget() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess target(copy);
        QVERIFY(target.ready());
        LinuxProcessMemory memory;
        Page p(memory);
        QVERIFY(p.hookPractice(copy, target.pid()));
        p.show();
        // Writes every 10ms, as the stored ResWriteRate confirms.
        MenuItem(p.tab->menuBar()->menu(2), 523)->trigger();  // "10ms"
        QCOMPARE(p.state->Settings.ResWriteRate, 10u);
        QTest::keyClicks(p.get<QLineEdit>("CodeAddress"), "1000");
        // 0x63 is 99, written to lives at offset 0x1000.
        QTest::keyClicks(p.get<QLineEdit>("CodeValue"), "63");
        p.press("Add");
        QTRY_COMPARE(target.value("lives"), quint64{99});
        for (int i = 0; i < 3; ++i) {
            target.send("lose");
            // Each loss is overwritten by the next write, so lives returns to 99.
            QTRY_COMPARE(target.value("lives"), quint64{99});
        }
        // Unticked, the game changes it.
        QTableWidget* codes = p.codes();
        codes->setCurrentCell(0, 0);
        // Space on the current cell unticks the code, which turns its entry off.
        QTest::keyClick(codes, Qt::Key_Space);
        QCOMPARE(codes->item(0, 0)->checkState(), Qt::Unchecked);
        QVERIFY(!p.activeCodes().Rows()[0].Enabled);
        target.send("lose");
        // Ten write periods pass with the code unticked.
        QTest::qWait(100);
        // Nothing restored the value, so one loss leaves 98.
        QCOMPARE(target.value("lives"), quint64{98});
        QVERIFY(p.dialogs.shown.empty());
    }
};

// Creates the QApplication and runs the private slots in order; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ResultsTabTest)
#include "results_tab_test.moc"
