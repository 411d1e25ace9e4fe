#include "gui/window_place.h"

#include <QSettings>

namespace {
const QString kGeometry = QStringLiteral("window/geometry");

QSettings PlaceFile(const std::string& file) {
    return {QString::fromStdString(file), QSettings::IniFormat};
}
}  // namespace

void RestoreWindowPlace(QWidget& window, const std::string& file) {
    window.restoreGeometry(PlaceFile(file).value(kGeometry).toByteArray());
}

void SaveWindowPlace(const QWidget& window, const std::string& file) {
    PlaceFile(file).setValue(kGeometry, window.saveGeometry());
}
