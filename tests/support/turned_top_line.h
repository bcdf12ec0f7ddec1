#pragma once
// The top line of a long thin turned picture as a surface shows it. The
// picture stretched and turned whole has it straight, climbing a pixel at
// a time; a turned picture made small and stretched up climbs in steps as
// high as a stretched pixel, leaving wedges beside its outline or its black
// rows broken where the outline trims the steps.
#include "support/turned_picture_compare.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace zendrel::test {

// A long thin picture: a blue gradient along it between a black top row
// and a black bottom row, with a black tick two pixels wide every 80.
inline QImage RuledStrip(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int shade = 100 * x / width;
            const bool black = y == 0 || y == height - 1 || x % 80 < 2;
            image.setPixel(x, y, black ? qRgb(0, 0, 0) : qRgb(40, 90 + shade / 2, 230 - shade / 2));
        }
    return image;
}

// A pixel of the strip, dark or blue: not the grey of a label, the white
// of a frame's fill or of the paper, nor much of a blend of them.
inline bool OfTheStrip(QRgb pixel) { return qGray(pixel) < 80 || qBlue(pixel) - qRed(pixel) > 70; }

// The row of the first pixel of the strip in the column at or below
// `from`; -1 when it has none.
inline int FirstStripRow(const QImage& image, int x, int from) {
    for (int y = std::max(0, from); y < image.height(); ++y)
        if (OfTheStrip(image.pixel(x, y)))
            return y;
    return -1;
}

// How many of the column's two pixels from the row are dark.
inline int DarkOfTwo(const QImage& image, int x, int row) {
    int n = 0;
    for (int y = row; y < std::min(row + 2, image.height()); ++y)
        n += Dark(image.pixel(x, y));
    return n;
}

// What is wrong with the strip's top line as shown, column by column from
// left to right, against the one of the strip stretched and turned whole:
// empty when it climbs a pixel at a time, lies within two pixels of the
// whole's and, where the whole's black top row is two pixels deep, is
// black in one of its first two (the outline may trim a thinner one in a
// column in a hundred). Each column is searched from 8 pixels above the
// whole's. The pieces of a picture made small and stretched up climb in
// steps as high as a stretched pixel, or break the black row where the
// outline trims them.
inline std::string TopLineFaults(const QImage& shown, const QImage& whole, int left, int right) {
    int largestStep = 0, farthest = 0, previous = -1, broken = 0;
    for (int x = left; x <= right; ++x) {
        const int expected = FirstStripRow(whole, x, 0);
        if (expected < 0)
            return "the whole has no top line at column " + std::to_string(x);
        const int row = FirstStripRow(shown, x, expected - 8);
        if (row < 0)
            return "no top line at column " + std::to_string(x);
        if (previous >= 0)
            largestStep = std::max(largestStep, std::abs(row - previous));
        farthest = std::max(farthest, std::abs(row - expected));
        if (DarkOfTwo(whole, x, expected) == 2 && DarkOfTwo(shown, x, row) == 0)
            ++broken;
        previous = row;
    }
    if (largestStep <= 1 && farthest <= 2 && broken * 100 <= right - left + 1)
        return "";
    return "steps of up to " + std::to_string(largestStep) + " px, up to " + std::to_string(farthest) +
           " px off the whole's, its black row broken in " + std::to_string(broken) + " of " +
           std::to_string(right - left + 1) + " columns";
}

}  // namespace zendrel::test
