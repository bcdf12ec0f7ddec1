#pragma once
// Where a picture has ink, on a coarse grid: two drawings of one thing at
// different scales agree cell for cell when the same text lies in the
// same places, whatever the finer shapes of its letters.
#include <QImage>
#include <QRect>
#include <algorithm>
#include <vector>

namespace zendrel::test {

// For each cell of cell x cell pixels of the area, row by row, whether a
// pixel in it is darker than mid grey; pixels off the image are paper.
inline std::vector<bool> InkCells(const QImage& image, const QRect& area, int cell) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area & rgb.rect();
    std::vector<bool> cells;
    for (int top = area.top(); top + cell <= area.bottom() + 1; top += cell)
        for (int left = area.left(); left + cell <= area.right() + 1; left += cell) {
            bool ink = false;
            for (int y = std::max(top, inside.top()); y < std::min(top + cell, inside.bottom() + 1) && !ink;
                 ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                for (int x = std::max(left, inside.left());
                     x < std::min(left + cell, inside.right() + 1) && !ink; ++x)
                    ink = qGray(line[x]) < 128;
            }
            cells.push_back(ink);
        }
    return cells;
}

// The cells inked in both over the cells inked in either: 1 for the same
// places, near 0 for text in other places; 1 when neither has ink.
inline double InkAgreement(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either == 0 ? 1.0 : double(both) / either;
}

inline int InkedCount(const std::vector<bool>& cells) {
    int n = 0;
    for (bool c : cells)
        n += c;
    return n;
}

}  // namespace zendrel::test
