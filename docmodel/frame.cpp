#include "docmodel/frame.h"

#include "docmodel/curr_page.h"
#include "editor/labels_doc.h"
#include "editor/resize_tracker.h"
#include "platform/little_endian.h"
#include "platform/rect_utils.h"
#include "platform/rotation.h"

#include <cmath>
#include <cstring>

CFrame::CFrame() {
    screenGeometry_ = attr.geometry;
    trackGeometry_ = attr.geometry;
    previous_ = attr;
}

CFrame::~CFrame() {
    MemHandleFree(&groupIds_);
    MemHandleFree(&runaroundContour_);
}

int16_t CFrame::GetType() const { return kFramePlain; }

// ---- geometry ----

void CFrame::SetGeometry(const FrameGeometry& geometry) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    attr.geometry = geometry;
    Recalc(true);
}

void CFrame::SetGeometryFromQuad(const RotatedQuad& quad) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    QuadToGeometry(quad, &attr.geometry);
    Recalc(true);
}

void CFrame::SetBounds(const Rect& bounds) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    Rect r = bounds;
    OrderRectIfAny(&r);
    RectToGeometry(r, &attr.geometry);
    Recalc(true);
}

void CFrame::GetGeometryBounds(const FrameGeometry& geometry, Rect* out) const {
    ::GetGeometryBounds(geometry, out);
}

void CFrame::GetQuad(RotatedQuad* out, bool screen, bool previous) const {
    if (screen && !previous) {
        *out = quad_;
        return;
    }
    FrameGeometry g = previous ? previous_.geometry : attr.geometry;
    if (screen) {
        int16_t num = 1, den = 1;
        GetZoom(&num, &den);
        ScaleGeometry(&g, num, den);
    }
    GeometryToRotatedQuad(g, out);
}

void CFrame::GetBoundsRect(Rect* out, bool screen, int32_t which) const {
    if (screen && which == 0) {
        *out = bounds_;
        return;
    }
    FrameGeometry g = which == 1 ? previous_.geometry : which == 2 ? trackGeometry_ : attr.geometry;
    if (screen) {
        int16_t num = 1, den = 1;
        GetZoom(&num, &den);
        ScaleGeometry(&g, num, den);
    }
    GetGeometryBounds(g, out);
}

void CFrame::GetShownBounds(Rect* out, int32_t which) const {
    GetBoundsRect(out, true, which);
    // The fill and the edge cover the region, which may reach a pixel or
    // two past the bounds of a turned quad.
    const Rect covered = which == 0 ? TurnedRegionBounds() : which == 1 ? previousRegionBounds_ : Rect{};
    if (!covered.isEmpty())
        UnionRects(*out, covered, out);
}

Rect CFrame::TurnedRegionBounds() const {
    return regionValid_ && screenGeometry_.angle != 0 ? region_.bounds() : Rect{};
}

bool CFrame::ClearChangedFlag() {
    geometryChanged_ = 0;
    return true;
}

// ---- flags ----

void CFrame::SetSelectable(bool flag) { ident.selectable = flag ? 1 : 0; }

void CFrame::SetSelected(bool flag) {
    if (ident.selectable)
        ident.selected = flag ? 1 : 0;
}

void CFrame::SetDrawEnabled(bool flag) { drawEnabled_ = flag ? 1 : 0; }

bool CFrame::IsRotatable() const { return ident.rotatable != 0; }

void CFrame::SetShowData(bool flag) {
    ident.showData = flag ? 1 : 0;
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    MarkContentChanged(true);
    Recalc(false);
}

void CFrame::SetBarcodeFlag(bool flag) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    ident.barcodeFlag = flag ? 1 : 0;
    Recalc(false);
}

void CFrame::SetFieldId(int16_t id) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    attr.fieldId = id;
    Recalc(false);
}

// ---- moving and rotating ----

void CFrame::Offset(const Point& delta, int32_t which, bool force) {
    if (attr.locked && !force)
        return;
    if (which == 0) {
        BeginChange(ChangeStep::kStart, RegionState::kStillValid);
        attr.geometry.x += delta.x;
        attr.geometry.y += delta.y;
        Recalc(false);
    } else if (which == 2) {
        trackGeometry_.x += delta.x;
        trackGeometry_.y += delta.y;
    }
}

