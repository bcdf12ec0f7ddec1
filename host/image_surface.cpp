// Pixel-exact drawing on a 32-bit image: every mix mode and blit code is
// worked out per pixel, so exclusive-or drawing is exactly reversible.
#include "host/draw_surface.h"

#include "host/region.h"
#include "host/figure_cache.h"
#include "host/region_within.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Where a line's pixels are walked: a box in device pixels.
struct WalkBox {
    double left, top, right, bottom;
};

// The line's pixels within the box; the dash phase moves on over the parts
// left out, so a line that leaves and re-enters keeps its pattern.
void WalkLine(Point a, Point b, std::vector<Point>& on, std::vector<Point>* off, PenStyle style,
              int32_t& phase, const WalkBox& box);

// 0x00BBGGRR to the image's 0x00RRGGBB.

uint32_t Mix2(uint32_t table, uint32_t p, uint32_t d) {
    uint32_t r = 0;
    if (table & 1)
        r |= ~p & ~d;
    if (table & 2)
        r |= ~p & d;
    if (table & 4)
        r |= p & ~d;
    if (table & 8)
        r |= p & d;
    return r;
}

uint32_t Mix3(uint32_t table, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        if (!((table >> i) & 1))
            continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

// Dash patterns of styled one-unit pens: on, off, on, off...
const std::vector<int32_t>& DashPattern(PenStyle style) {
    static const std::vector<int32_t> dash{18, 6};
    static const std::vector<int32_t> dot{3, 3};
    static const std::vector<int32_t> dashDot{9, 6, 3, 6};
    static const std::vector<int32_t> dashDotDot{9, 3, 3, 3, 3, 3};
    static const std::vector<int32_t> none;
    switch (style) {
    case PenStyle::Dash: return dash;
    case PenStyle::Dot: return dot;
    case PenStyle::DashDot: return dashDot;
    case PenStyle::DashDotDot: return dashDotDot;
    default: return none;
    }
}

// Where a shape may paint: its clip (or the whole image) and the image's
// box. A clip reaching past the image is not cut to it as a region: the
// rectangles painted are kept within the box.
struct PaintClip {
    QRegion region;
    QRect limit;

    // The box lines are worked out in: what they put down inside it does
    // not hang on how far it reaches.
    QRect reach() const { return region.boundingRect() & limit; }
};

class ImageSurface : public DrawSurface {
public:
    explicit ImageSurface(QImage& image) : image_(image) {}

    void drawShape(const ShapeJob& job) override;
    void drawText(const TextJob& job) override;
    void blit(const BlitJob& job) override;
    void keepPainting(KeptPainting* kept, bool paint) override {
        kept_ = kept;
        painting_ = paint || !kept;
    }
    void paintKept(const KeptPainting& kept) override {
        for (const KeptPainting::Piece& piece : kept.pieces)
            fillRects(piece.rects, piece.paint, piece.mix);
    }

private:
    QRegion clipOf(const std::optional<QRegion>& clip) const {
        QRegion bounds(0, 0, image_.width(), image_.height());
        return clip ? clip->intersected(bounds) : bounds;
    }
    // Paints what of `area`, moved by `shift`, lies within the clip.
    void paint(const QRegion& area, const PaintClip& clip, const FillPaint& paint, MixMode mix,
               QPoint shift = QPoint());
    // Paints the rectangles, which lie within the image.
    void fillRects(const std::vector<QRect>& area, const FillPaint& fill, MixMode mix);

    QImage& image_;
    KeptPainting* kept_ = nullptr;
    bool painting_ = true;
};

// Where v falls in a pattern's period n (n > 0); the common periods of
// eight take no division.
inline int32_t PatternPhase(int32_t v, int32_t n) {
    if ((n & (n - 1)) == 0)
        return v & (n - 1);
    const int32_t m = v % n;
    return m < 0 ? m + n : m;
}

// Calls `paint` with the mix as a function of pen and destination; the
// common modes get a function of their own, so the per-pixel loop does
// not decode the mode again for every pixel.
template <typename Paint>
void WithMix(MixMode mix, Paint paint) {
    switch (mix) {
    case MixMode::CopyPen: paint([](uint32_t p, uint32_t) { return p; }); break;
    case MixMode::MaskPen: paint([](uint32_t p, uint32_t d) { return p & d; }); break;
    case MixMode::MergePen: paint([](uint32_t p, uint32_t d) { return p | d; }); break;
    case MixMode::NotXorPen: paint([](uint32_t p, uint32_t d) { return ~(p ^ d); }); break;
    case MixMode::XorPen: paint([](uint32_t p, uint32_t d) { return p ^ d; }); break;
    default: {
        const uint32_t table = uint32_t(int(mix) - 1) & 0xF;
        paint([table](uint32_t p, uint32_t d) { return Mix2(table, p, d); });
        break;
    }
    }
}

// The rectangles of `a`, moved by `shift`, within `clip` and `limit`,
// without building a region: both hold rows in bands, every rectangle of a
// band as high as the band and in order of x, so the bands are walked side
// by side.
void RectsWithin(const QRegion& a, QPoint shift, const QRegion& clip, const QRect& limit,
                 std::vector<QRect>& out) {
    out.clear();
    if (a.isEmpty() || clip.isEmpty())
        return;
    // Where all three meet, worked out here: the library's own meeting of
    // boxes is a call each time.
    auto meet = [](const QRect& r, const QRect& s) {
        return QRect(QPoint(std::max(r.left(), s.left()), std::max(r.top(), s.top())),
                     QPoint(std::min(r.right(), s.right()), std::min(r.bottom(), s.bottom())));
    };
    const QRect aBox = a.boundingRect().translated(shift);
    const QRect clipBox = meet(clip.boundingRect(), limit);
    const QRect box = meet(aBox, clipBox);
    if (box.isEmpty())
        return;
    const int dx = shift.x();
    const int dy = shift.y();
    if (clip.rectCount() == 1) {
        for (const QRect& r : a) {
            const QRect in = r.translated(dx, dy).intersected(clipBox);
            if (!in.isEmpty())
                out.push_back(in);
        }
        return;
    }
    // Only the bands that can meet are walked: the first of each is found
    // by halves, as a rectangle's bottom never falls from one to the next.
    const QRect* const qEnd = clip.end();
    const QRect* q =
        std::partition_point(clip.begin(), qEnd, [&](const QRect& r) { return r.bottom() < box.top(); });
    if (a.rectCount() == 1) {
        for (; q != qEnd && q->top() <= box.bottom(); ++q) {
            const QRect in = meet(*q, box);
            if (!in.isEmpty())
                out.push_back(in);
        }
        return;
    }
    const QRect* const pEnd = a.end();
    const QRect* p =
        std::partition_point(a.begin(), pEnd, [&](const QRect& r) { return r.bottom() + dy < box.top(); });
    auto bandEnd = [](const QRect* r, const QRect* end) {
        const QRect* next = r;
        while (next != end && next->top() == r->top())
            ++next;
        return next;
    };
    const QRect* pNext = bandEnd(p, pEnd);
    const QRect* qNext = bandEnd(q, qEnd);
    while (p != pEnd && q != qEnd) {
        const int pTop = p->top() + dy;
        const int pBottom = p->bottom() + dy;
        const int qTop = q->top();
        const int qBottom = q->bottom();
        if (pTop > box.bottom() || qTop > box.bottom())
            break;
        const int top = std::max(std::max(pTop, qTop), box.top());
        const int bottom = std::min(std::min(pBottom, qBottom), box.bottom());
        if (top <= bottom) {
            for (const QRect *i = p, *j = q; i != pNext && j != qNext;) {
                const int left = std::max(std::max(i->left() + dx, j->left()), box.left());
                const int right = std::min(std::min(i->right() + dx, j->right()), box.right());
                if (left <= right)
                    out.emplace_back(QPoint(left, top), QPoint(right, bottom));
                if (i->right() + dx < j->right())
                    ++i;
                else
                    ++j;
            }
        }
        if (pBottom <= qBottom) {
            p = pNext;
            pNext = bandEnd(p, pEnd);
        }
        if (qBottom <= pBottom) {
            q = qNext;
            qNext = bandEnd(q, qEnd);
        }
    }
}

void ImageSurface::paint(const QRegion& within, const PaintClip& clip, const FillPaint& fill, MixMode mix,
                         QPoint shift) {
    thread_local std::vector<QRect> area;
    RectsWithin(within, shift, clip.region, clip.limit, area);
    if (area.empty())
        return;
    if (kept_)
        kept_->pieces.push_back(KeptPainting::Piece{area, fill, mix});
    if (painting_)
        fillRects(area, fill, mix);
}

void ImageSurface::fillRects(const std::vector<QRect>& area, const FillPaint& fill, MixMode mix) {
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    const uint32_t solid = ColorRgb(fill.color);
    const uint32_t fore = ColorRgb(fill.fore);
    const uint32_t back = ColorRgb(fill.back);
    if (!fill.pattern && mix == MixMode::CopyPen) {
        for (const QRect& r : area)
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(bits + y * stride);
                std::fill(row + r.left(), row + r.right() + 1, solid | 0xFF000000u);
            }
        return;
    }
    if (fill.pattern && mix == MixMode::CopyPen && !fill.backTransparent && fill.bits->width > 0 &&
        fill.bits->height > 0) {
        // Every pixel is copied: the row is the pattern's row repeated, laid
        // down a period at a time from a row of two periods. Each row of
        // colours is made once for all the rectangles: outlines paint many
        // rows only a pixel or two wide.
        const PatternBits& pattern = *fill.bits;
        const auto width = size_t(pattern.width);
        thread_local std::vector<uint32_t> twice;
        thread_local std::vector<uint8_t> made;
        twice.resize(2 * width * size_t(pattern.height));
        made.assign(size_t(pattern.height), 0);
        for (const QRect& r : area) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(bits + y * stride);
                const int32_t py = PatternPhase(y - fill.origin.y, pattern.height);
                uint32_t* colours = twice.data() + size_t(py) * 2 * width;
                if (!made[size_t(py)]) {
                    const uint8_t* patternRow = pattern.fore.data() + size_t(py) * width;
                    for (size_t i = 0; i < width; ++i)
                        colours[i] = colours[i + width] = (patternRow[i] != 0 ? fore : back) | 0xFF000000u;
                    made[size_t(py)] = 1;
                }
                const int32_t px = PatternPhase(r.left() - fill.origin.x, pattern.width);
                uint32_t* out = row + r.left();
                size_t left = size_t(r.width());
                // Outlines are mostly runs of a pixel or two: a call to copy
                // costs more than they do.
                if (left <= 2) {
                    out[0] = colours[px];
                    if (left == 2)
                        out[1] = colours[px + 1];
                    continue;
                }
                while (left > 0) {
                    const size_t n = std::min(left, width);
                    std::copy_n(colours + px, n, out);
                    out += n;
                    left -= n;
                }
            }
        }
        return;
    }
    // A pattern's row as colours, worked out once per row of a rectangle;
    // -1 marks a background pixel left alone.
    std::vector<int64_t> colours;
    WithMix(mix, [&](auto op) {
        for (const QRect& r : area) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(bits + y * stride);
                if (!fill.pattern) {
                    for (int x = r.left(); x <= r.right(); ++x)
                        row[x] = (op(solid, row[x]) & 0xFFFFFF) | 0xFF000000u;
                    continue;
                }
                const PatternBits& pattern = *fill.bits;
                if (pattern.width <= 0 || pattern.height <= 0) {
                    if (fill.backTransparent)
                        continue;
                    for (int x = r.left(); x <= r.right(); ++x)
                        row[x] = (op(back, row[x]) & 0xFFFFFF) | 0xFF000000u;
                    continue;
                }
                int32_t py = (y - fill.origin.y) % pattern.height;
                if (py < 0)
                    py += pattern.height;
                const uint8_t* patternRow = pattern.fore.data() + size_t(py) * size_t(pattern.width);
                colours.resize(size_t(pattern.width));
                for (int32_t i = 0; i < pattern.width; ++i)
                    colours[size_t(i)] = patternRow[i] != 0     ? int64_t(fore)
                                         : fill.backTransparent ? -1
                                                                : int64_t(back);
                int32_t px = (r.left() - fill.origin.x) % pattern.width;
                if (px < 0)
                    px += pattern.width;
                for (int x = r.left(); x <= r.right(); ++x, px = px + 1 == pattern.width ? 0 : px + 1) {
                    const int64_t p = colours[size_t(px)];
                    if (p >= 0)
                        row[x] = (op(uint32_t(p), row[x]) & 0xFFFFFF) | 0xFF000000u;
                }
            }
        }
    });
}

