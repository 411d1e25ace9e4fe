/*
 * Builds the Results page and pages through a loaded results chain. The table only ever holds one
 * page of rows, kept in page_, which it shares with the live Now column. Every bar action, key,
 * wheel turn and resize goes through ShowResPage, which clamps the start, refills page_ and the
 * table, moves the bar and refreshes Now. LoadResults rebuilds the columns each time the program
 * shows the page. Menu items all come back to onCommand by their numeric id. Clicks hand a result
 * to the active codes panel, and the context menu adds codes through the owner's sink or signals
 * the memory editor and pointer search.
 */
#include "gui/results/tab_results.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <initializer_list>

#include "core/base/fileio.h"
#include "core/hook/ram_address.h"
#include "core/platform/user_dialogs.h"
#include "core/results/export.h"
#include "core/results/res_paging.h"
#include "gui/app_state.h"
#include "gui/results/active_codes_panel.h"
#include "gui/results/now_column.h"
#include "gui/widgets/combo_menu.h"
#include "gui/widgets/dialog_units.h"
#include "gui/widgets/edit_values.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/list_view.h"
#include "gui/widgets/page_layout.h"
#include "gui/widgets/qt_text.h"

namespace {

constexpr int kColumnWidth = 128;  // of each column, before a wide list widens them
// Id of the Options toggle for the memory editor; the Activation Speed ids sit just below it.
constexpr int kOptionsFollow = 531;
// Ids of the per-step export items, built each time an Export popup opens; onCommand keeps the low
// byte as the step column, so 256 ids fit.
constexpr int kFirstStepItem = 1024;
constexpr int kLastStepItem = 1279;

// The View ids in menu order, used to check and store the chosen one.
const std::initializer_list<int> kViewIds = {IDM_VIEW_HEX, IDM_VIEW_DEC_UNSIGNED,
                                             IDM_VIEW_DEC_SIGNED, IDM_VIEW_FLOAT};

// One Activation Speed item: its menu id, label, and the interval in milliseconds that becomes the
// item's data.
struct Speed {
    int id;
    const char* text;
    std::uint32_t ms;
};
constexpr Speed kSpeeds[] = {
    {522, "Off", 0},
    {523, "10ms", 10},
    {524, "100ms", 100},
    {525, "500ms", 500},
    {527, "1 Second", 1000},
    {528, "10 Seconds", 10000},
    {529, "30 Seconds", 30000},
    {530, "1 Minute", 60000},
};
// The same ids as kSpeeds, which CheckMenuChoice and StoreMenuChoice pick among.
const std::initializer_list<int> kSpeedIds = {522, 523, 524, 525, 527, 528, 529, 530};

}  // namespace

// NowColumn is made after buildControls, since it needs resList_, and it holds references to
// results_ and page_. Because now_ is declared after them, it is destroyed first.
SearchResultsTab::SearchResultsTab(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("SearchResultsTab"));
    buildControls();
    now_ = std::make_unique<NowColumn>(state_, results_, page_, resList_);
    buildMenus();
    buildResultMenu();
}

// Defined here, where NowColumn is a complete type, so the unique_ptr can delete it.
SearchResultsTab::~SearchResultsTab() = default;

