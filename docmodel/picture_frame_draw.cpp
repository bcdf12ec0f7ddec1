// The picture frame on screen and paper, and the contour text runs around.
#include "docmodel/picture_frame.h"

#include "docmodel/curr_page.h"
#include "editor/labels_doc.h"
#include "host/data_folder.h"
#include "platform/alerts.h"
#include "platform/dib_drawing.h"
#include "platform/dib_outline.h"
#include "platform/eps_output.h"
#include "platform/imaging_bitmaps.h"
#include "platform/metafiles.h"
#include "platform/offscreen_dib.h"
#include "platform/rotation.h"

#include <QByteArray>
#include <QDir>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr ColorRef kWhite = 0xFFFFFF;

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The quad moved to the context's device units.
std::vector<Point> DevicePoints(host::DrawContext& dc, const RotatedQuad& quad) {
    std::vector<Point> points;
    for (const Point& p : quad.pt)
        points.push_back(dc.toDevice(p));
    return points;
}

// The same file name in a folder.
PathRecord InFolder(const PathRecord& file, const QString& folder) {
    return PathOfText(
        QDir(folder).filePath(QString::fromUtf8(file.name) + QString::fromUtf8(file.extension)));
}

// The bounds of what the quad covers of the box (right and bottom
// exclusive, as a clip box), a pixel more on every side; empty when it
// covers none of it.
Rect QuadWithin(const RotatedQuad& quad, const Rect& box) {
    QPolygonF outline;
    for (const Point& p : quad.pt)
        outline << QPointF(p.x, p.y);
    const QRectF area(box.left, box.top, double(box.right) - box.left, double(box.bottom) - box.top);
    const QRectF covered = outline.intersected(QPolygonF(area)).boundingRect();
    if (covered.isEmpty())
        return {};
    const Rect r{std::max(box.left, int32_t(std::floor(covered.left())) - 1),
                 std::max(box.top, int32_t(std::floor(covered.top())) - 1),
                 std::min(box.right, int32_t(std::ceil(covered.right())) + 1),
                 std::min(box.bottom, int32_t(std::ceil(covered.bottom())) + 1)};
    return IsEmpty(r) ? Rect{} : r;
}

// Where in the box (a clip box) a picture of the size `whole` stretched
// into its place shows: the box itself when the part of the picture it
// shows fits an off-screen bitmap unshrunk, else bands of rows whose parts
// each fit, each only as wide as the place's quad within it; none when
// none of it shows.
std::vector<Rect> PartBands(const PicturePlacementRect& place, const QSize& whole, const Rect& box) {
    const Rect seen = QuadWithin(place.quad, box);
    const QRect part = IsEmpty(seen) ? QRect() : SeenDibPart(place.bounds, whole, seen);
    if (part.isEmpty())
        return {};
    if (COffscreenDib::CoveredSize(part.width(), part.height(), true) == part.size())
        return {box};
    // The picture is shown a pixel for a pixel of the page, or smaller: a
    // band's part has a row more than it above and below.
    const int64_t rows = std::max<int64_t>(1, COffscreenDib::RowsWithinBudget(part.width()) - 2);
    std::vector<Rect> bands;
    for (int64_t y = seen.top; y < seen.bottom; y += rows) {
        const Rect band = QuadWithin(place.quad, Rect{seen.left, int32_t(y), seen.right,
                                                      int32_t(std::min<int64_t>(y + rows, seen.bottom))});
        if (!IsEmpty(band))
            bands.push_back(band);
    }
    return bands;
}

}  // namespace

// ---- runaround ----

