/*
 * Qt test slots exercise the widget helpers: file dialog filters, combo boxes looked up by item
 * data, menu items addressed by command id, a page's header menu bar, report-list cells read as
 * numbers and hit-tested, an in-place cell editor, and line edits capped by byte count. Each slot
 * builds its own widgets, so no state carries between tests. Slots that click or type first show
 * the window and wait until it is exposed or active, because Qt delivers input only to visible,
 * focused windows.
 */
#include <QActionGroup>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "gui/widgets/byte_limits.h"
#include "gui/widgets/combo_menu.h"
#include "gui/widgets/list_view.h"
#include "gui/widgets/qt_user_dialogs.h"
#include "page_helpers.h"

class WidgetsTest : public QObject {
    Q_OBJECT

  private slots:
    void fileDialogsOfferTheirTypeFirst() {
        // Every filter lists its own kind's patterns first and ends with the catch-all "All Files
        // (*)"; FileKind::Any has only the catch-all.
        const std::pair<FileKind, const char*> kinds[] = {
            {FileKind::Preset, "Preset files (*.preset);;All Files (*)"},
            {FileKind::CodeDatabase, "Code databases (*.db);;All Files (*)"},
            {FileKind::Dump, "Dumps (*.bin);;All Files (*)"},
            {FileKind::CheatFile, "Cheat files (*.cht *.txt *.cheats);;All Files (*)"},
            {FileKind::SearchFile, "Search files (search*.bin);;All Files (*)"},
            {FileKind::Any, "All Files (*)"},
        };
        for (const auto& [kind, filter] : kinds) {
            QCOMPARE(FileFilter(kind), QString::fromLatin1(filter));
        }
    }

    void comboSelectsByItemData() {
        QComboBox box;
        for (const auto& [text, data] : std::initializer_list<std::pair<const char*, int>>{
                 {"Off", 0}, {"b", 500}, {"a", 100}, {"again", 500}}) {
            // ComboAddItem returns 1 for each add, including "again", whose data 500 repeats the
            // value already on "b".
            QCOMPARE(ComboAddItem(&box, QString::fromLatin1(text), data), 1);
        }
        QCOMPARE(box.itemText(1), QStringLiteral("b"));  // kept in the order added
        // Data 500 sits on indexes 1 and 3, so the lookup returns and selects the lower index.
        QCOMPARE(ComboSelFromData(&box, 500), 1);        // the first of two
        QCOMPARE(ComboSelData(&box), 500);
        // An unmatched value returns -1 and leaves the current selection where it was, as the next
        // line confirms.
        QCOMPARE(ComboSelFromData(&box, 7), -1);
        QCOMPARE(box.currentIndex(), 1);
        // Data 0 counts as a real value, so "Off" at index 0 is found rather than taken for a
        // miss.
        QCOMPARE(ComboSelFromData(&box, 0), 0);
    }

    void menuItemsByCommandId() {
        QMenu menu;
        QMenu* sub = menu.addMenu(QStringLiteral("Rate"));
        MenuAddItem(&menu, 40001, QStringLiteral("Decimal"));
        MenuAddItem(sub, 40010, QStringLiteral("100ms"));
        MenuAddItem(sub, 40011, QStringLiteral("1 Second"));
        // Id 40010 lives in the "Rate" submenu but is still found from the top menu, so lookups
        // descend into submenus. Unset data reads 0, the same as the unknown id 12345 on the next
        // lines, so a 0 cannot tell a missing item from an unset one.
        QCOMPARE(GetMenuItemData(&menu, 40010), 0u);  // never set
        QCOMPARE(SetMenuItemData(&menu, 40011, 1000), 1);
        QCOMPARE(GetMenuItemData(&menu, 40011), 1000u);
        QCOMPARE(GetMenuItemData(&menu, 12345), 0u);
        // An unknown id returns 0 instead of 1.
        QCOMPARE(SetMenuItemText(&menu, 12345, QStringLiteral("x")), 0);
        std::uint32_t stored = 0;
        // StoreMenuChoice writes the chosen id into the caller's variable and checks only that
        // item among the listed ids.
        StoreMenuChoice(&menu, {40010, 40011}, 40011, stored);
        QCOMPARE(stored, 40011u);
        QVERIFY(!MenuItem(&menu, 40010)->isChecked());
        QVERIFY(MenuItem(&menu, 40011)->isChecked());
        // CheckMenuChoice applies the same check marks without writing anything back.
        CheckMenuChoice(&menu, {40010, 40011}, 40010);  // restored from the settings
        QVERIFY(MenuItem(&menu, 40010)->isChecked());
        QVERIFY(!MenuItem(&menu, 40011)->isChecked());
        QCOMPARE(SetMenuState(&menu, 40011, MENU_UNCHECKED), 1);
        QVERIFY(!MenuItem(&menu, 40011)->isChecked());
    }