// Lays out the header menu bar above a row holding the Results box (list, its own bar, a hidden
// note) and the active codes panel. Filters on the list and its viewport send resizes, keys, wheel
// turns and clicks to eventFilter.
void SearchResultsTab::buildControls() {
    UseNarrowFont(this);
    const QFont fixed = FontFromInfo(state_.Defaults.FontInfo);

    resList_ = Named(new QTableWidget, "ResultsList");
    resList_->setMinimumSize(120, 100);
    MakeReportList(resList_);
    // Several results of a page can be made codes at once.
    resList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    resList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(resList_, &QWidget::customContextMenuRequested, this, &SearchResultsTab::onResultMenu);
    resList_->setFont(fixed);
    // The list never holds more than a page; the bar beside it pages through the results.
    resList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row is the fixed font's height plus 4 pixels; rowsPerPage divides the list's room by
    // this height.
    resList_->verticalHeader()->setDefaultSectionSize(QFontMetrics(fixed).height() + 4);
    // Column 0 always holds the address; LoadResults cuts the list back to it before adding step
    // columns.
    ListViewAddCol(resList_, QStringLiteral("Address"), 0, kColumnWidth);
    resList_->installEventFilter(this);
    resList_->viewport()->installEventFilter(this);
    resScroll_ = Named(new QScrollBar(Qt::Vertical), "ResultsScrollBar");
    // Paging follows actionTriggered rather than valueChanged, so SetBar can move the bar without
    // paging a second time.
    resScroll_->setRange(0, 0);
    connect(resScroll_, &QScrollBar::actionTriggered, this, &SearchResultsTab::onScrollAction);

    header_ = Named(new HeaderMenuBar, "ResultsMenuBar");

    // The results list takes the room beside the active codes.
    auto* resultsFrame = Named(new QGroupBox(QStringLiteral("Results")), "ResultsFrame");
    auto* resultsBox = new QVBoxLayout(resultsFrame);
    auto* results = new QHBoxLayout;
    results->setSpacing(0);
    results->addWidget(resList_);
    results->addWidget(resScroll_);
    resultsBox->addLayout(results, 1);
    resultsNote_ = Named(new QLabel, "ResultsNote");
    resultsNote_->setWordWrap(true);
    resultsNote_->hide();
    resultsBox->addWidget(resultsNote_);
    // No parent is given; adding it to the layout below makes it a child of this tab.
    codes_ = new ActiveCodesPanel(state_, dialogs_);

    auto* columns = new QHBoxLayout;
    // The results take what a wider window brings; the codes keep the room they need.
    columns->addWidget(resultsFrame, 1);
    columns->addWidget(codes_, 0);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(header_);
    auto* framed = new QVBoxLayout;
    framed->setContentsMargins(4, 0, 4, 4);
    framed->addLayout(columns);
    page->addLayout(framed, 1);
}

// Each item made here sends its own id to onCommand, which dispatches on the number alone.
QAction* SearchResultsTab::addCommand(QMenu* menu, int id, const QString& text) {
    QAction* action = MenuAddItem(menu, id, text);
    connect(action, &QAction::triggered, this, [this, id] { onCommand(id); });
    return action;
}

void SearchResultsTab::buildMenus() {
    viewMenu_ = new QMenu;
    addCommand(viewMenu_, IDM_VIEW_HEX, QStringLiteral("Hexadecimal"));
    addCommand(viewMenu_, IDM_VIEW_DEC_UNSIGNED, QStringLiteral("Decimal (Unsigned)"));
    addCommand(viewMenu_, IDM_VIEW_DEC_SIGNED, QStringLiteral("Decimal (Signed)"));
    addCommand(viewMenu_, IDM_VIEW_FLOAT, QStringLiteral("Float/Double"));
    // The stored View choice is checked so the menu opens showing it.
    CheckMenuChoice(viewMenu_, kViewIds, static_cast<int>(state_.Settings.ResViewMenuId));

    exportMenu_ = new QMenu;
    const std::pair<const char*, int> exports[] = {
        {"Hexadecimal", IDM_EXPORT_HEX_ALL},
        {"Decimal (Unsigned)", IDM_EXPORT_DEC_UNSIGNED_ALL},
        {"Decimal (Signed)", IDM_EXPORT_DEC_SIGNED_ALL},
        {"Float/Double", IDM_EXPORT_FLOAT_ALL},
        {"Codes", static_cast<int>(IDM_EXPORT_CODES_ALL)},
    };
    // Each format popup holds a fixed All item; its per-step items are rebuilt every time it
    // opens.
    for (const auto& [text, allId] : exports) {
        QMenu* popup = exportMenu_->addMenu(QString::fromLatin1(text));
        popup->setObjectName(QString::fromLatin1(text));
        QAction* all = addCommand(popup, allId, QStringLiteral("All"));
        all->setCheckable(false);
        if (allId == static_cast<int>(IDM_EXPORT_CODES_ALL)) {
            all->setEnabled(false);  // codes go out one step at a time
        }
        // The popup's All id travels with it, so onExportMenuShown knows which format was opened.
        connect(popup, &QMenu::aboutToShow, this,
                [this, popup, id = allId] { onExportMenuShown(popup, id); });
    }

    optionsMenu_ = new QMenu;
    addCommand(optionsMenu_, kOptionsFollow,
               QStringLiteral("Memory Editor Follows Highlighted Results"));
    SetMenuState(optionsMenu_, kOptionsFollow,
                 state_.Settings.MemEditFollowsResults != 0 ? MENU_CHECKED : MENU_UNCHECKED);
    QMenu* speed = optionsMenu_->addMenu(QStringLiteral("Activation Speed"));
    speed->setObjectName(QStringLiteral("Activation Speed"));
    for (const Speed& s : kSpeeds) {
        addCommand(speed, s.id, QString::fromLatin1(s.text));
        // The interval rides on the item, so onCommand reads it back with GetMenuItemData instead
        // of searching kSpeeds.
        SetMenuItemData(speed, s.id, s.ms);
    }
    CheckMenuChoice(speed, kSpeedIds, static_cast<int>(state_.Settings.ResWriteRateMenuId));

    header_->addMenu(viewMenu_, QStringLiteral("&View"));
    header_->addMenu(exportMenu_, QStringLiteral("&Export"));
    header_->addMenu(optionsMenu_, QStringLiteral("&Options"));
}