// The pixels a one-unit pen puts down (on) and the gaps of its dashes
// (off). Only what the surface shows within its clip, `reach`, is walked;
// as the pixels follow from the points, the style and the reach alone,
// they are remembered by them.
void ThinLinePixels(const ShapeJob& job, const QRect& reach, QRegion* on, QRegion* off) {
    FigureKey pixelsKey(FigureKind::kLinePixels, {int32_t(job.penPaint.style), reach.left(), reach.top(),
                                                  reach.right(), reach.bottom()});
    size_t numbers = 5;
    for (const auto& line : job.lines)
        numbers += 2 + 2 * line.size();
    pixelsKey.reserve(numbers);
    for (size_t i = 0; i < job.lines.size(); ++i) {
        pixelsKey.add({int32_t(job.lines[i].size()), i < job.closed.size() && job.closed[i] ? 1 : 0});
        for (const Point& p : job.lines[i])
            pixelsKey.add({p.x, p.y});
    }
    FigureKey gapsKey = pixelsKey.as(FigureKind::kLineGaps);
    FigureCache& cache = FigureCache::local();
    const Region* knownOn = cache.find(pixelsKey);
    const Region* knownOff = knownOn ? cache.find(gapsKey) : nullptr;
    if (knownOn && knownOff) {
        *on = knownOn->pixels();
        *off = knownOff->pixels();
        return;
    }
    const WalkBox box{reach.left() - 2.0, reach.top() - 2.0, reach.right() + 3.0, reach.bottom() + 3.0};
    std::vector<Point> onPixels;
    std::vector<Point> offPixels;
    int32_t phase = 0;
    for (size_t i = 0; i < job.lines.size(); ++i) {
        const auto& line = job.lines[i];
        if (line.size() < 2)
            continue;
        for (size_t k = 0; k + 1 < line.size(); ++k)
            WalkLine(line[k], line[k + 1], onPixels, &offPixels, job.penPaint.style, phase, box);
        if (i < job.closed.size() && job.closed[i] && !(line.back() == line.front()))
            WalkLine(line.back(), line.front(), onPixels, &offPixels, job.penPaint.style, phase, box);
    }
    *on = PixelsToRegion(std::move(onPixels));
    *off = PixelsToRegion(std::move(offPixels)).subtracted(*on);
    cache.store(std::move(pixelsKey), Region::fromPixels(*on));
    cache.store(std::move(gapsKey), Region::fromPixels(*off));
}

