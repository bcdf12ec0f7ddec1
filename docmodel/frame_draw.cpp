// Regions, hit testing, handles and the layered drawing of a frame.
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/color_table.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "platform/alerts.h"
#include "platform/rect_utils.h"
#include "platform/state_savers.h"

#include <bit>

namespace {

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kBlack = 0x000000;

// Paints what `memo` kept of what `draw` paints, when it was kept under
// `key` and the context is as it was then; else draws and keeps it. With
// the kept areas checked, what is painted again is held against what
// drawing it paints now.
template <typename Draw>
void DrawKept(host::DrawContext& dc, host::PaintMemo& memo, const std::vector<int64_t>& key, const char* what,
              Draw draw) {
    host::PaintMemo fresh;
    const bool check = CCurrPage::CheckingKeptAreas() && !memo.empty();
    if (check) {
        const int32_t level = dc.save();
        dc.beginKeeping(key, false);
        draw();
        fresh = dc.endKeeping();
        dc.restore(level);
    }
    if (dc.paintKept(memo, key)) {
        if (check)
            CCurrPage::CheckKept(fresh == memo, what);
        return;
    }
    dc.beginKeeping(key);
    draw();
    memo = dc.endKeeping();
}

}  // namespace

void CFrame::RegionToLogical(host::DrawContext& dc, host::Region* region) {
    const Point vp = dc.viewportOrigin();
    const Point wo = dc.windowOrigin();
    if (vp.x != wo.x || vp.y != wo.y)
        region->offset(wo.x - vp.x, wo.y - vp.y);
}

void CFrame::RegionToDevice(host::DrawContext& dc, host::Region* region) {
    const Point vp = dc.viewportOrigin();
    const Point wo = dc.windowOrigin();
    if (vp.x != wo.x || vp.y != wo.y)
        region->offset(vp.x - wo.x, vp.y - wo.y);
}

std::optional<host::Region> CFrame::EndPathRegion(host::DrawContext& dc, bool kept) {
    if (!dc.endPath()) {
        dc.abortPath();
        return std::nullopt;
    }
    auto region = kept ? dc.pathToWholeRegion() : dc.pathToRegion();
    if (region)
        RegionToLogical(dc, &*region);
    return region;
}

ColorRef CFrame::TintedColor(int32_t index, int32_t shade) const {
    ColorRef color = 0;
    if (document_) {
        document_->ColorTable()->GetTintedColor(&color, index, shade);
    } else {
        static const CColorTable defaults(GroupCurrentPage);
        defaults.GetTintedColor(&color, index, shade);
    }
    return color;
}

host::MixMode CFrame::LayerMode(host::MixMode wanted) const {
    return ghost_ ? host::MixMode::NotXorPen : wanted;
}

// ---- regions and outlines ----

void CFrame::MakeRegion(host::DrawContext& dc, host::Region* region, bool screen) {
    *region = host::Region();
    if (auto made = CreateRegion(dc, screen))
        *region = std::move(*made);
}

std::optional<host::Region> CFrame::CreateRegion(host::DrawContext& dc, bool screen) {
    if (!dc.beginPath())
        return std::nullopt;
    const FrameGeometry& base = screen ? screenGeometry_ : attr.geometry;
    if (base.angle != 0) {
        FrameGeometry g = base;
        g.penWidth = 1;
        g.flags = 0xFF;
        TraceGeometry(dc, g);
    } else {
        Rect r;
        if (screen)
            r = bounds_;
        else
            GeometryToRect(attr.geometry, &r);
        TraceRect(dc, r);
    }
    return EndPathRegion(dc, true);
}

void CFrame::GetRegion(host::DrawContext& dc, host::Region* out) {
    if (!regionValid_) {
        static uint64_t serials = 0;
        MakeRegion(dc, &region_, true);
        regionValid_ = 1;
        regionSerial_ = ++serials;
    }
    *out = region_;
}