bool CPictureFrame::AddPictureWrapOutline(std::vector<Point>& list, int32_t capacity, bool withMargin,
                                          bool loadIfNeeded) {
    list.clear();
    const int32_t margin = withMargin ? ident.runaroundMargin : 0;
    RotatedQuad box;
    GeometryToRotatedQuad(attr.geometry, &box);
    InsetQuad(&box, int16_t(-margin), int16_t(-margin));
    for (const Point& p : box.pt)
        list.push_back(p);
    if (attr.geometry.penWidth != 0)
        return true;
    if (loadIfNeeded && EnsureBitmap(kBitmapAutomatic) != 0)
        return true;
    const bool inParts = TurnedInParts();
    if (!current_ && !inParts)
        return true;
    const PicturePlacementRect place = GetPlacement(false);
    if (IsEmpty(place.bounds))
        return true;
    const Rect& b = place.bounds;
    COffscreenDib offscreen(RegionContext());
    Rect covered;
    if (offscreen.Begin(b.left, b.top, b.right, b.bottom, kWhite, &covered, true) != 0)
        return true;
    // A placement too large for its bitmap is traced at the bitmap's smaller
    // size, and the outline scaled back up.
    const double sx = double(int64_t(b.right) - b.left + 1) / (int64_t(covered.right) - covered.left + 1);
    const double sy = double(int64_t(b.bottom) - b.top + 1) / (int64_t(covered.bottom) - covered.top + 1);
    if (inParts) {
        // The turned picture as the bitmap shows it, made for it alone: as
        // the rotated bitmap is made when the bitmap holds it at its size in
        // the document, so that text runs around it alike at every zoom.
        const bool inDocument = covered.right - covered.left == b.right - b.left &&
                                covered.bottom - covered.top == b.bottom - b.top;
        const host::TurnedPicture turned = inDocument ? TurnedInDocument() : TurnedAt(covered);
        const QRect seen = SeenDibPart(covered, turned.size(), offscreen.dc()->clipBox());
        DibHandle part = NewDibHandle();
        if (part && MakeTurnedPart(turned, seen, part) == 0)
            StretchDibPartToRect(*offscreen.dc(), part, covered, seen, turned.size(), kRopSrcCopy);
        FreeDibHandle(&part);
    } else {
        StretchDibToRect(*offscreen.dc(), current_, covered, kRopSrcCopy, false);
    }
    DibHandle traced = NewDibHandle();
    if (!traced || offscreen.End(traced) != 0 || IsBadDibHandle(traced)) {
        FreeDibHandle(&traced);
        return true;
    }
    Rect frameBounds;
    GetGeometryBounds(attr.geometry, &frameBounds);
    Rect visible{int32_t((std::max(b.left, frameBounds.left) - b.left) / sx),
                 int32_t((std::max(b.top, frameBounds.top) - b.top) / sy),
                 int32_t((std::min(b.right, frameBounds.right) - b.left) / sx),
                 int32_t((std::min(b.bottom, frameBounds.bottom) - b.top) / sy)};
    const int32_t room = std::min(capacity, kPictureContourPoints);
    std::vector<uint8_t> outline(size_t(OutlineBytes(room)), 0);
    TraceDibOutline(traced, outline.data(), room, IsEmpty(visible) ? nullptr : &visible, kWhite);
    FreeDibHandle(&traced);
    const int32_t n = OutlineCount(outline.data());
    if (n <= 0)
        return true;
    list.clear();
    for (int32_t i = 0; i < n; ++i) {
        const Point p = OutlinePoint(outline.data(), i);
        list.push_back(Point{int32_t(p.x * sx) + b.left, int32_t(p.y * sy) + b.top});
    }
    if (n > 2) {
        for (int32_t i = 0; i < n; ++i)
            list[size_t(i)].x += i < n / 2 ? -margin : margin;
    }
    if (n > 3) {
        list[0].y -= margin;
        list[size_t(n - 2)].y -= margin;
        list[size_t(n / 2)].y += margin;
        list[size_t(n - 1)] = list[0];
    }
    return true;
}

bool CPictureFrame::AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity) {
    if (geometryChanged_ || contour_.empty())
        AddPictureWrapOutline(contour_, kPictureContourPoints, true, true);
    if (int32_t(list.size()) + 2 * kPictureContourPoints >= capacity)
        return false;
    const size_t n = contour_.size();
    for (size_t j = 0; j < n; ++j) {
        list.push_back(contour_[j]);
        list.push_back(contour_[(j + 1) % n]);
    }
    return true;
}

