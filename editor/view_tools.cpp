#include "editor/view_tools.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/ruler.h"
#include "editor/tool_trackers.h"
#include "host/input.h"
#include "platform/input_state.h"
#include "platform/rect_utils.h"

#include <QWidget>
#include <algorithm>

namespace {

constexpr int32_t kMinZoom = 10;
constexpr int32_t kMaxZoom = 400;
// The View Size code of a zoom the zoom tool chose.
constexpr int16_t kZoomToolMode = 7;

bool IsPictureType(int16_t type) {
    return type == kFramePicture || type == kFrameFieldPicture || type == kFrameRecordPicture;
}

bool ShowsMergeData(int16_t type) {
    switch (type) {
    case kFrameText:
    case kFrameCounter:
    case kFrameAddress:
    case kFrameField:
    case kFrameFieldPicture:
    case kFrameRecordPicture:
    case kFrameNotes: return true;
    default: return false;
    }
}

}  // namespace

// ---- hand ----

int16_t CHandTool::GetCursor(const Point& point) {
    CFrame* frame = document_->CurrPage()->FrameAtPoint(point, 0);
    return frame && IsPictureType(frame->GetType()) ? 1 : 0;
}

bool CHandTool::OnMouseDown(const ToolMouseEvent& event) {
    const Point p{event.x, event.y};
    ResetChangeState();
    frame_ = document_->CurrPage()->FrameAtPoint(p, 0);
    if (frame_ && (frame_->GetType() == kFramePicture || frame_->GetType() == kFrameRecordPicture)) {
        if (frame_->TrackContentDrag(p))
            SaveUndo(kUndoMovePicture);
        PublishFrameAttributes();
        return true;
    }
    CScrollTracker tracker(this);
    tracker.Track(p);
    if (tracker.Result() == kTrackScrolled)
        RefreshView();
    else if (tracker.Result() == kTrackMoved)
        RedrawPage(PageRedraw::kMarks);
    if (frame_)
        PublishFrameAttributes();
    return true;
}

void CHandTool::GetFrameAttributes(FrameAttributes* out) const {
    if (!frame_) {
        CDrawTool::GetFrameAttributes(out);
        return;
    }
    auto* self = const_cast<CHandTool*>(this);
    const FrameAttributeBlock saved = self->defaults_;
    self->defaults_ = frame_->attr;
    CDrawTool::GetFrameAttributes(out);
    self->defaults_ = saved;
}

// ---- zoom ----

void CZoomTool::Activate(CDrawTool*, int32_t) {
    int16_t num = 1, den = 1, mode = 0;
    document_->CurrPage()->GetZoom(&num, &den, &mode);
    zoomPercent_ = den ? num * 100 / den : 100;
    Rect client{};
    if (CLabelsView* view = document_->View())
        view->GetLogicalClientRect(&client);
    document_->ScreenToDocRect(&client);
    point_ = Point{client.left, client.top};
    PublishFrameAttributes();
    document_->SetUndoTool(nullptr);
}

CFrame* CZoomTool::CreateFrame(const Rect& viewRect) {
    Rect r = viewRect;
    OrderRect(&r);
    if (IsRectSmallerThan(r, 6, 6)) {
        zoomPercent_ = document_->GetZoomPercent();
        point_ = Point{r.left, r.top};
        document_->ScreenToDocPoint(&point_);
        const bool out = reverse_ || IsKeyDown(host::vk::Control);
        zoomPercent_ += out ? -step_ : step_;
    } else {
        document_->ScreenToDocRect(&r);
        const int32_t w = std::max(r.width(), 1);
        const int32_t h = std::max(r.height(), 1);
        Rect client{};
        if (CLabelsView* view = document_->View())
            view->GetLogicalClientRect(&client);
        zoomPercent_ = std::min(client.width() * 100 / w, client.height() * 100 / h);
        point_ = Point{r.left + w / 2, r.top + h / 2};
    }
    ApplyZoom();
    PublishFrameAttributes();
    return nullptr;
}

