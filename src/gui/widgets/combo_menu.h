#pragma once

#include <QComboBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <cstdint>
#include <initializer_list>

// Combo box entries and menu items carry the value they stand for as item data, and pages select
// them by that value, never by position. Menu items are addressed by command id.

// Appends an entry (never sorted in) with data as its item data; 1 when the data was set.
int ComboAddItem(QComboBox* box, const QString& text, int data);
// Selects the first entry carrying data and returns its position; -1 (selection unchanged) when
// none does.
int ComboSelFromData(QComboBox* box, int data);
// Item data of the selected entry, or fallback when nothing is selected.
int ComboSelData(const QComboBox* box, int fallback = 0);

// The Hook tab's Game System entries, each carrying its SYSTEM_* value.
void AddGameSystems(QComboBox* box);

constexpr unsigned MENU_CHECKED = 8;
constexpr unsigned MENU_UNCHECKED = 0;

// Adds a checkable item with a command id; its item data starts as 0.
QAction* MenuAddItem(QMenu* menu, int id, const QString& text);
// The item with that command id in menu or its submenus, nullptr when there is none.
QAction* MenuItem(const QMenu* menu, int id);
// Each returns 1 when the item exists, else 0. A text is shown as it stands: an '&' in it (a
// folder's name) marks no mnemonic.
int SetMenuState(QMenu* menu, int id, unsigned state);
int SetMenuItemText(QMenu* menu, int id, const QString& text);
int SetMenuItemData(QMenu* menu, int id, std::uint32_t data);
// 0 when the item does not exist or its data was never set.
std::uint32_t GetMenuItemData(const QMenu* menu, int id);
// Checks the chosen item of a group and unchecks the others; a settings field keeps the chosen
// id so that the check mark comes back at the next start. The group's items become one exclusive
// group, drawn as radio items.
void CheckMenuChoice(QMenu* menu, std::initializer_list<int> group, int chosen);
// The user chose an item of a group: check it and keep its id in the settings field.
void StoreMenuChoice(QMenu* menu, std::initializer_list<int> group, int chosen,
                     std::uint32_t& settingsId);
// Gives the item keys as its shortcut, shown in the menu, that work while the focus is on page.
void SetMenuShortcut(QWidget* page, QAction* item, const QKeySequence& keys);
// Marks a mnemonic in each item of menu and its submenus that has none: the first letter no
// other item of the same menu uses.
void AddMnemonics(QMenu* menu);
// A text as it is shown: without the '&' that marks a mnemonic.
QString ShownText(const QString& text);

// The menu bar across the top of a page (one per page; the window has none of its own). Menus
// are addressed by their index, chosen items reported by command id.
class HeaderMenuBar : public QMenuBar {
    Q_OBJECT
  public:
    explicit HeaderMenuBar(QWidget* parent = nullptr);

    using QMenuBar::addMenu;
    // Appends menu (the bar owns it) under title, whose '&' marks its Alt+letter; its index.
    int addMenu(QMenu* menu, const QString& title);
    // Appends an item that is a button, not a menu: a click emits buttonClicked; its index.
    int addButton(const QString& text);
    // The item at index, nullptr when there is none; menu(index) is its menu.
    QAction* item(int index) const;
    QMenu* menu(int index) const;
    int count() const { return static_cast<int>(actions().size()); }

  signals:
    void commandChosen(int id);
    void buttonClicked(int index);
};

// Appends an empty menu under title; its index.
int AddHeaderItem(HeaderMenuBar* header, const QString& title);
// 1 when the item exists, else 0. The text is shown as it stands.
int SetHeaderItemText(HeaderMenuBar* header, int index, const QString& text);