// ---- drawing ----

void CPictureFrame::RenderContent(host::DrawContext& dc) {
    if ((Printing() && !placement.print) || !placement.show)
        return;
    if (placement.type == kPictureMetafile && !display_ && !state.displayStored && state.sourceStored) {
        MemHandle bits = nullptr;
        DibHandle dib = NewDibHandle();
        if (dib && LoadSourceData(&bits) == 0 && EmfBitsToDib(RegionContext(), bits, dib, 300) == 0)
            SetBitmap(dib, false);
        else
            FreeDibHandle(&dib);
        MemHandleFree(&bits);
    }
    // A turned metafile prints from a bitmap of its own made at the page's
    // size; the turned bitmap the screen shows is not made for it.
    if (Printing() && placement.type == kPictureMetafile && (TotalAngle() % 360) != 0) {
        // Its place is worked out as the turned bitmap's would be.
        if (RotatedIsStale())
            ComputeRotatedPlacement();
        rop_ = kRopSrcCopy;
        DrawPicture(dc);
        return;
    }
    if (EnsureBitmap(kBitmapAutomatic) != 0)
        return;
    if (!TurnedInParts()) {
        DrawCurrentBitmap(dc);
        return;
    }
    // Only what shows is made; none of it showing, nothing is drawn. What
    // shows of a page drawn large may pass what a bitmap should hold: it is
    // then drawn a band at a time, each from a part of its own, so that no
    // more than one such part is held.
    const PicturePlacementRect place = GetPlacement(true);
    const host::TurnedPicture turned = TurnedShown(place);
    std::vector<Rect> bands = PartBands(place, turned.size(), dc.clipBox());
    // An EPS file passed through to the printer prints itself, once.
    if (bands.size() > 1 && placement.type == kPictureEpsFile && PrintingPassThrough())
        bands = {dc.clipBox()};
    const std::optional<host::Region> clip = dc.clipRegion();
    for (const Rect& band : bands) {
        if (bands.size() > 1)
            dc.intersectClipRect(band);
        current_ = EnsureSeenPart(dc, place.bounds, turned) ? rotated_ : nullptr;
        if (current_)
            DrawCurrentBitmap(dc);
        if (bands.size() > 1)
            dc.selectClipRegion(clip ? &*clip : nullptr);
    }
}

void CPictureFrame::FillShape(host::DrawContext& dc, bool flag) {
    // Paper takes a turned outline as a figure, half a pixel above and left
    // of the pixels a clip to it holds (those whose top-left corners lie
    // inside it): so painted, what lies under the picture would show in
    // part of a row along its upper edge. It is painted on those pixels
    // alone. A clip passed through to the printer is a figure itself.
    if (!Printing() || PrintingPassThrough() || screenGeometry_.angle == 0) {
        CRectFrame::FillShape(dc, flag);
        return;
    }
    host::Region region;
    GetTrackRegion(dc, &region);
    dc.paintRegion(host::Region::fromPixels(region.pixels()));
}

void CPictureFrame::DrawCurrentBitmap(host::DrawContext& dc) {
    rop_ = kRopSrcCopy;
    if (mask_ && HasBackground() && placement.type != kPictureMetafile) {
        FreeDibHandle(&mask_);
        maskStale_ = true;
    }
    if (!HasBackground() || ghost_) {
        if (ghost_) {
            rop_ = kRopGhost;
        } else {
            rop_ = kRopSrcAnd;
            if (!mask_ || maskStale_) {
                FreeDibHandle(&mask_);
                mask_ = NewDibHandle();
                if (!mask_ || MakeDibMask(current_, mask_, kWhite) != 0)
                    FreeDibHandle(&mask_);
                maskStale_ = false;
            }
        }
    }
    DrawPicture(dc);
}

