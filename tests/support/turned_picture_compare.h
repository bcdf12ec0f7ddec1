#pragma once
// A turned picture as a surface shows it, all of it, against the same
// picture stretched to the size shown and turned by Qt with a smooth
// transform: how many of the pixels inside its outline differ, and whether
// every black line of it is there along its length.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QSize>
#include <QSizeF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace zendrel::test {

// A long strip: a gradient from green to orange along it, black along its
// top and bottom `rule` rows, with a black tick `tick` pixels wide every
// `every`.
inline QImage GradientStrip(int width, int height, int rule = 4, int every = 1000, int tick = 8) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        const double t = double(x) / std::max(1, width - 1);
        const QRgb shade = qRgb(int(40 + 200 * t), int(170 - 40 * t), int(60 - 40 * t));
        const bool ticked = x % every < tick;
        for (int y = 0; y < height; ++y) {
            const bool black = ticked || y < rule || y >= height - rule;
            image.setPixel(x, y, black ? qRgb(0, 0, 0) : shade);
        }
    }
    return image;
}

// A small picture with sharp detail: letters and a sun with rays on a
// sky, above a field.
inline QImage SunAndLetters(int width = 200, int height = 150) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(120, 180, 240));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(0, height * 2 / 3, width, height - height * 2 / 3, QColor(60, 150, 50));
    const QPointF sun(width * 0.75, height * 0.3);
    painter.setPen(QPen(QColor(250, 200, 0), 3));
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        painter.drawLine(sun + QPointF(std::cos(a), std::sin(a)) * 22,
                         sun + QPointF(std::cos(a), std::sin(a)) * 34);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 220, 0));
    painter.drawEllipse(sun, 18, 18);
    QFont font("Liberation Sans");
    font.setPixelSize(height / 6);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 60));
    painter.drawText(QRectF(4, height * 0.55, width - 8, height / 5.0), Qt::AlignLeft | Qt::AlignVCenter,
                     "Zendrel 42");
    painter.drawText(QRectF(4, height * 0.02, width / 2.0, height / 5.0), Qt::AlignLeft | Qt::AlignVCenter,
                     "AaBb");
    return image;
}

// How a picture of `picture` pixels covers a frame's turned outline, the
// quad (first corner, then round) it shows in: its top-left corner on the
// quad's first, its top and left sides along the quad's and a pixel past
// them, as an unturned picture covers its rectangle's last pixels too.
inline QTransform OntoQuad(const QSizeF& picture, const QPolygonF& quad) {
    const auto side = [&](const QPointF& to, double pixels) {
        const QPointF edge = to - quad[0];
        const double length = std::hypot(edge.x(), edge.y());
        return edge * ((length + 1) / length / pixels);
    };
    const QPointF along = side(quad[1], picture.width());
    const QPointF down = side(quad[3], picture.height());
    return QTransform(along.x(), along.y(), down.x(), down.y(), quad[0].x(), quad[0].y());
}

// The quad of a frame turned by `degrees` (the right end up) about its
// top-left corner at `corner`, its sides `size` long.
inline QPolygonF TurnedQuad(const QPointF& corner, const QSizeF& size, double degrees) {
    QTransform t;
    t.translate(corner.x(), corner.y());
    t.rotate(-degrees);
    return t.map(QPolygonF(QRectF(QPointF(0, 0), size))).mid(0, 4);
}

// The outline the picture so laid covers.
inline QPolygonF CoveredOutline(const QPolygonF& quad) {
    const QTransform onto = OntoQuad(QSizeF(1, 1), quad);
    return onto.map(QPolygonF(QRectF(0, 0, 1, 1))).mid(0, 4);
}

