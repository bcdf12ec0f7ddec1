#include "docmodel/curve_frame.h"

#include "host/error_codes.h"
#include "platform/border_drawing.h"
#include "platform/little_endian.h"
#include "platform/rect_utils.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kContourEdges = 40;

// Every k-th point of a closed outline as runaround edges, walked from the
// last point back, closed by an edge to the last point.
bool AppendCurveContour(const std::vector<Point>& points, std::vector<Point>& list, int32_t capacity) {
    const auto n = int32_t(points.size());
    if (n == 0)
        return false;
    const int32_t k = n <= kContourEdges ? 1 : n / kContourEdges + 1;
    if (int32_t(list.size()) + 2 * (n / k) >= capacity)
        return false;
    int32_t i = n - 1;
    for (; i - k >= 0; i -= k) {
        list.push_back(points[size_t(i)]);
        list.push_back(points[size_t(i - k)]);
    }
    list.push_back(points[size_t(i)]);
    list.push_back(points[size_t(n - 1)]);
    return true;
}

void AppendFlattened(const BezierSegment& s, std::vector<Point>& out) {
    out.push_back(Point{BezierCoordinate(s.p[0].x), BezierCoordinate(s.p[0].y)});
    FlattenBezier(s, &out);
}

// Traces the path as one figure into an open path bracket.
void TraceSegments(host::DrawContext& dc, const BezierSegments& path) {
    dc.moveTo(BezierCoordinate(path.front().p[0].x), BezierCoordinate(path.front().p[0].y));
    for (const BezierSegment& s : path)
        DrawBezierSegment(dc, s, 0);
}

}  // namespace

CCurveFrame::CCurveFrame() {
    attr.geometry.penWidth = 1;
    attr.geometry.style = 1;
    attr.geometry.flags = 0xFF;
}

CCurveFrame::~CCurveFrame() {
    MemHandleFree(&path_);
    MemHandleFree(&previousPath_);
}

int16_t CCurveFrame::GetType() const { return kFrameCurve; }

void CCurveFrame::SetPath(MemHandle path) {
    MemHandleFree(&path_);
    path_ = path;
}

BezierSegments CCurveFrame::Segments() const {
    BezierSegments segments;
    ReadBezierPath(path_, &segments);
    return segments;
}

// ---- geometry ----

void CCurveFrame::SetGeometry(const FrameGeometry& geometry) {
    CFrame::SetGeometry(geometry);
    RescalePath();
    Rect measured;
    if (!MeasurePath(attr.geometry.penWidth, &measured))
        return;
    FrameGeometry g = geometry;
    g.width = int16_t(measured.width());
    g.height = int16_t(measured.height());
    CFrame::SetGeometry(g);
}

void CCurveFrame::SetGeometryFromQuad(const RotatedQuad& quad) {
    FrameGeometry g = attr.geometry;
    QuadToGeometry(quad, &g);
    SetGeometry(g);
}

void CCurveFrame::SetBounds(const Rect& bounds) {
    CFrame::SetBounds(bounds);
    RescalePath();
    Rect measured;
    if (!MeasurePath(attr.geometry.penWidth, &measured))
        return;
    Rect r = bounds;
    OrderRect(&r);
    r.right = r.left + measured.width();
    r.bottom = r.top + measured.height();
    CFrame::SetBounds(r);
}

void CCurveFrame::SetBorderWidth(int16_t width) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    attr.geometry.penWidth = width;
    Rect measured;
    if (MeasurePath(width, &measured)) {
        attr.geometry.width = int16_t(measured.width());
        attr.geometry.height = int16_t(measured.height());
    }
    justSized_ = 1;
    CFrame::SetGeometry(attr.geometry);
    RescalePath();
}

bool CCurveFrame::MeasurePath(int16_t penWidth, Rect* out) {
    BezierSegments segments = Segments();
    if (segments.empty())
        return false;
    Rect bounds = BezierPathBounds(segments);
    ShrinkRect(&bounds, -1, -1);
    if (penWidth != 0) {
        OffsetBezierPathParallel(segments, penWidth);
        Rect stroke = BezierPathBounds(segments);
        ShrinkRect(&stroke, -1, -1);
        UnionRects(bounds, stroke, &bounds);
    }
    bounds.right += 1;
    bounds.bottom += 1;
    pathOffset_ = Point{-bounds.left, -bounds.top};
    *out = Rect{0, 0, bounds.width(), bounds.height()};
    return true;
}

void CCurveFrame::UpdateBoundsFromPath() {
    Rect measured;
    if (!MeasurePath(attr.geometry.penWidth, &measured))
        return;
    attr.geometry.width = int16_t(measured.width());
    attr.geometry.height = int16_t(measured.height());
    justSized_ = 1;
    CFrame::SetGeometry(attr.geometry);
    RescalePath();
    BeginChange(ChangeStep::kEnd, RegionState::kStale);
}