void ImageSurface::drawShape(const ShapeJob& job) {
    const QRect bounds(0, 0, image_.width(), image_.height());
    const PaintClip clip{job.clip ? *job.clip : QRegion(bounds), bounds};
    QRegion penOn;
    QRegion penOff;
    if (job.pen) {
        if (job.penPaint.width <= 1) {
            ThinLinePixels(job, clip.reach(), &penOn, &penOff);
        } else {
            // A wide line puts width / 2 units above (left of) its points and
            // the rest below (right): an odd width is centred on the pixels
            // it passes through, an even one on the grid line above them.
            const double shift = job.penPaint.width % 2 != 0 ? 0.5 : 0.0;
            QPainterPath centre;
            for (size_t i = 0; i < job.lines.size(); ++i) {
                const auto& line = job.lines[i];
                if (line.empty())
                    continue;
                centre.moveTo(line[0].x + shift, line[0].y + shift);
                for (size_t k = 1; k < line.size(); ++k)
                    centre.lineTo(line[k].x + shift, line[k].y + shift);
                if (i < job.closed.size() && job.closed[i])
                    centre.closeSubpath();
            }
            QPainterPathStroker stroker;
            stroker.setWidth(job.penPaint.width);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            QPainterPath outline = stroker.createStroke(centre);
            std::vector<std::vector<Point>> figures;
            for (const QPolygonF& poly : outline.toSubpathPolygons()) {
                std::vector<Point> figure;
                for (const QPointF& p : poly)
                    figure.push_back(Point{int32_t(std::lround(p.x())), int32_t(std::lround(p.y()))});
                figures.push_back(std::move(figure));
            }
            const QRect reach = clip.reach();
            const Rect box{reach.left(), reach.top(), reach.left() + reach.width(),
                           reach.top() + reach.height()};
            penOn = PolygonPixelsWithin(figures, FillMode::Winding, box);
        }
    }
    if (job.fill) {
        if (job.pen)
            paint(job.fillPixels.translated(job.fillShift).subtracted(penOn).subtracted(penOff), clip,
                  job.fillPaint, job.mix);
        else
            paint(job.fillPixels, clip, job.fillPaint, job.mix, job.fillShift);
    }
    if (job.pen) {
        FillPaint pen;
        pen.color = job.penPaint.color;
        paint(penOn, clip, pen, job.mix);
        if (job.penPaint.gapColor) {
            FillPaint gap;
            gap.color = *job.penPaint.gapColor;
            paint(penOff, clip, gap, job.mix);
        }
    }
}

