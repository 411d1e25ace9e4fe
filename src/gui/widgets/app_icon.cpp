/*
 * Builds one icon from every PNG in the :/icons resource folder, each file one size.
 */
#include "gui/widgets/app_icon.h"

#include <QDir>

QIcon AppIcon() {
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"), QStringLiteral("*.png"));
    for (const QString& name : sizes.entryList()) {
        icon.addFile(sizes.filePath(name));
    }
    return icon;
}