void CFrame::GetOffsetInto(Point* delta, const Rect& bound, int32_t which, bool free) const {
    Rect r;
    GetBoundsRect(&r, false, which);
    ClampOffsetToRect(delta, r, bound);
    if (!free && attr.locked)
        *delta = Point{};
}

void CFrame::Rotate(double angle, const Point& centre, int32_t which) {
    if (attr.locked || !IsRotatable())
        return;
    if (which == 0) {
        BeginChange(ChangeStep::kStart, RegionState::kStillValid);
        RotateGeometry(&attr.geometry, angle, centre);
        Recalc(false);
    } else if (which == 2) {
        RotateGeometry(&trackGeometry_, angle, centre);
    }
}

bool CFrame::RotateToFit(double* angle, const Point& centre, const Rect& bound, int32_t which) const {
    if (attr.locked || !IsRotatable()) {
        *angle = 0;
        return false;
    }
    const FrameGeometry& chosen = which == 2 ? trackGeometry_ : attr.geometry;
    // Turns repeat every 360 degrees; a request that is no number turns nothing.
    const auto request = std::isfinite(*angle) ? int32_t(std::trunc(std::fmod(*angle, 360.0))) : 0;
    const int32_t step = chosen.angle < float(request) ? -1 : 1;
    // Walking away from 0 would never end; a whole turn tried is enough.
    for (int32_t n = request; n != 0 && std::abs(n - request) < 360; n += step) {
        FrameGeometry g = chosen;
        RotateGeometry(&g, n, centre);
        Rect r;
        GetGeometryBounds(g, &r);
        if (IsRectInside(r, bound)) {
            *angle = n;
            return true;
        }
    }
    *angle = 0;
    return false;
}

// ---- zoom ----

void CFrame::GetZoom(int16_t* numerator, int16_t* denominator) const {
    *numerator = 1;
    *denominator = 1;
    if (document_) {
        int16_t mode = 0;
        document_->CurrPage()->GetZoom(numerator, denominator, &mode);
    }
}

int32_t CFrame::DocToScreen(int16_t value) const { return document_ ? document_->DocToScreen(value) : value; }

double CFrame::DocToScreenF(double value) const { return document_ ? document_->DocToScreenF(value) : value; }

// Truncating would print 10 points at 300 dots an inch as 41 dots, 2 % small.
int32_t CFrame::FontSizeToScreen(int16_t size) const { return int32_t(std::lround(DocToScreenF(size))); }

void CFrame::QuadToScreen(Point* points) const {
    for (int i = 0; i < 4 && document_; ++i)
        document_->DocToScreenPoint(&points[i]);
}

void CFrame::RectToScreen(Rect* r) const {
    if (document_)
        document_->DocToScreenRect(r);
}

void CFrame::QuadToDoc(Point* points) const {
    for (int i = 0; i < 4 && document_; ++i)
        document_->ScreenToDocPoint(&points[i]);
}

void CFrame::RectToDoc(Rect* r) const {
    if (document_)
        document_->ScreenToDocRect(r);
}

void CFrame::PointToScreen(Point* p) const {
    if (document_)
        document_->DocToScreenPoint(p);
}

void CFrame::PointToDoc(Point* p) const {
    if (document_)
        document_->ScreenToDocPoint(p);
}

std::unique_ptr<CTracker> CFrame::CreateTracker(CDrawTool* tool, int32_t handle) {
    if (attr.locked)
        return nullptr;
    auto tracker = std::make_unique<CResizeTracker>(tool);
    tracker->SetFrame(this, handle, GetType());
    return tracker;
}

// ---- attributes ----

void CFrame::SetColor(int32_t index, int32_t target) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    switch (target) {
    case kTargetFill: attr.fillColor = uint8_t(index); break;
    case kTargetBackground: attr.backColor = uint8_t(index); break;
    case kTargetContent: attr.contentColor = int16_t(index); break;
    default: attr.lineColor = uint8_t(index); break;
    }
}

