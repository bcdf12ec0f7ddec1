/*
 * Draws the two rulers and their corner box into pictures of their own and turns mouse input on
 * them into markers, guides, unit changes and origin drags. A ruler's picture is redrawn only when
 * it is marked stale, and markers are drawn over it in exclusive-or, so each must be erased at the
 * position where it was drawn. The corner box has no stale flag and redraws itself for every
 * paint. It finds the rulers and the active view through its parent frame, and does without them
 * when the parent is of another kind.
 */
#include "editor/ruler.h"

#include "editor/child_frames.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/ruler_scale.h"
#include "editor/units.h"
#include "host/input.h"
#include "platform/draw_routines.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <cmath>
#include <cstring>

namespace {

ColorRef ButtonFace(const QWidget* widget) {
    const QColor c = widget->palette().color(QPalette::Button);
    return MakeColorRef(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

}  // namespace

host::FontSpec RulerFont() {
    host::FontSpec font;
    font.height = -9;
    font.weight = 400;
    font.outPrecision = 6;       // raster
    font.quality = 2;            // proof
    font.pitchAndFamily = 0x22;  // variable pitch, sans
    std::strcpy(font.face, "Small Fonts");
    return font;
}

// ---- CRuler ----

CRuler::CRuler(Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation) {
    setObjectName(orientation == Horizontal ? QStringLiteral("ruler1") : QStringLiteral("ruler2"));
    setMouseTracking(true);
    // Qt does not clear the widget before painting, so the picture has to cover all of it; Render
    // fills the whole area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Without redraw the picture is not marked stale, so the old scale stays visible until something
// else invalidates it.
void CRuler::SetSettings(int32_t flags, const RulerSettings& settings, bool redraw) {
    // Zoom comes first because the origin below is divided by it; the lower limit of 1 keeps that
    // division valid.
    if (flags & kRulerSetZoom)
        settings_.zoom = settings.zoom < 1 ? int16_t(1) : settings.zoom;
    if (flags & kRulerSetOrigin) {
        // Turns a screen position into document points. With the ruler 30 pixels left of the view
        // (screenOffset_ -30), a scroll offset of 40, client position 50 and zoom 200, the origin
        // is 100.0 / 200 * (-30 + 40 + 50) = 30 points.
        const int32_t client = ToClient(int32_t(std::trunc(settings.origin)));
        settings_.origin = 100.0 / settings_.zoom * (screenOffset_ + offset_ + client);
    }
    if (flags & kRulerSetUnit)
        settings_.unit = IsKnownUnit(settings.unit) ? settings.unit : int16_t(UnitPoints);
    if (redraw)
        Invalidate(true);
}

void CRuler::SetScreenOffset(const QPoint& viewOrigin) {
    const QPoint mine = mapToGlobal(QPoint(0, 0));
    // Added to a ruler coordinate, this gives the view's client coordinate. Nothing is invalidated
    // here, so the scale follows at the next Render.
    screenOffset_ = orientation_ == Horizontal ? mine.x() - viewOrigin.x() : mine.y() - viewOrigin.y();
}

void CRuler::SetOffset(int32_t offset) {
    if (offset == offset_)
        return;
    offset_ = offset;
    Invalidate(true);
}

int32_t CRuler::ToClient(int32_t screen) const {
    // -1 means no marker and must pass through unconverted.
    if (screen == -1)
        return -1;
    const QPoint local = mapFromGlobal(orientation_ == Horizontal ? QPoint(screen, 0) : QPoint(0, screen));
    return orientation_ == Horizontal ? local.x() : local.y();
}

void CRuler::DrawMarker(int32_t position) {
    if (position == -1)
        return;
    host::DrawContext& dc = surface_.drawContext();
    // Render leaves its origins set in the drawing context, so the client position is mapped back
    // to the logical coordinates that band_ uses.
    const Point at = dc.toLogical(orientation_ == Horizontal ? Point{position, 0} : Point{0, position});
    if (orientation_ == Horizontal)
        XorDottedBand(dc, at.x, band_.top, at.x, band_.bottom);
    else
        XorDottedBand(dc, band_.left, at.y, band_.right, at.y);
}

void CRuler::TrackMarkers(int32_t first, int32_t second) {
    // A stale picture is rendered before any marker is erased. Render draws the first marker and
    // forgets the second, so the two calls below remove exactly what is on the picture.
    if (stale_)
        Render();
    DrawMarker(marker1_);
    DrawMarker(marker2_);
    // The old markers must be gone by now, since their positions are overwritten here.
    marker1_ = ToClient(first);
    marker2_ = ToClient(second);
    DrawMarker(marker1_);
    DrawMarker(marker2_);
    update();
}

void CRuler::Invalidate(bool now) {
    stale_ = true;
    // repaint() paints before it returns, which keeps the ruler in step with a scrolling view;
    // update() only queues a paint.
    if (now && isVisible())
        repaint();
    else
        update();
}

const QImage& CRuler::Picture() {
    if (stale_)
        Render();
    return surface_.image();
}

void CRuler::Render() {
    stale_ = false;
    if (surface_.image().size() != size())
        surface_.resize(width(), height());
    host::DrawContext& dc = surface_.drawContext();
    // The origins of the previous Render are still set, and the fill below has to start at the
    // picture's own corner.
    dc.setViewportOrigin(Point{});
    dc.setWindowOrigin(Point{});
    dc.fillRect(Rect{0, 0, width(), height()}, host::Brush::solid(ButtonFace(this)));
    // With both origins set, logical = client + screenOffset_ + offset_. Client 50 with -30 and 40
    // gives 60, the pixel distance from the document area's corner.
    dc.setViewportOrigin(orientation_ == Horizontal ? Point{-screenOffset_, 0} : Point{0, -screenOffset_});
    dc.setWindowOrigin(orientation_ == Horizontal ? Point{offset_, 0} : Point{0, offset_});
    const host::FontSpec previousFont = dc.setFont(RulerFont());
    const host::BkMode previousMode = dc.setBkMode(host::BkMode::Transparent);
    const uint32_t previousAlign =
        dc.setTextAlign(orientation_ == Horizontal ? host::kTextAlignBaseline | host::kTextAlignCenter
                                                   : host::kTextAlignRight);
    const host::Pen previousPen = dc.setPen(host::Pen{});
    // The zero point in the same zoomed pixels: 30 points at zoom 200 give 60.
    const auto o = int32_t(std::trunc(settings_.zoom * 0.01 * settings_.origin));
    band_ = dc.toLogical(Rect{0, 0, width(), height()});
    const int32_t e = orientation_ == Horizontal ? band_.left : band_.top;
    const int32_t f = orientation_ == Horizontal ? band_.right : band_.bottom;
    RulerScale scale;
    scale.dc = &dc;
    scale.band = band_;
    scale.orientation = orientation_;
    scale.unit = settings_.unit;
    scale.zoom = settings_.zoom;
    scale.origin = o;
    auto draw = [&](int32_t from, int32_t to) {
        scale.start = from;
        scale.end = to;
        DrawRulerScale(scale);
    };
    // The scale is always drawn away from the zero point. A zero point inside the band needs one
    // pass to each side; one at or past the far end needs a single pass backwards, and one at or
    // before the near end a single pass forwards.
    if (e < o && o < f) {
        draw(o, e);
        draw(o, f);
    } else if (o >= f) {
        draw(f, e);
    } else {
        draw(e, f);
    }
    // Painting covered the marker; the second is not kept across a paint.
    DrawMarker(marker1_);
    marker2_ = -1;
    dc.setPen(previousPen);
    dc.setTextAlign(previousAlign);
    dc.setBkMode(previousMode);
    dc.setFont(previousFont);
}

void CRuler::paintEvent(QPaintEvent* event) {
    if (stale_)
        Render();
    QPainter painter(this);
    surface_.paint(painter, event->region());
}

void CRuler::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Marking is enough, because Qt sends a paint after the resize and that paint renders at the
    // new size.
    stale_ = true;
}

void CRuler::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    // The mouse over the ruler itself has one position, so the second marker is removed.
    TrackMarkers(orientation_ == Horizontal ? global.x() : global.y(), -1);
}

CLabelsView* CRuler::ActiveView() const {
    auto* frame = qobject_cast<host::ChildFrame*>(parentWidget());
    return frame ? qobject_cast<CLabelsView*>(frame->GetActiveView()) : nullptr;
}

void CRuler::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        if (CLabelsView* view = ActiveView()) {
            const QPoint global = event->globalPosition().toPoint();
            view->OnSetGuide(Point{global.x(), global.y()}, orientation_);
        }
    QWidget::mousePressEvent(event);
}

