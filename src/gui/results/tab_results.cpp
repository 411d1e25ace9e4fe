#include "gui/results/tab_results.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <initializer_list>

#include "core/hook/ram_access.h"
#include "core/hook/ram_address.h"
#include "core/platform/user_dialogs.h"
#include "core/results/export.h"
#include "core/results/now_values.h"
#include "core/results/res_paging.h"
#include "gui/app_state.h"
#include "gui/widgets/combo_menu.h"
#include "gui/widgets/dialog_units.h"
#include "gui/widgets/edit_values.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/list_view.h"
#include "gui/widgets/page_layout.h"
#include "gui/widgets/qt_text.h"

namespace {

constexpr int kOptionsFollow = 531;
constexpr int kFirstStepItem = 1024;
constexpr int kLastStepItem = 1279;
constexpr int kValueDigits = 16;

const std::initializer_list<int> kViewIds = {IDM_VIEW_HEX, IDM_VIEW_DEC_UNSIGNED,
                                             IDM_VIEW_DEC_SIGNED, IDM_VIEW_FLOAT};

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
const std::initializer_list<int> kSpeedIds = {522, 523, 524, 525, 527, 528, 529, 530};

QString Hex(std::uint64_t value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

SearchResultsTab::SearchResultsTab(AppState& state, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), state_(state), dialogs_(dialogs) {
    setObjectName(QStringLiteral("SearchResultsTab"));
    ResWriteTimer.setSingleShot(true);
    connect(&ResWriteTimer, &QTimer::timeout, this, &SearchResultsTab::onResWriteTimer);
    connect(&nowTimer_, &QTimer::timeout, this, [this] {
        nowTimer_.setInterval(
            static_cast<int>(std::max<std::uint32_t>(50, state_.Settings.ResWriteRate)));
        if (isVisible()) {
            refreshNow();
        }
    });
    nowTimer_.start(100);
    buildControls();
    buildMenus();
}

SearchResultsTab::~SearchResultsTab() = default;

void SearchResultsTab::buildControls() {
    UseNarrowFont(this);
    const QFont fixed = FontFromInfo(state_.Defaults.FontInfo);
    auto label = [&](const char* text) { return new QLabel(QString::fromLatin1(text)); };
    auto button = [&](const char* text) {
        return Named(new QPushButton(QString::fromLatin1(text)), text);
    };

    resList_ = Named(new QTableWidget, "ResultsList");
    resList_->setMinimumSize(120, 100);
    MakeReportList(resList_);
    resList_->setFont(fixed);
    // The list never holds more than a page; the bar beside it pages through the results.
    resList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resList_->verticalHeader()->setDefaultSectionSize(QFontMetrics(fixed).height() + 4);
    ListViewAddCol(resList_, QStringLiteral("Address"), 0, 128);
    resList_->installEventFilter(this);
    resList_->viewport()->installEventFilter(this);
    resScroll_ = Named(new QScrollBar(Qt::Vertical), "ResultsScrollBar");
    resScroll_->setRange(0, 0);
    connect(resScroll_, &QScrollBar::actionTriggered, this, &SearchResultsTab::onScrollAction);

    codeList_ = Named(new QTableWidget, "ActiveCodes");
    codeList_->setMinimumHeight(60);
    MakeReportList(codeList_);
    codeList_->setFont(fixed);
    ListViewAddCol(codeList_, QStringLiteral("Address"), CODE_ADDRESS, 112);
    // The codes' values are typed and shown in hexadecimal, whatever the search's Input Type.
    ListViewAddCol(codeList_, QStringLiteral("Value (hex)"), CODE_VALUE, 128);
    ListViewAddCol(codeList_, QStringLiteral("Size"), CODE_SIZE, 48);
    codeList_->horizontalHeader()->setStretchLastSection(true);
    codeEditor_ = new CellEditor(codeList_);
    connect(codeList_, &QTableWidget::itemChanged, this, &SearchResultsTab::onCodeChanged);
    connect(codeList_, &QTableWidget::cellDoubleClicked, this,
            &SearchResultsTab::onCodeDoubleClicked);
    connect(codeEditor_, &CellEditor::stored, this, &SearchResultsTab::onCodeEdited);

    address_ = Named(new QLineEdit, "CodeAddress");
    address_->setFont(fixed);
    InstallHexFilter(address_, ADDRESS_DIGITS);
    FitText(address_, QString(ADDRESS_DIGITS, QLatin1Char('D')));
    value_ = Named(new QLineEdit, "CodeValue");
    value_->setFont(fixed);
    value_->setPlaceholderText(QStringLiteral("hex"));
    value_->setToolTip(QStringLiteral("Hexadecimal: type 63 for 99."));
    FitText(value_, QStringLiteral("DDDDDDDD"));
    size_ = Named(new QComboBox, "CodeSize");
    size_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboAddItem(size_, QStringLiteral("8-Bit (1 Byte)"), 1);
    ComboAddItem(size_, QStringLiteral("16-Bit (2 Bytes)"), 2);
    ComboAddItem(size_, QStringLiteral("32-Bit (4 Bytes)"), 4);
    ComboAddItem(size_, QStringLiteral("64-Bit (8 Bytes)"), 8);
    size_->setCurrentIndex(0);
    // The value box takes every digit until the user first chooses a size.
    setValueLimit(kValueDigits);
    connect(size_, &QComboBox::activated, this, &SearchResultsTab::onSizeChosen);

    auto* add = button("Add");
    auto* remove = button("Delete");
    auto* clearAll = button("Clear All");
    auto* allOn = button("All On");
    auto* allOff = button("All Off");
    connect(add, &QPushButton::clicked, this, &SearchResultsTab::onAdd);
    connect(remove, &QPushButton::clicked, this, &SearchResultsTab::onDelete);
    connect(clearAll, &QPushButton::clicked, this, [this] {
        codeEditor_->End(0);
        codes_.ClearAll();
        ShowCodes();
    });
    connect(allOn, &QPushButton::clicked, this, [this] {
        codes_.SetAll(true);
        ShowCodes();
    });
    connect(allOff, &QPushButton::clicked, this, [this] {
        codes_.SetAll(false);
        ShowCodes();
    });

    header_ = Named(new HeaderMenuBar, "ResultsMenuBar");

    // The results list takes the room; the active codes keep their fields under their list.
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
    auto* codesFrame = Named(new QGroupBox(QStringLiteral("Active Codes")), "ActiveCodesFrame");
    codesNote_ = Named(new QLabel, "ActiveCodesNote");
    codesNote_->setWordWrap(true);
    codesNote_->hide();
    auto* codesBox = new QVBoxLayout(codesFrame);
    codesBox->addWidget(codeList_);
    codesBox->addWidget(codesNote_);
    auto* fields = new QGridLayout;
    fields->addWidget(label("Address"), 0, 0);
    fields->addWidget(label("Value (hex)"), 0, 1);
    fields->addWidget(label("Size"), 0, 2);
    fields->addWidget(address_, 1, 0);
    fields->addWidget(value_, 1, 1);
    fields->addWidget(size_, 1, 2);
    fields->addWidget(add, 2, 0);
    fields->addWidget(remove, 2, 1);
    fields->addWidget(clearAll, 2, 2, 2, 1);
    clearAll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    fields->addWidget(allOn, 3, 0);
    fields->addWidget(allOff, 3, 1);
    auto* codes = new QVBoxLayout;
    codes->addWidget(codesFrame, 1);
    codes->addLayout(fields);

    auto* columns = new QHBoxLayout;
    columns->addWidget(resultsFrame, 3);
    columns->addLayout(codes, 2);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(header_);
    auto* framed = new QVBoxLayout;
    framed->setContentsMargins(4, 0, 4, 4);
    framed->addLayout(columns);
    page->addLayout(framed, 1);
}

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
    CheckMenuChoice(viewMenu_, kViewIds, static_cast<int>(state_.Settings.ResViewMenuId));

    exportMenu_ = new QMenu;
    const std::pair<const char*, int> exports[] = {
        {"Hexadecimal", IDM_EXPORT_HEX_ALL},
        {"Decimal (Unsigned)", IDM_EXPORT_DEC_UNSIGNED_ALL},
        {"Decimal (Signed)", IDM_EXPORT_DEC_SIGNED_ALL},
        {"Float/Double", IDM_EXPORT_FLOAT_ALL},
        {"Codes", static_cast<int>(IDM_EXPORT_CODES_ALL)},
    };
    for (const auto& [text, allId] : exports) {
        QMenu* popup = exportMenu_->addMenu(QString::fromLatin1(text));
        popup->setObjectName(QString::fromLatin1(text));
        QAction* all = addCommand(popup, allId, QStringLiteral("All"));
        all->setCheckable(false);
        if (allId == static_cast<int>(IDM_EXPORT_CODES_ALL)) {
            all->setEnabled(false);  // codes go out one step at a time
        }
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
        SetMenuItemData(speed, s.id, s.ms);
    }
    CheckMenuChoice(speed, kSpeedIds, static_cast<int>(state_.Settings.ResWriteRateMenuId));

    header_->addMenu(viewMenu_, 80, QStringLiteral("View"));
    header_->addMenu(exportMenu_, 80, QStringLiteral("Export"));
    header_->addMenu(optionsMenu_, 128, QStringLiteral("Options"));
}

void SearchResultsTab::onCommand(int id) {
    ConfigData& s = state_.Settings;
    const auto uid = static_cast<std::uint32_t>(id);
    if (uid >= IDM_VIEW_HEX && uid <= IDM_VIEW_FLOAT) {
        StoreMenuChoice(viewMenu_, kViewIds, id, s.ResViewMenuId);
        ShowResPage(CurrResNum_);
    } else if (uid == IDM_EXPORT_HEX_ALL ||
               (uid >= IDM_EXPORT_DEC_UNSIGNED_ALL && uid <= IDM_EXPORT_CODES_ALL)) {
        Export(-1);
    } else if (id >= kFirstStepItem && id <= kLastStepItem) {
        Export(id & 0xFF);
    } else if (id == kOptionsFollow) {
        s.MemEditFollowsResults = s.MemEditFollowsResults != 0 ? 0 : 1;
        SetMenuState(optionsMenu_, kOptionsFollow,
                     s.MemEditFollowsResults != 0 ? MENU_CHECKED : MENU_UNCHECKED);
    } else if (id >= 522 && id <= 530) {
        // A running timer takes the new interval when it is armed again at its next tick.
        s.ResWriteRate = GetMenuItemData(optionsMenu_, id);
        StoreMenuChoice(optionsMenu_, kSpeedIds, id, s.ResWriteRateMenuId);
    }
}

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
    if (allId != static_cast<int>(IDM_EXPORT_CODES_ALL)) {
        MenuItem(popup, allId)->setEnabled(results_.loaded() && results_.MaxResNum() > 0);
    }
}

