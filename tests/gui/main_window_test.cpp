/*
 * A Qt Test suite that builds the main window over a throwaway settings folder and checks it from
 * outside. It covers page order and titles, layout at three sizes, menu bars and their Alt
 * letters, fonts, tab switching, and saving settings and window size. Most cases call MakeState,
 * which loads settings from a fresh QTemporaryDir and opens a hook session on the fake memory
 * member, so each starts from defaults and writes only inside its folder. Two cases instead start
 * the practice process and hook it through LinuxProcessMemory. The last two drive the hex and
 * decimal edit-box helpers on a bare QLineEdit, and the namespace helpers serve only the layout
 * case.
 */
#include <QAbstractButton>
#include <QActionGroup>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableWidget>
#include <QtTest>
#include <cstring>
#include <filesystem>

#include "core/base/fixed_text.h"
#include "core/hook/pointer_preset.h"
#include "core/platform/fake_process_memory.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "core/settings/settings_file.h"
#include "gui/app_state.h"
#include "gui/main_window.h"
#include "gui/search/tab_codesearch.h"
#include "gui/widgets/combo_menu.h"
#include "gui/widgets/edit_values.h"
#include "gui/widgets/fonts.h"
#include "gui/window_place.h"
#include "page_helpers.h"
#include "practice_process.h"

namespace {

// The leaf controls a user reads or clicks; the parts of lists and spin boxes are theirs.
bool IsControl(const QWidget* w, const QWidget* page) {
    // Walks the ancestors up to, but not including, the page. A widget inside a scroll area (a
    // table's viewport or cell editor) or inside a combo box (its line edit or popup) belongs to
    // that composite and is skipped, so each list or combo is judged once, as a whole.
    for (const QWidget* up = w->parentWidget(); up != nullptr && up != page;
         up = up->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(up) != nullptr ||
            qobject_cast<const QComboBox*>(up) != nullptr) {
            return false;
        }
    }
    // The composite types count as controls themselves. A table is a QAbstractScrollArea, so its
    // outer frame is checked while its inner parts were excluded by the loop above.
    return qobject_cast<const QAbstractButton*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QLineEdit*>(w) != nullptr ||
           qobject_cast<const QLabel*>(w) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(w) != nullptr ||
           qobject_cast<const QProgressBar*>(w) != nullptr ||
           qobject_cast<const QScrollBar*>(w) != nullptr;
}

// How wide a control must be to show its whole text.
int TextWidth(const QWidget* w) {
    const QFontMetrics metrics(w->font());
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        // Push buttons get a 4-pixel margin. Check and radio buttons get 16 for the indicator
        // drawn beside the text: a check box whose text measures 20 pixels must be at least 36
        // wide.
        const int indicator = qobject_cast<const QPushButton*>(w) != nullptr ? 4 : 16;
        // The ampersand marks a mnemonic and is not drawn, so it is removed before measuring.
        return metrics.horizontalAdvance(button->text().remove(QLatin1Char('&'))) + indicator;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        // Returning 0 makes the width check in the layout test always pass for such combos.
        if (combo->sizeAdjustPolicy() != QComboBox::AdjustToContents) {
            return 0;  // lists of names the user makes: shown as far as they fit
        }
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i) {
            widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
        }
        // 16 pixels is allowed for the drop-down arrow beyond the widest item.
        return widest + 16;
    }
    // A word-wrapped label can take any width, so only single-line labels demand their full text
    // width. Every other widget type falls through to 0.
    if (const auto* label = qobject_cast<const QLabel*>(w);
        label != nullptr && !label->wordWrap()) {
        return metrics.horizontalAdvance(label->text());
    }
    return 0;
}