// ---- CRulerCorner ----

CRulerCorner::CRulerCorner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ruler3"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CRuler* CRulerCorner::SiblingRuler(CRuler::Orientation orientation) const {
    auto* frame = qobject_cast<CChildFrame*>(parentWidget());
    if (!frame)
        return nullptr;
    return orientation == CRuler::Horizontal ? frame->HorizontalRuler() : frame->VerticalRuler();
}

CLabelsView* CRulerCorner::ActiveView() const {
    auto* frame = qobject_cast<host::ChildFrame*>(parentWidget());
    return frame ? qobject_cast<CLabelsView*>(frame->GetActiveView()) : nullptr;
}

const QImage& CRulerCorner::Picture() {
    Render();
    return surface_.image();
}

void CRulerCorner::Render() {
    if (surface_.image().size() != size())
        surface_.resize(width(), height());
    host::DrawContext& dc = surface_.drawContext();
    const int32_t w = width();
    const int32_t h = height();
    dc.fillRect(Rect{0, 0, w, h}, host::Brush::solid(ButtonFace(this)));
    if (mode_ == kModeCrosshair) {
        // The cross sits two thirds of the way across and down: in a box of 24 by 24 the lines run
        // at 16.
        XorDottedBand(dc, 0, h * 2 / 3, w, h * 2 / 3);
        XorDottedBand(dc, w * 2 / 3, 0, w * 2 / 3, h);
        return;
    }
    const CRuler* ruler = SiblingRuler(CRuler::Horizontal);
    // Both rulers are given the same unit by a Ctrl+click, so the horizontal one stands for the
    // pair; inches are shown when there is no ruler.
    const UnitInfo* unit = FindUnitInfo(ruler ? ruler->GetSettings().unit : int16_t(UnitInches));
    if (!unit)
        return;
    const host::FontSpec previousFont = dc.setFont(RulerFont());
    const host::BkMode previousMode = dc.setBkMode(host::BkMode::Transparent);
    const uint32_t previousAlign = dc.setTextAlign(host::kTextAlignLeft | host::kTextAlignTop);
    const auto length = int32_t(std::strlen(unit->shortName));
    const int32_t textHeight = dc.textExtent(unit->shortName, length).cy;
    dc.textOut(0, (h - textHeight) / 2, unit->shortName, length);
    dc.setTextAlign(previousAlign);
    dc.setBkMode(previousMode);
    dc.setFont(previousFont);
}