void CCurveFrame::RescalePath() {
    if (justRead_) {
        previous_ = attr;
        justRead_ = 0;
        // One skip covers the sizing that came with the read, so that the
        // next resize stretches the path.
        justSized_ = 0;
        return;
    }
    if (justSized_) {
        justSized_ = 0;
        return;
    }
    BezierSegments segments = Segments();
    if (segments.empty())
        return;
    const FrameGeometry& now = attr.geometry;
    const FrameGeometry& was = previous_.geometry;
    // A side without extent gives no ratio.
    const double sx = was.width != 0 ? double(now.width) / was.width : 1.0;
    const double sy = was.height != 0 ? double(now.height) / was.height : 1.0;
    if (sx == 1 && sy == 1)
        return;
    ScaleBezierPath(segments, sx, sy);
    WriteBezierPath(path_, segments);
}

BezierSegments CCurveFrame::NewOutlinePath() const {
    BezierSegments segments = Segments();
    TranslateBezierPath(segments, pathOffset_.x, pathOffset_.y);
    RotateBezierPath(segments, 0, 0, attr.geometry.angle);
    TranslateBezierPath(segments, attr.geometry.x, attr.geometry.y);
    return segments;
}

BezierSegments CCurveFrame::ScreenPath(double angle) const {
    BezierSegments segments = Segments();
    int16_t num = 1, den = 1;
    GetZoom(&num, &den);
    ScaleBezierPathZoom(segments, num, den);
    Point offset = pathOffset_;
    if (den != 0 && num != den)
        offset = Point{int32_t(int64_t(offset.x) * num / den), int32_t(int64_t(offset.y) * num / den)};
    TranslateBezierPath(segments, offset.x, offset.y);
    RotateBezierPath(segments, 0, 0, angle);
    return segments;
}

// ---- regions and drawing ----

std::optional<host::Region> CCurveFrame::CreateShapeRegion(host::DrawContext& dc,
                                                           const FrameGeometry& geometry) {
    BezierSegments segments = ScreenPath(geometry.angle);
    if (segments.empty())
        return std::nullopt;
    TranslateBezierPath(segments, geometry.x, geometry.y);
    OffsetBezierPathParallel(segments, geometry.penWidth);
    if (!dc.beginPath())
        return std::nullopt;
    TraceSegments(dc, segments);
    return EndPathRegion(dc);
}

bool CCurveFrame::AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity) {
    if (int32_t(list.size()) + 80 >= capacity)
        return false;
    BezierSegments outer = NewOutlinePath();
    if (outer.empty())
        return false;
    BezierSegments inner = outer;
    OffsetBezierPathParallel(inner, -ident.runaroundMargin);
    OffsetBezierPathParallel(outer, attr.geometry.penWidth + ident.runaroundMargin);
    std::vector<Point> points;
    for (const BezierSegment& s : inner)
        AppendFlattened(s, points);
    for (auto s = outer.rbegin(); s != outer.rend(); ++s)
        AppendFlattened(ReverseBezierSegment(*s), points);
    points.push_back(Point{BezierCoordinate(inner.front().p[0].x), BezierCoordinate(inner.front().p[0].y)});
    return AppendCurveContour(points, list, capacity);
}

void CCurveFrame::DrawPathStroke(host::DrawContext& dc, const BezierSegments& path, int32_t width) {
    if (path.empty())
        return;
    const Point first{BezierCoordinate(path.front().p[0].x), BezierCoordinate(path.front().p[0].y)};
    if (width < 2) {
        dc.moveTo(first.x, first.y);
        for (const BezierSegment& s : path)
            DrawBezierSegment(dc, s, 0);
        return;
    }
    BezierSegments parallel = path;
    OffsetBezierPathParallel(parallel, width);
    if (!dc.beginPath())
        return;
    TraceSegments(dc, path);
    const BezierSegment& last = parallel.back();
    dc.lineTo(BezierCoordinate(last.p[3].x), BezierCoordinate(last.p[3].y));
    for (auto s = parallel.rbegin(); s != parallel.rend(); ++s)
        DrawBezierSegment(dc, ReverseBezierSegment(*s), 0);
    dc.lineTo(first.x, first.y);
    if (auto region = EndPathRegion(dc))
        dc.paintRegion(*region);
}

void CCurveFrame::DrawStyledPath(host::DrawContext& dc, const BezierSegments& path, int32_t dx, int32_t dy,
                                 int32_t width, int32_t style) {
    BezierSegments copy = path;
    TranslateBezierPath(copy, dx, dy);
    if (style >= 7)
        style = 6;
    if (style <= 0)
        style = 1;
    BorderStrokes strokes;
    GetBorderStrokes(style, width, &strokes);
    const int16_t parts[5] = {strokes.stroke1, strokes.gap1, strokes.stroke2, strokes.gap2, strokes.stroke3};
    // Strokes and gaps follow each other across the pen width.
    for (int i = 0; i < 5 && parts[i] != -1; i += 2) {
        if (i > 0) {
            if (parts[i - 1] == -1)
                break;
            OffsetBezierPathParallel(copy, parts[i - 2] + parts[i - 1]);
        }
        DrawPathStroke(dc, copy, parts[i]);
    }
}

