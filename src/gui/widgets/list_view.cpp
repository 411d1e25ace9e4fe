/*
 * Sets up QTableWidget lists as read-only reports and works with their cells as text: rows filled
 * from string lists, numbers parsed from a cell's leading characters, hit tests from global
 * positions, and columns widened to fill the view. CellEditor lays a QLineEdit over one cell's
 * visual rectangle, filters its keys and focus, and hands the text back through stored. The table
 * is never edited directly, so the page that receives stored decides whether and how the text
 * reaches the cell.
 */
#include "gui/widgets/list_view.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {

std::string CellPrefix(const QTableWidget* list, int row, int column) {
    // At most 19 characters are looked at; longer text is judged and read by its start alone.
    return ListViewGetText(list, row, column).substr(0, 19);
}

}  // namespace

void MakeReportList(QTableWidget* list) {
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With Qt's own editing off, a cell changes only through code, such as a page acting on
    // CellEditor's stored signal.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->horizontalHeader()->setStretchLastSection(false);
    list->horizontalHeader()->setHighlightSections(false);
}

int ListViewAddRow(QTableWidget* list, const QStringList& texts) {
    const int row = list->rowCount();
    list->insertRow(row);
    ListViewSetRow(list, row, 0, texts);
    return row;
}

int ListViewSetRow(QTableWidget* list, int row, int firstColumn, const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i) {
        const int column = firstColumn + i;
        // An existing item keeps its data and flags and only its text changes; a missing cell gets
        // a new item.
        if (QTableWidgetItem* item = list->item(row, column)) {
            item->setText(texts[i]);
        } else {
            list->setItem(row, column, new QTableWidgetItem(texts[i]));
        }
    }
    return 0;
}

int ListViewAddCol(QTableWidget* list, const QString& title, int index, int width) {
    list->insertColumn(index);
    list->setHorizontalHeaderItem(index, new QTableWidgetItem(title));
    list->setColumnWidth(index, width);
    // Hidden columns take no room, and FillListWidth counts their width as 0.
    list->setColumnHidden(index, width == 0);
    return 0;
}

std::string ListViewGetText(const QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item != nullptr ? item->text().toStdString() : std::string();
}

u64 ListViewGetHex(const QTableWidget* list, int row, int column) {
    const std::string text = CellPrefix(list, row, column);
    // Text that is not hex gives 0, the same as a cell that holds 0.
    return isHex(text) ? HexTextValue(text) : 0;
}

u64 ListViewGetDec(const QTableWidget* list, int row, int column) {
    const std::string text = CellPrefix(list, row, column);
    return isDec(text) ? DecTextValue(text) : 0;
}

int ListViewHitTst(const QTableWidget* list, const QPoint& globalPos, int row) {
    const QPoint local = list->viewport()->mapFromGlobal(globalPos);
    // rowAt and columnAt give -1 where no cell lies under the position.
    if (row == -1) {
        return list->rowAt(local.y());
    }
    return list->columnAt(local.x());
}

CellEditor::CellEditor(QTableWidget* list) : QObject(list), list_(list) {}

bool CellEditor::Begin(int row, int column, int maxLength) {
    if (row < 0 || column < 0 || row >= list_->rowCount() || column >= list_->columnCount()) {
        return false;
    }
    // Any open editor closes without storing before the new one opens.
    End(0);
    row_ = row;
    column_ = column;
    box_ = new QLineEdit(list_->viewport());
    // A maxLength of 0 or less keeps QLineEdit's default limit.
    if (maxLength > 0) {
        box_->setMaxLength(maxLength);
    }
    box_->setText(QString::fromStdString(ListViewGetText(list_, row, column)));
    box_->setGeometry(list_->visualRect(list_->model()->index(row, column)));
    box_->installEventFilter(this);
    box_->show();
    box_->setFocus();
    // Focus plus a full selection means the first key typed replaces the old text.
    box_->selectAll();
    return true;
}

void CellEditor::End(int store) {
    if (box_.isNull()) {
        return;
    }
    // Taken first: storing may show a message, which takes the focus and would end us again.
    QLineEdit* box = box_;
    box_.clear();
    box->removeEventFilter(this);
    box->hide();
    box->deleteLater();
    if (store != 0) {
        // deleteLater keeps box alive until control returns to the event loop, so its text can
        // still be read here.
        emit stored(row_, column_, box->text());
    }
}

bool CellEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                // Returning true consumes the key, so the list never sees Enter or Escape.
                End(key == Qt::Key_Escape ? 0 : 1);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            End(1);
        }
    }
    return QObject::eventFilter(watched, event);
}

void FillListWidth(QTableWidget* list) {
    const int columns = list->columnCount();
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        used += list->isColumnHidden(c) ? 0 : list->columnWidth(c);
    }
    // Two visible columns of 100 and 60 in a 400-pixel view: used is 160, each is 240 / 2 = 120,
    // giving 220 and 180; the remainder of the division stays unused, and a view already full
    // gives each <= 0, so nothing changes.
    const int each = columns > 0 ? (list->viewport()->width() - used) / columns : 0;
    for (int c = 0; c < columns && each > 0; ++c) {
        list->setColumnWidth(c, list->columnWidth(c) + each);
    }
}