void SearchResultsTab::onCommand(int id) {
    ConfigData& s = state_.Settings;
    const auto uid = static_cast<std::uint32_t>(id);
    // A View choice is stored, then the current page is drawn again in the new format.
    if (uid >= IDM_VIEW_HEX && uid <= IDM_VIEW_FLOAT) {
        StoreMenuChoice(viewMenu_, kViewIds, id, s.ResViewMenuId);
        ShowResPage(CurrResNum_);
    } else if (uid == IDM_EXPORT_HEX_ALL ||
               (uid >= IDM_EXPORT_DEC_UNSIGNED_ALL && uid <= IDM_EXPORT_CODES_ALL)) {
        // -1 exports every step; the format comes from ResExportMenuId, stored when the popup
        // opened, not from this id.
        Export(-1);
    } else if (id >= kFirstStepItem && id <= kLastStepItem) {
        // A step item: its low byte is the step column, so id 1026 exports column 2.
        Export(id & 0xFF);
    } else if (id == kOptionsFollow) {
        // Flips the stored 0/1 and mirrors it in the check mark.
        s.MemEditFollowsResults = s.MemEditFollowsResults != 0 ? 0 : 1;
        SetMenuState(optionsMenu_, kOptionsFollow,
                     s.MemEditFollowsResults != 0 ? MENU_CHECKED : MENU_UNCHECKED);
    } else if (id >= 522 && id <= 530) {
        // A running timer takes the new interval when it is armed again at its next tick.
        s.ResWriteRate = GetMenuItemData(optionsMenu_, id);
        StoreMenuChoice(optionsMenu_, kSpeedIds, id, s.ResWriteRateMenuId);
    }
}

// Stores which format popup is open, then rebuilds its step items. Old ones are removed and
// deleted later, since the menu is about to show. For n steps, item i reads "Search n−i": with n =
// 3 the ids 1024, 1025, 1026 read Search 3, 2, 1 and export columns 0, 1, 2. At most 256 items are
// made.
void SearchResultsTab::onExportMenuShown(QMenu* popup, int allId) {
    state_.Settings.ResExportMenuId = static_cast<std::uint32_t>(allId);
    for (QAction* action : popup->actions()) {
        const int id = action->property("commandId").toInt();
        if (id >= kFirstStepItem && id <= kLastStepItem) {
            popup->removeAction(action);
            action->deleteLater();
        }
    }
    const unsigned n = stepCount_ ? stepCount_() : 0;
    for (unsigned i = 0; i < n && kFirstStepItem + static_cast<int>(i) <= kLastStepItem; ++i) {
        addCommand(popup, kFirstStepItem + static_cast<int>(i),
                   QStringLiteral("Search %1").arg(n - i))
            ->setCheckable(false);
    }
    // All for Codes stays disabled; the other formats allow All only while results are loaded and
    // not empty.
    if (allId != static_cast<int>(IDM_EXPORT_CODES_ALL)) {
        MenuItem(popup, allId)->setEnabled(results_.loaded() && results_.MaxResNum() > 0);
    }
}

// Does nothing without results or when the save dialog is cancelled. The chosen path is given the
// txt extension before ExportResults writes.
void SearchResultsTab::Export(int column) {
    if (!results_.loaded() || results_.MaxResNum() == 0) {
        return;
    }
    constexpr const char* kExtension = "txt";
    const std::optional<SaveChoice> chosen =
        dialogs_.saveFileAs({{"Results text", kExtension}}, {}, false);
    if (!chosen) {
        return;
    }
    ExportResults(dialogs_, results_, column, state_.Settings.ResExportMenuId,
                  state_.Settings.CurrPreset.GameSystem, WithExtension(chosen->path, kExtension));
}

void SearchResultsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show that the program asks for, such as switching to this page, reloads; a
    // spontaneous one from the window system keeps the current page.
    if (!event->spontaneous()) {
        LoadResults();
    }
}

void SearchResultsTab::LoadResults() {
    const unsigned steps = stepCount_ ? stepCount_() : 0;
    if (steps == 0) {
        results_.clear();
    } else if (results_.LoadResultsList(dialogs_, state_.Settings.DumpFolder, steps) == 0 &&
               !(results_.UnlistedCandidates() != 0 && !results_.StepNumbers().empty() &&
                 results_.StepNumbers().front() == steps)) {
        // A failed load keeps nothing of the old chain on show; a newest step that only dumped
        // loads no result, and says why.
        results_.clear();
    }
    // The columns are rebuilt from scratch: Address, then one per loaded step, in StepNumbers
    // order.
    resList_->setRowCount(0);
    resList_->setColumnCount(1);
    for (unsigned step : results_.StepNumbers()) {
        ListViewAddCol(resList_, QString::number(step), resList_->columnCount(), kColumnWidth);
    }
    if (results_.loaded()) {
        const int now = resList_->columnCount();
        // Now is the last logical column, at steps + 1, where NowColumn::Refresh writes;
        // moveSection changes only where it is drawn.
        ListViewAddCol(resList_, QStringLiteral("Now"), now, kColumnWidth);
        // Shown beside the address, so a long chain's columns never push it out of view.
        QHeaderView* header = resList_->horizontalHeader();
        header->moveSection(header->visualIndex(now), 1);
    }
    fitColumns();
    // If nothing loaded, ShowResPage returns early and page_ stays empty, so the Now column has no
    // old rows to read.
    page_.clear();
    CurrResNum_ = 0;
    // The clamped start ShowResPage returns becomes the current position.
    CurrResNum_ = ShowResPage(0);
    const std::string note = UnlistedNote(results_);
    resultsNote_->setText(QString::fromStdString(note));
    // The note is shown only when UnlistedNote gives text.
    resultsNote_->setVisible(!note.empty());
}

// Every column goes back to 128 before FillListWidth spreads the spare width, so each fit starts
// from the same widths.
void SearchResultsTab::fitColumns() {
    for (int c = 0; c < resList_->columnCount(); ++c) {
        resList_->setColumnWidth(c, kColumnWidth);
    }
    FillListWidth(resList_);
}

// With 20-pixel rows and 230 pixels of room, 11 rows fit; a squeezed list still counts one row.
int SearchResultsTab::rowsPerPage() const {
    const int rowHeight = resList_->verticalHeader()->defaultSectionSize();
    // Room is kept for the horizontal bar that many steps bring, so every row is whole.
    const int room = resList_->height() - 2 * resList_->frameWidth() -
                     resList_->horizontalHeader()->sizeHint().height() -
                     resList_->horizontalScrollBar()->sizeHint().height();
    return std::max(1, room / rowHeight);
}

// ResPageFirst clamps the start against MaxResNum. With no valid start, or nothing loaded, the bar
// goes to 0 and the table and page_ are left as they are, returning 0.
std::int64_t SearchResultsTab::ShowResPage(std::int64_t first) {
    const auto rows = static_cast<std::uint64_t>(rowsPerPage());
    const std::optional<std::int64_t> shown = ResPageFirst(first, results_.MaxResNum(), rows);
    SetBar(shown && results_.loaded() ? *shown : 0);
    if (!shown || !results_.loaded()) {
        return 0;
    }
    page_ = results_.Page(static_cast<std::uint64_t>(*shown), rows);
    const std::uint32_t view = state_.Settings.ResViewMenuId;
    const std::uint32_t size = results_.ValueSize();
    // Painting is held off while the rows are filled, so the table repaints once.
    resList_->setUpdatesEnabled(false);
    resList_->setRowCount(static_cast<int>(page_.size()));
    for (int r = 0; r < static_cast<int>(page_.size()); ++r) {
        const ResultsList::Row& row = page_[static_cast<std::size_t>(r)];
        // Address first, then each step's value in order, so step k's value is in column k + 1, as
        // onResultClick and the context menu expect.
        QStringList texts{QString::fromStdString(AddressText(row.Address))};
        for (const auto& v : row.Values) {
            texts << QString::fromStdString(FormatResValue(view, size, v));
        }
        ListViewSetRow(resList_, r, 0, texts);
    }
    // Now is filled after the row count is set, since Refresh writes no row past rowCount.
    now_->Refresh();
    // Widths then follow this page's text.
    resList_->resizeColumnsToContents();
    resList_->setUpdatesEnabled(true);
    return *shown;
}