void CCurveFrame::StrokeShape(host::DrawContext& dc, int32_t width) {
    BezierSegments segments = ScreenPath(screenGeometry_.angle);
    if (segments.empty())
        return;
    DrawStyledPath(dc, segments, screenGeometry_.x, screenGeometry_.y, width, screenGeometry_.style);
}

void CCurveFrame::FillShape(host::DrawContext& dc, bool) {
    if (auto region = CreateShapeRegion(dc, screenGeometry_))
        dc.paintRegion(*region);
}

void CCurveFrame::TraceOutline(host::DrawContext& dc, FrameGeometry& geometry) {
    FrameGeometry g = geometry;
    g.penWidth = 1;
    DrawFrameBorder(dc, g);
}

void CCurveFrame::FrameRegion(host::DrawContext&) {}

// ---- change protocol ----

void CCurveFrame::BeginChange(ChangeStep step, RegionState region) {
    if (step == ChangeStep::kStart && !IsChanging()) {
        MemHandleFree(&previousPath_);
        if (path_) {
            MemHandle copy = path_;
            if (MemHandleDuplicate(&copy) == 0)
                previousPath_ = copy;
        }
    }
    CFrame::BeginChange(step, region);
}

void CCurveFrame::SwapWithPrevious() {
    std::swap(path_, previousPath_);
    CFrame::SwapWithPrevious();
}

void CCurveFrame::CopyTo(CFrame* other) const {
    if (auto* curve = dynamic_cast<CCurveFrame*>(other)) {
        MemHandle copy = path_;
        curve->SetPath(path_ && MemHandleDuplicate(&copy) == 0 ? copy : nullptr);
        curve->pathOffset_ = pathOffset_;
    }
    CFrame::CopyTo(other);
}

// ---- records ----

int32_t CCurveFrame::ReadPathBlock(FileHandle file) {
    uint8_t lengthBytes[4];
    if (int32_t result = FileRead(file, lengthBytes, 4); result != 0)
        return result;
    const auto length = int32_t(GetLE32(lengthBytes));
    if (length == 0) {
        SetPath(nullptr);
        return 0;
    }
    if (length < 0 || length > kMaxBezierPathBytes)
        return host::err::InvalidData;
    std::vector<uint8_t> bytes(size_t(length), 0);
    if (int32_t result = FileRead(file, bytes.data(), length); result != 0)
        return result;
    if (!IsBezierPathValid(bytes.data(), length))
        return host::err::InvalidData;
    MemHandle path = path_;
    if (!path || MemHandleResize(path, length) < 0) {
        path = MemHandleNew(uint32_t(length));
        if (!path)
            return host::err::NotEnoughMemory;
        SetPath(path);
    }
    std::memcpy(path_->data, bytes.data(), size_t(length));
    return 0;
}

int32_t CCurveFrame::WritePathBlock(FileHandle file) {
    const int32_t length = path_ ? int32_t(MemHandleSize(path_)) : 0;
    uint8_t lengthBytes[4];
    PutLE32(lengthBytes, uint32_t(length));
    if (int32_t result = FileWrite(file, lengthBytes, 4); result != 0)
        return result;
    return length == 0 ? 0 : FileWrite(file, path_->data, length);
}

int32_t CCurveFrame::Read(FileHandle file, int32_t position) {
    int32_t result = CFrame::Read(file, position);
    if (result == 0)
        result = ReadPathBlock(file);
    if (result == 0)
        UpdateBoundsFromPath();
    return result;
}

int32_t CCurveFrame::ReadFromStore(FileHandle swap, int32_t position) {
    int32_t result = CFrame::ReadFromStore(swap, position);
    if (result == 0)
        result = ReadPathBlock(swap);
    if (result == 0) {
        // Measuring a loaded frame is no change of its content.
        const uint8_t changed = contentChanged_;
        UpdateBoundsFromPath();
        contentChanged_ = changed;
    }
    return result;
}

int32_t CCurveFrame::Write(FileHandle file, int32_t position) {
    int32_t result = CFrame::Write(file, position);
    return result != 0 ? result : WritePathBlock(file);
}

int32_t CCurveFrame::WriteToStore(FileHandle swap, int32_t position) {
    int32_t result = CFrame::WriteToStore(swap, position);
    return result != 0 ? result : WritePathBlock(swap);
}

int32_t CCurveFrame::GetRecordSize() const {
    return CFrame::GetRecordSize() + 4 + (path_ ? int32_t(MemHandleSize(path_)) : 0);
}
