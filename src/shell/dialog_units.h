#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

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
