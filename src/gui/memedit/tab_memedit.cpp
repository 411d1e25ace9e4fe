/*
 * A memory editor page that shows the hooked game's RAM one page of rows at a time, each row
 * holding an address, four 32-bit hex groups and an ASCII column, and writes typed digits back.
 * ShowAt has view_ read the rows from state_.Ram and stores the address it really shows in
 * CurrMemAddress; FillList turns those rows into text, and UpdateScrollBar sets a separate bar
 * that spans all of the RAM. Scrolling, the wheel, keys and the Go to Address box all end in
 * MoveBy or ShowAt. Edits put editor_ over a cell: BeginEdit stops the single-shot refresh timer,
 * and EndEdit starts it again, writes through WriteGroup and refreshes.
 */
#include "gui/memedit/tab_memedit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QValidator>
#include <QWheelEvent>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <initializer_list>

#include "core/base/fixed_text.h"
#include "core/hook/dump.h"
#include "core/hook/ram_address.h"
#include "core/platform/user_dialogs.h"
#include "gui/app_state.h"
#include "gui/widgets/combo_menu.h"
#include "gui/widgets/dialog_units.h"
#include "gui/widgets/edit_values.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/list_view.h"

namespace {

// Also the number of bits used in editTyped_, one bit for each digit position of a group.
constexpr int kEditorDigits = 8;  // a 32-bit group; the address cell takes ADDRESS_DIGITS

// One Refresh Rate menu entry: its command id, its label, and the interval in milliseconds, which
// is stored on the menu item and read back when the entry is chosen.
struct RateItem {
    int id;
    const char* text;
    std::uint32_t ms;
};
constexpr RateItem kRates[] = {
    {1539, "Off", 0},           {1540, "10ms", 10},        {1541, "100ms", 100},
    {1542, "500ms", 500},       {1543, "1 Second", 1000},  {1544, "10 Second", 10000},
    {1545, "30 Second", 30000}, {1546, "1 Minute", 60000},
};
// Holds the same ids as kRates so CheckMenuChoice can untick every other rate; keep the two lists
// in step.
constexpr std::initializer_list<int> kRateIds = {1539, 1540, 1541, 1542, 1543, 1544, 1545, 1546};

}  // namespace

MemoryEditorTab::MemoryEditorTab(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("MemoryEditorTab"));
    buildControls();
    // Single-shot, because onTimer refreshes first and only then arms the timer again, so a slow
    // read can never queue up timeouts.
    MemEditRefreshTimer.setSingleShot(true);
    connect(&MemEditRefreshTimer, &QTimer::timeout, this, &MemoryEditorTab::onTimer);
    // The saved choices hold from the start: menu ticks, view and timer agree with them.
    const std::uint32_t rate = state_.Settings.MemEditRefreshRate;
    // A saved rate that matches no entry leaves every rate unticked, but ArmTimer still uses it.
    for (const RateItem& item : kRates) {
        if (item.ms == rate) {
            CheckMenuChoice(header_->menu(1), kRateIds, item.id);
        }
    }
    SetMenuState(header_->menu(1), ID_BYTESWAPPED,
                 state_.Settings.MemEditByteswapped != 0 ? MENU_CHECKED : MENU_UNCHECKED);
    ArmTimer();
}

const Preset& MemoryEditorTab::preset() const {
    return state_.Settings.CurrPreset;
}

// The bits that turn a RAM offset into the address the game's system uses: FillList and error
// texts add them, and GoToAddress removes them.
std::uint32_t MemoryEditorTab::SystemMask() const {
    return GetSystemAddressMask(preset().GameSystem, 4);
}

