// The Search page driven through its own widgets, with steps run against the practice target.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "core/base/fixed_text.h"
#include "core/chain/chain_file.h"
#include "core/chain/search_chain.h"
#include "core/platform/fake_process_memory.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "core/search/results_list.h"
#include "core/search/search_file.h"
#include "core/settings/settings_file.h"
#include "gui/app_state.h"
#include "gui/cheats/tab_cheat.h"
#include "gui/hook/pointer_paths_dialog.h"
#include "gui/hook/tab_hook.h"
#include "gui/main_window.h"
#include "gui/memedit/tab_memedit.h"
#include "gui/search/tab_codesearch.h"
#include "gui/widgets/combo_menu.h"
#include "page_helpers.h"
#include "practice_process.h"
#include "support/file_size_limit.h"

namespace {

constexpr int kStepTimeoutMs = 20000;

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Scripted dialogs that also note a message shown away from the window's thread.
struct WindowThreadDialogs : ScriptedDialogs {
    bool offThread = false;
    MsgAnswer message(std::string_view caption, std::string_view text,
                      MsgButtons buttons) override {
        offThread = offThread || QThread::currentThread() != qApp->thread();
        return ScriptedDialogs::message(caption, text, buttons);
    }
};

// The main window on its own settings, dialogs and dump folder, showing the Search page.
struct Gui {
    QTemporaryDir dir;
    LinuxProcessMemory memory;
    WindowThreadDialogs dialogs;
    std::unique_ptr<AppState> state = AppState::Create();
    std::unique_ptr<MainWindow> window;

    Gui() {
        const std::string folder = dir.path().toStdString();
        state->INIFile = folder + "/Trw.cfg";
        LoadSettings(state->Settings, state->Defaults, {state->INIFile, folder + "/Searches/"});
        state->OpenHookSession(memory, dialogs);
        window = std::make_unique<MainWindow>(*state, dialogs);
        window->show();
        // The Hook page stores its controls in the working preset as it hides.
        window->tabs()->setCurrentIndex(1);
    }

    // Hooks a running practice target of 64 KiB of RAM, as its preset describes it.
    void hook(const PracticeCopy& copy, std::uint32_t pid,
              const std::function<void(Preset&)>& change = {}) {
        Preset& p = state->Settings.CurrPreset;
        p = Preset{};
        (void)SetFieldText(p.Name, "Practice");
        (void)SetFieldText(p.ProcessName, copy.name());
        p.HookType = HOOK_PROCESS;
        p.RamStart = 0x10000000;
        p.RamSize = 0xFFFF;
        if (change) {
            change(p);
        }
        state->Hook->HookedProcess = {0, 0, pid, 0};
        QCOMPARE(state->Hook->InitHook(), 0);
    }

    CodeSearchTab* tab() const { return static_cast<CodeSearchTab*>(window->page(1)); }
    std::string folder() const { return std::string(FieldText(state->Settings.DumpFolder)); }
    template <typename W>
    W* get(const char* name) const {
        return FindControl<W>(tab(), name);
    }
    void click(const char* button) const {
        QTest::mouseClick(get<QPushButton>(button), Qt::LeftButton);
    }
    // Waits for the step a click started to end and show its outcome.
    bool stepEnds() const {
        QElapsedTimer timer;
        timer.start();
        while (tab()->stepRunning() && timer.elapsed() < kStepTimeoutMs) {
            QTest::qWait(5);
        }
        return !tab()->stepRunning();
    }
    // Another run (the command line) searches the known value 3 in the window's folder, going
    // on from step after; the steps that run's chain holds then, or 0 when it failed.
    unsigned searchInAnotherRun(unsigned after) {
        ScriptedDialogs dialogs;
        NoHookEvents events;
        auto settings = std::make_unique<ConfigData>(state->Settings);
        HookSession session(memory, dialogs, events, settings->CurrPreset);
        session.HookedProcess = state->Hook->HookedProcess;
        RamAccess ram(session);
        SearchChain other(session, ram, *settings);
        if (session.InitHook() != 0 || !other.RestoreChain()) {
            return 0;
        }
        other.SelectCompareTo(static_cast<int>(after));
        return other.CmdSearch({1, SEARCH_KNOWN, 3, 0, {}}) == 1 ? other.Steps() : 0;
    }
    bool choose(const char* combo, const QString& text) const {
        return ChooseWithKeys(get<QComboBox>(combo), text);
    }
    void type(const char* edit, const QString& text) const { TypeInto(get<QLineEdit>(edit), text); }
    // Chooses an item of the Options menu, as a click on it does.
    void menu(int id) const {
        QMenu* options = tab()->optionsHeader()->menu(0);
        QAction* item = MenuItem(options, id);
        QVERIFY(item != nullptr);
        item->trigger();
    }
    QStringList compareTo() const {
        QStringList entries;
        auto* box = get<QComboBox>("CompareTo");
        for (int i = 0; i < box->count(); ++i) {
            entries << box->itemText(i);
        }
        return entries;
    }
    QString counter() const { return get<QLabel>("Results")->text(); }
    // Runs a "Known Value" step and waits for it to end.
    bool searchKnownValue(const QString& value) const {
        if (!choose("SearchType", QStringLiteral("Known Value"))) {
            return false;
        }
        type("Value1", value);
        click("Search");
        return stepEnds();
    }
    // Each next step waits at its start until go is true.
    void holdStepsUntil(const std::atomic<bool>& go) const {
        tab()->setWorkerStartHook([&go] {
            while (!go) {
                std::this_thread::yield();
            }
        });
    }

