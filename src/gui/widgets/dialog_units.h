#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QWidget>

// Pages are laid out in dialog units of their font, as their templates give them: a horizontal
// unit is a quarter of the average character width, a vertical unit an eighth of its height.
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

// Puts a page's controls at their template rectangles, in dialog units of the font the page had
// when the placer was made.
class TemplatePlacer {
  public:
    explicit TemplatePlacer(QWidget* page) : page_(page), units_(page->font()) {}
    void operator()(QWidget* control, int x, int y, int width, int height) const {
        control->setParent(page_);
        control->setGeometry(units_.rect(x, y, width, height));
    }

  private:
    QWidget* page_;
    DialogUnits units_;
};

// The templates' texts were sized for a narrower face than ours; a page's texts come a size
// smaller so they fit the same boxes.
inline void UseNarrowFont(QWidget* page) {
    QFont narrow = page->font();
    narrow.setPointSizeF(narrow.pointSizeF() * 0.85);
    page->setFont(narrow);
}