FramePolygon CFrame::NewPolygonFromQuad(const RotatedQuad& quad) const {
    return FramePolygon{quad.pt[0], quad.pt[1], quad.pt[2], quad.pt[3], quad.pt[0]};
}

FramePolygon CFrame::NewPolygonFromGeometry(const FrameGeometry& geometry) const {
    RotatedQuad quad;
    GeometryToRotatedQuad(geometry, &quad);
    return NewPolygonFromQuad(quad);
}

FramePolygon CFrame::NewPolygonFromRect(const Rect& r) const {
    return FramePolygon{Point{r.left, r.top}, Point{r.right, r.top}, Point{r.right, r.bottom},
                        Point{r.left, r.bottom}, Point{r.left, r.top}};
}

void CFrame::TraceQuad(host::DrawContext& dc, const RotatedQuad& quad) {
    dc.moveTo(quad.pt[0].x, quad.pt[0].y);
    for (int i = 1; i < 4; ++i)
        dc.lineTo(quad.pt[i].x, quad.pt[i].y);
    dc.lineTo(quad.pt[0].x, quad.pt[0].y);
}

void CFrame::TraceRect(host::DrawContext& dc, const Rect& r) {
    dc.moveTo(r.left, r.top);
    dc.lineTo(r.right, r.top);
    dc.lineTo(r.right, r.bottom);
    dc.lineTo(r.left, r.bottom);
    dc.lineTo(r.left, r.top);
}

void CFrame::TraceGeometry(host::DrawContext& dc, FrameGeometry& geometry) {
    RotatedQuad quad;
    GeometryToRotatedQuad(geometry, &quad);
    TraceQuad(dc, quad);
}

std::optional<host::Region> CFrame::CreateShapeRegion(host::DrawContext& dc, const FrameGeometry& geometry) {
    FrameGeometry g = geometry;
    InsetGeometrySidesRotated(&g, g.penWidth, g.flags);
    RotatedQuad quad;
    GeometryToRotatedQuad(g, &quad);
    if (!dc.beginPath())
        return std::nullopt;
    if (g.angle != 0) {
        TraceQuad(dc, quad);
    } else {
        Rect r;
        GetQuadBounds(quad, &r);
        TraceRect(dc, r);
    }
    return EndPathRegion(dc);
}

bool CFrame::AddWrapOutline(std::vector<Point>& list, int32_t capacity) {
    if (ident.runaroundMode == 1)
        AddWrapBoxOutline(list, capacity);
    else if (ident.runaroundMode == 2)
        AddWrapShapeOutline(list, capacity);
    return !list.empty();
}

namespace {

void AppendQuadEdges(std::vector<Point>& list, const RotatedQuad& quad) {
    for (int i = 0; i < 4; ++i) {
        list.push_back(quad.pt[i]);
        list.push_back(quad.pt[(i + 1) % 4]);
    }
}

}  // namespace

bool CFrame::AddWrapBoxOutline(std::vector<Point>& list, int32_t capacity) {
    if (int32_t(list.size()) + 8 >= capacity)
        return false;
    Rect r;
    GetGeometryBounds(attr.geometry, &r);
    ShrinkRect(&r, -ident.runaroundMargin, -ident.runaroundMargin);
    RotatedQuad quad;
    RectToQuad(r, &quad);
    AppendQuadEdges(list, quad);
    return true;
}

bool CFrame::AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity) {
    if (int32_t(list.size()) + 8 >= capacity)
        return false;
    RotatedQuad quad;
    GeometryToRotatedQuad(attr.geometry, &quad);
    InsetQuad(&quad, int16_t(-ident.runaroundMargin), int16_t(-ident.runaroundMargin));
    AppendQuadEdges(list, quad);
    return true;
}

