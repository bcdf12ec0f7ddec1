// Drawing on a printer page: shapes go out as vector figures. A page
// cannot combine with what is already printed, so the raster operations
// are emulated: copies are drawn, masking (AND) paints with white left
// out, merging (OR) with black left out, and operations that invert the
// page (exclusive-or feedback among them) are not drawn at all.
#include "host/draw_surface.h"

#include <QGlyphRun>
#include <QPainter>
#include <algorithm>

namespace host {

namespace {

enum class Emulation {
    Skip,
    Copy,
    CopyInverted,
    WhiteTransparent,
    BlackTransparent,
    InvertedBlackTransparent
};

Emulation ForMix(MixMode mix) {
    switch (mix) {
    case MixMode::CopyPen:
    case MixMode::Black:
    case MixMode::White: return Emulation::Copy;
    case MixMode::NotCopyPen: return Emulation::CopyInverted;
    case MixMode::MaskPen: return Emulation::WhiteTransparent;
    case MixMode::MergePen: return Emulation::BlackTransparent;
    case MixMode::OrNotPen: return Emulation::InvertedBlackTransparent;
    default: return Emulation::Skip;
    }
}

Emulation ForRop(uint32_t rop) {
    switch ((rop >> 16) & 0xFF) {
    case 0xCC:  // source
    case 0xF0:  // pattern
    case 0x00:
    case 0xFF: return Emulation::Copy;
    case 0x33: return Emulation::CopyInverted;
    case 0x88:  // source and destination
    case 0x66:  // source xor destination: the transparent-blit idiom leaves the source where it is not white
        return Emulation::WhiteTransparent;
    case 0xEE: return Emulation::BlackTransparent;
    case 0xBB: return Emulation::InvertedBlackTransparent;
    default: return Emulation::Skip;
    }
}

bool Inverted(Emulation e) {
    return e == Emulation::CopyInverted || e == Emulation::InvertedBlackTransparent;
}

// The colour as put on paper, or none when it is left out.
std::optional<QColor> PaperColor(uint32_t rgb, Emulation e) {
    if (Inverted(e))
        rgb = ~rgb & 0xFFFFFF;
    if (e == Emulation::WhiteTransparent && rgb == 0xFFFFFF)
        return std::nullopt;
    if ((e == Emulation::BlackTransparent || e == Emulation::InvertedBlackTransparent) && rgb == 0)
        return std::nullopt;
    return QColor::fromRgb(rgb);
}

std::optional<QBrush> PaperBrush(const FillPaint& fill, Emulation e, MixMode mix) {
    if (!fill.pattern) {
        uint32_t rgb = ColorRgb(fill.color);
        if (mix == MixMode::Black)
            rgb = 0;
        else if (mix == MixMode::White)
            rgb = 0xFFFFFF;
        auto color = PaperColor(rgb, e);
        if (!color)
            return std::nullopt;
        return QBrush(*color);
    }
    const PatternBits& bits = *fill.bits;
    QImage texture(bits.width, bits.height, QImage::Format_ARGB32_Premultiplied);
    bool any = false;
    for (int y = 0; y < bits.height; ++y)
        for (int x = 0; x < bits.width; ++x) {
            bool isFore = bits.fore[size_t(y) * size_t(bits.width) + size_t(x)] != 0;
            std::optional<QColor> c;
            if (isFore || !fill.backTransparent)
                c = PaperColor(ColorRgb(isFore ? fill.fore : fill.back), e);
            texture.setPixel(x, y, c ? c->rgba() : 0u);
            any = any || c.has_value();
        }
    if (!any)
        return std::nullopt;
    QBrush brush(texture);
    brush.setTransform(QTransform::fromTranslate(fill.origin.x, fill.origin.y));
    return brush;
}

// The painter's state is set only where a job needs another one: a PDF or
// printer stream writes every change of clip or transform, and a save and
// restore around each job would write them for every figure and text.
class PrinterSurface : public DrawSurface {
public:
    explicit PrinterSurface(QPainter& painter) : painter_(painter) {
        painter_.setClipping(false);
        painter_.setRenderHint(QPainter::Antialiasing, false);
    }

