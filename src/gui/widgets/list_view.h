#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <string>

#include "core/base/values.h"

// List views in report mode: rows of text cells with column titles. The numbers a row stands for
// are kept as text, often in a hidden column (one added with width 0).

// Sets a table up as a report list: full-row single selection, grid lines, no row numbers, no
// editing but the in-place editor's.
void MakeReportList(QTableWidget* list);

// Appends a row whose cells take texts from column 0 on; its index.
int ListViewAddRow(QTableWidget* list, const QStringList& texts);
// Replaces texts.size() cells of row from firstColumn on; 0.
int ListViewSetRow(QTableWidget* list, int row, int firstColumn, const QStringList& texts);
// Inserts a column at index; width 0 hides it. 0.
int ListViewAddCol(QTableWidget* list, const QString& title, int index, int width);
// Widens every column alike so that together they fill the list's view when they fall short of
// it: the room of a wide window goes to the data.
void FillListWidth(QTableWidget* list);
// The cell's text, empty when the cell does not exist.
std::string ListViewGetText(const QTableWidget* list, int row, int column);
// The cell's value when its first 19 characters are all hexadecimal (decimal) digits, else 0.
u64 ListViewGetHex(const QTableWidget* list, int row, int column);
u64 ListViewGetDec(const QTableWidget* list, int row, int column);
// With row -1, the row under the global position (-1 for none); otherwise the column under it.
int ListViewHitTst(const QTableWidget* list, const QPoint& globalPos, int row);

// Edits one cell in place with a line edit laid over it. Begin and End are the page's two
// commands: End(1) stores the text through the stored signal, End(0) discards it. Enter ends
// with 1, Escape with 0, and leaving the box with 1.
class CellEditor : public QObject {
    Q_OBJECT
  public:
    explicit CellEditor(QTableWidget* list);

    // false when the cell does not exist.
    bool Begin(int row, int column, int maxLength = 0);
    void End(int store);
    bool editing() const { return !box_.isNull(); }
    QLineEdit* box() const { return box_; }

  signals:
    void stored(int row, int column, const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTableWidget* list_;
    QPointer<QLineEdit> box_;
    int row_ = -1;
    int column_ = -1;
};