void CFrame::SetShade(int32_t percent, int32_t target) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    switch (target) {
    case kTargetFill: attr.fillShade = uint8_t(percent); break;
    case kTargetContent: attr.contentShade = int16_t(percent); break;
    default: attr.lineShade = uint8_t(percent); break;
    }
}

void CFrame::SetPattern(int32_t pattern, int32_t target) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    switch (target) {
    case kTargetFill: attr.fillPattern = uint8_t(pattern); break;
    case kTargetContent: attr.contentPattern = uint8_t(pattern); break;
    default: attr.linePattern = uint8_t(pattern); break;
    }
}

void CFrame::SetBorderStyle(int16_t style) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    attr.geometry.style = style;
    Recalc(true);
}

void CFrame::SetBorderWidth(int16_t width) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    attr.geometry.penWidth = width;
    Recalc(true);
}

void CFrame::SetGhost(bool flag) { ghost_ = flag ? 1 : 0; }

void CFrame::SetGeometryValue(int32_t index, int32_t value) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    switch (index) {
    case 0: attr.geometry.x = value; break;
    case 1: attr.geometry.y = value; break;
    case 2: attr.geometry.width = int16_t(value); break;
    case 3: attr.geometry.height = int16_t(value); break;
    case 4: attr.geometry.angle = IsRotatable() ? float(value % 360) : 0.0f; break;
    default: break;
    }
    Recalc(true);
}

void CFrame::MarkChanged() { BeginChange(ChangeStep::kStart, RegionState::kStale); }

void CFrame::SetFont(int16_t id) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    attr.fontId = id;
    outlineText.fontId = id;
    Recalc(true);
}

void CFrame::SetFontSize(int16_t size) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    attr.fontSize = size;
    outlineText.size = size;
    Recalc(true);
}

void CFrame::SetFontStyle(int16_t style) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    attr.fontStyle = style;
    outlineText.style = style;
    Recalc(true);
}

void CFrame::SetAlignment(int16_t alignment) {
    attr.alignment = alignment;
    BeginChange(ChangeStep::kStart, RegionState::kStale);
}

void CFrame::GetAttributes(FrameAttributeBlock* out) const { *out = attr; }

void CFrame::SetAttributes(const FrameAttributeBlock& in) { attr = in; }

void CFrame::SetBarcodeSpec(const BarcodeSpec&) {}

void CFrame::SetCounterSpec(const CounterSpec&) {}

void CFrame::SetAddressSpec(const AddressSpec&) {}

void CFrame::SetCounterIndex(int32_t) {}

void CFrame::SetPrintOffset(uint8_t printKind, uint8_t mode, int32_t dx, int32_t dy) {
    printKind_ = printKind;
    printMode_ = mode;
    if (printKind) {
        attr.geometry.x -= dx;
        attr.geometry.y -= dy;
    } else {
        attr.geometry.x += dx;
        attr.geometry.y += dy;
    }
    Recalc(false);
}

// ---- change protocol ----

void CFrame::BeginChange(ChangeStep step, RegionState region) {
    const bool save = step == ChangeStep::kStart;
    if (save && changing_)
        return;
    if (save)
        previousRegionBounds_ = TurnedRegionBounds();
    if (save || changing_) {
        redrawState_ = kRedrawNeeded;
        // A change that keeps the region keeps the flag as it was: a region
        // not made yet does not become valid by it.
        if (region == RegionState::kStale)
            regionValid_ = 0;
    }
    changing_ = save ? 1 : 0;
    if (save) {
        previous_ = attr;
        contentChanged_ = 1;
        geometryChanged_ = 1;
    }
}

bool CFrame::IsChanging() const { return changing_ != 0; }

void CFrame::MarkContentChanged(bool) {
    contentChanged_ = 1;
    redrawState_ = kRedrawNeeded;
}

void CFrame::ClearStory() {
    ident.storyId = 0;
    contentChanged_ = 1;
}

void CFrame::SwapWithPrevious() {
    previousRegionBounds_ = TurnedRegionBounds();
    std::swap(attr, previous_);
    redrawState_ = kRedrawNeeded;
    changing_ = 1;
    contentChanged_ = 1;
    geometryChanged_ = 1;
    Recalc(true);
    MarkContentChanged(true);
}

