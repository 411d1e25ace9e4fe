#pragma once

#include <QImage>
#include <QSet>
#include <QWidget>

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
