/*
 * Keeps the Results list's live column current. A timer started here re-reads its interval from
 * the Activation Speed setting on every tick and refreshes only while the list is visible. Refresh
 * reads the shown page's addresses from the hooked RAM and writes each value, or "?", into one
 * column.
 */
#include "gui/results/now_column.h"

#include <QTableWidget>
#include <algorithm>

#include "core/hook/ram_access.h"
#include "core/results/now_values.h"
#include "gui/app_state.h"

NowColumn::NowColumn(AppState& state, const ResultsList& results,
                     const std::vector<ResultsList::Row>& page, QTableWidget* list)
    : state_(state), results_(results), page_(page), list_(list) {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { onTimer(); });
    timer_.start(100);
}

void NowColumn::onTimer() {
    // An Activation Speed of Off (0) or 10ms still polls every 50ms, so this reading neither stops
    // nor runs faster than that.
    timer_.setInterval(static_cast<int>(std::max<std::uint32_t>(50, state_.Settings.ResWriteRate)));
    if (list_->isVisible()) {
        Refresh();
    }
}

void NowColumn::Refresh() {
    // The Now column's logical index is one past the last step column (Address is 0), wherever it
    // is drawn.
    const int column = static_cast<int>(results_.StepNumbers().size()) + 1;
    if (page_.empty() || column >= list_->columnCount() || !state_.Ram) {
        return;
    }
    const bool byAddress = ReadsWholeProcess(state_.Settings.CurrPreset);
    const std::uint32_t size = results_.ValueSize();
    const std::vector<std::optional<std::uint64_t>> now =
        ReadNowValues(*state_.Ram, page_, byAddress, size, results_.ByteOrder());
    const std::uint32_t view = state_.Settings.ResViewMenuId;
    for (int r = 0; r < static_cast<int>(now.size()) && r < list_->rowCount(); ++r) {
        const std::optional<std::uint64_t>& v = now[static_cast<std::size_t>(r)];
        const QString text =
            v ? QString::fromStdString(FormatResValue(view, size, *v)) : QStringLiteral("?");
        if (QTableWidgetItem* item = list_->item(r, column)) {
            item->setText(text);
        } else {
            list_->setItem(r, column, new QTableWidgetItem(text));
        }
    }
}