// ResBarRange turns the result count and rows per page into the bar's range and page step;
// ResBarValue places first in that range.
void SearchResultsTab::SetBar(std::int64_t first) {
    const auto rows = static_cast<std::uint64_t>(rowsPerPage());
    const ResBar bar = ResBarRange(results_.loaded() ? results_.MaxResNum() : 0, rows);
    resScroll_->setRange(0, bar.Maximum);
    resScroll_->setPageStep(bar.PageStep);
    resScroll_->setValue(ResBarValue(bar, first));
}

// Each bar action moves the start by a row, a page, or to either end; ShowResPage clamps, so
// moving past an end stops there.
void SearchResultsTab::onScrollAction(int action) {
    if (!results_.loaded()) {
        return;
    }
    const std::int64_t rows = rowsPerPage();
    const std::uint64_t max = results_.MaxResNum();
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            CurrResNum_ = ShowResPage(CurrResNum_ - 1);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            CurrResNum_ = ShowResPage(CurrResNum_ + 1);
            break;
        case QAbstractSlider::SliderPageStepSub:
            CurrResNum_ = ShowResPage(CurrResNum_ - rows);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            CurrResNum_ = ShowResPage(CurrResNum_ + rows);
            break;
        case QAbstractSlider::SliderToMinimum:
            CurrResNum_ = ShowResPage(0);
            break;
        case QAbstractSlider::SliderToMaximum:
            CurrResNum_ = ShowResPage(static_cast<std::int64_t>(max));
            break;
        case QAbstractSlider::SliderMove: {
            // A dragged slider's position goes back through the same ResBarRange that SetBar used,
            // so drag and bar agree.
            const ResBar bar = ResBarRange(max, static_cast<std::uint64_t>(rows));
            CurrResNum_ = ShowResPage(ResBarFirst(bar, resScroll_->sliderPosition(), max,
                                                  static_cast<std::uint64_t>(rows)));
            break;
        }
        default:
            break;
    }
}