void ImageSurface::drawText(const TextJob& job) {
    if (kept_)
        kept_->whole = false;
    if (job.glyphs.empty() || !job.font.isValid() || !painting_)
        return;
    const QRegion clip = clipOf(job.clip);
    if (clip.isEmpty())
        return;
    QPainter painter(&image_);
    painter.setClipRegion(clip);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(job.originX, job.originY);
    painter.rotate(-job.angle);
    painter.scale(job.scaleX, 1.0);
    QGlyphRun run;
    run.setRawFont(job.font);
    run.setGlyphIndexes(QList<quint32>(job.glyphs.begin(), job.glyphs.end()));
    QList<QPointF> positions;
    for (double x : job.x)
        positions.push_back(QPointF(x / job.scaleX, 0));
    run.setPositions(positions);
    run.setUnderline(job.underline);
    run.setStrikeOut(job.strikeOut);
    const uint32_t rgb = ColorRgb(job.color);
    painter.setPen(QColor::fromRgb(rgb));
    if (job.smooth) {
        painter.drawGlyphRun(QPointF(0, 0), run);
        return;
    }
    // Glyph runs are always smoothed on images; outlines filled without
    // smoothing give hard edges.
    QPainterPath outlines;
    for (size_t i = 0; i < job.glyphs.size(); ++i)
        outlines.addPath(job.font.pathForGlyph(job.glyphs[i]).translated(positions[qsizetype(i)]));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(outlines, QColor::fromRgb(rgb));
    if (job.underline || job.strikeOut) {
        const QList<QPointF> advances = job.font.advancesForGlyphIndexes(run.glyphIndexes());
        const qreal end = positions.back().x() + advances.back().x();
        const qreal thickness = std::max<qreal>(1, job.font.lineThickness());
        const qreal start = positions.front().x();
        if (job.underline)
            painter.fillRect(QRectF(start, job.font.underlinePosition(), end - start, thickness),
                             QColor::fromRgb(rgb));
        if (job.strikeOut)
            painter.fillRect(QRectF(start, -job.font.xHeight() / 2, end - start, thickness),
                             QColor::fromRgb(rgb));
    }
}