    QTableWidget* exList() const { return get<QTableWidget>("ExOptions"); }
    int exRow(const char* option) const {
        const auto found = exList()->findItems(QString::fromLatin1(option), Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.front()->row();
    }
    void clickCheck(int row) const {
        QTableWidget* list = exList();
        QTableWidgetItem* item = list->item(row, 0);
        list->scrollToItem(item);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(item);
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect mark =
            list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, mark.center());
    }
    void doubleClickCell(int row, int column) const {
        QTableWidget* list = exList();
        list->scrollToItem(list->item(row, column));
        const QPoint at = list->visualItemRect(list->item(row, column)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // The open editor; one just closed may linger hidden until its deferred deletion.
    QLineEdit* editor() const {
        for (QLineEdit* box : exList()->findChildren<QLineEdit*>("ExEditor")) {
            if (box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }
    QString cell(int row, int column) const { return exList()->item(row, column)->text(); }
    bool checked(int row) const { return exList()->item(row, 0)->checkState() == Qt::Checked; }
};

}  // namespace

class SearchTabTest : public QObject {
    Q_OBJECT

  private slots:
    void startsAsANewChain() {
        Gui g;
        QCOMPARE(g.get<QComboBox>("SearchSize")->currentText(), QStringLiteral("8-Bit (1 Byte)"));
        QCOMPARE(g.compareTo(), QStringList{QStringLiteral("New Search")});
        QCOMPARE(g.get<QComboBox>("SearchType")->currentText(), QStringLiteral("Initial Dump"));
        QCOMPARE(g.get<QComboBox>("SearchType")->count(), 25);
        QVERIFY(g.get<QLineEdit>("Value1")->isHidden());
        QVERIFY(g.get<QLineEdit>("Value2")->isHidden());
        QCOMPARE(g.get<QLineEdit>("Value1")->text(), QStringLiteral("0"));
        QCOMPARE(g.exList()->rowCount(), 23);
        QCOMPARE(g.exList()->columnCount(), 3);
        QCOMPARE(g.exList()
                     ->item(g.exRow("Ignore results that are <value>"), CodeSearchTab::EX_OPTION)
                     ->data(Qt::UserRole)
                     .toUInt(),
                 0x10u);
        QVERIFY(!g.get<QPushButton>("Cancel")->isEnabled());
        // In-Range shows both boxes; Known Value afterwards hides the second, both back to "0".
        QVERIFY(g.choose("SearchType", QStringLiteral("In-Range")));
        QVERIFY(g.get<QLineEdit>("Value2")->isVisible());
        g.type("Value1", QStringLiteral("12"));
        QVERIFY(g.choose("SearchType", QStringLiteral("Known Value")));
        QVERIFY(g.get<QLineEdit>("Value1")->isVisible());
        QVERIFY(g.get<QLineEdit>("Value2")->isHidden());
        QCOMPARE(g.get<QLineEdit>("Value1")->text(), QStringLiteral("0"));
        QCOMPARE(g.tab()->search().Type, static_cast<std::uint32_t>(SEARCH_KNOWN));
        QVERIFY(g.choose("SearchSize", QStringLiteral("32-Bit (4 Bytes)")));
        QCOMPARE(g.tab()->search().Size, 4u);
    }

    // The player's way to the lives: known value 3, lose a life, known value 2.
    void searchFromTheButtons() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        Gui g;
        g.hook(copy, target.pid());
        g.menu(CodeSearchTab::IDM_DEC);
        QCOMPARE(g.state->Settings.InputType, 0u);
        bool hookPageDisabled = false;
        QSignalSpy running(g.tab(), &CodeSearchTab::stepRunningChanged);
        QObject::connect(g.tab(), &CodeSearchTab::stepRunningChanged, g.tab(), [&](bool on) {
            if (on) {
                hookPageDisabled = !g.window->page(0)->isEnabled();
            }
        });

        QVERIFY(g.searchKnownValue(QStringLiteral("3")));
        QCOMPARE(g.dialogs.lastText(), std::string());
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1"}));
        QCOMPARE(g.get<QComboBox>("CompareTo")->currentIndex(), 1);
        QCOMPARE(g.counter(), QStringLiteral("2"));  // the lives and their mirror
        QCOMPARE(running.count(), 2);
        QVERIFY(hookPageDisabled);
        QVERIFY(g.window->page(0)->isEnabled());

        // Enter in the value box searches as the button does.
        QVERIFY(target.send("lose").endsWith("ok\n"));
        g.type("Value1", QStringLiteral("2"));
        QTest::keyClick(g.get<QLineEdit>("Value1"), Qt::Key_Return);
        QVERIFY(g.tab()->stepRunning() || g.compareTo().size() == 3);
        QVERIFY(g.stepEnds());
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1", "Search 2"}));
        QCOMPARE(g.counter(), QStringLiteral("1"));
        QVERIFY(std::filesystem::exists(SearchFileName(g.folder(), 2)));

        g.click("UndoSearch");
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1"}));
        QCOMPARE(g.counter(), QStringLiteral("2"));
        QVERIFY(g.dialogs.shown.empty());

        // "==" with "New Search" chosen is refused twice, by the type and by the search.
        g.click("UndoSearch");
        QCOMPARE(g.counter(), QStringLiteral("0"));
        g.click("QuickEqual");
        QVERIFY(g.stepEnds());
        QCOMPARE(g.dialogs.shown.size(), 2u);
        for (const auto& shown : g.dialogs.shown) {
            QCOMPARE(shown.text,
                     std::string("You can't compare without an initial dump, asshole."));
            QCOMPARE(shown.caption, std::string("Error"));
        }
        QCOMPARE(g.compareTo(), QStringList{QStringLiteral("New Search")});
    }

    // The DS RAM a step finds is the working preset's and the Hook page's, so the next step
    // and "Update Preset" use it.
    void aStepsDsMarkerReachesTheHookPage() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess target(copy, {QStringLiteral("--layout"), QStringLiteral("nds"),
                                      QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        Gui g;
        g.hook(copy, target.pid(), [&](Preset& p) {
            p.GameSystem = SYSTEM_NDS;
            p.RamStartType = RAMSTART_POINTER;  // where no marker is: found by the search
            p.RamStart = static_cast<std::uint32_t>(target.value("pointer"));
            p.NdsOffset = static_cast<std::uint32_t>(target.value("nds_offset"));
        });
        Preset& p = g.state->Settings.CurrPreset;
        const quint64 marker = target.value("ram") + p.NdsOffset;
        g.menu(CodeSearchTab::IDM_DEC);
        QVERIFY(g.searchKnownValue(QStringLiteral("3")));
        QCOMPARE(g.dialogs.lastText(), std::string());
        QCOMPARE(g.counter(), QStringLiteral("2"));
        QCOMPARE(quint64{p.RamStart}, marker);
        QCOMPARE(p.RamStartType, std::uint32_t{RAMSTART_STATIC});
        auto* shown = FindControl<QLineEdit>(g.window->page(0), "RamStart");
        QCOMPARE(shown->text(),
                 QStringLiteral("%1").arg(marker, 8, 16, QLatin1Char('0')).toUpper());
    }

    // A DS RAM above 4 GiB that a step finds: the window's own access keeps it, so its timers
    // do not search the process again, and the Hook page shows it in full.
    void aStepsDsRamAbove4GiBIsShownInFull() {
        FakeProcessMemory memory;
        memory.addProcess(42, "emu.exe");
        memory.map(42, 0x10000, 0x1000);  // no marker here
        auto& ds = memory.map(42, 0x7F1200000000, 0x404000);
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t marker = NDS_MARKER;
            std::memcpy(ds.data() + 0x4020 + 4 * i, &marker, 4);
        }
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        auto state = AppState::Create();
        const std::string folder = dir.path().toStdString();
        state->INIFile = folder + "/Trw.cfg";
        LoadSettings(state->Settings, state->Defaults, {state->INIFile, folder + "/Searches/"});
        state->OpenHookSession(memory, dialogs);
        MainWindow window(*state, dialogs);
        window.show();
        window.tabs()->setCurrentIndex(1);
        Preset& p = state->Settings.CurrPreset;
        p = Preset{};
        (void)SetFieldText(p.Name, "DS");
        (void)SetFieldText(p.ProcessName, "emu.exe");
        p.HookType = HOOK_PROCESS;
        p.GameSystem = SYSTEM_NDS;
        p.RamStartType = RAMSTART_POINTER;
        p.RamStart = 0x473DE4;  // unmapped: the marker is searched for
        p.RamSize = 0x3FFFFF;
        p.NdsOffset = 0x4000;
        state->Hook->HookedProcess = {0, 0, 42, 0};
        QCOMPARE(state->Hook->InitHook(), 0);

        auto* tab = static_cast<CodeSearchTab*>(window.page(1));
        QTest::mouseClick(FindControl<QPushButton>(tab, "Search"), Qt::LeftButton);
        QElapsedTimer timer;
        timer.start();
        while (tab->stepRunning() && timer.elapsed() < kStepTimeoutMs) {
            QTest::qWait(5);
        }
        QVERIFY2(dialogs.shown.empty(), dialogs.lastText().c_str());
        QCOMPARE(state->Ram->WideNdsRam(), std::optional<std::uint64_t>(0x7F1200000020));
        QCOMPARE(p.RamStart, 0x473DE4u);  // RamStart cannot hold it
        const int before = memory.Reads;
        std::uint8_t b = 0;
        QCOMPARE(state->Ram->ReadRAM(5, &b, 1, 0), 1);
        QCOMPARE(memory.Reads - before, 2);  // the kept marker checked, then the byte
        QVERIFY(FindControl<QLabel>(window.page(0), "HookState")
                    ->text()
                    .endsWith(QStringLiteral("DS RAM at 7F1200000020")));
    }

    // Steps another run (the command line) added are gone on from, never written over, and the
    // Compare To list shows them.
    void goesOnFromStepsAnotherRunMade() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        Gui g;
        g.hook(copy, target.pid());
        g.menu(CodeSearchTab::IDM_DEC);
        QVERIFY(g.searchKnownValue(QStringLiteral("3")));
        QCOMPARE(g.searchInAnotherRun(1), 2u);
        const std::string step2 = Bytes(SearchFileName(g.folder(), 2));
        g.click("Search");
        QVERIFY(g.stepEnds());
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1", "Search 2", "Search 3"}));
        QCOMPARE(g.get<QComboBox>("CompareTo")->currentIndex(), 3);
        QCOMPARE(Bytes(SearchFileName(g.folder(), 2)), step2);
        QVERIFY(g.dialogs.shown.empty());
    }

    // After a restart the chain goes on at its own value size: the next "<" compares with the
    // 4-byte step without the size chosen again.
    void aRestoredChainKeepsItsValueSize() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        Gui g;
        g.hook(copy, target.pid());
        QVERIFY(g.choose("SearchSize", QStringLiteral("32-Bit (4 Bytes)")));
        g.click("QuickInit");
        QVERIFY(g.stepEnds());
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1"}));

        g.window.reset();  // the program closes and starts again on the same settings
        g.window = std::make_unique<MainWindow>(*g.state, g.dialogs);
        g.window->show();
        g.window->tabs()->setCurrentIndex(1);
        g.hook(copy, target.pid());
        QCOMPARE(g.get<QComboBox>("SearchSize")->currentText(), QStringLiteral("32-Bit (4 Bytes)"));
        QCOMPARE(g.tab()->search().Size, 4u);
        QVERIFY(target.send("lose").endsWith("ok\n"));
        g.click("QuickLess");
        QVERIFY(g.stepEnds());
        QVERIFY2(g.dialogs.shown.empty(), g.dialogs.lastText().c_str());
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1", "Search 2"}));
    }