void MemoryEditorTab::buildControls() {
    const DialogUnits du(font());
    const QFont fixed = FontFromInfo(state_.Defaults.FontInfo);

    header_ = new HeaderMenuBar(this);
    header_->setObjectName(QStringLiteral("MemEditMenuBar"));
    AddHeaderItem(header_, QStringLiteral("&File"));
    AddHeaderItem(header_, QStringLiteral("&View"));
    MenuAddItem(header_->menu(0), ID_SAVE_DUMP, QStringLiteral("Save Dump"))->setCheckable(false);
    QMenu* rates = header_->menu(1)->addMenu(QStringLiteral("Refresh Rate"));
    for (const RateItem& item : kRates) {
        MenuAddItem(rates, item.id, QString::fromLatin1(item.text));
        // Stores the interval on the item so onRefreshRate can read it back by id, without looking
        // it up in kRates.
        SetMenuItemData(header_->menu(1), item.id, item.ms);
    }
    MenuAddItem(header_->menu(1), ID_BYTESWAPPED, QStringLiteral("Byteswapped"));
    AddMnemonics(header_->menu(0));
    AddMnemonics(header_->menu(1));
    SetMenuShortcut(this, MenuItem(header_->menu(0), ID_SAVE_DUMP), QKeySequence::Save);
    connect(header_, &HeaderMenuBar::commandChosen, this, &MemoryEditorTab::onCommand);

    // The address to show, in a box of its own; Ctrl+G goes there.
    address_ = new QLineEdit(this);
    address_->setObjectName(QStringLiteral("MemAddress"));
    address_->setFont(fixed);
    InstallHexFilter(address_, ADDRESS_DIGITS);
    address_->setMaxLength(ADDRESS_DIGITS);
    // Wide enough for ADDRESS_DIGITS zeros in the fixed font, plus a margin.
    address_->setMinimumWidth(
        QFontMetrics(fixed).horizontalAdvance(QString(ADDRESS_DIGITS, QLatin1Char('0'))) + du.x(6));
    address_->setToolTip(QStringLiteral("Hexadecimal address to show; Enter goes there"));
    auto* addressLabel = new QLabel(QStringLiteral("Go to Address"), this);
    addressLabel->setBuddy(address_);
    QAction* goTo = header_->menu(1)->addAction(QStringLiteral("&Go to Address"));
    SetMenuShortcut(this, goTo, QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(goTo, &QAction::triggered, this, [this] {
        address_->setFocus(Qt::ShortcutFocusReason);
        address_->selectAll();
    });
    // An empty box does nothing. After a jump the focus goes back to the list, so the arrow keys
    // scroll again at once.
    connect(address_, &QLineEdit::returnPressed, this, [this] {
        if (!address_->text().isEmpty()) {
            GoToAddress(GetHexWindow(address_));
            list_->setFocus();
        }
    });

    // The scroll bar sits beside the rows, as a list view's own would.
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setObjectName(QStringLiteral("MemScroll"));
    connect(scroll_, &QScrollBar::valueChanged, this, &MemoryEditorTab::onScrollBar);

    list_ = new QTableWidget(this);
    list_->setObjectName(QStringLiteral("MemData"));
    list_->setMinimumSize(du.size(120, 60));
    MakeReportList(list_);
    list_->setFont(fixed);
    // The table only ever holds one page of rows, so its own bar could not reach the rest of the
    // RAM; scroll_ stands in for it.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed row height lets PageRows get the count of whole rows by a single division.
    list_->verticalHeader()->setDefaultSectionSize(QFontMetrics(fixed).height() + 4);
    ListViewAddCol(list_, QStringLiteral("Address"), COL_ADDRESS, 112);
    ListViewAddCol(list_, QStringLiteral("0-3"), 1, 112);
    ListViewAddCol(list_, QStringLiteral("4-7"), 2, 112);
    ListViewAddCol(list_, QStringLiteral("8-B"), 3, 112);
    ListViewAddCol(list_, QStringLiteral("C-F"), COL_GROUP3, 112);
    ListViewAddCol(list_, QStringLiteral("ASCII"), COL_ASCII, 320);
    // Keys are caught on the table itself, while resize, wheel and double-click events arrive at
    // its viewport.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);

    editor_ = new QLineEdit(this);
    editor_->setObjectName(QStringLiteral("MemEditBox"));
    // A placeholder only; BeginEdit moves it over the cell being edited.
    editor_->setGeometry(du.rect(11, 33, 51, 10));  // laid over a cell when it opens
    editor_->setFont(fixed);
    editor_->setMaxLength(kEditorDigits);
    InstallHexFilter(editor_, kEditorDigits);
    editor_->installEventFilter(this);
    editor_->hide();

    auto* rows = new QHBoxLayout;
    rows->setSpacing(0);
    rows->addWidget(list_);
    rows->addWidget(scroll_);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(du.x(1), 0, 0, 0);
    page->setSpacing(du.y(2));
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, du.x(4), 0);
    top->addWidget(header_, 1);
    top->addWidget(addressLabel);
    top->addWidget(address_);
    page->addLayout(top);
    page->addLayout(rows, 1);
}