void SearchResultsTab::Export(int column) {
    if (!results_.loaded() || results_.MaxResNum() == 0) {
        return;
    }
    const std::optional<std::string> path = dialogs_.saveFile();
    if (!path) {
        return;
    }
    ExportResults(dialogs_, results_, column, state_.Settings.ResExportMenuId,
                  state_.Settings.CurrPreset.GameSystem, *path);
}

void SearchResultsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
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
    resList_->setRowCount(0);
    resList_->setColumnCount(1);
    for (unsigned step : results_.StepNumbers()) {
        ListViewAddCol(resList_, QString::number(step), resList_->columnCount(), 128);
    }
    if (results_.loaded()) {
        ListViewAddCol(resList_, QStringLiteral("Now"), resList_->columnCount(), 128);
    }
    page_.clear();
    CurrResNum_ = 0;
    const auto max = results_.MaxResNum();
    resScroll_->setRange(0, static_cast<int>(std::min<std::uint64_t>(max, INT_MAX)));
    resScroll_->setPageStep(rowsPerPage());
    resScroll_->setValue(0);
    CurrResNum_ = ShowResPage(0);
    const std::string note = UnlistedNote(results_);
    resultsNote_->setText(QString::fromStdString(note));
    resultsNote_->setVisible(!note.empty());
}

