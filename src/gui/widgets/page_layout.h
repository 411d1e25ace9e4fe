#pragma once

#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QString>
#include <QWidget>
#include <initializer_list>

// Small pieces the pages build their layouts from.

// A row of widgets (nullptr: a stretch) without margins of its own.
inline QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) {
        if (w != nullptr) {
            row->addWidget(w);
        } else {
            row->addStretch(1);
        }
    }
    return row;
}

// Makes a box at least wide enough to show sample in its own font, plus its frame and margins.
inline void FitText(QWidget* box, const QString& sample) {
    const int text = QFontMetrics(box->font()).horizontalAdvance(sample);
    box->setMinimumWidth(std::max(box->minimumWidth(), text + 16));
}

// A form of label/field rows; a field spanning the row when it is alone.
class FormGrid {
  public:
    explicit FormGrid(QGridLayout* grid) : grid_(grid) { grid_->setColumnStretch(1, 1); }
    void add(QWidget* label, QWidget* field) {
        grid_->addWidget(label, row_, 0);
        grid_->addWidget(field, row_++, 1);
    }
    void add(QWidget* label, QLayout* fields) {
        grid_->addWidget(label, row_, 0);
        grid_->addLayout(fields, row_++, 1);
    }
    void span(QLayout* fields) { grid_->addLayout(fields, row_++, 0, 1, 2); }
    void span(QWidget* field) { grid_->addWidget(field, row_++, 0, 1, 2); }
    int row() const { return row_; }

  private:
    QGridLayout* grid_;
    int row_ = 0;
};