// The header's size hint is used while the header is hidden, so the count is already right before
// the page is first shown. For example, a 300-pixel table with a 1-pixel frame, a 20-pixel header
// and 18-pixel rows gives (300 − 2 − 20) / 18 = 15 rows. The result is never below 1.
int MemoryEditorTab::PageRows() const {
    const QHeaderView* top = list_->horizontalHeader();
    int height = list_->height() - 2 * list_->frameWidth() -
                 (top->isVisible() ? top->height() : top->sizeHint().height());
    if (list_->horizontalScrollBar()->isVisible()) {
        height -= list_->horizontalScrollBar()->height();
    }
    return std::max(1, height / list_->verticalHeader()->defaultSectionSize());
}

QSize MemoryEditorTab::sizeHint() const {
    return DialogUnits(font()).size(396, 333);
}

void MemoryEditorTab::setSaveDumpEnabled(bool enabled) {
    MenuItem(header_->menu(0), ID_SAVE_DUMP)->setEnabled(enabled);
}

// Offsets past the end of the RAM are ignored. An open edit is committed first, so it is not left
// over a row that now shows other bytes.
void MemoryEditorTab::ShowRAM(quint64 offset) {
    if (offset < MemLimit(preset())) {
        EndEdit(1);
        ShowAt(offset);
    }
}

void MemoryEditorTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void MemoryEditorTab::Refresh() {
    // Rereads the current place, passed through PlaceInRam with the RAM's limit and the page
    // height, so that a change in either is taken into account.
    ShowAt(PlaceInRam(CurrMemAddress, MemLimit(preset()), PageRows()));
}

void MemoryEditorTab::ShowAt(std::uint64_t address) {
    const std::uint64_t limit = MemLimit(preset());
    // This also covers a limit of 0, when no RAM is mapped: the list empties and the bar falls
    // back to its smallest range.
    if (address >= limit) {  // no RAM at all
        CurrMemAddress = 0;
        list_->setRowCount(0);
        UpdateScrollBar();
        return;
    }
    {
        RamAccess::OneCheck check(*state_.Ram);
        // The view may show a different address from the one asked for; the one it returns becomes
        // the current address.
        CurrMemAddress = view_.ShowRAM(*state_.Ram, preset(), address, PageRows(),
                                       state_.Settings.MemEditByteswapped != 0);
    }
    FillList();
    UpdateScrollBar();
}

void MemoryEditorTab::FillList() {
    const std::vector<MemRow>& rows = view_.rows();
    list_->setRowCount(static_cast<int>(rows.size()));
    const std::uint32_t mask = SystemMask();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const MemRowText text = RowText(rows[r], mask);
        QStringList cells{QString::fromStdString(text.Address)};
        for (const std::string& group : text.Groups) {
            cells << QString::fromStdString(group);
        }
        cells << QString::fromLatin1(text.Ascii.data(), static_cast<qsizetype>(text.Ascii.size()));
        ListViewSetRow(list_, static_cast<int>(r), 0, cells);
    }
    fitColumns();
}