std::optional<host::Region> CPictureFrame::ClipToPicture(host::DrawContext& dc, const RotatedQuad& quad,
                                                         bool useContour) {
    std::optional<host::Region> previous = dc.clipRegion();
    if (PrintingPassThrough()) {
        PassThroughGsave(dc);
        MemHandle text = MemHandleNew(1);
        if (!text)
            return previous;
        static_cast<char*>(text->data)[0] = 0;
        std::vector<Point> points;
        if (useContour && !HasBackground() && !contour_.empty()) {
            for (Point p : contour_) {
                PointToScreen(&p);
                points.push_back(p);
            }
        } else {
            RotatedQuad frameQuad = quad_;
            const int32_t pen = screenGeometry_.penWidth;
            if (pen > 1) {
                const auto inset = int16_t(screenGeometry_.angle != 0 ? pen - 2 : pen - 1);
                InsetQuad(&frameQuad, inset, inset);
            }
            points.assign(std::begin(frameQuad.pt), std::end(frameQuad.pt));
        }
        const Point origin = dc.windowOrigin();
        for (Point& p : points) {
            p.x -= origin.x;
            p.y -= origin.y;
        }
        if (AppendPsClipPath(points.data(), int32_t(points.size()), text) == 0)
            PassThroughText(dc, static_cast<const char*>(text->data));
        MemHandleFree(&text);
        return previous;
    }
    FrameGeometry inner = screenGeometry_;
    InsetGeometrySidesRotated(&inner, inner.penWidth, inner.flags);
    std::optional<host::Region> area = CreateShapeRegion(dc, inner);
    if (!area)
        return previous;
    if (!ghost_ && !Printing() && clipping_ && document_) {
        host::Region below;
        if (document_->CurrPage()->ClipBelowFrame(this, &below, true))
            area->combine(*area, below, host::RegionCombine::And);
    }
    // The shape is in page units; a clip is in the device's, which differ
    // when the page is drawn shifted (a scrolled view, one label of a sheet).
    RegionToDevice(dc, &*area);
    const std::vector<Point> device = DevicePoints(dc, quad);
    const host::Region picture = host::Region::polygon(device.data(), 4, host::FillMode::Alternate);
    area->combine(*area, picture, host::RegionCombine::And);
    if (previous)
        area->combine(*area, *previous, host::RegionCombine::And);
    dc.selectClipRegion(&*area);
    return previous;
}