    void drawShape(const ShapeJob& job) override {
        const Emulation e = ForMix(job.mix);
        if (e == Emulation::Skip)
            return;
        std::optional<QBrush> fillBrush;
        QRectF reach;
        if (job.fill) {
            reach = job.fillOutline ? job.fillOutline->boundingRect() : QRectF(job.fillPixels.boundingRect());
            fillBrush = PaperBrush(job.fillPaint, e, job.mix);
            if (fillBrush && IsPaperWhite(*fillBrush) && !MayBeMarked(Clipped(reach, job.clip)))
                fillBrush.reset();
            if (!fillBrush)
                reach = QRectF();
        }
        // An open line that stays on one point paints nothing with a
        // one-unit pen: its last point is left out and its ends are flat.
        std::vector<size_t> lines;
        if (job.pen)
            for (size_t i = 0; i < job.lines.size(); ++i) {
                const std::vector<Point>& line = job.lines[i];
                const bool closed = i < job.closed.size() && job.closed[i];
                const bool onePoint =
                    std::all_of(line.begin(), line.end(), [&](const Point& p) { return p == line.front(); });
                if (closed || !onePoint || job.penPaint.width > 1)
                    lines.push_back(i);
            }
        const bool pen = !lines.empty();
        if (!fillBrush && !pen)
            return;
        if (pen) {
            for (size_t i : lines)
                for (const Point& p : job.lines[i])
                    reach |= QRectF(p.x, p.y, 1, 1);
            const double half = std::max(1, job.penPaint.width) / 2.0 + 1;
            reach.adjust(-half, -half, half, half);
        }
        setClip(job.clip, reach);
        Mark(Clipped(reach, job.clip));
        if (fillBrush) {
            QPainterPath path;
            if (job.fillOutline) {
                path = *job.fillOutline;
            } else {
                path.addRegion(job.fillPixels);
            }
            painter_.fillPath(path, *fillBrush);
        }
        if (pen) {
            FillPaint solid;
            solid.color = job.penPaint.color;
            if (auto brush = PaperBrush(solid, e, job.mix)) {
                QPen pen(brush->color());
                pen.setWidthF(std::max(1, job.penPaint.width));
                pen.setCapStyle(job.penPaint.width > 1 ? Qt::RoundCap : Qt::FlatCap);
                pen.setJoinStyle(job.penPaint.width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
                switch (job.penPaint.style) {
                case PenStyle::Dash: pen.setStyle(Qt::DashLine); break;
                case PenStyle::Dot: pen.setStyle(Qt::DotLine); break;
                case PenStyle::DashDot: pen.setStyle(Qt::DashDotLine); break;
                case PenStyle::DashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
                default: break;
                }
                painter_.setPen(pen);
                painter_.setBrush(Qt::NoBrush);
                // A one-unit line covers the pixels it passes through, so
                // it runs through their centres.
                const double shift = job.penPaint.width > 1 ? 0.0 : 0.5;
                for (size_t i : lines) {
                    QPolygonF poly;
                    for (const Point& p : job.lines[i])
                        poly << QPointF(p.x + shift, p.y + shift);
                    if (i < job.closed.size() && job.closed[i])
                        painter_.drawPolygon(poly);
                    else
                        painter_.drawPolyline(poly);
                }
            }
        }
    }

    void drawText(const TextJob& job) override {
        if (job.glyphs.empty() || !job.font.isValid())
            return;
        // Upright, unstretched text needs no transform of its own.
        const bool plain = job.angle == 0 && job.scaleX == 1.0;
        QRectF reach;
        if (plain && job.x.size() == job.glyphs.size()) {
            // The glyphs' own boxes, the run's lines between ascent and
            // descent, and a unit around them for the anti-aliased edge.
            const auto [least, most] = std::minmax_element(job.x.begin(), job.x.end());
            const double em = job.font.pixelSize();
            reach = QRectF(QPointF(job.originX + *least, job.originY - job.font.ascent()),
                           QPointF(job.originX + *most + em, job.originY + job.font.descent()));
            for (size_t i = 0; i < job.glyphs.size(); ++i)
                reach |= job.font.boundingRect(job.glyphs[i]).translated(job.originX + job.x[i], job.originY);
            reach.adjust(-1, -1, 1, 1);
        }
        setClip(job.clip, reach);
        Mark(Clipped(reach, job.clip));
        const QTransform base = painter_.worldTransform();
        if (!plain) {
            QTransform t = base;
            t.translate(job.originX, job.originY);
            t.rotate(-job.angle);
            t.scale(job.scaleX, 1.0);
            painter_.setWorldTransform(t);
        }
        QGlyphRun run;
        run.setRawFont(job.font);
        run.setGlyphIndexes(QList<quint32>(job.glyphs.begin(), job.glyphs.end()));
        QList<QPointF> positions;
        for (double x : job.x)
            positions.push_back(QPointF(x / job.scaleX, 0));
        run.setPositions(positions);
        run.setUnderline(job.underline);
        run.setStrikeOut(job.strikeOut);
        painter_.setPen(QColor::fromRgb(ColorRgb(job.color)));
        painter_.drawGlyphRun(plain ? QPointF(job.originX, job.originY) : QPointF(0, 0), run);
        if (!plain)
            painter_.setWorldTransform(base);
    }

    void blit(const BlitJob& job) override {
        const Emulation e = ForRop(job.rop);
        if (e == Emulation::Skip)
            return;
        QImage image = job.source.convertToFormat(QImage::Format_ARGB32);
        if (Inverted(e))
            image.invertPixels(QImage::InvertRgb);
        if (e == Emulation::WhiteTransparent || e == Emulation::BlackTransparent ||
            e == Emulation::InvertedBlackTransparent) {
            const uint32_t key = e == Emulation::WhiteTransparent ? 0xFFFFFFu : 0u;
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if ((row[x] & 0xFFFFFF) == key)
                        row[x] = 0;
            }
        }
        const QRectF reach(job.x, job.y, image.width(), image.height());
        setClip(job.clip, reach);
        Mark(Clipped(reach, job.clip));
        painter_.drawImage(QPoint(job.x, job.y), image);
    }

private:
    static bool IsPaperWhite(const QBrush& brush) {
        return brush.style() == Qt::SolidPattern && brush.color().rgba() == 0xFFFFFFFFu;
    }