void MemoryEditorTab::fitColumns() {
    list_->resizeColumnsToContents();
    FillListWidth(list_);
}

// QScrollBar works in int, so when there are more rows than INT_MAX, each bar step covers
// scrollUnit_ rows. For example, 3,000,000,000 rows give a unit of 3,000,000,000 / 2,147,483,647 +
// 1 = 2 and a range of 1,500,000,000. The range reaches the top of the last page, or the current
// address if that lies further on. settingScroll_ stops the setValue below from coming back
// through onScrollBar and moving the view.
void MemoryEditorTab::UpdateScrollBar() {
    const std::uint64_t limit = MemLimit(preset());
    const std::uint64_t last = limit == 0 ? 0 : PlaceInRam(limit, limit, PageRows());
    const std::uint64_t rows = std::max(last, CurrMemAddress) / MEM_ROW_BYTES;
    scrollUnit_ = rows / INT_MAX + 1;
    settingScroll_ = true;
    scroll_->setRange(0, static_cast<int>(rows / scrollUnit_));
    scroll_->setPageStep(std::max(1, static_cast<int>(PageRows() / scrollUnit_)));
    scroll_->setSingleStep(1);
    scroll_->setValue(static_cast<int>(CurrMemAddress / MEM_ROW_BYTES / scrollUnit_));
    settingScroll_ = false;
}

// Returns early while UpdateScrollBar is setting the bar itself.
void MemoryEditorTab::onScrollBar(int value) {
    if (settingScroll_) {
        return;
    }
    EndEdit(1);
    // The bar moves by its own steps from where it stood, so the row within a step is kept.
    const auto stood = static_cast<std::int64_t>(CurrMemAddress / MEM_ROW_BYTES / scrollUnit_);
    MoveBy((std::int64_t{value} - stood) * static_cast<std::int64_t>(scrollUnit_) *
           std::int64_t{MEM_ROW_BYTES});
}

// ScrollTarget places the new address within the RAM. The selected row index is put back
// afterwards, so the cursor stays at the same screen row while the bytes under it change.
void MemoryEditorTab::MoveBy(std::int64_t delta) {
    const int sel = list_->currentRow();
    ShowAt(ScrollTarget(CurrMemAddress, delta, MemLimit(preset()), PageRows()));
    if (sel >= 0 && sel < list_->rowCount()) {
        list_->setCurrentCell(sel, std::max(list_->currentColumn(), 0));
    }
}

void MemoryEditorTab::ArmTimer() {
    const std::uint32_t rate = state_.Settings.MemEditRefreshRate;
    if (rate != 0) {
        // QTimer takes an int, so larger saved rates are capped at INT_MAX milliseconds.
        MemEditRefreshTimer.start(static_cast<int>(std::min<std::uint32_t>(rate, 0x7FFFFFFF)));
    }
}

void MemoryEditorTab::onTimer() {
    MemEditRefreshTimer.stop();
    Refresh();
    ArmTimer();
}

void MemoryEditorTab::onCommand(int id) {
    if (id == ID_SAVE_DUMP) {
        onSaveDump();
    } else if (id == ID_BYTESWAPPED) {
        onByteswapped();
    } else if (id >= ID_RATE_OFF && id <= ID_RATE_LAST) {
        onRefreshRate(id);
    }
}