    // A result's menu on the Results page reaches the other pages: its code goes into the Cheat
    // page's database, the Memory Editor shows its line, the pointer paths dialog takes it.
    void aResultsMenuReachesTheOtherPages() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        Gui g;
        g.hook(copy, target.pid(), [](Preset& p) { p.GameSystem = SYSTEM_PC; });
        // The Hook page shows the working preset, as after choosing it there.
        static_cast<HookTab*>(g.window->page(0))->ShowPreset();
        g.menu(CodeSearchTab::IDM_DEC);
        QVERIFY(g.searchKnownValue(QStringLiteral("3")));
        g.window->tabs()->setCurrentIndex(2);
        QWidget* results = g.window->page(2);
        auto* list = FindControl<QTableWidget>(results, "ResultsList");
        int row = 0;
        while (row < list->rowCount() && list->item(row, 0)->text() != QStringLiteral("00001000")) {
            ++row;
        }
        QVERIFY(row < list->rowCount());
        const QPoint at = list->visualItemRect(list->item(row, 0)).center();

        g.dialogs.texts.push_back("Lives");
        QVERIFY(
            ChooseFromContextMenu(results, list, at, "ResultMenu", QStringLiteral("Add as code")));
        const CheatDBData& db = static_cast<CheatTab*>(g.window->page(4))->db();
        QCOMPARE(FieldText(db.Codes[0].CodeName), std::string_view("Lives"));
        QCOMPARE(db.Codes[0].LineAddress[0], 0x1000u);
        QCOMPARE(db.Codes[0].LineValue[0], 3u);

        QVERIFY(ChooseFromContextMenu(results, list, at, "ResultMenu",
                                      QStringLiteral("Show in Memory Editor")));
        QCOMPARE(g.window->tabs()->currentIndex(), 3);
        QCOMPARE(static_cast<MemoryEditorTab*>(g.window->page(3))->CurrMemAddress, 0x1000u);