    // A page's menu bar is a real one: a click or Alt and the title's letter opens a menu,
    // exclusive choices are radio items, items get mnemonics and show their shortcuts.
    void pageMenuBar() {
        QWidget page;
        auto* bar = new HeaderMenuBar(&page);
        // Menus and buttons share one index sequence: the two headers get 0 and 1, and addButton
        // continues with 2.
        QCOMPARE(AddHeaderItem(bar, QStringLiteral("&Options")), 0);
        QCOMPARE(AddHeaderItem(bar, QStringLiteral("&View")), 1);
        // A button's '&' is kept literally (see the ShownText check below) rather than taken as a
        // mnemonic marker.
        QCOMPARE(bar->addButton(QStringLiteral("Key & Button (0xBB)")), 2);
        QVERIFY(qobject_cast<QMenuBar*>(bar) != nullptr);
        MenuAddItem(bar->menu(1), 41000, QStringLiteral("Hex"));
        MenuAddItem(bar->menu(1), 41001, QStringLiteral("Decimal"));
        // "Hold" is made non-checkable so it stays out of the radio choice that CheckMenuChoice
        // builds for 41000 and 41001.
        MenuAddItem(bar->menu(1), 41002, QStringLiteral("Hold"))->setCheckable(false);
        // Letters go to items in order and each item gets an unused one: "Hex" takes H and
        // "Decimal" takes D, so "Hold" skips its taken H and gets "o".
        AddMnemonics(bar->menu(1));
        QCOMPARE(MenuItem(bar->menu(1), 41000)->text(), QStringLiteral("&Hex"));
        QCOMPARE(MenuItem(bar->menu(1), 41001)->text(), QStringLiteral("&Decimal"));
        QCOMPARE(MenuItem(bar->menu(1), 41002)->text(), QStringLiteral("H&old"));
        // The shortcut is registered on the page, so Ctrl+H works with no menu open, as the last
        // check shows.
        SetMenuShortcut(&page, MenuItem(bar->menu(1), 41002), QKeySequence(Qt::CTRL | Qt::Key_H));
        CheckMenuChoice(bar->menu(1), {41000, 41001}, 41001);
        const QActionGroup* radio = MenuItem(bar->menu(1), 41000)->actionGroup();
        QVERIFY(radio != nullptr && radio->isExclusive());
        QCOMPARE(MenuItem(bar->menu(1), 41001)->actionGroup(), radio);
        QCOMPARE(radio->checkedAction(), MenuItem(bar->menu(1), 41001));
        QCOMPARE(SetHeaderItemText(bar, 1, QStringLiteral("Show")), 1);
        // Only indexes 0 to 2 exist, so index 3 reports failure with 0.
        QCOMPARE(SetHeaderItemText(bar, 3, QStringLiteral("none")), 0);
        QCOMPARE(ShownText(bar->item(1)->text()), QStringLiteral("Show"));
        QCOMPARE(ShownText(bar->item(2)->text()), QStringLiteral("Key & Button (0xBB)"));
        // The bar is sized so all three items are laid out and ClickMenuBar can reach each one.
        bar->setGeometry(0, 0, 300, bar->sizeHint().height());
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));

        // The spies must exist before the clicks, or they would miss the signals.
        QSignalSpy chosen(bar, &HeaderMenuBar::commandChosen);
        QSignalSpy clicked(bar, &HeaderMenuBar::buttonClicked);
        // Clicking a menu header opens only that menu and emits neither signal.
        ClickMenuBar(bar, 1);
        QTRY_VERIFY(bar->menu(1)->isVisible());
        QVERIFY(!bar->menu(0)->isVisible());
        // Triggering an item emits commandChosen with its command id as the first argument.
        MenuItem(bar->menu(1), 41000)->trigger();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toInt(), 41000);
        // The open menu is closed first so that it does not swallow the click on the button.
        bar->menu(1)->hide();
        QTRY_VERIFY(!bar->menu(1)->isVisible());
        // A button item emits buttonClicked with its index and opens no menu.
        ClickMenuBar(bar, 2);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked[0][0].toInt(), 2);

        // Alt+O opens "Options" from the keyboard; Ctrl+H chooses "Hold" with no menu open.
        page.setFocus();
        // Alt+O matches the mnemonic in "&Options", menu 0.
        QTest::keyClick(&page, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(bar->menu(0)->isVisible());
        QTest::keyClick(bar->menu(0), Qt::Key_Escape);
        QTRY_VERIFY(!bar->menu(0)->isVisible());
        QTest::keyClick(&page, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen[1][0].toInt(), 41002);
    }

    void listCellsAsNumbers() {
        QTableWidget list;
        MakeReportList(&list);
        // A column added with width 0 is hidden, as the check on column 2 shows, yet it still
        // stores text.
        ListViewAddCol(&list, QStringLiteral("Address"), 0, 80);
        ListViewAddCol(&list, QStringLiteral("Value"), 1, 80);
        ListViewAddCol(&list, QStringLiteral("slot"), 2, 0);
        QVERIFY(list.isColumnHidden(2));
        // ListViewAddRow returns the new row's index; an empty text list still adds a row.
        QCOMPARE(ListViewAddRow(&list, {}), 0);
        for (int i = 1; i < 5; ++i) {
            ListViewAddRow(&list, {QStringLiteral("r%1").arg(i)});
        }
        // Rows 0 to 4 already exist, so this row is 5.
        QCOMPARE(ListViewAddRow(&list, {QStringLiteral("a"), QStringLiteral("b")}), 5);
        // Writing starts at column 1 and returns 0; column 0 keeps "a", and "y" lands in the
        // hidden column 2.
        QCOMPARE(ListViewSetRow(&list, 5, 1, {QStringLiteral("x"), QStringLiteral("y")}), 0);
        QCOMPARE(ListViewGetText(&list, 5, 0), std::string("a"));
        QCOMPARE(ListViewGetText(&list, 5, 1), std::string("x"));
        QCOMPARE(ListViewGetText(&list, 5, 2), std::string("y"));

        struct Case {
            const char* text;
            u64 hex;
            u64 dec;
        };
        // Each text is read both ways: "3e8" is hex 1000 but not decimal; "12G4", "" and "-5" give
        // 0 both ways, so a bad character anywhere fails the whole cell; "0042" reads as hex 0x42
        // and as decimal 42, with no octal reading of the leading zero.
        const Case cases[] = {
            {"3e8", 1000, 0}, {"12G4", 0, 0}, {"", 0, 0}, {"0042", 0x42, 42}, {"-5", 0, 0},
        };
        for (const Case& c : cases) {
            ListViewSetRow(&list, 0, 0, {QString::fromLatin1(c.text)});
            QCOMPARE(ListViewGetHex(&list, 0, 0), c.hex);
            QCOMPARE(ListViewGetDec(&list, 0, 0), c.dec);
        }
        // An out-of-range row reads as 0 rather than failing.
        QCOMPARE(ListViewGetHex(&list, 99, 0), u64{0});  // no such row

        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QRect cell = list.visualItemRect(list.item(5, 1));
        // ListViewHitTst takes a global screen point, so the cell centre is mapped from viewport
        // coordinates.
        const QPoint inCell = list.viewport()->mapToGlobal(cell.center());
        // Given -1, the hit test returns the row under the point (5); given that row, it returns
        // the column (1).
        QCOMPARE(ListViewHitTst(&list, inCell, -1), 5);
        QCOMPARE(ListViewHitTst(&list, inCell, 5), 1);
        // A point 40 pixels below the last row lies on no row, so it gives -1.
        const QPoint below = list.viewport()->mapToGlobal(QPoint(5, cell.bottom() + 40));
        QCOMPARE(ListViewHitTst(&list, below, -1), -1);
    }

    void inPlaceEditStoresOrDiscards() {
        QTableWidget list;
        MakeReportList(&list);
        ListViewAddCol(&list, QStringLiteral("Name"), 0, 100);
        ListViewAddRow(&list, {QStringLiteral("old")});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        CellEditor editor(&list);
        QSignalSpy stored(&editor, &CellEditor::stored);
        // Row 3 does not exist, so Begin refuses and no edit starts.
        QVERIFY(!editor.Begin(3, 0));

        QVERIFY(editor.Begin(0, 0));
        // The box opens holding the cell's current text.
        QCOMPARE(editor.box()->text(), QStringLiteral("old"));
        QTest::keyClicks(editor.box(), "typed");
        // Escape ends the edit without emitting stored.
        QTest::keyClick(editor.box(), Qt::Key_Escape);
        QVERIFY(!editor.editing());
        QCOMPARE(stored.size(), 0);

        QVERIFY(editor.Begin(0, 0));
        QTest::keyClicks(editor.box(), "new");
        // Return commits and emits stored once, with the row as argument 0 and the text as
        // argument 2. The result is "new", not "oldnew", so typing replaced the preloaded text.
        QTest::keyClick(editor.box(), Qt::Key_Return);
        QVERIFY(!editor.editing());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0][0].toInt(), 0);
        QCOMPARE(stored[0][2].toString(), QStringLiteral("new"));
    }

    // A paste beyond a box's bytes is refused whole, never cut to the part that fits.
    void byteLimitedBoxesRefuseALongPaste() {
        QLineEdit box;
        // The limit counts bytes, not characters: "é" takes two bytes in UTF-8.
        LimitBytes(&box, 4);
        box.setText(QStringLiteral("ab"));
        // "abcdef" (6 bytes) and three "é" (6 bytes) are refused and "ab" stays; two "é" (4 bytes)
        // and "wxyz" (4 bytes) fit exactly.
        const std::pair<QString, QString> pastes[] = {
            {QStringLiteral("abcdef"), QStringLiteral("ab")},
            {QString::fromUtf8("\u00e9\u00e9\u00e9"), QStringLiteral("ab")},  // 6 bytes
            {QString::fromUtf8("\u00e9\u00e9"), QString::fromUtf8("\u00e9\u00e9")},
            {QStringLiteral("wxyz"), QStringLiteral("wxyz")},
        };
        for (const auto& [pasted, shown] : pastes) {
            QGuiApplication::clipboard()->setText(pasted);
            // Selecting everything makes each paste replace the whole text, so only the pasted
            // length is weighed against the limit.
            box.selectAll();
            box.paste();
            QCOMPARE(box.text(), shown);
        }
    }
};

// QTEST_MAIN supplies main() with a GUI application object; the moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