int SearchResultsTab::rowsPerPage() const {
    const int rowHeight = resList_->verticalHeader()->defaultSectionSize();
    // Room is kept for the horizontal bar that many steps bring, so every row is whole.
    const int room = resList_->height() - 2 * resList_->frameWidth() -
                     resList_->horizontalHeader()->sizeHint().height() -
                     resList_->horizontalScrollBar()->sizeHint().height();
    return std::max(1, room / rowHeight);
}

std::int64_t SearchResultsTab::ShowResPage(std::int64_t first) {
    const auto rows = static_cast<std::uint64_t>(rowsPerPage());
    const std::optional<std::int64_t> shown = ResPageFirst(first, results_.MaxResNum(), rows);
    if (!shown || !results_.loaded()) {
        return 0;
    }
    page_ = results_.Page(static_cast<std::uint64_t>(*shown), rows);
    const std::uint32_t view = state_.Settings.ResViewMenuId;
    const std::uint32_t size = results_.ValueSize();
    resList_->setUpdatesEnabled(false);
    resList_->setRowCount(static_cast<int>(page_.size()));
    for (int r = 0; r < static_cast<int>(page_.size()); ++r) {
        const ResultsList::Row& row = page_[static_cast<std::size_t>(r)];
        QStringList texts{QString::fromStdString(AddressText(row.Address))};
        for (std::uint64_t v : row.Values) {
            texts << QString::fromStdString(FormatResValue(view, size, v));
        }
        ListViewSetRow(resList_, r, 0, texts);
    }
    refreshNow();
    resList_->resizeColumnsToContents();
    resList_->setUpdatesEnabled(true);
    return *shown;
}