void ImageSurface::blit(const BlitJob& job) {
    if (kept_)
        kept_->whole = false;
    if (!painting_)
        return;
    const QRegion clip =
        clipOf(job.clip).intersected(QRect(job.x, job.y, job.source.width(), job.source.height()));
    if (clip.isEmpty())
        return;
    const uint32_t table = (job.rop >> 16) & 0xFF;
    const bool copy = table == 0xCC;
    const bool usesPattern = ((table >> 4) & 0xF) != (table & 0xF);
    const uint32_t fore = ColorRgb(job.brush.pattern ? job.brush.fore : job.brush.color);
    const uint32_t back = ColorRgb(job.brush.back);
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (const QRect& r : clip) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(bits + y * stride);
            auto* src = reinterpret_cast<const uint32_t*>(job.source.constScanLine(y - job.y));
            for (int x = r.left(); x <= r.right(); ++x) {
                uint32_t s = src[x - job.x] & 0xFFFFFF;
                if (copy) {
                    row[x] = s | 0xFF000000u;
                    continue;
                }
                uint32_t p = 0;
                if (usesPattern && job.hasBrush) {
                    bool isFore = !job.brush.pattern ||
                                  job.brush.bits->isFore(x - job.brush.origin.x, y - job.brush.origin.y);
                    p = isFore ? fore : back;
                }
                row[x] = (Mix3(table, p, s, row[x]) & 0xFFFFFF) | 0xFF000000u;
            }
        }
    }
}