void CZoomTool::ApplyZoom() {
    zoomPercent_ = std::clamp(zoomPercent_, kMinZoom, kMaxZoom);
    document_->CurrPage()->SetZoom(int16_t(zoomPercent_), 100, kZoomToolMode, true);
    document_->ShowZoomText(false);
    document_->UpdateScrollExtent();
    CLabelsView* view = document_->View();
    if (!view)
        return;
    // The rulers follow, as after a View Size command.
    RulerSettings settings;
    settings.zoom = int16_t(zoomPercent_);
    for (CRuler* ruler : {view->HorizontalRuler(), view->VerticalRuler()})
        if (ruler)
            ruler->SetSettings(kRulerSetZoom, settings, true);
    Rect area;
    document_->GetExtentRect(&area);
    document_->DocToScreenRect(&area);
    Point at = point_;
    document_->DocToScreenPoint(&at);
    const int32_t halfWidth = view->width() / 2;
    const int32_t halfHeight = view->height() / 2;
    auto place = [](int32_t centre, int32_t half, int32_t end) {
        int32_t v = centre - half;
        if (v < 0)
            v = 0;
        else if (v > end)
            v = end - half;
        return v;
    };
    view->ScrollTo(place(at.x, halfWidth, area.right), place(at.y, halfHeight, area.bottom), false);
    view->InvalidateAll();
}

bool CZoomTool::OnContextMenu(int32_t x, int32_t y) {
    CLabelsView* view = document_->View();
    Point p{x, y};
    if (view) {
        const QPoint local = view->mapFromGlobal(QPoint(x, y));
        p = Point{local.x(), local.y()};
        view->PointToLogical(&p);
    }
    reverse_ = 1;
    CreateFrame(Rect{p.x, p.y, p.x, p.y});
    reverse_ = 0;
    return true;
}

void CZoomTool::SetGeometryValue(int32_t which, int32_t value, bool, bool) {
    switch (which) {
    case 0: point_.x = value; break;
    case 1: point_.y = value; break;
    case 2: step_ = int16_t(value); break;
    case 3: zoomPercent_ = value; break;
    default: break;
    }
    if (which != 2)
        ApplyZoom();
    PublishFrameAttributes();
}

void CZoomTool::GetFrameAttributes(FrameAttributes* out) const {
    *out = FrameAttributes{};
    out->lineColor = 0;
    out->linePattern = 1;
    out->lineStyle = 1;
    out->lineWidth = 0;
    out->x = float(point_.x);
    out->y = float(point_.y);
    out->width = float(step_);
    out->height = float(zoomPercent_);
    out->isLine = 2;
}

int16_t CZoomTool::GetCursor(const Point&) { return reverse_ || IsKeyDown(host::vk::Control) ? 9 : 8; }

// ---- preview ----

void CPreviewTool::Activate(CDrawTool* previous, int32_t flag) {
    frame_ = nullptr;
    CDrawTool::Activate(previous, flag);
    document_->SetUndoTool(nullptr);
}

void CPreviewTool::Deactivate() { frame_ = nullptr; }

int16_t CPreviewTool::GetCursor(const Point& point) {
    frame_ = document_->CurrPage()->FrameAtPoint(point, 0);
    return frame_ && ShowsMergeData(frame_->GetType()) ? 21 : 0;
}

bool CPreviewTool::OnMouseDown(const ToolMouseEvent& event) {
    ResetChangeState();
    CCurrPage* page = document_->CurrPage();
    CFrame* frame = page->FrameAtPoint(Point{event.x, event.y}, 0);
    if (!frame || !ShowsMergeData(frame->GetType()))
        return true;
    TrackPress(frame);
    frame->SetShowData(frame->ident.showData == 0);
    page->RecalcGroups();
    RedrawPage(PageRedraw::kMarks);
    if (page->UpdateAlignLinks())
        RefreshView();
    return true;
}