// Cancelling the file dialog does nothing. DumpRAM reads through state_.Hook into the file named
// in RamInfo.New, and FreeRamInfo is only called when the returned size is not 0.
void MemoryEditorTab::onSaveDump() {
    const std::optional<std::string> path = dialogs_.saveFile(FileKind::Dump);
    if (!path) {
        return;
    }
    RamInfoData RamInfo;
    // A full-process dump needs its map to name the regions; it goes beside the dump.
    const bool full = preset().FullProcess == 1;
    if (!SetFieldText(RamInfo.New.DumpPath, *path) ||
        (full && !SetFieldText(RamInfo.New.MapPath, *path + ".map"))) {
        dialogs_.error("The file name is too long. (Save Dump)");
        return;
    }
    RamInfo.New.ValueSize = 4;
    RamInfo.New.DumpSize = DumpRAM(*state_.Ram, *state_.Hook, RamInfo);
    if (RamInfo.New.DumpSize != 0) {
        FreeRamInfo(RamInfo);
    }
}

void MemoryEditorTab::onByteswapped() {
    state_.Settings.MemEditByteswapped = state_.Settings.MemEditByteswapped != 0 ? 0 : 1;
    SetMenuState(header_->menu(1), ID_BYTESWAPPED,
                 state_.Settings.MemEditByteswapped != 0 ? MENU_CHECKED : MENU_UNCHECKED);
    Refresh();
}

// While a cell is being edited the timer stays stopped; EndEdit arms it with the new rate.
void MemoryEditorTab::onRefreshRate(int id) {
    state_.Settings.MemEditRefreshRate = GetMenuItemData(header_->menu(1), id);
    CheckMenuChoice(header_->menu(1), kRateIds, id);
    MemEditRefreshTimer.stop();
    if (!lvMemEditedItem.Editing) {
        ArmTimer();
    }
}

bool MemoryEditorTab::eventFilter(QObject* watched, QEvent* event) {
    // Columns are fitted again on every viewport resize, and the check below may then refill the
    // rows as well.
    if (watched == list_->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return onListKey(key->key(), (key->modifiers() & Qt::ControlModifier) != 0);
    }
    // A scroll bar or font that changes the list's height after a fill changes how many whole
    // rows fit: show that many again, so no row is missing or cut.
    if (watched == list_->viewport() && event->type() == QEvent::Resize && isVisible() &&
        !lvMemEditedItem.Editing && list_->rowCount() != 0 && list_->rowCount() != PageRows()) {
        ShowAt(CurrMemAddress);
        return false;
    }
    // The event is always consumed, so the table never scrolls its single page by itself. For
    // example, a delta of −120 with three wheel lines moves three rows on; with Ctrl held it moves
    // a whole page.
    if (watched == list_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        const int lines = QApplication::wheelScrollLines();
        EndEdit(1);
        if (delta != 0 && lines != 0) {
            const bool ctrl = (wheel->modifiers() & Qt::ControlModifier) != 0;
            const std::int64_t rows = ctrl ? PageRows() : lines;
            // Toward the user (a negative delta) moves on through the RAM.
            MoveBy((delta < 0 ? 1 : -1) * rows * std::int64_t{MEM_ROW_BYTES});
        }
        return true;
    }
    // The ASCII column cannot be edited. Editing the address cell is a way to jump to another
    // address.
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        EndEdit(1);
        const int sel = list_->currentRow();
        const int column =
            list_->columnAt(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        if (sel >= 0 && column >= 0 && column != COL_ASCII) {
            BeginEdit(sel, column);
            return true;
        }
        return false;
    }
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (onEditorKey(key->key(), (key->modifiers() & Qt::ControlModifier) != 0)) {
                return true;
            }
            // A group's digits are typed over, so the bytes not typed keep their values.
            const bool digit = key->text().size() == 1 && key->text()[0].unicode() < 128 &&
                               std::isxdigit(key->text()[0].unicode()) != 0;
            if (digit && lvMemEditedItem.Editing && lvMemEditedItem.SubItem != COL_ADDRESS) {
                const int at = editor_->hasSelectedText() ? editor_->selectionStart()
                                                          : editor_->cursorPosition();
                if (!editor_->hasSelectedText() && at < editor_->text().size()) {
                    editor_->setSelection(at, 1);
                }
                if (at < kEditorDigits) {
                    editTyped_ |= 1u << at;
                }
            }
            return false;
        }
        // Another click ends the edit as Enter does; a window or menu that only takes the
        // focus for a while leaves it open.
        if (event->type() == QEvent::FocusOut && lvMemEditedItem.Editing) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                EndEdit(1);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Up on a lower row and Down above the last row are left to the table, which moves the selection;