class NullSurface : public DrawSurface {
public:
    void drawShape(const ShapeJob&) override {}
    void drawText(const TextJob&) override {}
    void blit(const BlitJob&) override {}
};

}  // namespace

namespace {

void WalkLine(Point a, Point b, std::vector<Point>& on, std::vector<Point>* off, PenStyle style,
              int32_t& phase, const WalkBox& box) {
    const std::vector<int32_t>& pattern = DashPattern(style);
    int32_t period = 0;
    for (int32_t n : pattern)
        period += n;
    auto put = [&](int32_t x, int32_t y) {
        if (period == 0) {
            on.push_back(Point{x, y});
            return;
        }
        int32_t at = phase % period;
        bool isOn = true;
        for (size_t i = 0; i < pattern.size(); ++i) {
            if (at < pattern[i]) {
                isOn = (i % 2) == 0;
                break;
            }
            at -= pattern[i];
        }
        if (isOn)
            on.push_back(Point{x, y});
        else if (off)
            off->push_back(Point{x, y});
        ++phase;
    };
    // A line is cut only when it reaches far past the box: the cut rounds
    // its new ends, which can move its pixels inside the box as well.
    auto farOutside = [&box](Point p) {
        return double(p.x) < box.left - kUncutReach || double(p.x) > box.right + kUncutReach ||
               double(p.y) < box.top - kUncutReach || double(p.y) > box.bottom + kUncutReach;
    };
    double tail = 0;
    if (farOutside(a) || farOutside(b)) {
        const double ddx = double(b.x) - a.x;
        const double ddy = double(b.y) - a.y;
        const double steps = std::max(std::abs(ddx), std::abs(ddy));
        double t0 = 0;
        double t1 = 1;
        const double p[4] = {-ddx, ddx, -ddy, ddy};
        const double q[4] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0)
                    t1 = -1;
                continue;
            }
            double t = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        if (t0 >= t1) {
            phase += int32_t(std::fmod(steps, 1 << 30));
            return;
        }
        Point start{int32_t(std::llround(a.x + t0 * ddx)), int32_t(std::llround(a.y + t0 * ddy))};
        Point end{int32_t(std::llround(a.x + t1 * ddx)), int32_t(std::llround(a.y + t1 * ddy))};
        phase += int32_t(std::fmod(t0 * steps, 1 << 30));
        tail = (1 - t1) * steps;
        a = start;
        b = end;
    }
    int64_t dx = std::abs(int64_t(b.x) - a.x);
    int64_t dy = -std::abs(int64_t(b.y) - a.y);
    int32_t sx = a.x < b.x ? 1 : -1;
    int32_t sy = a.y < b.y ? 1 : -1;
    int64_t err = dx + dy;
    int32_t x = a.x;
    int32_t y = a.y;
    while (!(x == b.x && y == b.y)) {
        put(x, y);
        int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    phase += int32_t(std::fmod(tail, 1 << 30));
}

}  // namespace