bool SearchResultsTab::eventFilter(QObject* watched, QEvent* event) {
    // A taller or shorter list shows more or fewer rows of the same place.
    if (watched == resList_ && event->type() == QEvent::Resize) {
        fitColumns();
    }
    // ShowResPage redraws from the same first result with the new row count.
    if (watched == resList_ && event->type() == QEvent::Resize && results_.loaded()) {
        CurrResNum_ = ShowResPage(CurrResNum_);
    }
    // A key is eaten only when onResultsKey pages; otherwise the table moves its own highlight.
    if (watched == resList_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        return onResultsKey(key->key(), (key->modifiers() & Qt::ControlModifier) != 0);
    }
    if (watched == resList_->viewport()) {
        switch (event->type()) {
            case QEvent::Wheel: {
                auto* wheel = static_cast<QWheelEvent*>(event);
                return onResultsWheel(wheel->angleDelta().y(),
                                      (wheel->modifiers() & Qt::ControlModifier) != 0);
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton) {
                    onResultClick(mouse->position().toPoint(),
                                  event->type() == QEvent::MouseButtonDblClick);
                }
                // Clicks still reach the table, so it selects the row as usual.
                return false;
            }
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool SearchResultsTab::onResultsKey(int key, bool ctrl) {
    if (!results_.loaded()) {
        return false;
    }
    if (key == Qt::Key_Home || key == Qt::Key_End) {
        // Home and End go to the first and the last page, with or without Ctrl.
        const bool end = key == Qt::Key_End;
        CurrResNum_ = ShowResPage(end ? static_cast<std::int64_t>(results_.MaxResNum()) : 0);
        // End highlights the last row of the last page, Home the first row of the first.
        Reselect(end ? resList_->rowCount() - 1 : 0);
        return true;
    }
    ResKey which;
    switch (key) {
        case Qt::Key_PageUp:
            which = ResKey::PageUp;
            break;
        case Qt::Key_PageDown:
            which = ResKey::PageDown;
            break;
        case Qt::Key_Up:
            which = ResKey::Up;
            break;
        case Qt::Key_Down:
            which = ResKey::Down;
            break;
        default:
            return false;
    }
    const int sel = resList_->currentRow();
    // ResKeyMove gives a shift of the page start only when the key would leave the page, such as
    // Down on the last row.
    const std::optional<std::int64_t> move = ResKeyMove(which, ctrl, sel, rowsPerPage());
    if (!move) {
        return false;  // the highlight moves inside the page
    }
    CurrResNum_ = ShowResPage(CurrResNum_ + *move);
    // The highlight keeps its row number while the page slides under it.
    Reselect(sel);
    return true;
}

bool SearchResultsTab::onResultsWheel(int delta, bool ctrl) {
    // ResWheelMove turns the wheel delta, Ctrl and the system's lines per notch into a number of
    // results; 0 lets the event through.
    const std::int64_t move = results_.loaded()
                                  ? ResWheelMove(delta, ctrl, QApplication::wheelScrollLines(),
                                                 static_cast<std::uint64_t>(rowsPerPage()))
                                  : 0;
    if (move == 0) {
        return false;
    }
    CurrResNum_ = ShowResPage(CurrResNum_ + move);
    Reselect(resList_->currentRow());
    // The list holds exactly one page, so its own scrolling would have nothing to do.
    return true;
}

void SearchResultsTab::Reselect(int row) {
    if (row >= 0 && row < resList_->rowCount()) {
        resList_->setCurrentCell(row, 0);
        resList_->selectRow(row);
    }
}

void SearchResultsTab::onResultClick(const QPoint& pos, bool doubleClick) {
    const int row = resList_->rowAt(pos.y());
    if (!results_.loaded() || row < 0 || static_cast<std::size_t>(row) >= page_.size()) {
        return;
    }
    // A click on Address (0) or on no column (−1) counts as column 1, the first step column.
    const int column = std::max(1, resList_->columnAt(pos.x()));
    const ResultsList::Row& e = page_[static_cast<std::size_t>(row)];
    // A column of a step that did not read this address holds no value to take.
    if (static_cast<std::size_t>(column - 1) >= e.Values.size() ||
        !e.Values[static_cast<std::size_t>(column - 1)]) {
        return;
    }
    const std::uint64_t address = e.Address;
    // The clicked address is stored in the shared state before it is passed on.
    state_.PickedResult = address;
    const std::uint64_t value = *e.Values[static_cast<std::size_t>(column - 1)];
    const std::uint32_t size = results_.ValueSize();
    codes_->TakeResult(address, value, size);
    // The memory editor follows only with the Options toggle on, and gets the address rounded to
    // its line.
    if (state_.Settings.MemEditFollowsResults == 1) {
        emit showRam(RamLine(address));
    }
    if (doubleClick) {
        // The fields take the result first, so a double click both fills them and ticks the code.
        codes_->ActivateResult(address, value, size);
    }
}

void SearchResultsTab::FollowHook() {
    codes_->FollowHook();
}

// Clears the bits the system's mask marks, then the low four: if the mask were 0x80000000,
// 0x80123457 would become 0x00123450.
std::uint64_t SearchResultsTab::RamLine(std::uint64_t address) const {
    const std::uint64_t mask = GetSystemAddressMask(state_.Settings.CurrPreset.GameSystem, 4);
    return address & ~mask & ~std::uint64_t{15};  // its 16-byte line
}

// The actions read the rows onResultMenu stored and check them against page_ again, because the
// page can move while the menu is open.
void SearchResultsTab::buildResultMenu() {
    resultMenu_ = new QMenu(this);
    resultMenu_->setObjectName(QStringLiteral("ResultMenu"));
    connect(resultMenu_->addAction(QStringLiteral("Add as code")), &QAction::triggered, this,
            &SearchResultsTab::AddAsCodes);
    connect(
        resultMenu_->addAction(QStringLiteral("Show in Memory Editor")), &QAction::triggered, this,
        [this] {
            if (static_cast<std::size_t>(menuRow_) < page_.size()) {
                emit showInMemoryEditor(RamLine(page_[static_cast<std::size_t>(menuRow_)].Address));
            }
        });
    connect(resultMenu_->addAction(QStringLiteral("Find pointer paths")), &QAction::triggered, this,
            [this] {
                if (static_cast<std::size_t>(menuRow_) >= page_.size()) {
                    return;
                }
                const std::uint64_t address = page_[static_cast<std::size_t>(menuRow_)].Address;
                state_.PickedResult = address;
                emit findPointerPaths(address);
            });
}

void SearchResultsTab::onResultMenu(const QPoint& pos) {
    const int row = resList_->rowAt(pos.y());
    if (!results_.loaded() || row < 0 || static_cast<std::size_t>(row) >= page_.size()) {
        return;
    }
    // The selected rows when the menu is opened on one of them, else the row under it.
    menuRows_.clear();
    // The rows are sorted, so codes are added in list order.
    for (const QModelIndex& index : resList_->selectionModel()->selectedRows()) {
        menuRows_.push_back(index.row());
    }
    std::sort(menuRows_.begin(), menuRows_.end());
    if (std::find(menuRows_.begin(), menuRows_.end(), row) == menuRows_.end()) {
        menuRows_ = {row};
        Reselect(row);
    }
    // A step's column gives its values; elsewhere the newest step's.
    const int column = resList_->columnAt(pos.x());
    const auto steps = static_cast<int>(results_.StepNumbers().size());
    // Right-clicking Address, Now or empty space gives column 1.
    menuColumn_ = column >= 1 && column <= steps ? column : 1;
    menuRow_ = row;
    resultMenu_->popup(resList_->viewport()->mapToGlobal(pos));
}

// Every code is built before the name is asked for, and the first row that cannot make one stops
// it all, so either every chosen row is added or none is.
void SearchResultsTab::AddAsCodes() {
    if (menuRows_.empty() || !codeSink_) {
        return;
    }
    const std::uint32_t system = state_.Settings.CurrPreset.GameSystem;
    const std::uint32_t size = results_.ValueSize();
    std::vector<NamedCode> codes;
    std::vector<std::string> addresses;
    for (const int row : menuRows_) {
        if (static_cast<std::size_t>(row) >= page_.size()) {
            return;  // the page moved under the menu
        }
        const ResultsList::Row& result = page_[static_cast<std::size_t>(row)];
        const std::string address = AddressText(result.Address);
        // The step index of menuColumn_; it is always below the step count, so StepNumbers()[at]
        // exists.
        const auto at = static_cast<std::size_t>(menuColumn_ - 1);
        if (at >= result.Values.size() || !result.Values[at]) {
            dialogs_.error("Search " + std::to_string(results_.StepNumbers()[at]) +
                           " did not read the value at " + address +
                           ", so it makes no code. Add it from a step that read it. (Add as code)");
            return;
        }
        // The code lines the export of codes writes for the result.
        std::string text =
            ExportEntry(result, static_cast<int>(at), IDM_EXPORT_CODES_ALL, size, system);
        if (text.empty()) {
            dialogs_.error("The address " + address + " does not fit in a code line, whose " +
                           "addresses have " + std::to_string(CodeAddressBits(system)) +
                           " bits. Nothing was added. (Add as code)");
            return;
        }
        // The name stays empty until the user gives one below.
        codes.push_back({{}, std::move(text)});
        addresses.push_back(address);
    }
    const bool one = codes.size() == 1;
    const std::optional<std::string> name =
        dialogs_.askText("Add as code",
                         one ? "Name of the code for " + addresses.front() + ":"
                             : "Name of the " + std::to_string(codes.size()) +
                                   " codes (each takes its address after the name):",
                         one ? "Code " + addresses.front() : std::string("Code"));
    if (!name) {
        return;
    }
    if (name->empty()) {
        dialogs_.error("A code needs a name: nothing was added. (Add as code)");
        return;
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // Several codes share the typed name, each followed by a space and its own address text,
        // so their names differ.
        codes[i].Name = one ? *name : *name + " " + addresses[i];
    }
    // The sink reports how many codes it took; only a positive count shows the note.
    const int added = codeSink_(codes, system);
    if (added > 0) {
        resultsNote_->setText(QStringLiteral("Added %1 to the Cheat tab's code database.")
                                  .arg(added == 1 ? QStringLiteral("the code")
                                                  : QStringLiteral("%1 codes").arg(added)));
        resultsNote_->show();
    }
}
