/*
 * Drives the main window's Cheat page as a user would (clicks on the header menu bar,
 * double-clicks to name rows, typed codes and notes) and checks the cheat database the page keeps,
 * the settings it changes and the dialogs it shows. Each test builds a Gui on a fresh temporary
 * folder with its own settings file and a hook session over fake or real process memory. Scripted
 * dialogs and keys hand out queued files, answers and keys in order, standing in for the user's
 * replies. Byte-for-byte snapshots (Copy, Same) show that refused input and failed file operations
 * leave the database untouched. The last tests hook a practice target or fake processes to see
 * ticked codes written into memory, and unticked when another game is hooked.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableWidget>
#include <QtTest>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/base/fixed_text.h"
#include "core/platform/fake_process_memory.h"
#include "core/platform/linux_process_memory.h"
#include "core/platform/scripted_dialogs.h"
#include "core/platform/scripted_keys.h"
#include "core/settings/settings_file.h"
#include "gui/app_state.h"
#include "gui/cheats/tab_cheat.h"
#include "gui/hook/tab_hook.h"
#include "gui/main_window.h"
#include "gui/widgets/combo_menu.h"
#include "gui/widgets/qt_user_dialogs.h"
#include "page_helpers.h"
#include "practice_process.h"

namespace {

// The exact text of the question asked before unsaved codes are dropped; tests count the question
// by matching this text, so it must change with the page's wording.
const std::string kSaveFirst = "Save Current DB first?";

// The main window on its own settings and dialogs, showing the Cheat page.
struct Gui {
    // Records every message shown (text, caption, buttons) and hands out queued files, answers and
    // keys in the order they are asked for, so a test pushes its replies before running the
    // command that asks.
    ScriptedDialogs dialogs;
    // Held keys as the page sees them once useKeyState is called; inserting a virtual key code
    // here holds that button down for the page's write passes.
    ScriptedKeys keys;
    std::unique_ptr<AppState> state = AppState::Create();
    std::unique_ptr<MainWindow> window;

    // The order matters: settings are loaded and the hook session opened first, then prepare may
    // rewrite presets, and only then is the window built, so its pages start from what prepare
    // left (the Hook page hooks the first preset at start).
    Gui(ProcessMemory& memory, const QTemporaryDir& dir,
        const std::function<void(AppState&)>& prepare = {}) {
        const std::string folder = dir.path().toStdString();
        // Settings live in the test's own folder, so tests never share them; a second Gui on the
        // same folder reads what the first one wrote, which is how a restart is tested.
        state->INIFile = folder + "/Trw.cfg";
        LoadSettings(state->Settings, state->Defaults, {state->INIFile, folder + "/Searches/"});
        state->OpenHookSession(memory, dialogs);
        if (prepare) {
            prepare(*state);
        }
        window = std::make_unique<MainWindow>(*state, dialogs);
        tab()->useKeyState(keys);
        window->show();
        QTabBar* bar = window->tabs()->tabBar();
        // The Cheat page is tab 4, reached by clicking its tab rather than by setting the index;
        // tab() reads the same page, so both must move if the tab order changes.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
    }

    // The cast is unchecked: page 4 must be the CheatTab.
    CheatTab* tab() const { return static_cast<CheatTab*>(window->page(4)); }
    const CheatDBData& db() const { return tab()->db(); }
    template <typename W>
    W* get(const char* name) const {
        // Controls are found by object name, so the names used below (CodeList, CheatMenuBar,
        // CodeText, Notes, GameName, SetCode, CodeType) must match the page's.
        return FindControl<W>(tab(), name);
    }
    QTableWidget* list() const { return get<QTableWidget>("CodeList"); }
    HeaderMenuBar* bar() const { return get<HeaderMenuBar>("CheatMenuBar"); }

    void clickHeader(int section) const { ClickMenuBar(bar(), section); }
    // Picks a menu item the way the user does: a click on the header, then the item.
    bool command(int id) const {
        // File-menu commands go to section 0: the ids from IDM_NEWDB through IDM_SAVEDBAS, which
        // this range test assumes are contiguous, plus import and export. Every other id, such as
        // the write-speed item 2050 or IDM_ALLCODESON, goes to section 1, the Options menu.
        const int section = (id >= IDM_NEWDB && id <= IDM_SAVEDBAS) || id == IDM_IMPORTCODES ||
                                    id == IDM_EXPORTCODES
                                ? 0
                                : 1;
        clickHeader(section);
        QMenu* menu = bar()->menu(section);
        QAction* item = MenuItem(menu, id);
        // A menu that did not open, or that lacks the item, gives false with a warning, so the
        // caller's QVERIFY fails at the command itself rather than at some later comparison.
        if (!menu->isVisible() || item == nullptr) {
            qWarning("menu %d did not open with item %d", section, id);
            return false;
        }
        item->trigger();
        menu->hide();
        return true;
    }
    void clickRow(int row) const {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualItemRect(list()->item(row, 0)).center());
    }
    // Clicking a row's centre only selects it, so the check box's rectangle is asked of the
    // widget's style with an option set up like the item's; the box then lies where the running
    // style draws it, whatever that style is.
    void clickCheck(int row) const {
        QStyleOptionViewItem option;
        option.initFrom(list());
        option.rect = list()->visualItemRect(list()->item(row, 0));
        option.features =
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = list()->item(row, 0)->text();
        const QRect box =
            list()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, box.center());
    }
    // Double-clicks a row, types a name and ends with key (Enter stores, Escape drops).
    void name(int row, const QString& text, Qt::Key key = Qt::Key_Return) const {
        // The point is taken before clickRow so the double-click lands on the same row even if
        // selecting it changes anything around it.
        const QPoint at = list()->visualItemRect(list()->item(row, 0)).center();
        clickRow(row);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
        QLineEdit* box = nullptr;
        // The inline editor is the visible line edit under the viewport; if several are visible,
        // the last one found is used.
        for (QLineEdit* candidate : list()->viewport()->findChildren<QLineEdit*>()) {
            if (candidate->isVisible()) {
                box = candidate;
            }
        }
        if (box == nullptr) {
            QFAIL("no name editor");
        }
        QTest::keyClicks(box, text);
        QTest::keyClick(box, key);
    }
    // Clearing with select-all and Delete, then typing each line followed by Return, sends every
    // character through the page's key filtering, unlike setPlainText, and always leaves a
    // trailing newline.
    void typeCode(const QStringList& lines) const {
        auto* box = get<QPlainTextEdit>("CodeText");
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        for (const QString& line : lines) {
            QTest::keyClicks(box, line);
            QTest::keyClick(box, Qt::Key_Return);
        }
    }
    void typeNotes(const QString& text) const {
        auto* box = get<QPlainTextEdit>("Notes");
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    void typeGameName(const QString& text) const {
        auto* box = get<QLineEdit>("GameName");
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    void setCode() const {
        auto* b = get<QPushButton>("SetCode");
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    // Names a new code, types its lines and sets it; its row.
    int addCode(const QString& codeName, const QStringList& lines, const QString& notes = {}) {
        name(0, codeName);
        const int row = list()->currentRow();
        typeCode(lines);
        typeNotes(notes);
        setCode();
        return row;
    }
    // An unknown text gives false without a key press. Arrow keys are used instead of
    // setCurrentIndex so that the page can refuse a change, which then shows as a false return.
    bool chooseType(const QString& text) const {
        auto* box = get<QComboBox>("CodeType");
        const int index = box->findText(text);
        if (index < 0) {
            return false;
        }
        // Each step is a choice the page may refuse, so the walk is bounded.
        for (int step = 0; step < box->count() && box->currentIndex() != index; ++step) {
            QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        }
        return box->currentIndex() == index;
    }
    // Each row as "name/slot" with "+" when ticked.
    QStringList rows() const {
        QStringList out;
        for (int row = 0; row < list()->rowCount(); ++row) {
            QTableWidgetItem* item = list()->item(row, 0);
            const bool ticked =
                (item->flags() & Qt::ItemIsUserCheckable) != 0 && item->checkState() == Qt::Checked;
            out << item->text() + QLatin1Char('/') + list()->item(row, 1)->text() +
                       (ticked ? QStringLiteral("+") : QString());
        }
        return out;
    }
    // Only the messages' texts, in the order shown; captions and buttons are read from
    // dialogs.shown directly.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& shown : dialogs.shown) {
            out.push_back(shown.text);
        }
        return out;
    }
    // Empty when no database file is current, as after New DB.
    std::string path() const { return std::string(FieldText(state->Settings.CheatDbPath)); }
};

// A whole-struct memcpy snapshot; it relies on CheatDBData being plain bytes with no owned
// pointers.
std::unique_ptr<CheatDBData> Copy(const CheatDBData& db) {
    auto copy = NewCheatDB();
    std::memcpy(copy.get(), &db, sizeof db);
    return copy;
}

// Compares every byte of the struct, unused slots included, so any stray write anywhere in the
// database shows as a difference.
bool Same(const CheatDBData& a, const CheatDBData& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

class CheatTabTest : public QObject {
    Q_OBJECT

  private slots:
    // A first start shows only the "New Code" row with the system set to PC, keeps the code and
    // notes boxes disabled until a code is chosen, and hides the slot column.
    void aFreshStartShowsAnEmptyDatabase() {
        QTemporaryDir dir;
        FakeProcessMemory memory;
        Gui g(memory, dir);
        QCOMPARE(g.rows(), QStringList{QStringLiteral("New Code/3e8")});
        QCOMPARE(g.get<QComboBox>("CodeType")->currentText(), QStringLiteral("PC"));
        QVERIFY(!g.get<QPlainTextEdit>("CodeText")->isEnabled());
        QVERIFY(!g.get<QPlainTextEdit>("Notes")->isEnabled());
        QCOMPARE(g.list()->horizontalHeaderItem(0)->text(), QStringLiteral("Codes"));
        QVERIFY(g.list()->isColumnHidden(1));

        QStringList headers;
        for (int i = 0; i < g.bar()->count(); ++i) {
            headers << ShownText(g.bar()->item(i)->text());
        }
        QCOMPARE(headers, (QStringList{"File", "Options", "Cheat Device Button (0xBB)"}));
        auto texts = [](const QMenu* menu) {
            QStringList out;
            for (const QAction* a : menu->actions()) {
                out << ShownText(a->text());
            }
            return out;
        };
        // The empty entry is the File menu's separator between the database commands and
        // import/export.
        QCOMPARE(texts(g.bar()->menu(0)), (QStringList{"New DB", "Open DB", "Save DB", "Save DB As",
                                                       "", "Import Codes...", "Export Codes..."}));
        QCOMPARE(texts(g.bar()->menu(1)),
                 (QStringList{"Set All Codes OFF", "Set All Codes ON", "Write Speed"}));
        // The write-speed submenu has nine items; 2049 is Off
        // (theCheatDeviceButtonAndTheWriteSpeed sets rate 0 with it), so 2052 is the fourth item,
        // 100ms, ticked by default, and 2057 is the ninth, 30 Seconds, whose item data is 30000
        // milliseconds.
        QCOMPARE(texts(g.bar()->menu(1)->actions()[2]->menu()),
                 (QStringList{"Off", "5ms", "10ms", "100ms", "500ms", "1 Second", "5 Seconds",
                              "10 Seconds", "30 Seconds"}));
        QVERIFY(MenuItem(g.bar()->menu(1), 2052)->isChecked());
        QCOMPARE(GetMenuItemData(g.bar()->menu(1), 2057), 30000u);
        QStringList groups;
        for (const QGroupBox* box : g.tab()->findChildren<QGroupBox*>()) {
            groups << box->title();
        }
        QCOMPARE(groups, (QStringList{"Game Name", "Code Type", "Code", "Note(s)"}));
        // Seven systems in the type box; the fifth, index 4, is GBA WRAM.
        QCOMPARE(g.get<QComboBox>("CodeType")->count(), 7);
        QCOMPARE(g.get<QComboBox>("CodeType")->itemText(4),
                 QStringLiteral("Gameboy Advance WRAM (0200)"));
        QVERIFY(g.dialogs.shown.empty());
    }

    // Escape ends naming without a row or a change; Enter on "New Code" adds a code in the first
    // free slot, selects it and enables the code and notes boxes.
    void namingCodes() {
        QTemporaryDir dir;
        FakeProcessMemory memory;
        Gui g(memory, dir);
        g.name(0, QStringLiteral("Nothing"), Qt::Key_Escape);
        QCOMPARE(g.rows(), QStringList{QStringLiteral("New Code/3e8")});
        QCOMPARE(int(g.state->Settings.CheatDbChanged), 0);

        g.name(0, QStringLiteral("Lives"));
        QCOMPARE(g.rows(), (QStringList{"New Code/3e8", "Lives/0"}));
        QCOMPARE(g.list()->currentRow(), 1);
        QVERIFY(g.get<QPlainTextEdit>("CodeText")->isEnabled());
        QVERIFY(g.get<QPlainTextEdit>("Notes")->isEnabled());
        QCOMPARE(FieldText(g.db().Codes[0].CodeName), "Lives");
        QCOMPARE(int(g.state->Settings.CheatDbChanged), 1);

        // A named code without lines keeps its slot: the next one takes another.
        g.name(0, QStringLiteral("Coins"));
        // Renaming row 1 edits the code in slot 0 in place; the rename is stored under the slot
        // shown in the hidden column, not under the row's position.
        g.name(1, QStringLiteral("More lives"));
        QCOMPARE(g.rows(), (QStringList{"New Code/3e8", "More lives/0", "Coins/1"}));
        QCOMPARE(FieldText(g.db().Codes[0].CodeName), "More lives");
        QVERIFY(g.dialogs.shown.empty());
    }

    // Each case runs on a fresh Gui so its system can still be chosen; row 1 is the named code,
    // while row 0, "New Code", makes the last case fail for having no code selected.
    void userMistakesAreToldExactly() {
        struct Case {
            const char* system;
            QStringList lines;
            int row;  // the row selected when "Set Code" is pressed
            std::string message;
        };
        // One more line than the 50-line limit the page reports.
        QStringList fiftyOne;
        for (int i = 0; i < 51; ++i) {
            fiftyOne << QStringLiteral("80001000 0001");
        }
        const std::vector<Case> cases = {
            {"PC",
             {"012345678"},
             1,
             "PC codes are 16-17 digits long, you dumb son of a bitch. (ParseCode)"},
            {"Nintendo 64",
             {"80001000 00"},
             1,
             "N64 and PS1 codes are 12 or 16 digits long, you dumb son of a bitch. (ParseCode)"},
            {"Gameboy DS",
             {"02001000 0005"},
             1,
             "PS2/GBA codes are 16 digits long, you dumb son of a bitch. (ParseCode)"},
            {"Nintendo 64",
             {"", ""},
             1,
             "No codes found. Enter codes to match the system type. (ParseCode)"},
            {"Nintendo 64", fiftyOne, 1, "Max is 50 lines per code. (ParseCode)"},
            {"Nintendo 64",
             {"80001000 0009"},
             0,
             "Select a code entry from the fucking list. (ParseCode)"},
        };
        for (const Case& c : cases) {
            qInfo("case: %s", c.message.c_str());
            QTemporaryDir dir;
            FakeProcessMemory memory;
            Gui g(memory, dir);
            QVERIFY(g.chooseType(QString::fromLatin1(c.system)));
            g.name(0, QStringLiteral("Code"));
            // The snapshot is taken after naming, so only Set Code's effect is compared: a refused
            // code must leave every byte as it was.
            const auto before = Copy(g.db());
            g.clickRow(c.row);
            // "New Code" disables the box; a code typed before choosing it is what gets set.
            g.get<QPlainTextEdit>("CodeText")->setEnabled(true);
            g.typeCode(c.lines);
            g.setCode();
            QCOMPARE(g.texts(), std::vector<std::string>{c.message});
            QCOMPARE(g.dialogs.shown[0].caption, std::string("Error"));
            QVERIFY(Same(*before, g.db()));
        }

        // Letters beyond F never reach the code box; pasted ones are refused when set.
        QTemporaryDir dir;
        FakeProcessMemory memory;
        Gui g(memory, dir);
        g.name(0, QStringLiteral("Code"));
        // Traced: the typed "0123zx4567 89AbcdeF" loses z and x to the filter and Return adds a
        // newline. Tab inserts nothing, and the Delete at the start removes the first "0" before
        // "0" is typed back. The result therefore shows that a Delete carrying the "\x7f" text
        // deletes instead of being refused as a character.
        g.typeCode({"0123zx4567 89AbcdeF"});
        QTest::keyClick(g.get<QPlainTextEdit>("CodeText"), Qt::Key_Tab);
        auto* codeBox = g.get<QPlainTextEdit>("CodeText");
        codeBox->moveCursor(QTextCursor::Start);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
        QApplication::sendEvent(codeBox, &del);  // as X11 sends it
        QTest::keyClicks(codeBox, QStringLiteral("0"));
        QCOMPARE(g.get<QPlainTextEdit>("CodeText")->toPlainText(),
                 QStringLiteral("01234567 89AbcdeF\n"));
        // setPlainText bypasses the key filter, so the G is only caught when the code is set, and
        // the slot keeps zero lines.
        g.get<QPlainTextEdit>("CodeText")->setPlainText(QStringLiteral("0123456789ABCDEG"));
        g.setCode();
        QCOMPARE(g.dialogs.lastText(),
                 std::string("Bad code input. Hex motherfucker! Do you speak it? (ParseCode)"));
        QCOMPARE(g.db().Codes[0].NumLines, 0);

        // The system is fixed once a code is listed.
        QVERIFY(!g.chooseType(QStringLiteral("Nintendo 64")));
        QCOMPARE(g.db().CodeSystem, 0u);
        QCOMPARE(g.dialogs.shown.back().caption, std::string("Warning"));
        QCOMPARE(g.dialogs.lastText(),
                 std::string("Don't change the system after adding codes, numbnut."));
        QCOMPARE(g.get<QComboBox>("CodeType")->currentText(), QStringLiteral("PC"));
    }

    // Choosing Nintendo 64 sets CodeSystem to 1.
    void setCodeStoresAndShowsItBack() {
        QTemporaryDir dir;
        FakeProcessMemory memory;
        Gui g(memory, dir);
        QVERIFY(g.chooseType(QStringLiteral("Nintendo 64")));
        QCOMPARE(g.db().CodeSystem, 1u);
        // The spaced first line and the blank line show the parser's tolerance: the spaces are
        // dropped, the blank line is skipped, and two lines are stored.
        const int row = g.addCode("Lives", {"8000 1000 0009", "", "81001002 00000063"}, "pinned");
        QVERIFY(g.dialogs.shown.empty());
        const CheatCode& code = g.db().Codes[0];
        QCOMPARE(code.NumLines, 2);
        QCOMPARE(code.LineType[1], std::uint8_t{0x81});
        QCOMPARE(code.LineValue[1], 0x63u);
        g.clickRow(0);
        QVERIFY(g.get<QPlainTextEdit>("CodeText")->toPlainText().isEmpty());
        g.clickRow(row);
        // Lines come back normalised: the 16-digit second line is shown as 8+4 digits, its value
        // 0x63 as "0063".
        QCOMPARE(g.get<QPlainTextEdit>("CodeText")->toPlainText(),
                 QStringLiteral("80001000 0009\n81001002 0063\n"));
        QCOMPARE(g.get<QPlainTextEdit>("Notes")->toPlainText(), QStringLiteral("pinned"));
    }

    // Saving and reopening must give back every field byte for byte, game name, ticks and the gap
    // left by a deleted code included.
    void databaseFilesGiveEveryFieldBack() {
        QTemporaryDir dir;
        FakeProcessMemory memory;
        Gui g(memory, dir);
        QVERIFY(g.chooseType(QStringLiteral("Playstation 2")));
        g.typeGameName(QStringLiteral("Practice"));
        g.addCode("Lives", {"00001000 00000009"}, "first");
        g.addCode("Coins", {"10001002 00000063", "20001004 0000012C"});
        g.addCode("Gone", {"00001000 00000001"});
        g.addCode("Score", {"20001010 FFFFFFFF"}, "last");
        // Rows 1 and 4 are Lives (slot 0) and Score (slot 3); the assertion on Codes[3] confirms
        // that row 4 maps to slot 3.
        g.clickCheck(1);
        g.clickCheck(4);
        QCOMPARE(g.db().Codes[3].Enabled, 1u);
        // Deleting row 3 ("Gone", slot 2) empties slot 2 without moving Score out of slot 3, and
        // leaves no code selected, so the code box is disabled.
        g.clickRow(3);
        QTest::keyClick(g.list(), Qt::Key_Delete);
        QCOMPARE(g.rows(), (QStringList{"New Code/3e8", "Lives/0+", "Coins/1", "Score/3+"}));
        QCOMPARE(g.db().Codes[2].NumLines, 0);
        QVERIFY(!g.get<QPlainTextEdit>("CodeText")->isEnabled());
        // "New Code" cannot be deleted.
        g.clickRow(0);
        QTest::keyClick(g.list(), Qt::Key_Delete);
        QCOMPARE(g.list()->rowCount(), 4);

        // "Save DB" with no file asks for one, and then ends.
        const std::string file = dir.filePath("practice.db").toStdString();
        g.dialogs.files.push_back(file);
        QVERIFY(g.command(IDM_SAVEDB));
        QVERIFY(g.dialogs.shown.empty());
        // The saved file has this exact size whatever codes it holds; a file of another length is
        // refused on opening (aFileOfTheWrongLengthIsRefused).
        QCOMPARE(std::filesystem::file_size(file), std::uintmax_t{1740260});
        QCOMPARE(g.path(), file);
        QCOMPARE(int(g.state->Settings.CheatDbChanged), 0);
        const auto saved = Copy(g.db());
        QCOMPARE(FieldText(saved->GameName), "Practice");

        // The save just cleared the changed flag, so New DB asks nothing; it also clears the game
        // name and the current path.
        QVERIFY(g.command(IDM_NEWDB));  // nothing unsaved: no question
        QVERIFY(g.dialogs.shown.empty());
        QCOMPARE(g.rows(), QStringList{QStringLiteral("New Code/3e8")});
        QCOMPARE(g.get<QLineEdit>("GameName")->text(), QString());
        QCOMPARE(g.path(), std::string());

        g.dialogs.files.push_back(file);
        // Opening is checked against the snapshot byte for byte, so the ticks, the empty slot 2
        // and the system all come back.
        QVERIFY(g.command(IDM_OPENDB));
        QVERIFY(Same(*saved, g.db()));
        QCOMPARE(g.rows(), (QStringList{"New Code/3e8", "Lives/0+", "Coins/1", "Score/3+"}));
        QCOMPARE(g.get<QLineEdit>("GameName")->text(), QStringLiteral("Practice"));
        QCOMPARE(g.get<QComboBox>("CodeType")->currentText(), QStringLiteral("Playstation 2"));
        QCOMPARE(g.path(), file);

        // "Save DB" again writes the same file without asking.
        g.typeGameName(QStringLiteral("Renamed"));
        // The path is now set, so no file is queued and none is asked for; the reread with a
        // separate dialog recorder shows the new name reached the file.
        QVERIFY(g.command(IDM_SAVEDB));
        auto reread = NewCheatDB();
        ScriptedDialogs quiet;
        QCOMPARE(LoadCheatDB(quiet, *reread, file), 1);
        QCOMPARE(FieldText(reread->GameName), "Renamed");
        QVERIFY(g.dialogs.shown.empty());

        // Deleting a code is a change worth saving.
        QCOMPARE(int(g.state->Settings.CheatDbChanged), 0);
        g.clickRow(1);
        QTest::keyClick(g.list(), Qt::Key_Delete);
        QCOMPARE(int(g.state->Settings.CheatDbChanged), 1);
    }

    void codesComeInFromAndGoOutToEmulatorFiles() {
        QTemporaryDir dir;
        FakeProcessMemory memory;
        Gui g(memory, dir);
        // Writes text to a file in the test folder and returns its path.
        auto write = [&](const char* name, const std::string& text) {
            const std::string file = dir.filePath(name).toStdString();
            std::ofstream(file, std::ios::binary) << text;
            return file;
        };
        // Exactly what the RetroArch export must write: one "+" joins a code's lines, and a code's
        // enable flag follows its tick.
        const std::string good =
            "cheats = 2\n\ncheat0_desc = \"Lives\"\ncheat0_code = \"8033B21E 0008\"\n"
            "cheat0_enable = true\n\ncheat1_desc = \"Timer\"\ncheat1_code = \"D0123456 0001+"
            "81100000 FFFF\"\ncheat1_enable = false\n\n";
        // The imported file differs from it: a CRLF header that counts 3 codes and a third code
        // whose 7-digit address an N64 code cannot have.
        const std::string cht =
            write("game.cht", "cheats = 3\r\n" + good.substr(good.find("cheat0")) +
                                  "cheat2_desc = \"Bad\"\ncheat2_code = \"8012345 01\"\n");
        QVERIFY(g.chooseType(QStringLiteral("Nintendo 64")));

        // The system is asked for; No imports nothing.
        g.dialogs.files.push_back(cht);
        g.dialogs.answers.push_back(MsgAnswer::No);
        // The system question comes first; answering No imports nothing, and only "New Code" is
        // left.
        QVERIFY(g.command(IDM_IMPORTCODES));
        QCOMPARE(g.texts(),
                 std::vector<std::string>{"Import the codes of " + cht + " as Nintendo 64 codes?"});
        QCOMPARE(g.dialogs.fileKinds.back(), FileKind::CheatFile);
        QCOMPARE(g.list()->rowCount(), 1);

        g.dialogs.shown.clear();
        g.dialogs.files.push_back(cht);
        g.dialogs.answers.push_back(MsgAnswer::Yes);
        QVERIFY(g.command(IDM_IMPORTCODES));
        // Lives arrives ticked from its enable flag, while the bad code is passed over with the
        // parser's own reason in the report.
        QCOMPARE(g.rows(), (QStringList{"New Code/3e8", "Lives/0+", "Timer/1"}));
        QCOMPARE(g.dialogs.lastText(),
                 "Imported 2 codes from " + cht +
                     " (RetroArch .cht).\nPassed over 1, which cannot run here:\n  Bad: N64 "
                     "and PS1 codes are 12 or 16 digits long, you dumb son of a bitch. "
                     "(ParseCode)");
        QCOMPARE(g.dialogs.shown.back().caption, std::string("Import Codes"));
        QCOMPARE(int(g.state->Settings.CheatDbChanged), 1);
        g.clickRow(2);
        QCOMPARE(g.get<QPlainTextEdit>("CodeText")->toPlainText(),
                 QStringLiteral("D0123456 0001\n81100000 FFFF\n"));

        // A damaged file: its message, and nothing changes.
        const auto before = Copy(g.db());
        g.dialogs.shown.clear();
        // A code numbered past the file's count makes the whole import fail with an error, and
        // nothing in the database changes.
        g.dialogs.files.push_back(
            write("bad.cht", "cheats = 1\ncheat3_code = \"80123456 0001\"\n"));
        g.dialogs.answers.push_back(MsgAnswer::Yes);
        QVERIFY(g.command(IDM_IMPORTCODES));
        QCOMPARE(g.dialogs.shown.back().caption, std::string("Error"));
        QVERIFY(g.dialogs.lastText().find("cheat3 is numbered beyond \"cheats = 1\"") !=
                std::string::npos);
        QVERIFY(Same(*before, g.db()));
        QCOMPARE(g.list()->rowCount(), 3);

        // Out again: the save dialog offers the forms as its filters and, as one of two codes is
        // ticked, a check box for the ticked ones; no question is asked. The form's extension is
        // added to a name without one.
        const std::string out = dir.filePath("out.cht").toStdString();
        g.dialogs.shown.clear();
        // A name without an extension; the first form's "cht" is added, giving out.cht.
        g.dialogs.files.push_back(dir.filePath("out").toStdString());
        QVERIFY(g.command(IDM_EXPORTCODES));
        QCOMPARE(g.dialogs.formOffers.size(), std::size_t{1});
        const ScriptedDialogs::FormOffer& offer = g.dialogs.formOffers[0];
        QCOMPARE(offer.forms.size(), std::size_t{2});
        QCOMPARE(offer.forms[0].name + " " + offer.forms[0].extension,
                 std::string("RetroArch .cht cht"));
        QCOMPARE(offer.forms[1].name + " " + offer.forms[1].extension,
                 std::string("mupen64plus cheat file txt"));
        QCOMPARE(offer.checkBox, std::string("Only the 1 ticked codes (of 2)"));
        QCOMPARE(g.texts(),
                 (std::vector<std::string>{"Exported 2 codes to " + out + " (RetroArch .cht)."}));
        std::ifstream in(out, std::ios::binary);
        // No form choice is queued, so the first form is used with the ticked-only box left unset,
        // and both codes, the unticked Timer too, are written.
        QCOMPARE(std::string(std::istreambuf_iterator<char>(in), {}), good);

        // As mupen64plus's own file, the ticked code, named by the ROM's header.
        std::string rom(64, '\0');
        rom[0] = '\x80', rom[1] = '\x37', rom[2] = '\x12', rom[3] = '\x40', rom[0x13] = '\x01';
        rom[0x3E] = 'E';
        const std::string own = dir.filePath("mupencheat.txt").toStdString();
        g.typeGameName(QStringLiteral("Test"));
        // The second form, mupen64plus, with the ticked-only box set: only Lives is written. The
        // Ok answers the message the export shows.
        g.dialogs.formChoices = {{1, true}};
        g.dialogs.answers = {MsgAnswer::Ok};
        g.dialogs.files = {dir.filePath("mupencheat").toStdString(), write("game.z64", rom)};
        QVERIFY(g.command(IDM_EXPORTCODES));
        std::ifstream mine(own, std::ios::binary);
        QCOMPARE(std::string(std::istreambuf_iterator<char>(mine), {}),
                 std::string("crc 00000001-00000000-C:45\ngn Test\n cn Lives\n  8033B21E 0008\n"));
    }

    // Runs the real key dialog: a timer fires once the dialog's modal loop is running and presses
    // the key, so pressKey returns the key's virtual key code, or nothing for Escape.
    void pressAKeyGivesItsVirtualKeyCode() {
        struct Case {
            Qt::Key key;
            std::optional<std::uint32_t> picked;
        };
        const Case cases[] = {
            {Qt::Key_A, 0x41},     {Qt::Key_Equal, 0xBB},          {Qt::Key_F1, 0x70},
            {Qt::Key_Minus, 0xBD}, {Qt::Key_Escape, std::nullopt},
        };
        for (const Case& c : cases) {
            QtUserDialogs real;
            // The case is captured by reference; the lambda only runs inside pressKey, while c is
            // still alive.
            QTimer::singleShot(0, [&c] {
                QWidget* dialog = QApplication::activeModalWidget();
                if (dialog == nullptr) {
                    return;
                }
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Press a Key"));
                QTest::keyPress(dialog, c.key);
                QTest::keyRelease(dialog, c.key);
            });
            // Should the key never arrive, closing picks nothing and the case fails.
            QTimer::singleShot(3000, [] {
                if (QWidget* dialog = QApplication::activeModalWidget()) {
                    dialog->close();
                }
            });
            QCOMPARE(real.pressKey(), c.picked);
        }
    }

    // All on and all off set both the Enabled flags and the ticks shown in the list.
    void setAllCodesSetsTheFlags() {
        QTemporaryDir dir;
        FakeProcessMemory memory;
        Gui g(memory, dir);
        g.addCode("A", {"0000100000000009"});
        g.addCode("B", {"0000100100000009"});
        QVERIFY(g.command(IDM_ALLCODESON));
        QCOMPARE(g.rows(), (QStringList{"New Code/3e8", "A/0+", "B/1+"}));
        QCOMPARE(g.db().Codes[0].Enabled + g.db().Codes[1].Enabled, 2u);
        QVERIFY(g.command(IDM_ALLCODESOFF));
        QCOMPARE(g.rows(), (QStringList{"New Code/3e8", "A/0", "B/1"}));
        QCOMPARE(g.db().Codes[0].Enabled + g.db().Codes[1].Enabled, 0u);
    }

    // Each case starts with one unsaved code and scripts the answers and files for whatever the
    // command asks; "Yes" saves through a file dialog, "No" drops, and "Cancel" stops the command.
    void unsavedChangesAreOfferedForSaving() {
        struct Case {
            const char* name;
            std::deque<MsgAnswer> answers;
            std::deque<std::optional<std::string>> files;  // "@" stands for the test's file
            int command;                                   // 0: close the window
            int questions;
            bool saved;
            bool cancelled = false;  // nothing dropped, nothing closed
        };
        // For the failed save, the path lies in a folder that does not exist, so the save fails
        // and its error is closed with Ok; the question then comes again, and the second Yes saves
        // to the test's file.
        const std::vector<Case> cases = {
            {"New DB, No drops the codes", {MsgAnswer::No}, {}, IDM_NEWDB, 1, false},
            {"New DB, Yes saves first", {MsgAnswer::Yes}, {"@"}, IDM_NEWDB, 1, true},
            {"a cancelled save asks again",
             {MsgAnswer::Yes, MsgAnswer::No},
             {std::nullopt},
             IDM_NEWDB,
             2,
             false},
            {"a failed save asks again",
             {MsgAnswer::Yes, MsgAnswer::Ok, MsgAnswer::Yes},  // Ok closes the error
             {"/no/such/folder/x.db", "@"},
             IDM_NEWDB,
             2,
             true},
            {"Open DB asks first", {MsgAnswer::Yes}, {"@", std::nullopt}, IDM_OPENDB, 1, true},
            {"closing asks", {MsgAnswer::Yes}, {"@"}, 0, 1, true},
            {"New DB, Cancel keeps the codes", {MsgAnswer::Cancel}, {}, IDM_NEWDB, 1, false, true},
            {"Open DB, Cancel asks for no file",
             {MsgAnswer::Cancel},
             {},
             IDM_OPENDB,
             1,
             false,
             true},
            {"closing, Cancel keeps the window", {MsgAnswer::Cancel}, {}, 0, 1, false, true},
        };
        for (const Case& c : cases) {
            qInfo("case: %s", c.name);
            QTemporaryDir dir;
            FakeProcessMemory memory;
            Gui g(memory, dir);
            g.addCode("Lives", {"0000100000000009"});
            QCOMPARE(int(g.state->Settings.CheatDbChanged), 1);
            const std::string file = dir.filePath("codes.db").toStdString();
            g.dialogs.answers = c.answers;
            for (const auto& f : c.files) {
                // "@" becomes the test's file; a nullopt stays a cancelled file dialog.
                g.dialogs.files.push_back(f && *f == "@" ? std::optional<std::string>(file) : f);
            }
            if (c.command == 0) {
                // A cancelled close returns false and leaves the window visible.
                QCOMPARE(g.window->close(), !c.cancelled);
            } else {
                QVERIFY(g.command(c.command));
            }
            int questions = 0;
            for (const auto& shown : g.dialogs.shown) {
                if (shown.text == kSaveFirst) {
                    QCOMPARE(shown.caption, std::string("Warning"));
                    QVERIFY(shown.buttons == MsgButtons::YesNoCancel);
                    ++questions;
                }
            }
            if (c.cancelled) {
                QCOMPARE(int(g.state->Settings.CheatDbChanged), 1);
                QCOMPARE(FieldText(g.db().Codes[0].CodeName), "Lives");
                QVERIFY(g.window->isVisible());
            }
            QCOMPARE(questions, c.questions);
            QCOMPARE(std::filesystem::exists(file), c.saved);
            // Every queued answer and file is used up, so the page asked exactly as many questions
            // and file dialogs as the case scripted.
            QVERIFY(g.dialogs.answers.empty());
            QVERIFY(g.dialogs.files.empty());
            if (c.saved) {
                auto reread = NewCheatDB();
                QCOMPARE(LoadCheatDB(g.dialogs, *reread, file), 1);
                QCOMPARE(FieldText(reread->Codes[0].CodeName), "Lives");
            }
        }
    }

    void theDatabaseOpensAgainAtTheNextStart() {
        QTemporaryDir dir;
        FakeProcessMemory memory;
        const std::string file = dir.filePath("codes.db").toStdString();
        {
            Gui g(memory, dir);
            g.addCode("Lives", {"0000100000000009"});
            g.clickCheck(1);
            g.dialogs.files.push_back(file);
            QVERIFY(g.command(IDM_SAVEDBAS));
            g.addCode("Unsaved", {"0000100100000009"});
            // Answering No to the save question drops the unsaved second code, so only the saved
            // database comes back.
            g.dialogs.answers.push_back(MsgAnswer::No);
            QVERIFY(g.window->close());
            QCOMPARE(g.texts(), std::vector<std::string>{kSaveFirst});
        }
        Gui again(memory, dir);
        QCOMPARE(again.path(), file);
        // Unticked: the last run's codes are not written into whatever game is hooked first.
        QCOMPARE(again.rows(), (QStringList{"New Code/3e8", "Lives/0"}));
        QCOMPARE(again.db().Codes[0].Enabled, 0u);
        QCOMPARE(int(again.state->Settings.CheatDbChanged), 0);
        QVERIFY(again.dialogs.shown.empty());
    }

    // Records hold UTF-8 bytes: a name of two-byte characters stops at the field's bytes, so
    // saving never fails on its length.
    void textBoxesCountBytes() {
        QTemporaryDir dir;
        FakeProcessMemory memory;
        Gui g(memory, dir);
        g.addCode("Lives", {"0000100000000009"});
        auto* name = g.get<QLineEdit>("GameName");
        name->clear();
        name->setFocus();
        // Each é is two UTF-8 bytes, so 130 of them would be 260 bytes; the box stops at 127
        // characters, 254 bytes.
        for (int i = 0; i < 130; ++i) {  // é, as a keyboard types it
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                            QString(QChar(0xE9)));
            QApplication::sendEvent(name, &press);
        }
        QCOMPARE(name->text().toUtf8().size(), 254);
        auto* notes = g.get<QPlainTextEdit>("Notes");
        // 600 é and an x would be 1201 bytes; the notes keep 511 é, 1022 bytes, and the x is cut
        // off with the rest.
        notes->setPlainText(QString(600, QChar(0xE9)) + QStringLiteral("x"));
        QCOMPARE(notes->toPlainText().toUtf8().size(), 1022);
        const std::string file = dir.filePath("codes.db").toStdString();
        g.dialogs.files.push_back(file);
        QVERIFY(g.command(IDM_SAVEDBAS));
        QVERIFY2(g.dialogs.shown.empty(), g.dialogs.lastText().c_str());
        QCOMPARE(int(g.state->Settings.CheatDbChanged), 0);
        // The stored name keeps all 254 bytes; nothing is lost between the box and the record.
        QCOMPARE(FieldText(g.db().GameName).size(), std::size_t{254});
    }

    void aFileOfTheWrongLengthIsRefused() {
        QTemporaryDir dir;
        FakeProcessMemory memory;
        Gui g(memory, dir);
        g.addCode("Lives", {"0000100000000009"});
        const std::string good = dir.filePath("good.db").toStdString();
        g.dialogs.files.push_back(good);
        QVERIFY(g.command(IDM_SAVEDB));
        const auto before = Copy(g.db());
        const QStringList rows = g.rows();

        const std::string bad = dir.filePath("short.db").toStdString();
        // A short text file is refused with a message starting "Not a code database file"; the
        // database, the rows and the current path stay those of the good file.
        std::ofstream(bad) << "not a database";
        g.dialogs.files.push_back(bad);
        QVERIFY(g.command(IDM_OPENDB));
        QCOMPARE(g.texts().size(), size_t{1});
        QVERIFY(g.dialogs.lastText().rfind("Not a code database file", 0) == 0);
        QVERIFY(Same(*before, g.db()));
        QCOMPARE(g.rows(), rows);
        QCOMPARE(g.path(), good);

        // A cancelled file dialog changes nothing either.
        QVERIFY(g.command(IDM_OPENDB));
        QVERIFY(Same(*before, g.db()));
        QCOMPARE(g.texts().size(), size_t{1});
    }

    void theCheatDeviceButtonAndTheWriteSpeed() {
        QTemporaryDir dir;
        FakeProcessMemory memory;
        Gui g(memory, dir);
        // Clicking the third header asks for a key and takes the queued 0x41; the header's text
        // shows the new code in hex. The second click finds no key queued, which counts as
        // cancelled.
        g.dialogs.keys.push_back(0x41);
        g.clickHeader(2);
        QCOMPARE(g.state->Settings.CheatButton, 0x41u);
        QCOMPARE(ShownText(g.bar()->item(2)->text()), QStringLiteral("Cheat Device Button (0x41)"));
        g.clickHeader(2);  // cancelled: the button stays
        QCOMPARE(g.state->Settings.CheatButton, 0x41u);

        // The write-speed items act like radio items: the setting stores both the rate and the
        // menu id, and the tick moves to the chosen item.
        QVERIFY(g.command(2049));
        QCOMPARE(g.state->Settings.CheatWriteRate, 0u);
        QCOMPARE(g.state->Settings.CheatWriteRateMenuId, 2049u);
        QVERIFY(g.command(2050));
        QCOMPARE(g.state->Settings.CheatWriteRate, 5u);
        QVERIFY(MenuItem(g.bar()->menu(1), 2050)->isChecked());
        QVERIFY(!MenuItem(g.bar()->menu(1), 2049)->isChecked());
        QVERIFY(g.dialogs.shown.empty());
    }

    // Against a real process: the practice target is hooked at start through preset 0, and code
    // writes are seen by reading the target's own values back.
    void codesActOnThePracticeTarget() {
        PracticeCopy copy;
        QVERIFY(copy.ok());
        PracticeProcess target(copy, {QStringLiteral("--layout"), QStringLiteral("swapped")});
        QVERIFY(target.ready());
        QTemporaryDir dir;
        LinuxProcessMemory memory;
        Gui g(memory, dir, [&](AppState& s) {
            Preset& p = s.Settings.Presets[0];  // the Hook page hooks the first preset at start
            p = Preset{};
            (void)SetFieldText(p.Name, "Practice");
            (void)SetFieldText(p.ProcessName, copy.name());
            p.HookType = HOOK_PROCESS;
            p.RamStart = 0x10000000;
            p.RamSize = 0x7FFFFF;
            p.ByteOrder = BYTEORDER_LITTLE_BIG_SYS;
            p.GameSystem = SYSTEM_N64;
        });
        QCOMPARE(g.state->Hook->HookedProcess.dwProcessId, target.pid());
        // 5ms writes, so QTRY_COMPARE sees each pass well within its polling time.
        QVERIFY(g.command(2050));  // 5ms
        QVERIFY(g.chooseType(QStringLiteral("Nintendo 64")));
        const auto value = [&](const char* key) {
            return static_cast<unsigned>(target.value(QByteArray(key)));
        };
        const auto lives = [&] { return value("lives"); };
        const auto coins = [&] { return value("coins"); };

        const int livesRow = g.addCode("Lives", {"80001000 0009"});
        QTest::qWait(30);
        // After 30ms, several passes would have run; lives staying 3 shows that an unticked code
        // is never written.
        QCOMPARE(lives(), 3u);  // not ticked: not written
        g.clickCheck(livesRow);
        QTRY_COMPARE(lives(), 9u);
        target.send("lose");
        QTRY_COMPARE(lives(), 9u);

        // Held down only while the cheat device button is.
        const int coinsRow = g.addCode("Coins on the button", {"89001002 0077"});
        g.clickCheck(coinsRow);
        target.send("coins 5");
        target.send("lose");
        QTRY_COMPARE(lives(), 9u);  // a pass ran after the coins were added
        QCOMPARE(coins(), 5u);
        // 0xBB is the default cheat device button the first test shows in the header.
        g.keys.held.insert(0xBB);
        QTRY_COMPARE(coins(), 0x77u);

        // Unticked, the game changes the value again.
        g.clickCheck(livesRow);
        QCOMPARE(g.db().Codes[0].Enabled, 0u);
        target.send("lose");
        target.send("coins 1");
        // The Coins code is still ticked and the button still held, so coins coming back to 0x77
        // shows a pass ran after "lose"; lives at 8 then shows the unticked Lives code no longer
        // writes.
        QTRY_COMPARE(coins(), 0x77u);  // a pass ran after the life was lost
        QCOMPARE(lives(), 8u);
        // A step makes the game copy lives to mirror, showing the game itself works from the value
        // it now holds.
        target.send("step");
        QCOMPARE(value("mirror"), 8u);
        QVERIFY(g.dialogs.shown.empty());
    }

    // Ticked codes are for the game hooked when they were ticked: hooking another process, or the
    // same one as another system, unticks them; hooking the same one again keeps them.
    void hookingAnotherGameUnticksTheCodes() {
        QTemporaryDir dir;
        FakeProcessMemory memory;
        // Two fake processes, each mapped at the presets' RAM start, so either preset hooks.
        for (const auto& [pid, name] : {std::pair{4100, "emu-a"}, std::pair{4200, "emu-b"}}) {
            memory.addProcess(pid, name);
            memory.map(pid, 0x10000000, 0x400000);
        }
        auto preset = [](Preset& p, const char* name, const char* process, std::uint32_t system) {
            p = Preset{};
            (void)SetFieldText(p.Name, name);
            (void)SetFieldText(p.ProcessName, process);
            p.HookType = HOOK_PROCESS;
            p.RamStart = 0x10000000;
            p.RamSize = 0x3FFFFF;
            p.GameSystem = system;
        };
        Gui g(memory, dir, [&](AppState& s) {
            preset(s.Settings.Presets[0], "A", "emu-a", SYSTEM_N64);
            preset(s.Settings.Presets[1], "B", "emu-b", SYSTEM_N64);
            preset(s.Settings.Presets[2], "B as PSX", "emu-b", SYSTEM_PSX);
        });
        QCOMPARE(g.state->Hook->HookedProcess.dwProcessId, 4100u);
        QVERIFY(g.chooseType(QStringLiteral("Nintendo 64")));
        const int row = g.addCode("Lives", {"80001000 0009"});
        struct Hook {
            const char* preset;  // null: the same one hooked again
            std::uint32_t pid;
            bool keptTicked;
        };
        // Same preset again keeps the ticks, another process unticks, the same process again keeps
        // them, and the same process as another system unticks.
        const Hook hooks[] = {
            {nullptr, 4100, true},
            {"B", 4200, false},
            {nullptr, 4200, true},
            {"B as PSX", 4200, false},
        };
        for (const Hook& h : hooks) {
            // Each step ticks the code again first, so every hook starts from a ticked code.
            if (g.list()->item(row, 0)->checkState() != Qt::Checked) {
                g.clickCheck(row);
            }
            QCOMPARE(g.db().Codes[0].Enabled, 1u);
            auto* hookPage = static_cast<HookTab*>(g.window->page(0));
            // The Hook page is shown while choosing, then the Cheat page again, as a user would
            // switch tabs.
            g.window->tabs()->setCurrentIndex(0);
            if (h.preset != nullptr) {
                QVERIFY(ChooseWithKeys(FindControl<QComboBox>(hookPage, "Presets"),
                                       QString::fromLatin1(h.preset)));
            } else {
                hookPage->ShowPresetAndHook();
            }
            g.window->tabs()->setCurrentIndex(4);
            QCOMPARE(g.state->Hook->HookedProcess.dwProcessId, h.pid);
            QCOMPARE(g.list()->item(row, 0)->checkState() == Qt::Checked, h.keptTicked);
            QCOMPARE(g.db().Codes[0].Enabled, h.keptTicked ? 1u : 0u);
        }
        QVERIFY2(g.dialogs.shown.empty(), g.dialogs.lastText().c_str());
    }

    void screenshot() {
        QTemporaryDir dir;
        FakeProcessMemory memory;
        Gui g(memory, dir);
        g.addCode("Lives", {"0000100000000009"}, "Keeps three lives");
        g.clickCheck(1);
        QVERIFY(QTest::qWaitForWindowExposed(g.window.get()));
        // More than four distinct colours in the grab shows that the page was drawn and is not
        // blank.
        const QImage shot = SaveGrab(g.tab(), "cheat_tab.png");
        QVERIFY(!shot.isNull());
        QVERIFY2(DistinctColours(shot, 3) > 4, "the page is blank");
    }
};

// QTEST_MAIN supplies main with a QApplication; the moc include is needed because the Q_OBJECT
// class is defined in this .cpp.
QTEST_MAIN(CheatTabTest)
#include "cheat_tab_test.moc"