// The picture stretched to the size it shows in the quad with a smooth
// transform, then laid on it turned with a smooth transform, on a surface
// of `canvas` pixels of `background`.
inline QImage SmoothlyOnto(const QImage& picture, const QSize& canvas, const QPolygonF& quad,
                           QRgb background) {
    const QPolygonF covered = CoveredOutline(quad);
    const QSize stretched(std::max(1, int(std::lround(QLineF(covered[0], covered[1]).length()))),
                          std::max(1, int(std::lround(QLineF(covered[0], covered[3]).length()))));
    const QImage scaled = picture.scaled(stretched, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage whole(canvas, QImage::Format_RGB32);
    whole.fill(background);
    QPainter painter(&whole);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(OntoQuad(QSizeF(stretched), quad));
    painter.drawImage(0, 0, scaled);
    return whole;
}

// Whether the pixel's centre lies inside the outline, `margin` pixels
// clear of its edges.
inline bool Inside(const QPolygonF& outline, int x, int y, double margin) {
    const QPointF c(x + 0.5, y + 0.5);
    for (const QPointF d :
         {QPointF(0, 0), QPointF(margin, 0), QPointF(-margin, 0), QPointF(0, margin), QPointF(0, -margin)})
        if (!outline.containsPoint(c + d, Qt::OddEvenFill))
            return false;
    return true;
}

struct PictureDifference {
    int compared = 0;
    int differing = 0;
    double share() const { return compared ? double(differing) / compared : 1.0; }
};

// The pixels inside the outline, two pixels clear of its edges (where
// the outline's own rounding decides), within `area` of both images, and
// how many of them differ from the reference by more than `tolerance` in
// a colour.
inline PictureDifference CompareInside(const QImage& shown, const QImage& reference, const QPolygonF& outline,
                                       const QRect& area, int tolerance = 48) {
    PictureDifference d;
    const QRect within = area.intersected(shown.rect()).intersected(reference.rect());
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            if (!Inside(outline, x, y, 2))
                continue;
            ++d.compared;
            const QRgb a = shown.pixel(x, y), b = reference.pixel(x, y);
            d.differing += std::abs(qRed(a) - qRed(b)) > tolerance ||
                           std::abs(qGreen(a) - qGreen(b)) > tolerance ||
                           std::abs(qBlue(a) - qBlue(b)) > tolerance;
        }
    return d;
}

inline std::string Describe(const PictureDifference& d) {
    return std::to_string(d.differing) + " of " + std::to_string(d.compared) + " pixels differ";
}

// Black, or nearly.
inline bool Dark(QRgb pixel) { return qGray(pixel) < 80; }

// The columns of `area` in which a run of the reference's dark pixels
// inside the outline, a pixel clear of its edges (where the outline's own
// rounding decides), has not as many dark pixels of the shown within a
// pixel of it as it has but one, or three: the strip's black lines across
// the column, its ticks along it. Empty when there are none, or at most one column in a
// hundred of those that have one. Fails too when the reference has a dark
// run in too few columns for the check to tell.
inline std::string MissingLines(const QImage& shown, const QImage& reference, const QPolygonF& outline,
                                const QRect& area) {
    const QRect within = area.intersected(shown.rect()).intersected(reference.rect());
    const auto dark = [&](int x, int y) { return Inside(outline, x, y, 1) && Dark(reference.pixel(x, y)); };
    int missing = 0, columns = 0, withRuns = 0, firstMissing = -1;
    for (int x = within.left(); x <= within.right(); ++x) {
        ++columns;
        bool runs = false, lost = false;
        for (int y = within.top(); y <= within.bottom(); ++y) {
            if (!dark(x, y))
                continue;
            int end = y;
            while (end + 1 <= within.bottom() && dark(x, end + 1))
                ++end;
            runs = true;
            int found = 0;
            for (int v = std::max(within.top(), y - 1); v <= std::min(within.bottom(), end + 1); ++v)
                found += Dark(shown.pixel(x, v));
            lost = lost || found < std::clamp(end - y, 1, 3);
            y = end;
        }
        withRuns += runs;
        if (lost && firstMissing < 0)
            firstMissing = x;
        missing += lost;
    }
    if (withRuns < 50)
        return "the reference has dark lines in only " + std::to_string(withRuns) + " of " +
               std::to_string(columns) + " columns";
    if (missing * 100 <= withRuns)
        return "";
    return "a black line is missing in " + std::to_string(missing) + " of " + std::to_string(withRuns) +
           " columns, the first at " + std::to_string(firstMissing);
}

}  // namespace zendrel::test