bool CFrame::HitTest(const Point& point) {
    if (!ident.selectable)
        return false;
    if (screenGeometry_.angle != 0) {
        host::Region region;
        GetRegion(RegionContext(), &region);
        return region.contains(point.x, point.y);
    }
    return point.x >= bounds_.left && point.x < bounds_.right && point.y >= bounds_.top &&
           point.y < bounds_.bottom;
}

void CFrame::GetTrackRegion(host::DrawContext& dc, host::Region* out) {
    *out = host::Region();
    if (auto region = CreateShapeRegion(dc, screenGeometry_))
        *out = std::move(*region);
}

void CFrame::GetInnerRect(Rect* out) const {
    Rect r = bounds_;
    int32_t pen = screenGeometry_.penWidth;
    if (r.width() + 1 < 2 * pen)
        pen = r.width() / 2;
    if (r.height() + 1 < 2 * pen)
        pen = r.height() / 2;
    InsetBorderSides(&r, pen, screenGeometry_.flags);
    *out = r;
}

void CFrame::FrameRegion(host::DrawContext& dc) {
    host::Region region;
    GetRegion(dc, &region);
    dc.frameRegion(region, dc.brush(), 1, 1);
}

void CFrame::GetHandlePoint(Point* out, int32_t n) const { GetQuadHandlePoint(quad_, n, out); }

void CFrame::GetHandleRect(int32_t x, int32_t y, Rect* out) const { *out = Rect{x - 2, y - 2, x + 2, y + 2}; }

int32_t CFrame::SetClip(host::DrawContext& dc, std::optional<host::Region>* previous) {
    *previous = dc.clipRegion();
    host::Region area;
    if (document_)
        document_->CurrPage()->ClipBelowFrame(this, &area, true);
    else
        GetRegion(dc, &area);
    RegionToDevice(dc, &area);
    if (*previous)
        area.combine(area, **previous, host::RegionCombine::And);
    dc.selectClipRegion(&area);
    return 1;
}

// ---- drawing ----

void CFrame::DrawBody(host::DrawContext& dc) {
    DrawFill(dc);
    DrawContent(dc);
    DrawBorder(dc);
}

void CFrame::Draw(host::DrawContext& dc, bool clip) {
    if (!drawEnabled_ || !attr.visible || (Printing() && !attr.printable))
        return;
    const FrameAttributeBlock saved = attr;
    clipping_ = clip ? 1 : 0;
    std::optional<host::Region> previousClip;
    bool clipped = clip && !Printing();
    if (clipped)
        SetClip(dc, &previousClip);
    const bool sized = (Printing() || ident.showData) && (attr.alignment == 2 || attr.alignment == 3);
    if (sized) {
        Rect content;
        GetContentRect(&content);
        attr.geometry.width = int16_t(content.width());
        attr.geometry.height = int16_t(content.height());
        attr.geometry.x += attr.alignment == 3 ? content.left : content.left / 2;
        Recalc(false);
    }
    // A frame the frames above hide completely shows nothing of its fill,
    // border or edge; its content is still drawn, for what drawing it keeps.
    const std::optional<host::Region> visible = clipped ? dc.clipRegion() : std::nullopt;
    host::Region edge;
    if (visible && visible->isEmpty()) {
        DrawContent(dc);
    } else {
        // What shows of an opaque frame starts white, as the sheet does: a
        // shape's layers can leave single pixels between its fill and its
        // border, which nothing under it paints either, clipped out of it as
        // it is, and they must not keep what the view showed there before.
        if (clipped && !ghost_ && dc.target() == host::DrawTarget::Image && IsOpaque())
            dc.fillRect(dc.clipBox(), host::Brush::solid(kWhite));
        DrawFill(dc);
        DrawContent(dc);
        DrawBorder(dc);
        // On a picture the part of the edge that shows is the page's kept
        // one, marked within the clip the frame came with: the frame's own
        // clip is not walked again for it.
        if (clipped && document_ && dc.target() == host::DrawTarget::Image && EdgeShown() &&
            document_->CurrPage()->EdgeBelowFrame(this, &edge)) {
            dc.selectClipRegion(previousClip ? &*previousClip : nullptr);
            const bool screenAids = document_->screenAids != 0;
            DrawKept(dc, edgePainted_, {int64_t(edgeBelowStack_), markShown_, screenAids, ghost_},
                     "edge of a frame", [&] { MarkEdge(dc, markShown_ != 0, edge, &edge); });
            clipped = false;
        } else {
            DrawEdge(dc, markShown_ != 0, false, false);
        }
    }
    if (clipped)
        dc.selectClipRegion(previousClip ? &*previousClip : nullptr);
    if (sized) {
        attr = saved;
        Recalc(false);
    }
}

