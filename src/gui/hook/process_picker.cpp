/*
 * Lists the system's processes in a table, preset processes first and in bold, and emits
 * processPicked with the handle column's number when a row is pressed with the left button. While
 * the widget is shown the list is rebuilt every two seconds, keeping the selected process and the
 * scroll position, and the filter box and Show all box hide rows after each rebuild. A separate
 * single-shot timer polls at the Auto Find EXE interval and rearms itself only while nothing is
 * hooked. The event filter records which mouse button went down before the table's pressed signal
 * reaches the handler.
 */
#include "gui/hook/process_picker.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include "core/base/values.h"
#include "core/hook/hook_session.h"
#include "core/hook/process_rows.h"
#include "gui/widgets/list_view.h"
#include "gui/widgets/page_layout.h"
#include "gui/widgets/qt_text.h"

namespace {
constexpr int kRelistMs = 2000;  // a game started meanwhile shows up without Refresh
}  // namespace

ProcessPicker::ProcessPicker(HookSession& hook, std::span<const Preset> presets, QWidget* parent)
    : QWidget(parent), hook_(hook), presets_(presets) {
    setObjectName(QStringLiteral("ProcessPicker"));
    // Single-shot, so onAutoFind decides each time whether another poll follows.
    autoFind_.setSingleShot(true);
    connect(&autoFind_, &QTimer::timeout, this, &ProcessPicker::onAutoFind);
    relist_.setInterval(kRelistMs);
    // This repeating timer runs only between showEvent and hideEvent.
    connect(&relist_, &QTimer::timeout, this, [this] { ListProcesses(); });
    buildList();

    // Not in the template: finding one process among hundreds, and the ones we need not see.
    filter_ = Named(new QLineEdit, "ProcessFilter");
    filter_->setPlaceholderText(QStringLiteral("Filter by name, id or path"));
    filter_->setClearButtonEnabled(true);
    showAll_ = Named(new QCheckBox(QStringLiteral("Show all")), "ShowAllProcesses");
    showAll_->setToolTip(
        QStringLiteral("Also list processes without an executable (kernel "
                       "threads)"));
    connect(filter_, &QLineEdit::textChanged, this, &ProcessPicker::FilterProcesses);
    connect(showAll_, &QCheckBox::toggled, this, &ProcessPicker::FilterProcesses);

    // Not in the template: where the user looks for what is hooked.
    line_ = Named(new QLabel, "HookState");
    line_->setWordWrap(true);
    line_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->addLayout(Row({filter_, showAll_}));
    column_->addWidget(list_, 3);
    column_->addWidget(line_);
    ListProcesses();
}

void ProcessPicker::buildList() {
    list_ = Named(new QTableWidget, "ProcessList");
    MakeReportList(list_);
    // The page's own narrower face, so name, id and path all show at the first width.
    const QFontMetrics metrics(font());
    // Column widths come from sample texts measured in the page's font.
    ListViewAddCol(list_, QStringLiteral("Name"), COL_NAME,
                   metrics.horizontalAdvance(QStringLiteral("trawler-practice")));
    ListViewAddCol(list_, QStringLiteral("Size"), COL_SIZE,
                   metrics.horizontalAdvance(QStringLiteral("0000.00 MiB ")));
    ListViewAddCol(list_, QStringLiteral("Handle"), COL_HANDLE,
                   metrics.horizontalAdvance(QStringLiteral("Handle  ")));
    ListViewAddCol(list_, QStringLiteral("Full Path"), COL_PATH, 200);
    // Names and paths share the room a wider window brings.
    list_->horizontalHeader()->setSectionResizeMode(COL_NAME, QHeaderView::Stretch);
    list_->horizontalHeader()->setSectionResizeMode(COL_PATH, QHeaderView::Stretch);
    list_->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    list_->setMinimumSize(160, 80);
    // Only the left button picks: a right click must not hook again.
    list_->viewport()->installEventFilter(this);
    connect(list_, &QTableWidget::pressed, this, [this](const QModelIndex& index) {
        if (press_ == Qt::LeftButton && index.row() >= 0) {
            // The handle column holds a decimal number, read back as the process to hook.
            emit processPicked(
                static_cast<std::uint32_t>(ListViewGetDec(list_, index.row(), COL_HANDLE)));
        }
    });
}

void ProcessPicker::addUnderList(QWidget* widget, int stretch) {
    // Inserts the widget above the status line, so the line stays last.
    column_->insertWidget(column_->indexOf(line_), widget, stretch);
}

bool ProcessPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
        press_ = static_cast<QMouseEvent*>(event)->button();
    }
    return QWidget::eventFilter(watched, event);
}

void ProcessPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A shown picker relists every kRelistMs; a hidden one stops.
    relist_.start();
}

void ProcessPicker::hideEvent(QHideEvent* event) {
    relist_.stop();
    QWidget::hideEvent(event);
}