// only at an edge, or with Ctrl, does the view scroll. F5 returns false after refreshing, so the
// table also sees the key.
bool MemoryEditorTab::onListKey(int key, bool ctrl) {
    const int page = PageRows();
    const int sel = list_->currentRow();
    const std::int64_t row = MEM_ROW_BYTES;
    switch (key) {
        case Qt::Key_Up:
            if (!ctrl && sel > 0) {
                return false;
            }
            MoveBy(ctrl ? -row * page : -row);
            return true;
        case Qt::Key_Down:
            if (!ctrl && sel != page - 1) {
                return false;
            }
            MoveBy(ctrl ? row * page : row);
            return true;
        case Qt::Key_PageUp:
            MoveBy(-row * page);
            return true;
        case Qt::Key_PageDown:
            MoveBy(row * page);
            return true;
        case Qt::Key_F5:
            Refresh();
            return false;
        default:
            return false;
    }
}

bool MemoryEditorTab::onEditorKey(int key, bool ctrl) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EndEdit(1);
            return true;
        case Qt::Key_Escape:
            EndEdit(0);
            return true;
        // Tab commits the edit and then opens the next group to the right, or the first group of
        // the next row.
        case Qt::Key_Tab: {
            const int row = lvMemEditedItem.Item;
            const int column = lvMemEditedItem.SubItem;
            EndEdit(1);
            if (column == COL_ADDRESS) {
                return true;  // the view moved to the typed address
            }
            if (column < COL_GROUP3) {
                BeginEdit(row, column + 1);
            } else if (row + 1 < list_->rowCount()) {
                BeginEdit(row + 1, COL_GROUP0);
            } else {
                // Past the last row: the view moves on one row and editing goes on there.
                const std::uint64_t before = CurrMemAddress;
                MoveBy(MEM_ROW_BYTES);
                if (CurrMemAddress != before) {
                    BeginEdit(row, COL_GROUP0);
                }
            }
            return true;
        }
        case Qt::Key_A:
            if (ctrl) {
                editor_->selectAll();
                return true;
            }
            return false;
        default:
            return false;
    }
}

// Opening a second edit while one is already open is refused with an error.
void MemoryEditorTab::BeginEdit(int row, int column) {
    if (lvMemEditedItem.Editing) {
        dialogs_.error("Already editing. WTF? (LSV_MEM_BEGINEDIT)");
        return;
    }
    if (row < 0 || row >= list_->rowCount() || column < COL_ADDRESS || column >= COL_ASCII) {
        return;
    }
    // The timer is stopped so a refresh cannot rewrite the cells under the editor.
    MemEditRefreshTimer.stop();
    lvMemEditedItem.Item = row;
    lvMemEditedItem.SubItem = column;
    const int digits = column == COL_ADDRESS ? ADDRESS_DIGITS : kEditorDigits;
    // The old validator is deleted only after the new one is installed, so the box is never left
    // without a filter. An address takes ADDRESS_DIGITS digits and a group takes kEditorDigits.
    QObject* old = const_cast<QValidator*>(editor_->validator());
    InstallHexFilter(editor_, digits);
    delete old;
    editor_->setMaxLength(digits);
    const u64 value = ListViewGetHex(list_, row, column);
    if (column == COL_ADDRESS) {
        editor_->setText(QString::fromStdString(AddressText(value)));
    } else {
        SetHexWindow(editor_, value);
    }
    // The text as shown and an empty typed mask are what WriteGroup compares the final text
    // against.
    editShown_ = editor_->text().toStdString();
    editTyped_ = 0;
    const QRect cell = list_->visualRect(list_->model()->index(row, column));
    // editor_ is a child of this page, not of the viewport, so the cell's position is mapped into
    // page coordinates.
    const QPoint at = list_->viewport()->mapTo(this, cell.topLeft());
    editor_->setGeometry(at.x(), at.y(), cell.width(), cell.height() + 1);
    editor_->show();
    editor_->raise();
    editor_->setFocus();
    // An address is typed whole; a group's digits are typed over from its first one.
    if (column == COL_ADDRESS) {
        editor_->selectAll();
    } else {
        editor_->setCursorPosition(0);
    }
    lvMemEditedItem.Editing = true;
}