// Builds the failure text: class name, object name, quoted text, then size. Only buttons and
// labels contribute text, so a table reads like QTableWidget MemData "" 600x300.
QString Describe(const QWidget* w) {
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        text = button->text();
    } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
        text = label->text();
    }
    // The first arg call takes the three strings at once; width and height follow as separate
    // calls because they are numbers.
    return QStringLiteral("%1 %2 \"%3\" %4x%5")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
        .arg(w->width())
        .arg(w->height());
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    // Backs every hook session MakeState opens. As a member it outlives each state and window a
    // test slot creates.
    FakeProcessMemory memory_;

    // Settings file and search folder both lie inside the temporary dir. INIFile is set before
    // loading, and the session is opened only after the settings are in place.
    std::unique_ptr<AppState> MakeState(const QTemporaryDir& dir, ScriptedDialogs& dialogs) {
        auto state = AppState::Create();
        const std::string folder = dir.path().toStdString();
        const SettingsLocation where{folder + "/Trw.cfg", folder + "/Searches/"};
        state->INIFile = where.INIFile;
        LoadSettings(state->Settings, state->Defaults, where);
        state->OpenHookSession(memory_, dialogs);
        return state;
    }

  private slots:
    // Checks the title, an icon offering 16x16, the five tab names in order, that each has a page,
    // and that the first page is shown on opening.
    void opensWithFivePagesInOrder() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        MainWindow window(*state, dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Trawler v1.05"));
        QVERIFY(!window.windowIcon().isNull());
        QVERIFY(window.windowIcon().availableSizes().contains(QSize(16, 16)));
        const QStringList expected{"Hook", "Search", "Results", "Memory Editor", "Cheat"};
        QCOMPARE(window.tabs()->count(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(window.tabs()->tabText(i), expected[i]);
            QVERIFY(window.page(i) != nullptr);
        }
        // An index one past the last page yields nullptr rather than failing, so callers can probe
        // past the end.
        QCOMPARE(window.page(5), nullptr);
        QCOMPARE(window.page(0)->objectName(), QStringLiteral("HookTab"));
        QCOMPARE(window.page(4)->objectName(), QStringLiteral("CheatTab"));
        QVERIFY(window.page(0)->isVisible());
    }

    // At the first size, enlarged and shrunk: every control shows its whole text, none overlaps
    // another or leaves its page, and the lists take the room the window gains.
    void pagesFitAtEverySize() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        MainWindow window(*state, dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Run again under a display scale: that run must really be scaled.
        if (const QByteArray factor = qgetenv("QT_SCALE_FACTOR"); !factor.isEmpty()) {
            // With QT_SCALE_FACTOR set, the window's pixel ratio must equal it: a factor of 1.5
            // must give devicePixelRatioF() of 1.5.
            QCOMPARE(window.devicePixelRatioF(), factor.toDouble());
        }
        // The first window lies within the screen's free area, frame and all.
        const QRect room = window.screen()->availableGeometry();
        QVERIFY2(room.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2 window on a %3x%4 screen")
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())
                                .arg(room.width())
                                .arg(room.height())));
        // Each scale is applied to this first size, not compounded: the window goes to 1.0, then
        // 0.75, then 1.5 times it.
        const QSize initial = window.size();
        // These lists must exist on some page and must grow in both directions when the window is
        // enlarged.
        const char* lists[] = {"ProcessList", "ExOptions", "ResultsList", "MemData", "CodeList"};
        QMap<QString, QSize> listSizes;
        // The order matters. The 1.0 pass records list sizes that the 1.5 pass compares against,
        // and 0.75 in between exercises scrolling.
        for (double scale : {1.0, 0.75, 1.5}) {
            window.resize(initial * scale);
            for (int i = 0; i < MainWindow::kPageCount; ++i) {
                window.tabs()->setCurrentIndex(i);
                QWidget* page = window.page(i);
                // Lets the tab switch and resize finish layout before any geometry is read.
                QApplication::processEvents();
                const QString where = QStringLiteral("page %1 at %2x").arg(i).arg(scale);
                QList<QWidget*> controls;
                for (QWidget* w : page->findChildren<QWidget*>()) {
                    if (IsControl(w, page) && w->isVisible()) {
                        controls << w;
                    }
                }
                // More than two controls proves the filter found the page's widgets, so the later
                // loops cannot pass on an empty list.
                QVERIFY2(controls.size() > 2, qPrintable(where));
                if (qEnvironmentVariableIsSet("TRAWLER_GRAB_LAYOUTS")) {
                    SaveGrab(&window,
                             qPrintable(QStringLiteral("layout-%1-%2.png").arg(i).arg(scale)));
                }
                // Each pair of controls is compared once: b starts after a.
                for (int a = 0; a < controls.size(); ++a) {
                    QWidget* w = controls[a];
                    const QString what = where + QStringLiteral(": ") + Describe(w);
                    // Positions are mapped into page coordinates, so controls under different
                    // parents share one frame for the containment and overlap checks.
                    const QRect box(w->mapTo(page, QPoint(0, 0)), w->size());
                    QVERIFY2(page->rect().contains(box), qPrintable(what + " leaves its page"));
                    QVERIFY2(w->width() >= TextWidth(w), qPrintable(what + " cuts its text"));
                    for (int b = a + 1; b < controls.size(); ++b) {
                        const QRect other(controls[b]->mapTo(page, QPoint(0, 0)),
                                          controls[b]->size());
                        QVERIFY2(!box.intersects(other),
                                 qPrintable(what + " overlaps " + Describe(controls[b])));
                    }
                }
                // Not clipped by the tab either: the page scrolls when the window is smaller.
                auto* area = qobject_cast<QScrollArea*>(window.tabs()->currentWidget());
                // Each tab's widget is a QScrollArea that wraps the page.
                QVERIFY(area != nullptr);
                // The page fits when the viewport is at least its minimum size hint both ways.
                // Otherwise at least one scroll bar must have a range.
                const bool fits = area->viewport()->width() >= page->minimumSizeHint().width() &&
                                  area->viewport()->height() >= page->minimumSizeHint().height();
                QVERIFY2(fits || area->horizontalScrollBar()->maximum() > 0 ||
                             area->verticalScrollBar()->maximum() > 0,
                         qPrintable(where + " is cut without scroll bars"));
                // At the smallest scale the page must keep its minimum size: the scroll area has
                // to scroll rather than squeeze it.
                if (scale == 0.75) {
                    QVERIFY2(page->height() >= page->minimumSizeHint().height() &&
                                 page->width() >= page->minimumSizeHint().width(),
                             qPrintable(where + " squeezed below its smallest size"));
                }
            }
            // Lists are looked up across the whole window after every page was visited at this
            // scale.
            for (const char* name : lists) {
                auto* list = window.findChild<QWidget*>(QString::fromLatin1(name));
                QVERIFY2(list != nullptr, name);
                if (scale == 1.0) {
                    listSizes[name] = list->size();
                } else if (scale == 1.5) {
                    // At 1.5 each list must be strictly wider and strictly taller than it was at
                    // 1.0.
                    QVERIFY2(list->width() > listSizes[name].width() &&
                                 list->height() > listSizes[name].height(),
                             name);
                }
            }
        }
        // Fields wide enough for what they hold.
        const std::pair<const char*, const char*> fields[] = {
            {"RamPath", "[libcore.so+0x4018]+0x0"},
            {"RamStart", "7F5537A0"},
            {"CodeAddress", "00007F5537A01234"},
            {"Value1", "0123456789ABCDEF"},
        };
        // Field widths are checked back at the first size, against sample contents of the longest
        // expected form.
        window.resize(initial);
        for (const auto& [name, sample] : fields) {
            auto* box = window.findChild<QLineEdit*>(QString::fromLatin1(name));
            QVERIFY2(box != nullptr, name);
            // 8 pixels is allowed for the frame and padding beyond the sample text.
            QVERIFY2(box->width() >= box->fontMetrics().horizontalAdvance(sample) + 8, name);
        }
    }

    // At 1280 x 800 the data takes the width: the hex view's columns fill it and the results
    // list takes what the active codes do not need.
    void wideWindowGivesTheDataTheRoom() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        MainWindow window(*state, dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(1280, 800);
        // Index 3 is the Memory Editor page.
        window.tabs()->setCurrentIndex(3);
        auto* hex = window.findChild<QTableWidget*>(QStringLiteral("MemData"));
        // Retries until the resize reaches the table, so the column check below sees the wide
        // layout.
        QTRY_COMPARE(hex->viewport()->width() > 900, true);
        int used = 0;
        for (int c = 0; c < hex->columnCount(); ++c) {
            used += hex->columnWidth(c);
        }
        // One pixel of rounding is allowed per column. For example, 16 columns in a 960-pixel
        // viewport must sum to at least 944.
        QVERIFY2(used >= hex->viewport()->width() - hex->columnCount(),
                 qPrintable(QStringLiteral("%1 of %2").arg(used).arg(hex->viewport()->width())));
        // Index 2 is the Results page.
        window.tabs()->setCurrentIndex(2);
        auto* results = window.findChild<QWidget*>(QStringLiteral("ResultsList"));
        auto* codes = window.findChild<QWidget*>(QStringLiteral("ActiveCodesPanel"));
        QTRY_VERIFY(results->isVisible());
        QVERIFY2(
            results->width() > codes->width(),
            qPrintable(QStringLiteral("%1 beside %2").arg(results->width()).arg(codes->width())));
        // ResultsList is taken as a table so its columns can be summed the same way as the hex
        // view's.
        auto* list = qobject_cast<QTableWidget*>(results);
        used = 0;
        for (int c = 0; c < list->columnCount(); ++c) {
            used += list->columnWidth(c);
        }
        QVERIFY2(used >= list->viewport()->width() - list->columnCount(),
                 qPrintable(QStringLiteral("%1 of %2").arg(used).arg(list->viewport()->width())));
    }

    // Each page with menus has a real menu bar: every title opens with Alt and its own letter,
    // and the items of a menu that are checked one at a time form a radio group.
    void menuBarsOfEveryPage() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        MainWindow window(*state, dialogs);
        window.show();
        // The window must be active, not just exposed, for Alt key clicks to reach its menus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        int bars = 0;
        for (int i = 0; i < MainWindow::kPageCount; ++i) {
            window.tabs()->setCurrentIndex(i);
            auto* bar = window.page(i)->findChild<HeaderMenuBar*>();
            if (bar == nullptr) {
                continue;
            }
            ++bars;
            QSet<QString> letters;
            for (int m = 0; m < bar->count(); ++m) {
                QMenu* menu = bar->menu(m);
                // Bar entries without a menu are skipped.
                if (menu == nullptr) {
                    continue;  // a button
                }
                const QString what =
                    QStringLiteral("page %1 menu %2").arg(i).arg(bar->item(m)->text());
                // The mnemonic comes from the letter after an ampersand in the title; a title
                // without one gives an empty sequence and fails.
                const QKeySequence key = QKeySequence::mnemonic(bar->item(m)->text());
                QVERIFY2(!key.isEmpty(), qPrintable(what));
                // Two titles on one bar with the same letter fail.
                QVERIFY2(!letters.contains(key.toString()), qPrintable(what));
                letters.insert(key.toString());
                // Walks the menu and its submenus breadth-first: submenus are appended while the
                // loop indexes through the growing list.
                QList<QMenu*> menus{menu};
                for (int k = 0; k < menus.size(); ++k) {
                    QList<QAction*> checkable;
                    for (QAction* a : menus[k]->actions()) {
                        if (a->menu() != nullptr) {
                            menus << a->menu();
                        } else if (a->isCheckable()) {
                            checkable << a;
                        }
                    }
                    for (QAction* a : checkable) {
                        // A lone checkable item is a plain toggle. With two or more in one menu,
                        // all must share the first one's exclusive group.
                        if (checkable.size() > 1) {
                            QVERIFY2(a->actionGroup() != nullptr &&
                                         a->actionGroup()->isExclusive() &&
                                         a->actionGroup() == checkable[0]->actionGroup(),
                                     qPrintable(what + " " + a->text()));
                        }
                    }
                }
                // The page takes focus so the Alt key click goes to it.
                window.page(i)->setFocus();
                // key[0].key() is the letter alone, without modifiers; Alt is added here.
                QTest::keyClick(window.page(i), key[0].key(), Qt::AltModifier);
                QTRY_VERIFY2(menu->isVisible(), qPrintable(what));
                // Closes the menu before the next title is tried.
                QTest::keyClick(menu, Qt::Key_Escape);
                QTRY_VERIFY(!menu->isVisible());
            }
        }
        // Exactly four of the five pages carry a HeaderMenuBar.
        QCOMPARE(bars, 4);
    }

    // The README's pictures: every tab hooked to the practice target after one search. Saved to
    // the folder TRAWLER_SCREENSHOTS names (scripts/screenshots.sh), else only checked.
    void screenshotsOfEveryTab() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        // The practice target is started with a 0x10000-byte RAM.
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        LinuxProcessMemory memory;
        auto state = AppState::Create();
        const std::string folder = dir.path().toStdString();
        state->INIFile = folder + "/Trw.cfg";
        LoadSettings(state->Settings, state->Defaults, {state->INIFile, folder + "/Searches/"});
        // One stored slot is reset to a blank Preset and filled to hook the practice process by
        // name.
        Preset& preset = state->Settings.Presets[16];
        preset = Preset{};
        (void)SetFieldText(preset.Name, "Practice");
        (void)SetFieldText(preset.ProcessName, copy.name());
        preset.HookType = HOOK_PROCESS;
        preset.RamStart = 0x10000000;
        preset.RamSize = 0xFFFF;
        preset.GameSystem = SYSTEM_PC;
        state->Settings.InputType = 0;  // decimal, as the walkthrough chooses
        // The hook session is opened only after the preset and input type are set.
        state->OpenHookSession(memory, dialogs);
        MainWindow window(*state, dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Choosing the preset from the combo by keys must hook the target; the handle field then
        // holds its pid.
        QVERIFY(ChooseWithKeys(FindControl<QComboBox>(window.page(0), "Presets"),
                               QStringLiteral("Practice")));
        QCOMPARE(state->Hook->HookedProcess.hProcess, target.pid());

        window.tabs()->setCurrentIndex(1);
        auto* search = static_cast<CodeSearchTab*>(window.page(1));
        QVERIFY(ChooseWithKeys(FindControl<QComboBox>(search, "SearchType"),
                               QStringLiteral("Known Value")));
        auto* value = FindControl<QLineEdit>(search, "Value1");
        TypeInto(value, QStringLiteral("3"));
        QTest::keyClick(value, Qt::Key_Return);
        // The search runs in steps; the test waits up to 20 seconds for it to finish.
        QTRY_VERIFY_WITH_TIMEOUT(!search->stepRunning(), 20000);
        // The search for 3 must report exactly two matches.
        QCOMPARE(FindControl<QLabel>(search, "Results")->text(), QStringLiteral("2"));

        const QString out = qEnvironmentVariable("TRAWLER_SCREENSHOTS");
        const char* names[] = {"hook", "search", "results", "memory-editor", "cheat"};
        for (int i = 0; i < MainWindow::kPageCount; ++i) {
            window.tabs()->setCurrentIndex(i);
            // A short wait lets the newly shown page paint before it is grabbed.
            QTest::qWait(50);
            const QImage shot = window.grab().toImage();
            // Too few distinct colours would mean a blank or unpainted capture.
            QVERIFY(DistinctColours(shot, 3) > 4);
            if (!out.isEmpty()) {
                const QString file = QDir(out).filePath(QStringLiteral("%1.png").arg(names[i]));
                QVERIFY2(shot.save(file), qPrintable(file));
            }
        }
        // No dialog may appear during the run; on failure the last one's text is shown.
        QVERIFY2(dialogs.shown.empty(), dialogs.lastText().c_str());
    }

    // The working preset the settings hold, here one that trawler-cli's "paths preset" made (a
    // pointer path to the practice target's RAM), is the one the window opens on and hooks, and
    // the one it saves back as it was.
    void opensOnTheWorkingPresetAndSavesItBack() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess target(copy, {QStringLiteral("--layout"), QStringLiteral("high")});
        QVERIFY(target.ready());
        // The core library's pointer to the RAM, as an offset from where the library is loaded.
        const char* core = "libtrawler-practice-core.so";
        // The start address of the first mapping whose path ends in the library name is kept as
        // the load base. A line beginning 7f0000001000-7f0000003000 gives 0x7f0000001000.
        std::uint64_t base = 0;
        QFile maps(QStringLiteral("/proc/%1/maps").arg(target.pid()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        for (const QByteArray& line : maps.readAll().split('\n')) {
            // /proc maps are listed by address, so base == 0 keeps the first and lowest mapping.
            if (base == 0 && line.endsWith(QByteArray("/") + core)) {
                base = line.left(line.indexOf('-')).toULongLong(nullptr, 16);
            }
        }
        const std::uint64_t slot = target.value("core_slot");
        // The slot must lie above the base so slot - base is a positive offset into the library.
        QVERIFY(base != 0 && slot > base);

        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        LinuxProcessMemory memory;
        auto state = AppState::Create();
        const std::string folder = dir.path().toStdString();
        const SettingsLocation where{folder + "/Trw.cfg", folder + "/Searches/"};
        state->INIFile = where.INIFile;
        LoadSettings(state->Settings, state->Defaults, where, &state->SettingsExt);
        Preset& working = state->Settings.CurrPreset;
        // The working preset starts as a copy of stored slot 0, then is renamed and aimed at the
        // practice process.
        working = state->Settings.Presets[0];
        (void)SetFieldText(working.Name, "Practice by its core");
        (void)SetFieldText(working.ProcessName, copy.name());
        working.HookType = HOOK_PROCESS;
        // The path is the library name, the offset slot - base, and one further offset of 0.
        MakePathPreset(working, state->SettingsExt.CurrPreset, {core, slot - base, {0}}, SYSTEM_PC,
                       0xFFFF);
        // Copies taken before hooking, to compare byte for byte after the window stores and after
        // the reload.
        const Preset before = working;
        const PresetExt beforeExt = state->SettingsExt.CurrPreset;
        state->OpenHookSession(memory, dialogs);
        {
            MainWindow window(*state, dialogs);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(state->Hook->HookedProcess.dwProcessId, target.pid());
            std::uint8_t lives = 0;
            // A one-byte read at 0x1000 through the pointer path must return a count of 1 and the
            // value 3.
            QCOMPARE(state->Ram->ReadRAM(0x1000, &lives, 1, BYTEORDER_LITTLE), 1);
            QCOMPARE(lives, std::uint8_t{3});
            // No stored preset is this one.
            QCOMPARE(FindControl<QComboBox>(window.page(0), "Presets")->currentIndex(), -1);
            // The Hook page stores its controls as it hides: the preset as it was.
            window.tabs()->setCurrentIndex(1);
            // memcmp compares raw bytes, so any field the page rewrites, even to an equal-looking
            // value, fails here.
            QVERIFY(std::memcmp(&state->Settings.CurrPreset, &before, sizeof before) == 0);
            QCOMPARE(state->SettingsExt.CurrPreset, beforeExt);
            QVERIFY(window.close());
        }
        QVERIFY2(dialogs.shown.empty(), dialogs.lastText().c_str());
        // The next run, of either front end, finds it as it was.
        auto reloaded = AppState::Create();
        // A fresh state reloads from the same files after the window is destroyed; 0 is the
        // success result.
        QCOMPARE(
            LoadSettings(reloaded->Settings, reloaded->Defaults, where, &reloaded->SettingsExt), 0);
        QVERIFY(std::memcmp(&reloaded->Settings.CurrPreset, &before, sizeof before) == 0);
        QCOMPARE(reloaded->SettingsExt.CurrPreset, beforeExt);
    }

    void hexViewsTakeTheDefaultFont() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        // Zeroing the font info makes it differ from the defaults; the hex views must then show
        // the default font.
        std::memset(&state->Settings.FontInfo, 0, sizeof state->Settings.FontInfo);
        MainWindow window(*state, dialogs);
        const QFont expected = FontFromInfo(state->Defaults.FontInfo);
        // Checks that the zeroed font really differs, so the comparisons below test something.
        QVERIFY(expected != FontFromInfo(state->Settings.FontInfo));
        for (const char* name : {"MemData", "CodeText", "ResultsList"}) {
            auto* w = window.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(w != nullptr, name);
            QCOMPARE(w->font().family(), expected.family());
            QCOMPARE(QFontInfo(w->font()).fixedPitch(), QFontInfo(expected).fixedPitch());
        }
    }

    void clickingATabShowsOnlyItsPage() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        MainWindow window(*state, dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTabBar* bar = window.tabs()->tabBar();
        // Tabs are clicked in a mixed order, so each switch starts from a different page.
        for (int target : {4, 1, 3, 0, 2}) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(target).center());
            QCOMPARE(window.tabs()->currentIndex(), target);
            for (int i = 0; i < MainWindow::kPageCount; ++i) {
                QCOMPARE(window.page(i)->isVisible(), i == target);
            }
        }
    }

    void closingSavesTheSettings() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        // A non-default value that can only come back if the close wrote it.
        state->Settings.ResWriteRate = 333;
        const std::string ini = state->INIFile;
        // No file exists before the window closes, so the one read below is the close's doing.
        QVERIFY(!std::filesystem::exists(ini));
        {
            MainWindow window(*state, dialogs);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.close());
        }
        QVERIFY(dialogs.shown.empty());
        // The file holds exactly one ConfigData, written as raw bytes.
        QCOMPARE(std::filesystem::file_size(ini), sizeof(ConfigData));
        auto reloaded = AppState::Create();
        QCOMPARE(LoadSettings(reloaded->Settings, reloaded->Defaults,
                              {ini, dir.path().toStdString() + "/Searches/"}),
                 0);
        QCOMPARE(reloaded->Settings.ResWriteRate, 333u);
    }

    // The size goes beside Trw.cfg (not to Qt's per-user file) and comes back from there.
    void windowPlaceIsKeptBesideTheSettings() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        const std::string file =
            WindowSettingsFile({state->INIFile, dir.path().toStdString() + "/Searches/"});
        // WindowSettingsFile puts window.ini in the same folder as Trw.cfg.
        QCOMPARE(QString::fromStdString(file), dir.filePath(QStringLiteral("window.ini")));
        QSize size;
        {
            MainWindow window(*state, dialogs);
            // The size is made to differ from the size hint, so a restore that only fell back to
            // the hint would not match.
            window.resize(window.sizeHint() + QSize(123, 45));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            size = window.size();
            // Saved explicitly before the window goes out of scope.
            SaveWindowPlace(window, file);
        }
        QVERIFY(std::filesystem::exists(file));
        MainWindow again(*state, dialogs);
        RestoreWindowPlace(again, file);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.size(), size);
    }

    void closingReportsAFailedSave() {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = MakeState(dir, dialogs);
        // A folder where the file should be: the save cannot replace it.
        std::filesystem::create_directories(state->INIFile + "/x");
        MainWindow window(*state, dialogs);
        window.show();
        QVERIFY(window.close());  // the program closes anyway
        // Exactly one error dialog is shown, with this caption and text.
        QCOMPARE(dialogs.shown.size(), size_t{1});
        QCOMPARE(dialogs.shown[0].caption, std::string("Error"));
        QCOMPARE(dialogs.shown[0].text, "The configuration file " + state->INIFile +
                                            " was not saved: it is a folder, and it is not "
                                            "replaced. (SaveSettings)");
    }

    void hexBoxTakesHexDigitsOnly() {
        QLineEdit box;
        // Limits the box to 8 hex digits.
        InstallHexFilter(&box, 8);
        box.show();
        // G, z and the minus sign are refused as typed; the rest is kept as typed, so GetHexWindow
        // reads 0x1AF.
        QTest::keyClicks(&box, "1aGz-F");
        QCOMPARE(box.text(), QStringLiteral("1aF"));
        QCOMPARE(GetHexWindow(&box), u64{0x1AF});

        // A paste holding a letter beyond F, or too long, leaves the text as it was.
        for (const char* pasted : {"12G4", "123456789"}) {
            // Each paste is refused as a whole rather than filtered: "12G4" has a non-hex letter
            // and "123456789" has nine digits for eight places.
            QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
            box.selectAll();
            box.paste();
            QCOMPARE(box.text(), QStringLiteral("1aF"));
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("beef"));
        box.selectAll();
        box.paste();
        QCOMPARE(box.text(), QStringLiteral("beef"));
        // SetHexWindow pads to all 8 digits, so the box is full and the typed 1 is refused.
        SetHexWindow(&box, 0x10);  // the filter's limit is the width
        QCOMPARE(box.text(), QStringLiteral("00000010"));
        QTest::keyClicks(&box, "1");
        QCOMPARE(box.text(), QStringLiteral("00000010"));
    }

    void editBoxValues() {
        QLineEdit box;
        box.setMaxLength(8);
        // Padded to the box's maximum length of 8 digits.
        SetHexWindow(&box, 0x3B0A0000);
        QCOMPARE(box.text(), QStringLiteral("3B0A0000"));
        SetHexWindow(&box, 0x10);
        QCOMPARE(box.text(), QStringLiteral("00000010"));
        QCOMPARE(isHexWindow(&box), 1);
        // An empty box reads as 0, and isHexWindow reports it as not holding a hex value.
        box.setText(QString());
        QCOMPARE(GetHexWindow(&box), u64{0});
        QCOMPARE(isHexWindow(&box), 0);

        QLineEdit wide;  // no limit set: sixteen digits at most
        SetHexWindow(&wide, 0x1234);
        QCOMPARE(wide.text(), QStringLiteral("0000000000001234"));

        box.setMaxLength(30);
        // The largest 64-bit value needs 20 digits, so the maximum length was raised to 30 before
        // it round-trips.
        SetDecWindowU(&box, 18446744073709551615ull);
        QCOMPARE(GetDecWindow(&box), u64{18446744073709551615ull});
        box.setText(QStringLiteral("1.5"));
        // "1.5" as IEEE 754 bits: 0x3FC00000 as a 4-byte float, 0x3FF8000000000000 as an 8-byte
        // double.
        QCOMPARE(GetFloatWindow(&box, 4), u64{0x3FC00000});
        QCOMPARE(GetFloatWindow(&box, 8), u64{0x3FF8000000000000});
    }
};

// Creates the application object and runs each private slot as a test. The moc include is needed
// because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
