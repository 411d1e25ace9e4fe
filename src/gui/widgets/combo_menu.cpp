/*
 * Keeps combo entries and menu items addressable by value: a combo entry stores an int as its item
 * data, and a menu action stores its command id in a dynamic property, leaving the action's own
 * data free for the page. Every setter finds its action through MenuItem, which searches submenus
 * depth-first, and reports 1 or 0 for found or not. HeaderMenuBar turns the bar's triggered signal
 * into commandChosen for items with a command id, or into buttonClicked for its own menu-less
 * items by position. Texts set from outside have each '&' doubled so Qt shows it literally, while
 * AddMnemonics inserts the single '&' that marks an Alt letter.
 */
#include "gui/widgets/combo_menu.h"

#include <QActionGroup>

#include "core/settings/systems.h"
#include "gui/widgets/qt_text.h"

namespace {

// Property name for the command id, so setData stays free for the value that SetMenuItemData and
// GetMenuItemData carry.
constexpr const char* kCommandId = "commandId";

}  // namespace

int ComboAddItem(QComboBox* box, const QString& text, int data) {
    const int index = box->count();
    box->insertItem(index, text);
    box->setItemData(index, data);
    // Reading the data back gives 1 only when the stored QVariant converts to the same int.
    return box->itemData(index).toInt() == data ? 1 : 0;
}

int ComboSelFromData(QComboBox* box, int data) {
    for (int i = 0; i < box->count(); ++i) {
        const QVariant value = box->itemData(i);
        // The isValid check keeps an entry with no data from matching data 0, which an invalid
        // QVariant's toInt would otherwise give.
        if (value.isValid() && value.toInt() == data) {
            box->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

int ComboSelData(const QComboBox* box, int fallback) {
    const QVariant value = box->currentData();
    // An index of -1 or an entry with no data would both read as 0; fallback is returned for
    // either.
    return box->currentIndex() >= 0 && value.isValid() ? value.toInt() : fallback;
}

void AddGameSystems(QComboBox* box) {
    for (const SystemInfo& s : kSystems) {
        // Entries follow kSystems' order, each carrying its Id so ComboSelFromData can pick a
        // system by id.
        ComboAddItem(box, Text(s.Name), static_cast<int>(s.Id));
    }
}

QAction* MenuAddItem(QMenu* menu, int id, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    action->setProperty(kCommandId, id);
    // Stored as unsigned so GetMenuItemData's toUInt reads 0 until SetMenuItemData replaces it.
    action->setData(0u);
    return action;
}

QAction* MenuItem(const QMenu* menu, int id) {
    for (QAction* action : menu->actions()) {
        // Actions with no command id, such as separators and submenu titles, fail isValid and so
        // never match id 0.
        if (action->property(kCommandId).isValid() && action->property(kCommandId).toInt() == id) {
            return action;
        }
        // Each action's submenu is searched before the next action, so with a repeated id the
        // first found in that order wins.
        if (action->menu() != nullptr) {
            if (QAction* inner = MenuItem(action->menu(), id)) {
                return inner;
            }
        }
    }
    return nullptr;
}

int SetMenuState(QMenu* menu, int id, unsigned state) {
    QAction* action = MenuItem(menu, id);
    if (action == nullptr) {
        return 0;
    }
    // Only the MENU_CHECKED bit is read; other bits of state are ignored.
    action->setChecked((state & MENU_CHECKED) != 0);
    return 1;
}

int SetMenuItemText(QMenu* menu, int id, const QString& text) {
    QAction* action = MenuItem(menu, id);
    if (action == nullptr) {
        return 0;
    }
    // Doubling keeps a literal '&' from underlining the next letter: "A&B" is stored as "A&&B" and
    // shown as "A&B".
    action->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    return 1;
}

int SetMenuItemData(QMenu* menu, int id, std::uint32_t data) {
    QAction* action = MenuItem(menu, id);
    if (action == nullptr) {
        return 0;
    }
    action->setData(data);
    return 1;
}

std::uint32_t GetMenuItemData(const QMenu* menu, int id) {
    const QAction* action = MenuItem(menu, id);
    // A missing item and an item whose data is 0 both give 0.
    return action != nullptr ? action->data().toUInt() : 0;
}

void CheckMenuChoice(QMenu* menu, std::initializer_list<int> group, int chosen) {
    QActionGroup* radio = nullptr;
    for (int id : group) {
        QAction* action = MenuItem(menu, id);
        if (action == nullptr) {
            continue;
        }
        // Items already in a group keep it; the others join one new group owned by the menu, and
        // ids with no item are skipped.
        if (action->actionGroup() == nullptr) {
            if (radio == nullptr) {
                radio = new QActionGroup(menu);
                radio->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
            }
            radio->addAction(action);
        }
    }
    // Unchecked first: an exclusive group holds one checked item at a time.
    for (int id : group) {
        if (id != chosen) {
            SetMenuState(menu, id, MENU_UNCHECKED);
        }
    }
    // When chosen has no item, nothing ends up checked and the group's other items stay unchecked.
    SetMenuState(menu, chosen, MENU_CHECKED);
}

void StoreMenuChoice(QMenu* menu, std::initializer_list<int> group, int chosen,
                     std::uint32_t& settingsId) {
    CheckMenuChoice(menu, group, chosen);
    settingsId = static_cast<std::uint32_t>(chosen);
}

void SetMenuShortcut(QWidget* page, QAction* item, const QKeySequence& keys) {
    item->setShortcut(keys);
    // With this context and the action added to page, the keys fire only while focus is inside
    // page, so pages using the same keys do not clash.
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    page->addAction(item);
}

void AddMnemonics(QMenu* menu) {
    QString used;
    const QList<QAction*> items = menu->actions();
    // First pass gathers each item's existing mnemonic letter in lower case: with "&File" and
    // "Find", 'f' is taken, so the second pass makes "Find" into "F&ind".
    for (const QAction* action : items) {
        const QKeySequence key = QKeySequence::mnemonic(action->text());
        if (!key.isEmpty()) {
            used += key.toString().right(1).toLower();
        }
    }
    for (QAction* action : items) {
        if (action->menu() != nullptr) {
            // A submenu is handled on its own, with its own set of used letters.
            AddMnemonics(action->menu());
        }
        const QString text = action->text();
        // Skipped as well are texts holding "&&", which QKeySequence::mnemonic reports as having
        // no mnemonic.
        if (action->isSeparator() || !QKeySequence::mnemonic(text).isEmpty() ||
            text.contains(QLatin1Char('&'))) {
            continue;
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i].toLower();
            // Only letters qualify; an item whose letters are all taken gets no mnemonic.
            if (c.isLetter() && !used.contains(c)) {
                used += c;
                action->setText(text.left(i) + QLatin1Char('&') + text.mid(i));
                break;
            }
        }
    }
}

QString ShownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each '&' with a character after it is dropped and that character kept: "&File" gives
        // "File", "&&" gives "&", and a trailing '&' stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;  // "&&" shows one '&'
        }
        shown += text[i];
    }
    return shown;
}