void SearchResultsTab::refreshNow() {
    const int column = static_cast<int>(results_.StepNumbers().size()) + 1;
    if (page_.empty() || column >= resList_->columnCount() || !state_.Ram) {
        return;
    }
    const Preset& p = state_.Settings.CurrPreset;
    const bool byAddress = p.FullProcess == 1 && p.GameSystem != SYSTEM_NDS;
    const std::uint32_t size = results_.ValueSize();
    const std::vector<std::optional<std::uint64_t>> now =
        ReadNowValues(*state_.Ram, page_, byAddress, size, results_.ByteOrder());
    const std::uint32_t view = state_.Settings.ResViewMenuId;
    for (int r = 0; r < static_cast<int>(now.size()) && r < resList_->rowCount(); ++r) {
        const std::optional<std::uint64_t>& v = now[static_cast<std::size_t>(r)];
        const QString text =
            v ? QString::fromStdString(FormatResValue(view, size, *v)) : QStringLiteral("?");
        if (QTableWidgetItem* item = resList_->item(r, column)) {
            item->setText(text);
        } else {
            resList_->setItem(r, column, new QTableWidgetItem(text));
        }
    }
}

void SearchResultsTab::onScrollAction(int action) {
    if (!results_.loaded()) {
        return;
    }
    const std::int64_t rows = rowsPerPage();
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
        default:
            break;  // dragging the thumb moves the thumb only
    }
}

