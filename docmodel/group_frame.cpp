#include "docmodel/group_frame.h"

#include "docmodel/curr_page.h"
#include "editor/labels_doc.h"
#include "platform/state_savers.h"

CGroupFrame::CGroupFrame() {
    ident.handleCount = 0;
    ident.zOrder = 1;
}

int16_t CGroupFrame::GetType() const { return kFrameGroup; }

void CGroupFrame::Draw(host::DrawContext&, bool) {}

void CGroupFrame::DrawBorder(host::DrawContext&) {}

void CGroupFrame::FrameRegion(host::DrawContext&) {}

void CGroupFrame::DrawEdge(host::DrawContext&, bool selected, bool, bool) { markShown_ = selected ? 1 : 0; }

void CGroupFrame::PaintHandles(host::DrawContext& dc) {
    CBrushSaver brush(dc);
    const host::MixMode mode = dc.mixMode();
    if (changing_) {
        RecalcGroupBounds();
        changing_ = 0;
    }
    brush.Set(dc.textColor(), dc.bkColor(), 0, kBrushHalftone);
    dc.setMixMode(host::MixMode::NotXorPen);
    host::Region region;
    GetRegion(dc, &region);
    dc.frameRegion(region, dc.brush(), 1, 1);
    CFrame::PaintHandles(dc);
    dc.setMixMode(mode);
}

void CGroupFrame::RecalcGroupBounds() {
    if (!document_)
        return;
    Rect bounds;
    // Its members may lie on a page not shown, as a group within a group
    // beside the pages does while its outer group reaches a page: its bounds
    // stay as they are until they show.
    if (!document_->CurrPage()->GetGroupBounds(ident.frameId, &bounds))
        return;
    SetBounds(bounds);
}