HeaderMenuBar::HeaderMenuBar(QWidget* parent) : QMenuBar(parent) {
    // Each page keeps its own bar in its page, also where the desktop has a global menu.
    setNativeMenuBar(false);
    connect(this, &QMenuBar::triggered, this, [this](QAction* action) {
        if (const QVariant id = action->property(kCommandId); id.isValid()) {
            emit commandChosen(id.toInt());
        } else if (action->menu() == nullptr) {
            if (const int index = static_cast<int>(actions().indexOf(action)); index >= 0) {
                emit buttonClicked(index);
            }
        }
    });
}

int HeaderMenuBar::addMenu(QMenu* menu, const QString& title) {
    // Passing the menu's own window flags keeps it a popup; a plain setParent would reset them.
    menu->setParent(this, menu->windowFlags());
    menu->setTitle(title);
    // Mnemonics are added before the menu joins the bar, so its items show them from the first
    // opening.
    AddMnemonics(menu);
    QMenuBar::addMenu(menu);
    return count() - 1;
}

int HeaderMenuBar::addButton(const QString& text) {
    // The doubled '&' means a button's text never gets an Alt letter, unlike a menu title.
    addAction(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    return count() - 1;
}

QAction* HeaderMenuBar::item(int index) const {
    const QList<QAction*> items = actions();
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}

QMenu* HeaderMenuBar::menu(int index) const {
    const QAction* action = item(index);
    return action != nullptr ? action->menu() : nullptr;
}

int AddHeaderItem(HeaderMenuBar* header, const QString& title) {
    // addMenu reparents the new menu to the bar, which then owns it.
    return header->addMenu(new QMenu(header), title);
}

int SetHeaderItemText(HeaderMenuBar* header, int index, const QString& text) {
    QAction* action = header->item(index);
    if (action == nullptr) {
        return 0;
    }
    action->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    return 1;
}