        g.window->tabs()->setCurrentIndex(2);
        QVERIFY(ChooseFromContextMenu(results, list, at, "ResultMenu",
                                      QStringLiteral("Find pointer paths")));
        QCOMPARE(g.window->tabs()->currentIndex(), 0);
        auto* dialog = g.window->page(0)->findChild<PointerPathsDialog*>();
        QVERIFY(dialog != nullptr && dialog->isVisible());
        QCOMPARE(FindControl<QLineEdit>(dialog, "ConsoleAddress")->text(),
                 QStringLiteral("00001000"));
        QCOMPARE(FindControl<QLineEdit>(dialog, "ProcessAddress")->text(),
                 QStringLiteral("10001000"));
        dialog->close();
        QVERIFY2(g.dialogs.shown.empty(), g.dialogs.lastText().c_str());
    }

    // Loaded or not, the list shows the chain as the folder holds it after Load Search.
    void aFailedLoadShowsTheChainAsItIs() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        Gui g;
        g.hook(copy, target.pid());
        g.menu(CodeSearchTab::IDM_DEC);
        QVERIFY(g.searchKnownValue(QStringLiteral("3")));
        QCOMPARE(g.searchInAnotherRun(1), 2u);
        g.dialogs.files.push_back(g.dir.path().toStdString() + "/no such search.bin");
        g.click("LoadSearch");
        QCOMPARE(g.dialogs.shown.size(), 1u);  // the file cannot be read
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1", "Search 2"}));
        QCOMPARE(g.get<QComboBox>("CompareTo")->currentIndex(), 2);
    }

    // A chain the folder holds but cannot go on with is told as the window opens; no step
    // replaces it until the user chooses "New Search".
    void aDamagedChainWaitsForNewSearch() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        Gui g;
        g.hook(copy, target.pid());
        g.menu(CodeSearchTab::IDM_DEC);
        QVERIFY(g.searchKnownValue(QStringLiteral("3")));
        QVERIFY(g.searchKnownValue(QStringLiteral("3")));
        QCOMPARE(g.compareTo().size(), 3);
        QVERIFY(std::filesystem::remove(SearchFileName(g.folder(), 1)));
        const std::string step2 = Bytes(SearchFileName(g.folder(), 2));

        // The next run of the window, on the working preset the last one left.
        g.window.reset();
        g.window = std::make_unique<MainWindow>(*g.state, g.dialogs);
        g.window->show();
        g.window->tabs()->setCurrentIndex(1);
        QCOMPARE(g.state->Hook->HookedProcess.dwProcessId, target.pid());
        QTRY_COMPARE(g.dialogs.shown.size(), 1u);
        const std::string problem = g.dialogs.lastText();
        QVERIFY2(problem.find("cannot be used") != std::string::npos &&
                     problem.find("\"New Search\"") != std::string::npos,
                 problem.c_str());
        QCOMPARE(g.compareTo(), QStringList{QStringLiteral("New Search")});
        QCOMPARE(g.get<QComboBox>("CompareTo")->currentIndex(), -1);

        // Neither a search nor an initial dump goes on over it.
        QVERIFY(g.searchKnownValue(QStringLiteral("3")));
        g.click("QuickInit");
        QVERIFY(g.stepEnds());
        QCOMPARE(g.dialogs.shown.size(), 3u);
        QCOMPARE(g.dialogs.lastText(), problem);
        QCOMPARE(Bytes(SearchFileName(g.folder(), 2)), step2);

        // Chosen, a new chain begins.
        QVERIFY(g.choose("CompareTo", QStringLiteral("New Search")));
        QVERIFY(g.searchKnownValue(QStringLiteral("3")));
        QCOMPARE(g.dialogs.shown.size(), 3u);
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1"}));
        QCOMPARE(g.counter(), QStringLiteral("2"));
    }

    // The Compare To list, the counter and the Results page follow the chain of the dump folder
    // chosen; the folder stays while a step runs in it.
    void changingTheDumpFolderFollowsItsChain() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        Gui g;
        g.hook(copy, target.pid());
        g.menu(CodeSearchTab::IDM_DEC);
        QVERIFY(g.searchKnownValue(QStringLiteral("3")));
        const std::string first = g.folder();
        const std::string other = g.dir.path().toStdString() + "/Other/";
        auto changeTo = [&](const std::string& folder) {
            g.dialogs.folders.push_back(folder);
            g.menu(CodeSearchTab::IDM_CHANGE_FOLDER);
        };

        changeTo(other);
        QCOMPARE(g.folder(), other);
        QCOMPARE(g.compareTo(), QStringList{QStringLiteral("New Search")});
        QCOMPARE(g.counter(), QStringLiteral("0"));
        g.window->tabs()->setCurrentIndex(2);  // the Results page loads no step of another chain
        g.window->tabs()->setCurrentIndex(1);
        QVERIFY2(g.dialogs.shown.empty(), g.dialogs.lastText().c_str());

        changeTo(first);
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1"}));
        QCOMPARE(g.get<QComboBox>("CompareTo")->currentIndex(), 1);
        QCOMPARE(g.counter(), QStringLiteral("2"));

        // A folder whose chain is damaged says so.
        {
            std::ofstream chain(other + kChainFileName);
            chain << "not a chain\n";
        }
        changeTo(other);
        QCOMPARE(g.dialogs.shown.size(), 1u);
        QVERIFY2(g.dialogs.lastText().find("cannot be used") != std::string::npos,
                 g.dialogs.lastText().c_str());
        QCOMPARE(g.get<QComboBox>("CompareTo")->currentIndex(), -1);
        changeTo(first);
        QCOMPARE(g.dialogs.shown.size(), 1u);

        // While a step runs, the folder cannot change.
        std::atomic<bool> go{false};
        g.holdStepsUntil(go);
        g.click("Search");
        QVERIFY(g.tab()->stepRunning());
        changeTo(other);
        go = true;
        QVERIFY(g.stepEnds());
        QCOMPARE(g.folder(), first);
        QCOMPARE(g.dialogs.folders.size(), 1u);  // not even asked
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1", "Search 2"}));
    }

    // A step's messages come from its worker and are shown by the window when it ends.
    void aStepWithoutAHookSaysSo() {
        Gui g;
        g.state->Hook->HookedProcess = {};
        g.click("Search");
        QVERIFY(g.stepEnds());
        QCOMPARE(g.dialogs.lastText(),
                 std::string("ProcessID no longer valid. Unable to read memory (DumpRAM, 1)"));
        QVERIFY(!g.dialogs.offThread);
        QCOMPARE(g.compareTo(), QStringList{QStringLiteral("New Search")});
        QCOMPARE(g.counter(), QStringLiteral("0"));
        QVERIFY(!std::filesystem::exists(DumpFileName(g.folder(), 1)));
    }

    // A file hook's dump is the file the user picks; the ticked options reach the step.
    void fileHookWithTickedOptions() {
        Gui g;
        g.state->Settings.CurrPreset.HookType = HOOK_FILE;
        const std::string file = g.dir.path().toStdString() + "/ram.bin";
        {
            std::string bytes(0x10000, '\0');
            bytes[0x10] = bytes[0x20] = 3;
            std::ofstream(file, std::ios::binary) << bytes;
        }
        g.menu(CodeSearchTab::IDM_DEC);
        // Refused before any file is asked for.
        g.click("QuickGreater");
        QVERIFY(g.stepEnds());
        QCOMPARE(g.dialogs.shown.size(), 2u);

        g.dialogs.files.push_back(file);
        g.click("QuickInit");
        QVERIFY(g.stepEnds());
        QCOMPARE(g.counter(), QStringLiteral("65536"));
        QVERIFY(g.dialogs.files.empty());

        const int range =
            g.exRow("Include Only results within specified address range (set search area)");
        g.clickCheck(range);
        g.doubleClickCell(range, 2);
        QVERIFY(g.editor() != nullptr);
        QTest::keyClicks(g.editor(), QStringLiteral("18"));
        QTest::keyClick(g.editor(), Qt::Key_Return);
        QVERIFY(g.choose("SearchType", QStringLiteral("Known Value")));
        g.type("Value1", QStringLiteral("3"));
        g.dialogs.files.push_back(file);
        g.click("Search");
        QVERIFY(g.stepEnds());
        QCOMPARE(g.counter(), QStringLiteral("1"));
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1", "Search 2"}));
        QCOMPARE(g.dialogs.shown.size(), 2u);
    }

    void cancelledStepChangesNothing() {
        PracticeCopy copy;
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        Gui g;
        g.hook(copy, target.pid());
        g.click("QuickInit");
        QVERIFY(g.stepEnds());
        QCOMPARE(g.counter(), QStringLiteral("65536"));  // RamSize FFFF: 64 KiB
        const std::string step1 = Bytes(SearchFileName(g.folder(), 1));
        QVERIFY(!step1.empty());

        // The worker waits at its start until the user has pressed "Cancel".
        std::atomic<bool> go{false};
        g.holdStepsUntil(go);
        QVERIFY(target.send("lose").endsWith("ok\n"));
        g.click("QuickLess");
        QVERIFY(g.tab()->stepRunning());
        for (const char* name : {"Search", "DumpOnly", "LoadSearch", "UndoSearch", "QuickInit"}) {
            QVERIFY2(!g.get<QPushButton>(name)->isEnabled(), name);
        }
        QVERIFY(!g.window->page(0)->isEnabled());
        QVERIFY(g.get<QPushButton>("Cancel")->isEnabled());
        g.click("Cancel");
        go = true;
        QVERIFY(g.stepEnds());

        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1"}));
        QCOMPARE(g.counter(), QStringLiteral("65536"));
        QCOMPARE(Bytes(SearchFileName(g.folder(), 1)), step1);
        QVERIFY(!std::filesystem::exists(SearchFileName(g.folder(), 2)));
        QVERIFY(!std::filesystem::exists(DumpFileName(g.folder(), 2)));
        QVERIFY(g.dialogs.shown.empty());
        QVERIFY(g.get<QPushButton>("Search")->isEnabled());
        QVERIFY(g.window->page(0)->isEnabled());

        // A cancelled Initial Dump leaves the chain's steps chosen as they were.
        go = false;
        g.click("QuickInit");
        QVERIFY(g.tab()->stepRunning());
        QCOMPARE(g.get<QComboBox>("CompareTo")->currentText(), QStringLiteral("New Search"));
        g.click("Cancel");
        go = true;
        QVERIFY(g.stepEnds());
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1"}));
        QCOMPARE(g.get<QComboBox>("CompareTo")->currentText(), QStringLiteral("Search 1"));
        QCOMPARE(Bytes(SearchFileName(g.folder(), 1)), step1);
        QVERIFY(g.dialogs.shown.empty());

        // Closing the window in the middle of a step cancels it and waits for it.
        go = false;
        g.click("QuickLess");
        QVERIFY(g.tab()->stepRunning());
        std::thread release([&go, tab = g.tab()] {
            while (!tab->cancelRequested()) {
                std::this_thread::yield();
            }
            go = true;
        });
        g.window->close();
        release.join();
        QVERIFY(!g.tab()->stepRunning());
        QVERIFY(!std::filesystem::exists(SearchFileName(g.folder(), 2)));
    }

    // A whole process's step fills its bar by the MiBs of writable memory it reads and
    // compares, not a busy stripe.
    void aWholeProcessStepFillsTheProgressBar() {
        PracticeCopy copy;
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        Gui g;
        g.hook(copy, target.pid(), [](Preset& p) { p.FullProcess = 1; });
        const std::uint64_t bytes = DumpSize(*g.state->Hook);
        QVERIFY(bytes > 0);
        auto* progress = g.get<QProgressBar>("SearchProgress");
        std::atomic<bool> go{false};
        g.holdStepsUntil(go);
        g.click("QuickInit");
        QVERIFY(g.tab()->stepRunning());
        QCOMPARE(progress->maximum(), static_cast<int>(2 * ((bytes + 0xFFFFF) >> 20)));
        go = true;
        QVERIFY(g.stepEnds());
        QVERIFY2(g.dialogs.shown.empty(), g.dialogs.lastText().c_str());
        QCOMPARE(progress->value(), progress->maximum());
    }

    // The count shows as soon as the comparison ends, before the step's files are written; a
    // step whose files then fail leaves the counter as it was before the step.
    void aStepThatFailsAfterItCountedLeavesTheCounterAsItWas() {
        PracticeCopy copy;
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        Gui g;
        g.hook(copy, target.pid());
        QCOMPARE(g.counter(), QStringLiteral("0"));
        {
            FileSizeLimit full(400);  // the 64 KiB dump does not fit
            g.click("QuickInit");
            QVERIFY(g.stepEnds());
        }
        QCOMPARE(g.dialogs.shown.size(), size_t{1});
        QCOMPARE(g.counter(), QStringLiteral("0"));
        QCOMPARE(g.compareTo(), QStringList{"New Search"});

        g.click("QuickInit");
        QVERIFY(g.stepEnds());
        QCOMPARE(g.counter(), QStringLiteral("65536"));
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1"}));
    }

    // The other tabs stay usable while a step runs: Results lists the step before it and takes
    // clicks, and the window stays on the tab the user chose, showing the new step once it ends.
    void otherTabsStayUsableDuringAStep() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        std::atomic<bool> go{true};
        Gui g;
        // A failed check must not leave the worker waiting while the window closes.
        const auto release = qScopeGuard([&go] { go = true; });
        QVERIFY(QTest::qWaitForWindowExposed(g.window.get()));
        g.hook(copy, target.pid());
        g.menu(CodeSearchTab::IDM_DEC);
        QVERIFY(g.searchKnownValue(QStringLiteral("3")));
        QCOMPARE(g.counter(), QStringLiteral("2"));

        // The next step waits at its start until the test lets it go.
        go = false;
        g.holdStepsUntil(go);
        QVERIFY(target.send("lose").endsWith("ok\n"));
        g.type("Value1", QStringLiteral("2"));
        g.click("Search");
        QVERIFY(g.tab()->stepRunning());

        QTabWidget* tabs = g.window->tabs();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
        QCOMPARE(tabs->currentIndex(), 2);
        QWidget* results = g.window->page(2);
        QVERIFY(results->isVisible() && results->isEnabled());
        auto* list = FindControl<QTableWidget>(results, "ResultsList");
        // Each row as its address and its values, newest step first; the headers likewise.
        auto rows = [list] {
            QStringList texts;
            for (int r = -1; r < list->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c + 1 < list->columnCount(); ++c) {  // not "Now"
                    cells << (r < 0 ? list->horizontalHeaderItem(c)->text()
                                    : list->item(r, c)->text());
                }
                texts << cells.join(QLatin1Char(' '));
            }
            return texts;
        };
        QCOMPARE(rows(), (QStringList{"Address 1", "00001000 03", "00001018 03"}));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1, 0)).center());
        QCOMPARE(FindControl<QLineEdit>(results, "CodeAddress")->text(),
                 QStringLiteral("00001018"));

        go = true;
        QVERIFY(g.stepEnds());
        QTest::qWait(100);  // whatever the step's end queued has run
        QCOMPARE(tabs->currentIndex(), 2);
        QVERIFY(results->isVisible());
        QCOMPARE(rows(), (QStringList{"Address 2 1", "00001000 02 03"}));
        QVERIFY2(g.dialogs.shown.empty(), g.dialogs.lastText().c_str());
    }

    void dumpOnlyAndLoadSearch() {
        PracticeCopy copy;
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        Gui g;
        g.hook(copy, target.pid());
        g.menu(CodeSearchTab::IDM_DEC);
        QVERIFY(g.searchKnownValue(QStringLiteral("3")));
        QCOMPARE(g.counter(), QStringLiteral("2"));
        const auto progress = g.get<QProgressBar>("SearchProgress");
        QCOMPARE(progress->value(), progress->maximum());

        // "Dump Only" writes the chosen file and leaves the chain alone.
        const std::string dump = g.dir.path().toStdString() + "/only.bin";
        g.dialogs.files.push_back(dump);
        g.click("DumpOnly");
        QVERIFY(g.stepEnds());
        QCOMPARE(std::filesystem::file_size(dump), 0x10000u);
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1"}));
        // Cancelled: nothing at all.
        g.click("DumpOnly");
        QVERIFY(g.stepEnds());
        QVERIFY(g.dialogs.shown.empty());

        // A saved step continues as step 1 of a new chain, with its own count.
        g.click("QuickInit");
        QVERIFY(g.stepEnds());
        QCOMPARE(g.counter(), QStringLiteral("65536"));
        const std::string saved = g.dir.path().toStdString() + "/saved.bin";
        QVERIFY(std::filesystem::copy_file(SearchFileName(g.folder(), 1), saved));
        g.click("Search");
        QVERIFY(g.stepEnds());
        QCOMPARE(g.compareTo().size(), 2);
        QVERIFY(g.searchKnownValue(QStringLiteral("3")));
        QCOMPARE(g.compareTo().size(), 3);
        QCOMPARE(g.tab()->compareToCount(), 3);
        g.dialogs.files.push_back(saved);
        g.click("LoadSearch");
        QCOMPARE(g.compareTo(), (QStringList{"New Search", "Search 1"}));
        QCOMPARE(g.get<QComboBox>("CompareTo")->currentIndex(), 1);
        QVERIFY(g.dialogs.shown.empty());
    }

    void extendedOptionsList() {
        Gui g;
        const int exclude = g.exRow("Exclude results with # consecutive addresses");
        const int include = g.exRow("Include Only results with # consecutive addresses");
        const int signedRow = g.exRow("Signed");
        g.clickCheck(exclude);
        QVERIFY(g.checked(exclude));
        g.clickCheck(signedRow);
        QVERIFY(g.checked(signedRow));
        QVERIFY(g.dialogs.shown.empty());
        g.clickCheck(include);
        QVERIFY(!g.checked(include));
        QVERIFY(g.checked(exclude));
        QCOMPARE(g.dialogs.lastText(),
                 std::string("Only 1 Consecutive/Matching Results option can be used at a time."));
        QCOMPARE(g.dialogs.shown.back().caption, std::string("Error"));
        // The space bar may not get round the rule either.
        g.dialogs.shown.clear();
        g.exList()->setCurrentCell(include, 0);
        QTest::keyClick(g.exList(), Qt::Key_Space);
        QVERIFY(!g.checked(include));
        QCOMPARE(g.dialogs.shown.size(), 1u);
        // Unticking the first lets the other in.
        g.clickCheck(exclude);
        g.clickCheck(include);
        QVERIFY(g.checked(include));
        QCOMPARE(g.dialogs.shown.size(), 1u);

        struct Case {
            const char* option;
            int column;
            bool opens;
        };
        const Case opening[] = {
            {"Signed", 1, false},
            {"Signed", 0, false},
            {"Ignore results that are <value>", 2, false},
            {"Ignore results that are <value>", 1, true},
            {"Exclude results with # consecutive addresses", 2, false},
            {"Ignore any result that's part of a specified 8-Bit range", 2, true},
        };
        for (const Case& c : opening) {
            g.doubleClickCell(g.exRow(c.option), c.column);
            QVERIFY2((g.editor() != nullptr) == c.opens, c.option);
            QTest::keyClick(g.editor() != nullptr ? static_cast<QWidget*>(g.editor()) : g.exList(),
                            Qt::Key_Escape);
            QCoreApplication::processEvents();
        }

        // The editor's limit follows the chosen size: 8 digits at 32 bits.
        QVERIFY(g.choose("SearchSize", QStringLiteral("32-Bit (4 Bytes)")));
        const int value = g.exRow("Ignore results that are <value>");
        struct Edit {
            QString typed;
            int key;
            QString cell;
        };
        const Edit edits[] = {
            {QStringLiteral("1A2"), Qt::Key_Return, QStringLiteral("1A2")},
            {QStringLiteral("FF"), Qt::Key_Escape, QStringLiteral("1A2")},
            {QStringLiteral("77"), 0, QStringLiteral("1A2")},  // 0: the focus leaves the cell
            {QStringLiteral("12g345678Z9"), Qt::Key_Return, QStringLiteral("12345678")},
            {QString(), Qt::Key_Return, QStringLiteral("0")},
        };
        for (const Edit& e : edits) {
            g.doubleClickCell(value, 1);
            QLineEdit* box = g.editor();
            QVERIFY(box != nullptr);
            QCOMPARE(box->maxLength(), 8);
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, e.typed);
            if (e.key == 0) {
                QVERIFY(box->hasFocus());
                g.get<QComboBox>("CompareTo")->setFocus();
                QVERIFY(!box->hasFocus());
            } else {
                QTest::keyClick(box, static_cast<Qt::Key>(e.key));
            }
            QCoreApplication::processEvents();
            QCOMPARE(g.cell(value, 1), e.cell);
        }

        // F3 leaves the low value as it was and opens the high one of the same row.
        const int range = g.exRow("Ignore any result that's part of a specified 8-Bit range");
        g.doubleClickCell(range, 1);
        QVERIFY(g.editor() != nullptr);
        QTest::keyClicks(g.editor(), QStringLiteral("7"));
        QTest::keyClick(g.editor(), Qt::Key_F3);
        QCoreApplication::processEvents();
        QVERIFY(g.editor() != nullptr);
        QCOMPARE(g.editor()->maxLength(), 2);
        QTest::keyClicks(g.editor(), QStringLiteral("3C"));
        QTest::keyClick(g.editor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(g.cell(range, 1), QStringLiteral("0"));
        QCOMPARE(g.cell(range, 2), QStringLiteral("3C"));
    }

    void valueBoxesTakeWhatTheInputTypeAllows() {
        struct Case {
            int inputType;  // menu item
            const char* type;
            const char* size;
            QString typed;
            QString shown;
            int limit;
        };
        const int dec = CodeSearchTab::IDM_DEC, hex = CodeSearchTab::IDM_HEX,
                  flt = CodeSearchTab::IDM_FLOAT;
        const Case cases[] = {
            {dec, "Known Value", "8-Bit (1 Byte)", "a-5x", "-5", 31},
            {hex, "Known Value", "16-Bit (2 Bytes)", "1g2Fz9", "12F9", 4},
            {hex, "Known Value", "8-Bit (1 Byte)", "abc", "ab", 2},
            {flt, "Known Value", "32-Bit (4 Bytes)", "1.5e-2", "1.5-2", 32},
            {dec, "Active Bits (Any)", "32-Bit (4 Bytes)", "Ff9z", "Ff9", 31},
            {flt, "Known Value w/ Wildcards (Hex Input Only)", "32-Bit (4 Bytes)", "1*zA*", "1*A*",
             8},
            {dec, "Known Value", "8-Bit (1 Byte)", "*1", "1", 31},
        };
        // What a paste over the whole text leaves in the box; the text is then put back.
        auto afterPaste = [](QLineEdit* box, const QString& pasted) {
            const QString before = box->text();
            box->selectAll();
            QApplication::clipboard()->setText(pasted);
            box->paste();
            const QString after = box->text();
            box->setText(before);
            return after;
        };
        // Takes limit characters, and refuses one more whole: the text stays as it was.
        auto limitIs = [&](QLineEdit* box, int limit) {
            const QString fits(limit, QLatin1Char('1'));
            const QString over(limit + 1, QLatin1Char('1'));
            return afterPaste(box, fits) == fits && afterPaste(box, over) == box->text();
        };
        Gui g;
        for (const Case& c : cases) {
            g.menu(c.inputType);
            QVERIFY(g.choose("SearchSize", QString::fromLatin1(c.size)));
            QVERIFY(g.choose("SearchType", QString::fromLatin1(c.type)));
            g.type("Value1", c.typed);
            QCOMPARE(g.get<QLineEdit>("Value1")->text(), c.shown);
            QVERIFY2(limitIs(g.get<QLineEdit>("Value1"), c.limit), c.type);
        }

        // Pasting follows the same rule as typing.
        g.menu(dec);
        QVERIFY(g.choose("SearchType", QStringLiteral("Known Value")));
        auto* box = g.get<QLineEdit>("Value1");
        box->setText(QStringLiteral("7"));
        box->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("-5"));
        box->paste();
        QCOMPARE(box->text(), QStringLiteral("-5"));
        box->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("1F"));
        box->paste();
        QCOMPARE(box->text(), QStringLiteral("-5"));

        // The limit waits for the next size or type choice.
        g.menu(hex);
        QVERIFY(limitIs(box, 31));
        QVERIFY(g.choose("SearchSize", QStringLiteral("16-Bit (2 Bytes)")));
        QVERIFY(limitIs(box, 4));

        // A value too long for the size is refused, not searched as its first digits.
        QVERIFY(g.choose("SearchSize", QStringLiteral("8-Bit (1 Byte)")));
        g.type("Value1", QStringLiteral("7"));
        QCOMPARE(afterPaste(box, QStringLiteral("100")), QStringLiteral("7"));
    }

    // A text that is no value of the chosen size is refused with the reason, and no step runs.
    void aValueThatDoesNotFitIsRefused() {
        struct Case {
            int inputType;  // menu item
            const char* size;
            QString typed;
            std::string message;
        };
        const int dec = CodeSearchTab::IDM_DEC, hex = CodeSearchTab::IDM_HEX,
                  flt = CodeSearchTab::IDM_FLOAT;
        const Case cases[] = {
            {dec, "8-Bit (1 Byte)", "300", "\"300\" is no 1-byte value (0 to 255)"},
            {dec, "8-Bit (1 Byte)", "-5",
             "A negative number needs the \"Signed\" option. (CMD_CS_SEARCH)"},
            {flt, "8-Bit (1 Byte)", "1.5",
             "\"1.5\" is no 1-byte value (a float takes 4 bytes, a double 8)"},
            {flt, "32-Bit (4 Bytes)", "1.5.2",
             "\"1.5.2\" is no 4-byte value (a float: digits with at most one point, a minus sign "
             "before them)"},
            // An option's value typed at 16 bits, then searched at 8.
            {hex, "16-Bit (2 Bytes)", "5",
             "\"1FF\" is no 1-byte value (up to 2 hexadecimal digits) for option \"Ignore results "
             "that are <value>\""},
        };
        Gui g;
        for (const Case& c : cases) {
            g.dialogs.shown.clear();
            g.menu(c.inputType);
            QVERIFY(g.choose("SearchSize", QString::fromLatin1(c.size)));
            QVERIFY(g.choose("SearchType", QStringLiteral("Known Value")));
            g.type("Value1", c.typed);
            if (c.message.find("for option") != std::string::npos) {
                const int row = g.exRow("Ignore results that are <value>");
                g.clickCheck(row);
                g.doubleClickCell(row, 1);
                QVERIFY(g.editor() != nullptr);
                g.editor()->selectAll();
                QTest::keyClicks(g.editor(), QStringLiteral("1FF"));
                QTest::keyClick(g.editor(), Qt::Key_Return);
                QCoreApplication::processEvents();
                QVERIFY(g.choose("SearchSize", QStringLiteral("8-Bit (1 Byte)")));
            }
            g.click("Search");
            QVERIFY(!g.tab()->stepRunning());
            QCOMPARE(g.dialogs.shown.size(), 1u);
            QCOMPARE(g.dialogs.lastText(), c.message);
            QCOMPARE(g.dialogs.shown.back().caption, std::string("Error"));
            QCOMPARE(g.compareTo(), QStringList{QStringLiteral("New Search")});
        }
        QVERIFY(!std::filesystem::exists(DumpFileName(g.folder(), 1)));
    }

    // A search typed as floats leaves the Results page showing floats, not bit patterns.
    void aFloatSearchShowsFloatResults() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess target(copy, {QStringLiteral("--ram-size"), QStringLiteral("0x10000")});
        QVERIFY(target.ready());
        Gui g;
        g.hook(copy, target.pid());
        QVERIFY(g.state->Settings.ResViewMenuId != IDM_VIEW_FLOAT);
        g.menu(CodeSearchTab::IDM_FLOAT);
        auto* sizes = g.get<QComboBox>("SearchSize");
        QVERIFY(g.choose("SearchSize", sizes->itemText(sizes->findData(4))));
        QVERIFY(g.choose("SearchType", QStringLiteral("Known Value")));
        g.type("Value1", QStringLiteral("100"));  // the game's health
        QTest::keyClick(g.get<QLineEdit>("Value1"), Qt::Key_Return);
        QVERIFY(g.stepEnds());
        QCOMPARE(g.dialogs.lastText(), std::string());
        QCOMPARE(g.state->Settings.ResViewMenuId, std::uint32_t{IDM_VIEW_FLOAT});
    }

    // Tab moves on from the options table instead of walking its cells.
    void tabLeavesTheOptionsTable() {
        Gui g;
        QVERIFY(QTest::qWaitForWindowExposed(g.window.get()));
        auto* table = g.get<QTableWidget>("ExOptions");
        table->setFocus();
        table->setCurrentCell(0, 0);
        QTRY_VERIFY(table->hasFocus());
        QTest::keyClick(table, Qt::Key_Tab);
        QVERIFY(!table->hasFocus());
        QCOMPARE(table->currentRow(), 0);
    }

    void optionsMenu() {
        Gui g;
        QMenu* options = g.tab()->optionsHeader()->menu(0);
        QVERIFY(options != nullptr);
        QCOMPARE(MenuItem(options, CodeSearchTab::IDM_FOLDER)->text(),
                 QString::fromStdString(g.folder()));
        g.menu(CodeSearchTab::IDM_FLOAT);
        QCOMPARE(g.state->Settings.InputType, 2u);
        QCOMPARE(g.state->Settings.InputTypeMenuId, 1796u);
        QVERIFY(MenuItem(options, CodeSearchTab::IDM_FLOAT)->isChecked());
        QVERIFY(!MenuItem(options, CodeSearchTab::IDM_HEX)->isChecked());

        const std::string chosen = g.dir.path().toStdString() + "/Elsewhere";
        g.dialogs.folders.push_back(chosen);
        g.menu(CodeSearchTab::IDM_CHANGE_FOLDER);
        QCOMPARE(g.folder(), chosen + "/");
        QCOMPARE(MenuItem(options, CodeSearchTab::IDM_FOLDER)->text(),
                 QString::fromStdString(chosen + "/"));
        // Cancelled: nothing changes.
        g.menu(CodeSearchTab::IDM_CHANGE_FOLDER);
        QCOMPARE(g.folder(), chosen + "/");
        QVERIFY(g.dialogs.shown.empty());
    }

    // Beside and in the value boxes: the Input Type the values are read in. A click into a box
    // selects its text, so what is typed replaces the old value.
    void valueBoxesShowTheirBaseAndTakeWhatIsTyped() {
        Gui g;
        QVERIFY(QTest::qWaitForWindowActive(g.window.get()));
        QVERIFY(g.choose("SearchType", QStringLiteral("In-Range")));
        auto* base = g.get<QLabel>("InputBase");
        auto* value = g.get<QLineEdit>("Value1");
        const std::pair<int, const char*> inputs[] = {{CodeSearchTab::IDM_DEC, "decimal"},
                                                      {CodeSearchTab::IDM_FLOAT, "float"},
                                                      {CodeSearchTab::IDM_HEX, "hex"}};
        for (const auto& [id, shown] : inputs) {
            g.menu(id);
            QCOMPARE(base->text(), QString::fromLatin1(shown));
            QVERIFY(base->isVisible());
            QCOMPARE(value->placeholderText(), QString::fromLatin1(shown));
        }
        value->setText(QStringLiteral("03"));
        QTest::mouseClick(value, Qt::LeftButton);
        QTRY_COMPARE(value->selectedText(), QStringLiteral("03"));
        QTest::keyClicks(value, QStringLiteral("5"));
        QCOMPARE(value->text(), QStringLiteral("5"));
        QVERIFY(g.choose("SearchType", QStringLiteral("Initial Dump")));
        QVERIFY(!base->isVisible());
    }

    void pageGrabIsNotBlank() {
        Gui g;
        QVERIFY(g.choose("SearchType", QStringLiteral("In-Range")));
        const QImage image = SaveGrab(g.tab(), "search_page.png");
        QVERIFY(!image.isNull());
        QVERIFY(DistinctColours(image, 2) > 4);
    }
};

QTEST_MAIN(SearchTabTest)
#include "search_tab_test.moc"