void CFrame::DrawFill(host::DrawContext& dc) {
    CRop2Saver rop(dc);
    CBrushSaver brush(dc);
    if (ghost_) {
        rop.Set(int32_t(host::MixMode::NotXorPen));
        brush.Set(TintedColor(attr.fillColor, attr.fillShade), kWhite, attr.fillPattern,
                  kBrushSetText | kBrushSetBack);
        FillShape(dc, false);
        return;
    }
    const bool background = HasBackground();
    const bool filled = attr.backColor != attr.fillColor && attr.fillPattern != 1;
    if (background) {
        rop.Set(int32_t(host::MixMode::CopyPen));
        // On a picture the fill is copied onto every pixel of the shape the
        // background covers. A solid brush or a bitmap pattern paints both
        // its colours there, and so does a hatch on an opaque background, in
        // the background's colour: the background under it would never
        // show. Paper and recordings keep both layers.
        if (filled && dc.target() == host::DrawTarget::Image &&
            brush.Set(TintedColor(attr.fillColor, attr.fillShade), TintedColor(attr.backColor, 100),
                      attr.fillPattern, kBrushSetText | kBrushSetBack)) {
            const host::BrushStyle style = dc.brush().style;
            if (style == host::BrushStyle::Solid || style == host::BrushStyle::Pattern ||
                (style == host::BrushStyle::Hatched && dc.bkMode() == host::BkMode::Opaque &&
                 !FillLeavesHatchGaps())) {
                FillShape(dc, false);
                return;
            }
        }
        // The background is solid and copied over the whole shape, so a
        // white coat under it on paper would never show: it is left out.
        brush.Set(TintedColor(attr.backColor, 100), kWhite, 0, kBrushSetText | kBrushSetBack);
        FillShape(dc, true);
    }
    if (filled) {
        host::MixMode mode = host::MixMode::MaskPen;
        if (background || (Printing() && printMode_ == 3))
            mode = host::MixMode::CopyPen;
        rop.Set(int32_t(mode));
        const ColorRef back = background ? TintedColor(attr.backColor, 100) : kWhite;
        if (brush.Set(TintedColor(attr.fillColor, attr.fillShade), back, attr.fillPattern,
                      kBrushSetText | kBrushSetBack))
            FillShape(dc, false);
    }
}

void CFrame::FillShape(host::DrawContext& dc, bool) {
    if (screenGeometry_.angle != 0) {
        host::Region region;
        GetTrackRegion(dc, &region);
        dc.paintRegion(region);
        return;
    }
    Rect inner;
    GetInnerRect(&inner);
    dc.paintRegion(host::Region::fromRect(inner));
}

void CFrame::DrawContent(host::DrawContext& dc) {
    CRop2Saver rop(dc);
    CBrushSaver brush(dc);
    rop.Set(int32_t(LayerMode(host::MixMode::CopyPen)));
    brush.Set(TintedColor(attr.contentColor, attr.contentShade), kWhite, attr.contentPattern,
              kBrushSetText | kBrushSetBack);
    RenderContent(dc);
}

// Text along the outline has no path to follow on a plain frame.
void CFrame::RenderContent(host::DrawContext&) {}