int32_t CPictureFrame::PrintEps(host::DrawContext& dc) {
    PathRecord file = placement.source;
    if (!FileExists(file, 0)) {
        file = InFolder(placement.source, QDir::currentPath());
        if (!FileExists(file, 0))
            file = InFolder(placement.source, host::DataFolder());
    }
    if (!FileExists(file, 0)) {
        const std::string name = std::string(placement.source.name) + placement.source.extension;
        ShowAlert(AlertError, "Picture file not found.", name.c_str(), "( EPS File ).", nullptr);
        return 1;
    }
    Rect box;
    ReadEpsBoundingBox(file, &box);
    MemHandle text = MemHandleNew(1);
    if (!text)
        return 1;
    static_cast<char*>(text->data)[0] = 0;
    // The placement of the unrotated picture, then the turns put back.
    const float frameAngle = attr.geometry.angle;
    const int16_t pictureAngle = placement.angle;
    attr.geometry.angle = 0;
    placement.angle = 0;
    Recalc(false);
    const PicturePlacementRect place = GetPlacement(true);
    attr.geometry.angle = frameAngle;
    placement.angle = pictureAngle;
    Recalc(false);
    const Point origin = dc.windowOrigin();
    Point frameOrigin{attr.geometry.x, attr.geometry.y};
    PointToScreen(&frameOrigin);
    const Rect& r = place.bounds;
    const int32_t boxWidth = std::max(1, std::abs(box.right - box.left));
    const int32_t boxHeight = std::max(1, std::abs(box.bottom - box.top));
    double sx = 0, sy = 0;
    if (placement.scaleWithBox) {
        sx = double(r.right - r.left) / boxWidth;
        sy = double(r.bottom - r.top) / boxHeight;
    } else {
        sx = DocToScreenF(placement.scaleX) / 100;
        sy = DocToScreenF(placement.scaleY) / 100;
    }
    RotatedQuad clip = quad_;
    if (screenGeometry_.penWidth > 1) {
        const int32_t pen = screenGeometry_.penWidth;
        const auto inset = int16_t(screenGeometry_.angle != 0 ? pen - 2 : pen - 1);
        InsetQuad(&clip, inset, inset);
    }
    for (Point& p : clip.pt) {
        p.x -= origin.x;
        p.y -= origin.y;
    }
    int32_t result = AppendPsClipPath(clip.pt, 4, text);
    result += AppendPsTranslate(-origin.x, -origin.y, text);
    result += AppendPsTranslate(frameOrigin.x, frameOrigin.y, text);
    result += AppendPsRotate(-int32_t(frameAngle), text);
    result += AppendPsTranslate((r.left + r.right) / 2 - frameOrigin.x,
                                (r.top + r.bottom) / 2 - frameOrigin.y, text);
    result += AppendPsRotate(-pictureAngle, text);
    result += AppendPsScale(sx, -sy, 2, text);
    result += AppendPsTranslate(-(box.left + box.right) / 2, -(box.top + box.bottom) / 2, text);
    result += AppendPsText(text, "\n");
    if (result == 0) {
        result = PassThroughText(dc, GetEpsProlog());
        result += PassThroughText(dc, static_cast<const char*>(text->data));
        result += PassThroughText(dc, kEpsBeginDocument);
        result += PassThroughEpsFile(dc, file);
        result += PassThroughText(dc, kEpsEndDocument);
        result += PassThroughText(dc, GetEpsEpilog());
    }
    MemHandleFree(&text);
    return result == 0 ? 0 : 1;
}

int32_t CPictureFrame::MakeTurnedPrintBitmap(host::DrawContext& dc, const Rect& destination, DibHandle dib) {
    MemHandle bits = nullptr;
    EnhMetafileHandle metafile;
    if (LoadSourceData(&bits) == 0)
        BitsToEmf(&metafile, bits);
    MemHandleFree(&bits);
    if (!metafile)
        return 1;
    // The metafile played at the picture's size on the page, turned; only
    // the part of that which shows within the clip is made, so a picture
    // far larger than the page costs what the page shows of it.
    const Rect target = GetPictureRect(true, nullptr);
    const int32_t width = target.right - target.left + 1;
    const int32_t height = target.bottom - target.top + 1;
    const QSize whole = EmfDibSize(width, height);
    if (whole.isEmpty())
        return 1;
    const host::TurnedPicture turned =
        host::TurnedPicture(whole.width(), whole.height(), BitmapTurn() * 100).smooth();
    const QRect part = SeenDibPart(destination, turned.size(), dc.clipBox());
    if (part.isEmpty())
        return 1;
    Point origin;
    if (PlayEmfPieceIntoDib(*metafile, dc, width, height, turned.sourceOf(part), dib, &origin) != 0 ||
        RotateDibPartInPlace(dib, origin, turned, kWhite, part) != 0)
        return 1;
    printPart_ = part;
    printSize_ = turned.size();
    return 0;
}

void CPictureFrame::DrawBitmap(host::DrawContext& dc, const Rect& destination) {
    // The current bitmap may hold only a part of its picture: of the turned
    // one, or of the printed one of a turned metafile.
    const bool turned = current_ == rotated_;
    const QRect& part = turned ? rotatedPart_ : printPart_;
    const QSize& whole = turned ? rotatedWhole_ : printSize_;
    if (Printing()) {
        if (!mask_ || ghost_) {
            if (placement.type != kPictureMetafile)
                dc.fillRect(
                    Rect{destination.left, destination.top, destination.right + 1, destination.bottom + 1},
                    host::Brush::solid(kWhite));
            StretchDibPartToRect(dc, current_, destination, part, whole, kRopSrcCopy);
        } else if (PrintingPassThrough()) {
            StretchDibPartToRect(dc, current_, destination, part, whole, kRopSrcCopy);
        } else {
            DrawDibPartMasked(dc, current_, mask_, destination, part, whole);
        }
        return;
    }
    if (mask_ && !ghost_)
        DrawDibPartMasked(dc, current_, mask_, destination, part, whole);
    else
        StretchDibPartToRect(dc, current_, destination, part, whole, rop_);
}