    // What a job can reach within its clip; an unknown reach (empty) is
    // taken as the whole clip, or the whole page.
    static QRectF Clipped(const QRectF& reach, const std::optional<QRegion>& clip) {
        if (reach.isEmpty())
            return clip ? QRectF(clip->boundingRect()) : QRectF(-1e9, -1e9, 2e9, 2e9);
        return clip ? reach & QRectF(clip->boundingRect()) : reach;
    }

    // Each page has a surface of its own and starts as bare paper, which
    // is white: white painted where nothing has been printed yet changes
    // nothing and is left out. The places printed so far are kept as
    // rectangles, overlapping ones joined; past a few hundred they become
    // one, which only leaves more white in.
    bool MayBeMarked(const QRectF& area) const {
        if (area.isEmpty())
            return false;
        return std::any_of(marks_.begin(), marks_.end(), [&](const QRectF& m) { return m.intersects(area); });
    }

    void Mark(const QRectF& area) {
        if (area.isEmpty())
            return;
        if (!marks_.empty() && marks_.back().intersects(area)) {
            marks_.back() |= area;
            return;
        }
        marks_.push_back(area);
        if (marks_.size() > kMostMarks) {
            QRectF all;
            for (const QRectF& m : marks_)
                all |= m;
            marks_.assign(1, all);
        }
    }

    static constexpr size_t kMostMarks = 256;

    // A rectangle that holds all a job can reach clips nothing: it is left
    // out. An empty reach is unknown.
    void setClip(std::optional<QRegion> clip, const QRectF& reach) {
        if (clip && clip->rectCount() == 1 && !reach.isEmpty() &&
            QRectF(clip->boundingRect()).contains(reach))
            clip.reset();
        if (clip == clip_)
            return;
        if (clip)
            painter_.setClipRegion(*clip);
        else
            painter_.setClipping(false);
        clip_ = clip;
    }

    QPainter& painter_;
    std::optional<QRegion> clip_;
    std::vector<QRectF> marks_;
};

}  // namespace

std::unique_ptr<DrawSurface> MakePrinterSurface(QPainter& painter) {
    return std::make_unique<PrinterSurface>(painter);
}

}  // namespace host