void CFrame::DrawBorder(host::DrawContext& dc) {
    const bool background = HasBackground();
    if (attr.linePattern == 1 && !background)
        return;
    CRop2Saver rop(dc);
    rop.Set(int32_t(LayerMode(background ? host::MixMode::CopyPen : host::MixMode::MaskPen)));
    const int16_t savedWidth = screenGeometry_.penWidth;
    if (!Printing() && document_ && document_->screenAids && screenGeometry_.penWidth == 1) {
        int16_t num = 1, den = 1;
        GetZoom(&num, &den);
        if (den != 0 && int32_t(num) * 100 / den > 50)
            screenGeometry_.penWidth = 2;
    }
    // On a picture a border drawn as one solid band copied over a
    // background covers every pixel its white coat would: the coat is left
    // out there.
    const bool coatHidden = background && !ghost_ && DrawsStyleSolid(screenGeometry_.style) &&
                            attr.linePattern == 0 && dc.target() == host::DrawTarget::Image;
    if ((background || ghost_) && !coatHidden) {
        const int16_t savedStyle = screenGeometry_.style;
        screenGeometry_.style = 1;
        CBrushSaver brush(dc);
        CPenSaver pen(dc);
        brush.Set(kWhite, kWhite, 0, kBrushSetText | kBrushSetBack);
        pen.Set(kWhite, 0, kPenSetColor, int32_t(host::PenStyle::Solid));
        // The shapes' coats follow from their geometry alone: the view
        // paints what it kept of one again while the stack is as it was.
        const int16_t type = GetType();
        if (type == kFrameRect || type == kFrameRoundRect || type == kFrameEllipse) {
            const FrameGeometry& g = screenGeometry_;
            const auto angle = std::bit_cast<int32_t>(g.angle);
            DrawKept(dc, coatPainted_,
                     {int64_t(clipBelowStack_), type, g.x, g.y, g.width, g.height, angle, g.penWidth, g.style,
                      g.flags, bounds_.left, bounds_.top, bounds_.right, bounds_.bottom},
                     "white coat of a frame", [&] { StrokeShape(dc, screenGeometry_.penWidth); });
        } else {
            StrokeShape(dc, screenGeometry_.penWidth);
        }
        screenGeometry_.style = savedStyle;
    }
    {
        const ColorRef color = TintedColor(attr.lineColor, attr.lineShade);
        CBrushSaver brush(dc);
        CPenSaver pen(dc);
        brush.Set(color, kWhite, attr.linePattern, kBrushSetText | kBrushSetBack);
        pen.Set(color, 0, kPenSetColor, int32_t(host::PenStyle::Solid));
        StrokeShape(dc, screenGeometry_.penWidth);
    }
    screenGeometry_.penWidth = savedWidth;
}

void CFrame::StrokeShape(host::DrawContext& dc, int32_t width) {
    dc.frameRegion(host::Region::fromRect(bounds_), dc.brush(), width, width);
}

bool CFrame::EdgeShown() const {
    const bool showEdges = document_ ? document_->showFrameEdges != 0 : true;
    return (showEdges || ident.placement != 1) && attr.visible;
}

void CFrame::MarkEdge(host::DrawContext& dc, bool selected, const host::Region& outline,
                      const host::Region* edge) {
    const bool screenAids = document_ && document_->screenAids;
    CRop2Saver rop(dc);
    rop.Set(int32_t(LayerMode(host::MixMode::CopyPen)));
    auto mark = [&](const host::Brush& brush) {
        if (edge)
            dc.fillRegion(*edge, brush);
        else
            dc.frameRegion(outline, brush, 1, 1);
    };
    if (selected) {
        mark(host::Brush::solid(kBlack));
    } else if (screenAids) {
        CBrushSaver brush(dc);
        brush.Set(kBlack, kWhite, 0, kBrushSetText | kBrushSetBack | kBrushHalftone);
        mark(dc.brush());
    }
    markShown_ = selected ? 1 : 0;
}