void CPictureFrame::DrawPicture(host::DrawContext& dc) {
    if (placement.type < kPictureRaster || placement.type > kPictureMetafile)
        return;
    const PicturePlacementRect place = GetPlacement(true);
    const bool rotated = (TotalAngle() % 360) != 0;
    DibHandle printBitmap = nullptr;
    if (placement.type == kPictureEpsFile && Printing()) {
        if (PrintingPassThrough()) {
            if (PrintEps(dc) == 0)
                return;
        } else if (!rotated) {
            const Rect& r = place.bounds;
            std::optional<host::Region> previous = ClipToPicture(dc, place.quad, false);
            const int32_t drawn =
                DrawEpsRasterized(dc, placement.source, Rect{r.left, r.top, r.right + 1, r.bottom + 1});
            dc.selectClipRegion(previous ? &*previous : nullptr);
            if (drawn == 0)
                return;
        }
    }
    if (placement.type == kPictureMetafile && (Printing() || (!rotated && !ghost_))) {
        if (!rotated) {
            MemHandle bits = nullptr;
            if (LoadSourceData(&bits) != 0) {
                if (PrintingPassThrough())
                    PassThroughGrestore(dc);
                return;
            }
            std::optional<host::Region> previous = ClipToPicture(dc, place.quad, false);
            const int32_t level = dc.save();
            const int32_t played = DrawEmfBits(dc, bits, place.bounds, true);
            dc.restore(level);
            MemHandleFree(&bits);
            dc.selectClipRegion(previous ? &*previous : nullptr);
            if (played == 0)
                return;
            if (!Printing() && !mask_) {
                mask_ = NewDibHandle();
                if (!mask_ || MakeDibMask(current_, mask_, kWhite) != 0)
                    FreeDibHandle(&mask_);
            }
        } else if (Printing()) {
            // Rotated metafiles print from a bitmap made at the page's size,
            // masked by a mask of its own when the frame has no background;
            // when it cannot be made nothing is printed.
            printBitmap = NewDibHandle();
            if (!printBitmap || MakeTurnedPrintBitmap(dc, place.bounds, printBitmap) != 0)
                FreeDibHandle(&printBitmap);
            current_ = printBitmap;
            FreeDibHandle(&mask_);
            if (printBitmap && !HasBackground()) {
                mask_ = NewDibHandle();
                if (!mask_ || MakeDibMask(printBitmap, mask_, kWhite) != 0)
                    FreeDibHandle(&mask_);
            }
        }
    }
    std::optional<host::Region> previous = ClipToPicture(dc, place.quad, true);
    if (current_)
        DrawBitmap(dc, place.bounds);
    if (Printing()) {
        if (printBitmap)
            maskStale_ = true;
        FreeDibHandle(&printBitmap);
        printPart_ = QRect();
        printSize_ = QSize();
        if (state.displayStored)
            FreeDibHandle(&display_);
        // A part of the turned picture was made for this page alone.
        if (state.rotatedStored || !rotatedWhole_.isEmpty())
            FreeRotated();
        if (state.sourceStored)
            MemHandleFree(&source_);
        current_ = nullptr;
        if (PrintingPassThrough())
            PassThroughGrestore(dc);
    }
    if (!PrintingPassThrough())
        dc.selectClipRegion(previous ? &*previous : nullptr);
    dc.setMixMode(host::MixMode::CopyPen);
}