bool SearchResultsTab::eventFilter(QObject* watched, QEvent* event) {
    // A taller or shorter list shows more or fewer rows of the same place.
    if (watched == resList_ && event->type() == QEvent::Resize && results_.loaded()) {
        resScroll_->setPageStep(rowsPerPage());
        CurrResNum_ = ShowResPage(CurrResNum_);
    }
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
    const std::optional<std::int64_t> move = ResKeyMove(which, ctrl, sel, rowsPerPage());
    if (!move) {
        return false;  // the highlight moves inside the page
    }
    CurrResNum_ = ShowResPage(CurrResNum_ + *move);
    reselect(sel);
    return true;
}

bool SearchResultsTab::onResultsWheel(int delta, bool ctrl) {
    const std::int64_t move = results_.loaded()
                                  ? ResWheelMove(delta, ctrl, QApplication::wheelScrollLines(),
                                                 static_cast<std::uint64_t>(rowsPerPage()))
                                  : 0;
    if (move == 0) {
        return false;
    }
    CurrResNum_ = ShowResPage(CurrResNum_ + move);
    reselect(resList_->currentRow());
    // The list holds exactly one page, so its own scrolling would have nothing to do.
    return true;
}

void SearchResultsTab::reselect(int row) {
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
    const int column = std::max(1, resList_->columnAt(pos.x()));
    const ResultsList::Row& e = page_[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(column - 1) >= e.Values.size()) {
        return;
    }
    const std::uint64_t address = e.Address;
    state_.PickedResult = address;
    const std::uint64_t value = e.Values[static_cast<std::size_t>(column - 1)];
    const std::uint32_t size = results_.ValueSize();
    ComboSelFromData(size_, static_cast<int>(size));
    setValueLimit(static_cast<int>(2 * size));
    address_->setText(QString::fromStdString(AddressText(address)));
    value_->setText(Hex(value, static_cast<int>(2 * size)));
    const ConfigData& s = state_.Settings;
    if (s.MemEditFollowsResults == 1) {
        const std::uint64_t mask = GetSystemAddressMask(s.CurrPreset.GameSystem, 4);
        emit showRam(address & ~mask & ~std::uint64_t{15});  // its 16-byte line
    }
    if (doubleClick) {
        bool appended = false;
        const int code = codes_.Result2ActiveList(address, value, size, &appended);
        codes_.SetEnabled(code, true);
        ShowCodes();
        startTimerIfAdded(appended);
    }
}

void SearchResultsTab::setValueLimit(int digits) {
    // A shorter limit cuts the text already typed, as a shorter edit limit would not.
    QObject* old = const_cast<QValidator*>(value_->validator());
    InstallHexFilter(value_, digits);
    delete old;
}

void SearchResultsTab::onSizeChosen() {
    setValueLimit(2 * ComboSelData(size_, 1));
}

void SearchResultsTab::onAdd() {
    const std::uint64_t address = GetHexWindow(address_);
    const u64 value = GetHexWindow(value_);
    const auto size = static_cast<std::uint32_t>(ComboSelData(size_, 1));
    bool appended = false;
    if (codes_.Add(dialogs_, address, value, size, &appended) < 0) {
        return;
    }
    ShowCodes();
    startTimerIfAdded(appended);
}

void SearchResultsTab::onDelete() {
    codeEditor_->End(0);
    codes_.Delete(codeList_->currentRow());
    ShowCodes();
    // The row that moved up is not chosen: a second press must not delete another code.
    codeList_->setCurrentCell(-1, -1);
    codeList_->clearSelection();
}

void SearchResultsTab::startTimerIfAdded(bool appended) {
    if (!appended) {
        return;
    }
    ResWriteTimer.stop();
    if (state_.Settings.ResWriteRate != 0) {
        ResWriteTimer.start(static_cast<int>(state_.Settings.ResWriteRate));
    }
}

