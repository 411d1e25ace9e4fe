#pragma once

#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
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
// Each returns 1 when the item exists, else 0.
int SetMenuState(QMenu* menu, int id, unsigned state);
int SetMenuItemText(QMenu* menu, int id, const QString& text);
int SetMenuItemData(QMenu* menu, int id, std::uint32_t data);
// 0 when the item does not exist or its data was never set.
std::uint32_t GetMenuItemData(const QMenu* menu, int id);
// Checks the chosen item of a group and unchecks the others; a settings field keeps the chosen
// id so that the check mark comes back at the next start.
void CheckMenuChoice(QMenu* menu, std::initializer_list<int> group, int chosen);
// The user chose an item of a group: check it and keep its id in the settings field.
void StoreMenuChoice(QMenu* menu, std::initializer_list<int> group, int chosen,
                     std::uint32_t& settingsId);

// A header across the top of a page that serves as its menu bar: a click on item i pops up the
// menu added as item i. Chosen items are reported by command id.
class HeaderMenuBar : public QHeaderView {
    Q_OBJECT
  public:
    explicit HeaderMenuBar(QWidget* parent = nullptr);

    // Appends an item that pops up menu (owned by the bar); its index.
    int addMenu(QMenu* menu, int width, const QString& text);
    QMenu* menu(int index) const;
    int count() const { return count_; }
    // One line of its font, however many items it has.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

  signals:
    void commandChosen(int id);

  private:
    void popUp(int index);

    int count_ = 0;
};

// Appends a column of width pixels; its index.
int AddHeaderItem(HeaderMenuBar* header, int width, const QString& text);
// 1 when the column exists, else 0.
int SetHeaderItemText(HeaderMenuBar* header, int index, const QString& text);