void CFrame::Recalc(bool rebuildRegion) {
    int16_t num = 1, den = 1;
    GetZoom(&num, &den);
    screenGeometry_ = attr.geometry;
    ScaleGeometry(&screenGeometry_, num, den);
    GeometryToRotatedQuad(screenGeometry_, &quad_);
    GetQuadBounds(quad_, &bounds_);
    geometryChanged_ = 1;
    if (rebuildRegion)
        RebuildRegion();
}

void CFrame::RebuildRegion() {
    regionValid_ = 0;
    host::Region scratch;
    GetRegion(RegionContext(), &scratch);
}

void CFrame::BeginTrack(bool change) {
    trackGeometry_ = attr.geometry;
    if (change)
        BeginChange(ChangeStep::kStart, RegionState::kStillValid);
    else
        trackGeometry_.flags = 0xFF;
}

void CFrame::EndTrack(bool keepRegion) {
    BeginChange(ChangeStep::kStart, keepRegion ? RegionState::kStillValid : RegionState::kStale);
    const uint8_t sides = attr.geometry.flags;
    attr.geometry = trackGeometry_;
    attr.geometry.flags = sides;
    Recalc(!keepRegion);
}

// ---- identity ----

void CFrame::SetZOrder(int16_t n, bool spread) {
    int16_t& field = spread ? ident.spreadZOrder : ident.zOrder;
    if (field != n)
        contentChanged_ = 1;
    field = n;
}

void CFrame::SetPage(int32_t pageId, uint8_t placement) {
    if (ident.pageId != pageId || ident.placement != placement)
        contentChanged_ = 1;
    ident.pageId = pageId;
    ident.placement = placement;
}

int32_t CFrame::GroupDepth() const { return groupIds_ ? int32_t(MemHandleSize(groupIds_) / 4) : 0; }

void CFrame::PushGroupId(int32_t id) {
    if (id == 0)
        return;
    if (!groupIds_ && !(groupIds_ = MemHandleNew(0)))
        return;
    uint8_t bytes[4];
    PutLE32(bytes, uint32_t(id));
    if (MemHandleAppendBytes(bytes, groupIds_, 4) < 0) {
        if (MemHandleSize(groupIds_) == 0)
            MemHandleFree(&groupIds_);
        return;
    }
    contentChanged_ = 1;
}

int32_t CFrame::GetGroupId(int32_t depth) const {
    const int32_t n = GroupDepth();
    if (n == 0)
        return 0;
    if (depth < 0 || depth >= n)
        depth = n - 1;
    return int32_t(GetLE32(static_cast<const uint8_t*>(groupIds_->data) + depth * 4));
}

void CFrame::PopGroupId() {
    const int32_t n = GroupDepth();
    if (n == 0)
        return;
    if (n == 1)
        MemHandleFree(&groupIds_);
    else
        MemHandleResize(groupIds_, int64_t(n - 1) * 4);
    contentChanged_ = 1;
}

bool CFrame::ReplaceGroupId(int32_t oldId, int32_t newId) {
    bool found = false;
    int32_t n = GroupDepth();
    for (int32_t i = 0; i < n;) {
        auto* at = static_cast<uint8_t*>(groupIds_->data) + i * 4;
        if (int32_t(GetLE32(at)) != oldId) {
            ++i;
            continue;
        }
        found = true;
        if (newId != 0) {
            PutLE32(at, uint32_t(newId));
            ++i;
            continue;
        }
        MemMove(at + 4, at, (n - i - 1) * 4);
        --n;
        if (n == 0)
            MemHandleFree(&groupIds_);
        else
            MemHandleResize(groupIds_, int64_t(n) * 4);
    }
    contentChanged_ = 1;
    return found;
}