void SearchResultsTab::onResWriteTimer() {
    ResWriteTimer.stop();
    bool more = false;
    const auto enabled = [this] {
        return std::count_if(codes_.Rows().begin(), codes_.Rows().end(),
                             [](const ActiveCode& code) { return code.Enabled; });
    };
    const auto before = enabled();
    {
        RamAccess::OneCheck check(*state_.Ram);
        more = codes_.Tick(*state_.Ram, state_.Settings.CurrPreset);
    }
    // Codes that turn themselves off say why, rather than unticking in silence.
    if (before > 0 && enabled() == 0) {
        const auto pid = static_cast<int>(state_.Hook->HookedProcess.hProcess);
        codesNote_->setText(
            pid == 0 || !state_.Hook->memory().isRunning(pid)
                ? QStringLiteral("Active codes stopped: the hooked process ended or was let go. "
                                 "Hook it again, then tick them.")
                : QStringLiteral("Active codes stopped: a write to the hooked process failed."));
        codesNote_->show();
    } else if (enabled() > 0) {
        codesNote_->hide();
    }
    ShowCodes();
    if (more && state_.Settings.ResWriteRate != 0) {
        ResWriteTimer.start(static_cast<int>(state_.Settings.ResWriteRate));
    }
}

void SearchResultsTab::ShowCodes() {
    const QSignalBlocker quiet(codeList_);
    const int current = codeList_->currentRow();
    const auto& rows = codes_.Rows();
    codeList_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ActiveCode& code = rows[static_cast<std::size_t>(r)];
        ListViewSetRow(codeList_, r, 0,
                       {QString::fromStdString(AddressText(code.Address)), Hex(code.Value, 8),
                        QString::number(code.Size)});
        QTableWidgetItem* item = codeList_->item(r, CODE_ADDRESS);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(code.Enabled ? Qt::Checked : Qt::Unchecked);
    }
    if (current >= 0 && current < codeList_->rowCount()) {
        codeList_->setCurrentCell(current, 0);
    }
}

void SearchResultsTab::onCodeChanged(QTableWidgetItem* item) {
    if (item->column() == CODE_ADDRESS) {
        codes_.SetEnabled(item->row(), item->checkState() == Qt::Checked);
    }
}

void SearchResultsTab::onCodeDoubleClicked(int row, int column) {
    if (column != CODE_VALUE && column != CODE_SIZE) {
        return;
    }
    if (row < 0 || static_cast<std::size_t>(row) >= codes_.Rows().size()) {
        return;
    }
    // Two digits a byte, as the value box takes: no digit that the write would drop.
    const std::uint32_t size = codes_.Rows()[static_cast<std::size_t>(row)].Size;
    const int digits = column == CODE_VALUE ? static_cast<int>(2 * std::clamp(size, 1u, 8u)) : 1;
    if (codeEditor_->Begin(row, column, digits)) {
        InstallHexFilter(codeEditor_->box(), digits);
    }
}

void SearchResultsTab::onCodeEdited(int row, int column, const QString& text) {
    if (row < 0 || static_cast<std::size_t>(row) >= codes_.Rows().size()) {
        return;
    }
    ActiveCode code = codes_.Rows()[static_cast<std::size_t>(row)];
    bool ok = false;
    const std::uint64_t number = text.toULongLong(&ok, 16);
    if (!ok) {
        dialogs_.error("Enter a hexadecimal number. (CodeListProc)");
        ShowCodes();
        return;
    }
    if (column == CODE_VALUE) {
        code.Value = number;
    } else {
        if (number != 1 && number != 2 && number != 4 && number != 8) {
            dialogs_.error("Size must be 1, 2, 4 or 8. (CodeListProc)");
            ShowCodes();
            return;
        }
        if (code.Address % number != 0) {
            dialogs_.error(
                "Address must be aligned to match the number of bytes being written, fucknut.");
            ShowCodes();
            return;
        }
        code.Size = static_cast<std::uint32_t>(number);
    }
    codes_.Result2ActiveList(code.Address, code.Value, code.Size);
    ShowCodes();
}