void MemoryEditorTab::EndEdit(int commit) {
    // Arms the timer on every call, including the calls from scrolling and the wheel when nothing
    // is being edited, so those calls also restart the countdown.
    ArmTimer();
    // commit 0 (Escape) throws away what was typed. The focus only goes back to the list when an
    // edit was actually open.
    if (!lvMemEditedItem.Editing || commit == 0) {
        const bool wasEditing = lvMemEditedItem.Editing;
        lvMemEditedItem.Editing = false;
        editor_->hide();
        if (wasEditing) {
            list_->setFocus();
        }
        return;
    }
    const int row = lvMemEditedItem.Item;
    const int column = lvMemEditedItem.SubItem;
    lvMemEditedItem.Editing = false;
    editor_->hide();
    list_->setFocus();
    // The address cell is not written: what was typed there is a place to jump to.
    if (column == COL_ADDRESS) {
        GoToAddress(GetHexWindow(editor_));
        return;
    }
    if (!WriteGroup(row, column)) {
        dialogs_.error("Nothing was written at " +
                       AddressText(SystemMask() | GroupOffset(CurrMemAddress, row, column)) +
                       ": the game's memory there could not be written.");
    }
    Refresh();  // the cell shows what the RAM holds now
}

// Returns true when there were no changed bytes, or when at least one byte write succeeded.
bool MemoryEditorTab::WriteGroup(int row, int column) {
    const std::uint64_t offset = GroupOffset(CurrMemAddress, row, column);
    const bool swapped = state_.Settings.MemEditByteswapped != 0;
    const std::vector<MemByteEdit> edits =
        GroupEdits(offset, editShown_, editor_->text().toStdString(), editTyped_, swapped);
    // Four edits mean the whole group changed. The group's text is shown byte-flipped when
    // Byteswapped is on, so it is flipped back before the single 4-byte write.
    if (edits.size() == 4) {
        // A whole group goes in one write, as the game would store it.
        auto bytes = static_cast<std::uint32_t>(GetHexWindow(editor_));
        if (swapped) {
            bytes = static_cast<std::uint32_t>(FlipBytes(bytes, 4));
        }
        return state_.Ram->WriteRAM(offset, bytes, 4, preset().ByteOrder) != 0;
    }
    bool wrote = edits.empty();
    for (const MemByteEdit& edit : edits) {
        wrote = state_.Ram->WriteRAM(edit.Offset, edit.Value, 1, preset().ByteOrder) != 0 || wrote;
    }
    return wrote;
}

// Removes the system mask bits and rounds down to the start of a row. With rows of 16 bytes, as
// the column headings show, offset 0x1234 becomes 0x1230.
void MemoryEditorTab::GoToAddress(std::uint64_t address) {
    const std::uint64_t mask = SystemMask();
    const std::uint64_t target = address & ~mask & ~std::uint64_t{MEM_ROW_BYTES - 1};
    const std::uint64_t limit = MemLimit(preset());
    if (target >= limit) {
        dialogs_.error(AddressText(address) + " is past the end of the RAM, which ends before " +
                       AddressText(mask | limit) + ". (MemEditBoxProcedure)");
        Refresh();  // the typed text goes; the view stays where it was
        return;
    }
    ShowAt(target);
}
