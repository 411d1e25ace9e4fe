#include "gui/widgets/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <algorithm>
#include <cstdlib>

#include "core/base/fixed_text.h"

QFont FontFromInfo(const LogFontA& info) {
    const QString face = QString::fromStdString(std::string(FieldText(info.lfFaceName)));
    QFont font(face);
    const bool monospace = (info.lfPitchAndFamily & 0xF0) == 0x30 || face == "Terminal";
    if (monospace && !QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    font.setStyleHint(monospace ? QFont::Monospace : QFont::AnyStyle);
    if (info.lfHeight != 0) {
        font.setPixelSize(std::abs(info.lfHeight));
    } else if (info.lfWidth > 0) {
        // A character cell is about twice as high as it is wide.
        font.setPixelSize(std::clamp(info.lfWidth * 3 / 2, 6, 64));
    }
    // Weights below 100 are not real weights; take them as normal.
    font.setWeight(info.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(info.lfItalic != 0);
    font.setUnderline(info.lfUnderline != 0);
    font.setStrikeOut(info.lfStrikeOut != 0);
    return font;
}
