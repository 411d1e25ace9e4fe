#pragma once

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QWidget>
#include <QtTest>

// How many colours a grabbed page shows, looking at every step-th pixel of every step-th row:
// a blank page shows one or two.
inline int DistinctColours(const QImage& image, int step) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += step) {
        for (int x = 0; x < image.width(); x += step) {
            colours.insert(image.pixel(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

// A control of a page by its object name; a test without it cannot go on.
template <typename W>
W* FindControl(const QWidget* page, const char* name) {
    W* w = page->findChild<W*>(QString::fromLatin1(name));
    if (w == nullptr) {
        qFatal("no control %s", name);
    }
    return w;
}

// Picks an entry of a combo box with the arrow keys, as a user may; every step is a choice the
// page acts on. False, with a warning, when the entry is missing, the box is off, or a step was
// refused.
inline bool ChooseWithKeys(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    if (index < 0 || !box->isEnabled()) {
        qWarning("cannot choose %s in %s", qPrintable(text), qPrintable(box->objectName()));
        return false;
    }
    for (int step = 0; step <= box->count() && box->currentIndex() != index; ++step) {
        QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    return box->currentIndex() == index;
}

// Replaces a box's text by typing, as a user does.
inline void TypeInto(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// Grabs a page and saves it in the current folder to look at; a null image when it cannot.
inline QImage SaveGrab(QWidget* page, const char* fileName) {
    const QImage shot = page->grab().toImage();
    const QString file = QDir::current().filePath(QString::fromLatin1(fileName));
    if (shot.isNull() || !shot.save(file)) {
        return {};
    }
    qInfo("screenshot: %s", qPrintable(file));
    return shot;
}

// Opens the context menu of a list at a point of its viewport, as a right click does, and
// chooses an item of the menu of that name among owner's children. False, with a warning, when
// the menu did not open or has no such item.
inline bool ChooseFromContextMenu(QWidget* owner, QAbstractScrollArea* list, QPoint at,
                                  const char* menuName, const QString& item) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    auto* menu = owner->findChild<QMenu*>(QString::fromLatin1(menuName));
    if (menu == nullptr || !menu->isVisible()) {
        qWarning("menu %s did not open", menuName);
        return false;
    }
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == item) {
            chosen = action;
        }
    }
    menu->close();
    if (chosen == nullptr || !chosen->isEnabled()) {
        qWarning("no item %s in menu %s", qPrintable(item), menuName);
        return false;
    }
    chosen->trigger();
    return true;
}

// Opens the menu at index of a page's menu bar with a click, as a user does.
inline void ClickMenuBar(QMenuBar* bar, int index) {
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(bar->actions().at(index)).center());
}