void LinePixels(Point a, Point b, std::vector<Point>& on, std::vector<Point>* off, PenStyle style,
                int32_t& phase) {
    // A damaged document can hand over lines billions of units long: only
    // the part inside a box far larger than any image is walked.
    constexpr double kBox = double(1 << 20);
    WalkLine(a, b, on, off, style, phase, WalkBox{-kBox, -kBox, kBox, kBox});
}

QRegion PixelsToRegion(std::vector<Point> pixels) {
    if (pixels.empty())
        return {};
    // Sorted row by row through a count of each row's pixels: lines give
    // few pixels a row over many rows.
    int32_t top = pixels.front().y;
    int32_t bottom = top;
    for (const Point& p : pixels) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    std::vector<Point> sorted;
    if (int64_t(bottom) - top < int64_t(4) * int64_t(pixels.size()) + 64) {
        std::vector<uint32_t> starts(size_t(int64_t(bottom) - top + 2), 0);
        for (const Point& p : pixels)
            ++starts[size_t(p.y - top) + 1];
        for (size_t i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
        sorted.resize(pixels.size());
        std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
        for (const Point& p : pixels)
            sorted[next[size_t(p.y - top)]++] = p;
        for (size_t i = 0; i + 1 < starts.size(); ++i)
            std::sort(sorted.begin() + starts[i], sorted.begin() + starts[i + 1],
                      [](const Point& p, const Point& q) { return p.x < q.x; });
    } else {
        sorted = std::move(pixels);
        std::sort(sorted.begin(), sorted.end(),
                  [](const Point& p, const Point& q) { return p.y != q.y ? p.y < q.y : p.x < q.x; });
    }
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<QRect> rects;
    size_t i = 0;
    while (i < sorted.size()) {
        size_t j = i + 1;
        while (j < sorted.size() && sorted[j].y == sorted[i].y && sorted[j].x == sorted[j - 1].x + 1)
            ++j;
        rects.emplace_back(sorted[i].x, sorted[i].y, sorted[j - 1].x - sorted[i].x + 1, 1);
        i = j;
    }
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

bool operator==(const KeptPainting& a, const KeptPainting& b) {
    auto samePaint = [](const FillPaint& p, const FillPaint& q) {
        const bool sameBits =
            p.bits == q.bits || (p.bits && q.bits && p.bits->width == q.bits->width &&
                                 p.bits->height == q.bits->height && p.bits->fore == q.bits->fore);
        return p.pattern == q.pattern && p.color == q.color && sameBits && p.fore == q.fore &&
               p.back == q.back && p.backTransparent == q.backTransparent && p.origin == q.origin;
    };
    if (a.whole != b.whole || a.pieces.size() != b.pieces.size())
        return false;
    for (size_t i = 0; i < a.pieces.size(); ++i) {
        const KeptPainting::Piece& p = a.pieces[i];
        const KeptPainting::Piece& q = b.pieces[i];
        if (p.rects != q.rects || p.mix != q.mix || !samePaint(p.paint, q.paint))
            return false;
    }
    return true;
}

std::unique_ptr<DrawSurface> MakeImageSurface(QImage& image) { return std::make_unique<ImageSurface>(image); }

std::unique_ptr<DrawSurface> MakeNullSurface() { return std::make_unique<NullSurface>(); }

}  // namespace host
