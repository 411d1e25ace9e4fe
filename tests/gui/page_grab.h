#pragma once

#include <QImage>
#include <QSet>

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
