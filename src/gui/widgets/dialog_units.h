#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QWidget>

// Dialog units of a font, for the first size of the window and the spacing of its pages: a
// horizontal unit is a quarter of the average character width, a vertical unit an eighth of its
// height.
class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);
    int x(int units) const;
    int y(int units) const;
    QSize size(int width, int height) const { return {x(width), y(height)}; }
    QRect rect(int left, int top, int width, int height) const {
        return {x(left), y(top), x(width), y(height)};
    }

  private:
    int baseX_;
    int baseY_;
};

// The templates' texts were sized for a narrower face than ours; a page's texts come a size
// smaller so they fit the same boxes.
inline void UseNarrowFont(QWidget* page) {
    QFont narrow = page->font();
    narrow.setPointSizeF(narrow.pointSizeF() * 0.85);
    page->setFont(narrow);
}