void CRulerCorner::RepaintNow() {
    // Rendering here keeps the picture current even while the box is hidden and gets no paint.
    Render();
    if (isVisible())
        repaint();
}

void CRulerCorner::paintEvent(QPaintEvent* event) {
    Render();
    QPainter painter(this);
    surface_.paint(painter, event->region());
}

void CRulerCorner::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

void CRulerCorner::mouseMoveEvent(QMouseEvent*) {
    // The mode is chosen anew on each move, so pressing or releasing Ctrl shows only once the
    // mouse moves.
    mode_ = host::Input().isKeyDown(host::vk::Control) ? kModeUnitName : kModeCrosshair;
    RepaintNow();
}

void CRulerCorner::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (host::Input().isKeyDown(host::vk::Control)) {
            int16_t unit = UnitPoints;
            for (CRuler::Orientation o : {CRuler::Horizontal, CRuler::Vertical}) {
                CRuler* ruler = SiblingRuler(o);
                if (!ruler)
                    continue;
                RulerSettings settings = ruler->GetSettings();
                // Steps to the next unit and wraps from UnitPicas back to UnitPoints. Only the
                // unit flag is passed on, so the copied origin, which is in points and not a
                // screen position, is not applied.
                settings.unit = int16_t(settings.unit >= UnitPicas ? UnitPoints : settings.unit + 1);
                ruler->SetSettings(kRulerSetUnit, settings, true);
                unit = settings.unit;
            }
            // The document gets the unit of the last ruler found, or points when there was none.
            if (document_)
                document_->SetRulerUnits(unit, unit);
        } else {
            if (CLabelsView* view = ActiveView())
                view->OnSetOrigin();
            mode_ = kModeCrosshair;
        }
        RepaintNow();
    }
    QWidget::mousePressEvent(event);
}
