#pragma once
// A turned picture as a surface shows it, all of it, against the same
// picture stretched to the size shown and turned by Qt with a smooth
// transform: how many of the pixels inside its outline differ, and whether
// every black line of it is there along its length; how thick a strip's
// two black rules show along it, and what shows beside its outline.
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
#include <utility>
#include <vector>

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
// quad's first, its top and left sides along the quad's as long as they
// are.
inline QTransform OntoQuad(const QSizeF& picture, const QPolygonF& quad) {
    const auto side = [&](const QPointF& to, double pixels) { return (to - quad[0]) / pixels; };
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

// The columns in which a vertical line crosses both long sides of a
// quad (first corner, then round) turned less than 90 degrees either way,
// `margin` pixels clear of its short sides: the length of a long thin
// picture shown in it.
inline std::pair<int, int> AlongColumns(const QPolygonF& quad, int margin) {
    const double left = std::max(quad[0].x(), quad[3].x());
    const double right = std::min(quad[1].x(), quad[2].x());
    return {int(std::ceil(left)) + margin, int(std::floor(right)) - margin};
}

// The rows of a column from `reach` pixels above the outline to `reach`
// below it: first and last, or (0, -1) when the column misses it.
inline std::pair<int, int> RowsNear(const QPolygonF& outline, int x, int reach) {
    const QRectF box = outline.boundingRect();
    int first = 0, last = -1;
    for (int y = int(std::floor(box.top())) - reach; y <= int(std::ceil(box.bottom())) + reach; ++y)
        if (outline.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill)) {
            if (last < 0)
                first = y;
            last = y;
        }
    return last < 0 ? std::make_pair(0, -1) : std::make_pair(first - reach, last + reach);
}

// The two black rules of a strip crossing a column between the rows: its
// first run of dark pixels and its last, in pixels; 0 for one it lacks
// (a column with a single run has only a top rule).
struct ColumnRules {
    int top = 0;
    int bottom = 0;
};

inline ColumnRules RulesOfColumn(const QImage& image, int x, int first, int last) {
    std::vector<std::pair<int, int>> runs;
    for (int y = std::max(0, first); y <= std::min(last, image.height() - 1); ++y) {
        if (!Dark(image.pixel(x, y)))
            continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    ColumnRules rules;
    if (!runs.empty())
        rules.top = runs.front().second - runs.front().first + 1;
    if (runs.size() > 1)
        rules.bottom = runs.back().second - runs.back().first + 1;
    return rules;
}

// The rule a strip shown unturned in the outline has in most of its
// columns: the top one, which its clip leaves whole.
inline int UsualTopRule(const QImage& shown, const QPolygonF& outline) {
    const auto [first, last] = AlongColumns(outline, 2);
    std::vector<int> counts;
    for (int x = first; x <= last; ++x) {
        const auto [top, bottom] = RowsNear(outline, x, 3);
        const int rule = RulesOfColumn(shown, x, top, bottom).top;
        if (rule >= int(counts.size()))
            counts.resize(size_t(rule) + 1);
        if (rule > 0)
            ++counts[size_t(rule)];
    }
    return counts.empty() ? 0 : int(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// The columns along a strip shown turned by `degrees` in the outline
// whose top or bottom rule is not as thick across the strip as `rule`
// within a pixel: a column crosses a rule `rule` deep over rule / cos
// pixels, a pixel more or less as its edges fall. Empty when there are
// none; fails too when the outline spans too few columns to tell.
inline std::string RuleFaults(const QImage& shown, const QPolygonF& outline, double degrees, int rule) {
    const auto [first, last] = AlongColumns(outline, 3);
    if (last - first < 50)
        return "the strip spans only " + std::to_string(last - first + 1) + " columns";
    const long crossing = std::lround(rule / std::cos(degrees * M_PI / 180));
    int thin = 0, thick = 0, firstFault = -1;
    ColumnRules atFirst;
    for (int x = first; x <= last; ++x) {
        const auto [top, bottom] = RowsNear(outline, x, 3);
        const ColumnRules r = RulesOfColumn(shown, x, top, bottom);
        bool fault = false;
        for (const int run : {r.top, r.bottom}) {
            thin += run < crossing - 1;
            thick += run > crossing + 1;
            fault = fault || std::abs(run - crossing) > 1;
        }
        if (fault && firstFault < 0) {
            firstFault = x;
            atFirst = r;
        }
    }
    if (thin == 0 && thick == 0)
        return "";
    return "of " + std::to_string(last - first + 1) + " columns, " + std::to_string(thin) +
           " rules thinner and " + std::to_string(thick) + " thicker than " + std::to_string(crossing) +
           " pixels by more than one; at " + std::to_string(firstFault) + " the top rule is " +
           std::to_string(atFirst.top) + " and the bottom " + std::to_string(atFirst.bottom);
}

// The pixels beside the outline, outside it (their centres out) and no
// more than `reach` from it, within `area`, that are lighter in a colour
// than both what lies under the picture and the picture's edge by more
// than `tolerance`: a seam of something else showing between them.
// Empty when there are none; fails too when too few pixels lie there.
inline std::string SeamFaults(const QImage& shown, const QPolygonF& outline, QRgb under, QRgb edge,
                              const QRect& area, double reach = 1.5, int tolerance = 40) {
    const auto distance = [&](const QPointF& p) {
        double d = 1e9;
        for (int i = 0; i < outline.size(); ++i) {
            const QPointF a = outline[i], b = outline[(i + 1) % outline.size()];
            const QPointF ab = b - a;
            const double t =
                std::clamp(QPointF::dotProduct(p - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
            d = std::min(d, QLineF(p, a + ab * t).length());
        }
        return d;
    };
    const auto lighter = [&](QRgb p) {
        return qRed(p) > std::max(qRed(under), qRed(edge)) + tolerance ||
               qGreen(p) > std::max(qGreen(under), qGreen(edge)) + tolerance ||
               qBlue(p) > std::max(qBlue(under), qBlue(edge)) + tolerance;
    };
    const QRect within = area.intersected(shown.rect());
    const QRect near = outline.boundingRect().toAlignedRect().adjusted(-3, -3, 3, 3).intersected(within);
    int beside = 0, seam = 0;
    QPoint firstSeam(-1, -1);
    for (int y = near.top(); y <= near.bottom(); ++y)
        for (int x = near.left(); x <= near.right(); ++x) {
            const QPointF c(x + 0.5, y + 0.5);
            if (outline.containsPoint(c, Qt::OddEvenFill) || distance(c) > reach)
                continue;
            ++beside;
            if (lighter(shown.pixel(x, y))) {
                if (seam++ == 0)
                    firstSeam = QPoint(x, y);
            }
        }
    if (beside < 100)
        return "only " + std::to_string(beside) + " pixels lie beside the outline";
    if (seam == 0)
        return "";
    return std::to_string(seam) + " of the " + std::to_string(beside) +
           " pixels beside the outline are lighter than both, the first at (" +
           std::to_string(firstSeam.x()) + ", " + std::to_string(firstSeam.y()) + ")";
}

}  // namespace zendrel::test