void CFrame::CopyTo(CFrame* other) const {
    other->attr = attr;
    other->ident.runaroundMode = ident.runaroundMode;
    other->ident.ignoreRunaround = ident.ignoreRunaround;
    other->ident.rotatable = ident.rotatable;
    other->ident.runaroundMargin = ident.runaroundMargin;
    other->ident.textInset = ident.textInset;
    other->ident.showData = ident.showData;
    other->ident.barcodeFlag = ident.barcodeFlag;
    other->outlineText = outlineText;
    MemHandleFree(&other->groupIds_);
    if (groupIds_) {
        MemHandle copy = groupIds_;
        if (MemHandleDuplicate(&copy) == 0)
            other->groupIds_ = copy;
    }
    other->Recalc(true);
    other->BeginChange(ChangeStep::kStart, RegionState::kStale);
    other->MarkContentChanged(true);
}

void CFrame::SetOrigin(const Point& delta, bool forward, bool remember) {
    if (forward) {
        if (remember) {
            attr.geometry.x -= ident.originOffset.x;
            attr.geometry.y -= ident.originOffset.y;
            ident.originOffset = delta;
        }
        attr.geometry.x += delta.x;
        attr.geometry.y += delta.y;
    } else {
        attr.geometry.x -= delta.x;
        attr.geometry.y -= delta.y;
        if (remember)
            ident.originOffset = Point{};
    }
}

void CFrame::GetContentRect(Rect* out) const { *out = Rect{0, 0, attr.geometry.width, attr.geometry.height}; }

void CFrame::GetContentRectAt(int32_t, Rect* out) const { GetContentRect(out); }

// ---- plain operations ----

int32_t CFrame::HitHandle(const Point& point) const {
    if (attr.locked || !ident.resizable || !ident.selectable || GroupDepth() > 0)
        return 0;
    for (int32_t n = 1; n <= ident.handleCount; ++n) {
        Point p;
        GetHandlePoint(&p, n);
        Rect r;
        GetHandleRect(p.x, p.y, &r);
        if (point.x >= r.left - 2 && point.x < r.right + 2 && point.y >= r.top - 2 && point.y < r.bottom + 2)
            return n;
    }
    return 0;
}

void CFrame::SetUnits(uint8_t unit) { attr.unitFlags = uint8_t((attr.unitFlags & 0xF0) | (unit & 0x0F)); }

void CFrame::SetAlignLink(uint16_t hAnchor, uint16_t vAnchor, int16_t hMode, int16_t vMode) {
    attr.alignment = 0;
    attr.hAnchorMode = hMode;
    attr.vAnchorMode = vMode;
    if (hMode == 0 && vMode == 0) {
        attr.hAnchorId = 0;
        attr.vAnchorId = 0;
    } else {
        attr.hAnchorId = hAnchor;
        attr.vAnchorId = vAnchor;
    }
}

void CFrame::GetAlignLink(uint16_t* hAnchor, uint16_t* vAnchor, int16_t* hMode, int16_t* vMode) const {
    *hAnchor = attr.hAnchorId;
    *vAnchor = attr.vAnchorId;
    *hMode = attr.hAnchorMode;
    *vMode = attr.vAnchorMode;
}

void CFrame::DropAlignLinks() {
    if ((attr.hAnchorId || attr.vAnchorId) && document_)
        document_->CurrPage()->RemoveAlignLinks(attr.hAnchorId, attr.vAnchorId);
}

void CFrame::SetStoryId(uint16_t id) {
    ident.storyId = id;
    contentChanged_ = 1;
}

bool CFrame::IsOpaque() const {
    const int16_t type = GetType();
    return HasBackground() && type != kFrameLine && type != kFrameArc && type != kFrameCurve &&
           drawEnabled_ && attr.visible;
}

bool CFrame::SetChanging(bool flag) {
    const bool was = changing_ != 0;
    changing_ = flag ? 1 : 0;
    return was;
}

void CFrame::SetRunaroundContour(MemHandle contour) {
    MemHandleFree(&runaroundContour_);
    runaroundContour_ = contour;
}

int32_t CFrame::DocumentVersion() const {
    return document_ && !readingPasted_ ? document_->version : kDocumentVersionCurrent;
}

host::DrawContext& CFrame::RegionContext() const {
    if (document_)
        return document_->DrawingContext();
    static host::DrawContext measuring;
    return measuring;
}

bool CFrame::TrackContentDrag(const Point&) { return false; }