int ProcessPicker::ListProcesses() {
    // Remembers the selected row's handle text and the scroll position, since setRowCount(0) drops
    // both.
    const int selected = list_->currentRow();
    const QString selectedPid = selected >= 0 && list_->item(selected, COL_HANDLE) != nullptr
                                    ? list_->item(selected, COL_HANDLE)->text()
                                    : QString();
    const int scrolled = list_->verticalScrollBar()->value();
    list_->setRowCount(0);
    std::vector<ProcessRow> rows = ProcessRows(hook_.memory());
    // Moves the rows of preset processes to the top before listing.
    PresetProcessesFirst(rows, presets_);
    QFont bold = list_->font();
    bold.setBold(true);
    for (const ProcessRow& row : rows) {
        const int at = ListViewAddRow(
            list_, {Text(row.Name), Text(row.Size), Text(row.Handle), Text(row.FullPath)});
        // The listing kind goes in the name cell's UserRole, where RowListing reads it back.
        list_->item(at, COL_NAME)->setData(Qt::UserRole, static_cast<int>(row.Listing));
        list_->item(at, COL_SIZE)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!row.Preset.empty()) {
            for (int column = 0; column < list_->columnCount(); ++column) {
                if (QTableWidgetItem* item = list_->item(at, column)) {
                    item->setFont(bold);
                    item->setToolTip(QStringLiteral("Preset \"%1\"").arg(Text(row.Preset)));
                }
            }
        }
        // Matched by handle text, so the same process stays selected after a rebuild even if its
        // row moved.
        if (!selectedPid.isEmpty() && Text(row.Handle) == selectedPid) {
            list_->setCurrentCell(at, COL_NAME);
        }
        // Rows that are not Readable are drawn in the disabled text colour, yet stay listed and
        // can still be picked.
        if (row.Listing != ProcessListing::Readable) {
            for (int column = 0; column < list_->columnCount(); ++column) {
                if (QTableWidgetItem* item = list_->item(at, column)) {
                    item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
                }
            }
        }
    }
    // New rows are all visible, so the filter runs again before the scroll position is restored.
    FilterProcesses();
    list_->verticalScrollBar()->setValue(scrolled);
    // Returns 1 when no process was listed, 0 otherwise.
    return rows.empty() ? 1 : 0;
}

ProcessListing ProcessPicker::RowListing(int row) const {
    const QTableWidgetItem* item = list_->item(row, COL_NAME);
    // A row with no name cell counts as NoExecutable, so it shows only under Show all.
    return item != nullptr ? static_cast<ProcessListing>(item->data(Qt::UserRole).toInt())
                           : ProcessListing::NoExecutable;
}

void ProcessPicker::FilterProcesses() {
    const QString wanted = filter_->text().trimmed();
    for (int row = 0; row < list_->rowCount(); ++row) {
        // Rows without an executable need Show all; the text must then appear in the name, handle
        // or path, ignoring case, and an empty filter keeps every row that passed.
        bool shown = showAll_->isChecked() || RowListing(row) != ProcessListing::NoExecutable;
        if (shown && !wanted.isEmpty()) {
            shown = false;
            for (int column : {COL_NAME, COL_HANDLE, COL_PATH}) {
                const QTableWidgetItem* item = list_->item(row, column);
                shown = shown ||
                        (item != nullptr && item->text().contains(wanted, Qt::CaseInsensitive));
            }
        }
        list_->setRowHidden(row, !shown);
    }
}

std::vector<std::uint32_t> ProcessPicker::MatchingProcesses(const std::string& name) const {
    std::vector<std::uint32_t> found;
    for (int row = 0; row < list_->rowCount(); ++row) {
        if (RowListing(row) != ProcessListing::NoExecutable &&
            StringCompareCI(ListViewGetText(list_, row, COL_NAME).substr(0, 499), name) == 0) {
            found.push_back(static_cast<std::uint32_t>(ListViewGetDec(list_, row, COL_HANDLE)));
        }
    }
    return found;
}

std::uint32_t ProcessPicker::SearchProcList(const std::string& name) const {
    const std::vector<std::uint32_t> found = MatchingProcesses(name);
    // Gives 0 when no listed process has that name; otherwise the first in list order, where
    // preset processes come first.
    return found.empty() ? 0 : found.front();
}

void ProcessPicker::setAutoFind(int ms) {
    // Any pending poll is cancelled; an ms of 0 or below leaves polling off.
    autoFind_.stop();
    interval_ = ms;
    if (ms > 0) {
        autoFind_.start(ms);
    }
}

void ProcessPicker::onAutoFind() {
    // Once a process is hooked no poll runs and the timer is not rearmed, so polling ends until
    // setAutoFind starts it again.
    if (hook_.HookedProcess.hProcess != 0) {
        return;
    }
    ListProcesses();
    emit autoFindPolled();
    // Rearmed only if the poll's listeners did not hook a process; with a 500 ms interval, the
    // next poll comes 500 ms after this one ends.
    if (hook_.HookedProcess.hProcess == 0 && interval_ > 0) {
        autoFind_.start(interval_);
    }
}