void CFrame::DrawEdge(host::DrawContext& dc, bool selected, bool thinOutline, bool clip) {
    if (Printing())
        return;
    if (EdgeShown()) {
        // Drawn on its own, the edge keeps under the opaque frames above as
        // it does when the whole frame is drawn.
        std::optional<host::Region> previousClip;
        if (clip)
            SetClip(dc, &previousClip);
        const bool screenAids = document_ && document_->screenAids;
        CRop2Saver rop(dc);
        host::Region region;
        GetRegion(dc, &region);
        if (thinOutline && !selected && !screenAids) {
            rop.Set(int32_t(LayerMode(host::MixMode::CopyPen)));
            if (HasBackground())
                dc.frameRegion(region, host::Brush::solid(TintedColor(attr.backColor, 100)), 1, 1);
            rop.Set(int32_t(LayerMode(host::MixMode::MergePen)));
            dc.frameRegion(region, host::Brush::solid(TintedColor(attr.fillColor, attr.fillShade)), 1, 1);
            if (attr.geometry.penWidth > 0) {
                DrawBorder(dc);
            } else if (document_ && document_->View()) {
                const FramePolygon inner = NewPolygonFromQuad(quad_);
                RotatedQuad grown = quad_;
                InsetQuad(&grown, -4, -4);
                const FramePolygon outer = NewPolygonFromQuad(grown);
                host::Region band = host::Region::polygon(outer.data(), 5, host::FillMode::Alternate);
                band.combine(band, host::Region::polygon(inner.data(), 5, host::FillMode::Alternate),
                             host::RegionCombine::Diff);
                document_->View()->InvalidateLogical(band);
            }
        }
        MarkEdge(dc, selected, region, nullptr);
        if (clip && document_ && !ghost_) {
            // Drawn whole, the page puts the frames above over the edge.
            host::Region edge = region.frame(1, 1);
            RegionToDevice(dc, &edge);
            if (const std::optional<host::Region> shown = dc.clipRegion())
                edge.combine(edge, *shown, host::RegionCombine::And);
            dc.selectClipRegion(&edge);
            document_->CurrPage()->DrawSeeThroughAbove(dc, this);
        }
        if (clip)
            dc.selectClipRegion(previousClip ? &*previousClip : nullptr);
    }
    markShown_ = selected ? 1 : 0;
}

void CFrame::PaintHandles(host::DrawContext& dc) {
    for (int32_t n = 1; n <= ident.handleCount; ++n) {
        Point p;
        GetHandlePoint(&p, n);
        Rect r;
        GetHandleRect(p.x, p.y, &r);
        dc.paintRegion(host::Region::fromRect(r));
    }
}

void CFrame::DrawHandles(host::DrawContext& dc, bool duringDrag) {
    if ((duringDrag && !drawEnabled_) || Printing() || !ident.selected || !ident.selectable ||
        GroupDepth() > 0)
        return;
    CRop2Saver rop(dc);
    CBrushSaver brush(dc);
    brush.Set(kBlack, kWhite, 0, kBrushSetText | kBrushSetBack | (attr.locked ? kBrushHalftone : 0));
    rop.Set(int32_t(host::MixMode::NotXorPen));
    PaintHandles(dc);
}

void CFrame::DrawTrackOutline(host::DrawContext& dc) {
    FrameGeometry g = trackGeometry_;
    g.style = 1;
    int16_t num = 1, den = 1;
    GetZoom(&num, &den);
    ScaleGeometry(&g, num, den);
    CRop2Saver rop(dc);
    rop.Set(int32_t(host::MixMode::NotXorPen));
    TraceOutline(dc, g);
}

void CFrame::TraceOutline(host::DrawContext& dc, FrameGeometry& geometry) {
    Rect r;
    GetGeometryBounds(geometry, &r);
    dc.frameRegion(host::Region::fromRect(r), dc.brush(), 1, 1);
}
