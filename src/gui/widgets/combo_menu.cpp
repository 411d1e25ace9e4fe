#include "gui/widgets/combo_menu.h"

#include <QStandardItemModel>

#include "core/settings/systems.h"
#include "gui/widgets/qt_text.h"

namespace {

constexpr const char* kCommandId = "commandId";

}  // namespace

int ComboAddItem(QComboBox* box, const QString& text, int data) {
    const int index = box->count();
    box->insertItem(index, text);
    box->setItemData(index, data);
    return box->itemData(index).toInt() == data ? 1 : 0;
}

int ComboSelFromData(QComboBox* box, int data) {
    for (int i = 0; i < box->count(); ++i) {
        const QVariant value = box->itemData(i);
        if (value.isValid() && value.toInt() == data) {
            box->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

int ComboSelData(const QComboBox* box, int fallback) {
    const QVariant value = box->currentData();
    return box->currentIndex() >= 0 && value.isValid() ? value.toInt() : fallback;
}

void AddGameSystems(QComboBox* box) {
    for (const SystemInfo& s : kSystems) {
        ComboAddItem(box, Text(s.Name), static_cast<int>(s.Id));
    }
}

QAction* MenuAddItem(QMenu* menu, int id, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    action->setProperty(kCommandId, id);
    action->setData(0u);
    return action;
}

QAction* MenuItem(const QMenu* menu, int id) {
    for (QAction* action : menu->actions()) {
        if (action->property(kCommandId).isValid() && action->property(kCommandId).toInt() == id) {
            return action;
        }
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
    action->setChecked((state & MENU_CHECKED) != 0);
    return 1;
}

int SetMenuItemText(QMenu* menu, int id, const QString& text) {
    QAction* action = MenuItem(menu, id);
    if (action == nullptr) {
        return 0;
    }
    action->setText(text);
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
    return action != nullptr ? action->data().toUInt() : 0;
}

void CheckMenuChoice(QMenu* menu, std::initializer_list<int> group, int chosen) {
    for (int id : group) {
        SetMenuState(menu, id, id == chosen ? MENU_CHECKED : MENU_UNCHECKED);
    }
}

void StoreMenuChoice(QMenu* menu, std::initializer_list<int> group, int chosen,
                     std::uint32_t& settingsId) {
    CheckMenuChoice(menu, group, chosen);
    settingsId = static_cast<std::uint32_t>(chosen);
}

QSize HeaderMenuBar::sizeHint() const {
    return {QHeaderView::sizeHint().width(), fontMetrics().height() + 6};
}

HeaderMenuBar::HeaderMenuBar(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setModel(new QStandardItemModel(0, 0, this));
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A menu bar across its page, one line high.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QHeaderView::sectionClicked, this, &HeaderMenuBar::popUp);
}

int HeaderMenuBar::addMenu(QMenu* menu, int width, const QString& text) {
    auto* items = static_cast<QStandardItemModel*>(model());
    const int index = count_++;
    items->setColumnCount(count_);
    items->setHeaderData(index, Qt::Horizontal, text);
    resizeSection(index, width);
    menu->setParent(this, menu->windowFlags());
    menu->setProperty("headerIndex", index);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        const QVariant id = action->property(kCommandId);
        if (id.isValid()) {
            emit commandChosen(id.toInt());
        }
    });
    return index;
}

QMenu* HeaderMenuBar::menu(int index) const {
    for (QMenu* candidate : findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        if (candidate->property("headerIndex").toInt() == index) {
            return candidate;
        }
    }
    return nullptr;
}

void HeaderMenuBar::popUp(int index) {
    // An item with an empty menu is a plain button its page handles.
    if (QMenu* popup = menu(index); popup != nullptr && !popup->isEmpty()) {
        popup->popup(mapToGlobal(QPoint(sectionViewportPosition(index), height())));
    }
}

int AddHeaderItem(HeaderMenuBar* header, int width, const QString& text) {
    return header->addMenu(new QMenu(header), width, text);
}

int SetHeaderItemText(HeaderMenuBar* header, int index, const QString& text) {
    if (index < 0 || index >= header->count()) {
        return 0;
    }
    header->model()->setHeaderData(index, Qt::Horizontal, text);
    return 1;
}
