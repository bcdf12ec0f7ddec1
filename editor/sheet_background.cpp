// The label document's picture of its spread: the white pasteboard with
// the label's outline, the frames, and the guides and grey strips either
// behind the frames or over them.
#include "editor/labels_doc.h"

#include "docmodel/curr_page.h"
#include "editor/labels_view.h"
#include "editor/sheet_geometry.h"
#include "host/draw_context.h"
#include "platform/rect_utils.h"
#include "platform/state_savers.h"

namespace {

constexpr ColorRef kWhite = MakeColorRef(255, 255, 255);
constexpr ColorRef kBlack = MakeColorRef(0, 0, 0);
constexpr ColorRef kNonPrintingGrey = MakeColorRef(192, 192, 192);
constexpr int32_t kOutlineWidth = 2;

// The pasteboard, the extent's frame and the label's outline.
void DrawSheet(CLabelsDoc& doc, host::DrawContext& dc) {
    Rect client;
    if (doc.View())
        doc.View()->GetLogicalClientRect(&client);
    else
        doc.GetExtentRect(&client);
    dc.fillRect(client, host::Brush::solid(kWhite));
    Rect extent;
    doc.GetExtentRect(&extent);
    doc.DocToScreenRect(&extent);
    dc.frameRect(extent, host::Brush::solid(kBlack));
    CPenSaver pen(dc);
    CBrushSaver brush(dc);
    pen.Set(kBlack, kOutlineWidth, kPenSetColor | kPenSetWidth, int32_t(host::PenStyle::Solid));
    // With no page in the first slot the picture ends here, with just the pasteboard and the
    // extent's frame.
    if (!doc.IsLeftPageShown())
        return;
    Rect page;
    // The first slot is known to hold a page by now, so GetSpreadSlot(1) gives 0 and the bounds
    // are valid.
    doc.GetBoundPG(&page, doc.GetSpreadSlot(1));
    doc.DocToScreenRect(&page);
    // The radius decides whether the corners are round, and the doubled radius is what roundRect
    // needs, since it takes the full width and height of the corner ellipse. A radius of 9.7
    // points gives d = 18, which is 9 pixels at 50% zoom.
    if (const int32_t d = CornerEllipsePoints(doc.LabelType()); CornerRadiusPoints(doc.LabelType()) != 0) {
        Point corner{d, d};
        doc.DocToScreenPoint(&corner);
        brush.Set(kWhite, kWhite, 0, kBrushSetText | kBrushSetBack);
        dc.roundRect(page.left, page.top, page.right, page.bottom, corner.x, corner.y);
        return;
    }
    // A square label gets a heavier bottom and right edge.
    dc.frameRect(page, host::Brush::solid(kBlack));
    // These lines use the 2-wide pen set above and run along the bottom and right coordinates
    // themselves. They start one unit in from the left and top.
    dc.moveTo(page.left + 1, page.bottom);
    dc.lineTo(page.right, page.bottom);
    dc.moveTo(page.right, page.top + 1);
    dc.lineTo(page.right, page.bottom);
}

}  // namespace

void CLabelsDoc::DrawView(host::DrawContext& dc) {
    if (!viewDrawing)
        return;
    // Nothing changes the stack while the picture is drawn: it is renewed
    // once for the sheet and the frames.
    CCurrPage::StackHold hold(*currPage_);
    if (guidesInBack) {
        // The sheet and the guides behind the frames share one working out
        // of the uncovered area.
        DrawUncovered(dc, [&] {
            DrawSheet(*this, dc);
            DrawNonPrintingAreas(dc);
            DrawGuides(dc);
        });
    } else {
        DrawSheetBackground(dc);
    }
    DrawSpreadFrames(dc);
    // Drawn after the frames and without the clip of DrawUncovered, so the strips and guides cross
    // the frames.
    if (!guidesInBack) {
        DrawNonPrintingAreas(dc);
        DrawGuides(dc);
    }
}

// Runs draw with the clip narrowed to the part of the window that no frame covers, then puts the
// former clip back. The frames are drawn later, so leaving their area alone avoids painting it
// twice.
template <typename Draw>
void CLabelsDoc::DrawUncovered(host::DrawContext& dc, Draw draw) {
    // An empty optional means that no clip was set. It is restored by selecting nullptr, which
    // lifts the clip, whereas an empty region would hide everything.
    const std::optional<host::Region> saved = dc.clipRegion();
    Rect client;
    if (view_)
        view_->GetLogicalClientRect(&client);
    else
        GetExtentRect(&client);
    // Only what is being drawn needs its covered parts taken out.
    Rect area;
    host::Region uncovered;
    // If the window and the clip box don't meet, the region stays empty and draw paints nothing.
    if (IntersectRects(client, dc.clipBox(), &area))
        uncovered = host::Region::fromRect(area);
    currPage_->GetUncoveredRegion(&uncovered);
    const Point vp = dc.viewportOrigin();
    const Point wo = dc.windowOrigin();
    // The region was worked out in logical coordinates, but a clip region is in device
    // coordinates. With the window origin at y = 300 and the viewport origin at 0, logical y = 350
    // moves to 50.
    uncovered.offset(vp.x - wo.x, vp.y - wo.y);
    dc.selectClipRegion(&uncovered);
    draw();
    dc.selectClipRegion(saved ? &*saved : nullptr);
}

void CLabelsDoc::DrawSheetBackground(host::DrawContext& dc) {
    DrawUncovered(dc, [&] { DrawSheet(*this, dc); });
}

void CLabelsDoc::DrawGuidesBehind(host::DrawContext& dc) {
    DrawUncovered(dc, [&] {
        DrawNonPrintingAreas(dc);
        DrawGuides(dc);
    });
}

void CLabelsDoc::DrawSpreadFrames(host::DrawContext& dc) {
    CBrushSaver brush(dc);
    CRop2Saver rop(dc);
    brush.Set(kBlack, kWhite, 0, kBrushSetText);
    rop.Set(int32_t(host::MixMode::CopyPen));
    currPage_->DrawFrames(dc, true);
}

void CLabelsDoc::DrawNonPrintingAreas(host::DrawContext& dc) {
    if (!showNonPrintingAreas)
        return;
    Rect page;
    GetBoundPG(&page, 0);
    Rect outer = page;
    DocToScreenRect(&outer);
    // One pixel in on each side, so that the grey does not paint over the label's outline.
    outer = Rect{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
    const int32_t* m = viewBlock.nonPrintingMargins;
    // The margins are in points in the order left, top, right, bottom, and are taken off before
    // the zoom is applied. At 100%, a page starting at x = 100 with a left margin of 10 gets a
    // strip from 101 to 110.
    Rect printable{page.left + m[0], page.top + m[1], page.right - m[2], page.bottom - m[3]};
    DocToScreenRect(&printable);
    host::Region strips = host::Region::fromRect(outer);
    strips.combine(strips, host::Region::fromRect(printable), host::RegionCombine::Diff);
    if (strips.isEmpty())
        return;
    // On a rounded label the strips are cut to the rounded shape, or the grey would stick out at
    // the corners. The zoomed x serves for both axes, which is why the point's y is left at 0.
    if (CornerRadiusPoints(labelType_) != 0) {
        Point corner{CornerEllipsePoints(labelType_), 0};
        DocToScreenPoint(&corner);
        const host::Region rounded =
            host::Region::roundRect(outer.left, outer.top, outer.right, outer.bottom, corner.x, corner.x);
        strips.combine(strips, rounded, host::RegionCombine::And);
        if (strips.isEmpty())
            return;
    }
    CBrushSaver brush(dc);
    brush.Set(kNonPrintingGrey, kWhite, 0, kBrushSetText);
    dc.paintRegion(strips);
}

void CLabelsDoc::DrawGuides(host::DrawContext& dc) {
    if (!showGuides || !IsLeftPageShown())
        return;
    const int32_t w = DocToScreen(viewBlock.labelWidth);
    const int32_t h = DocToScreen(viewBlock.labelHeight);
    CPenSaver pen(dc);
    pen.Set(guideColor, 1, kPenSetColor | kPenSetWidth, int32_t(host::PenStyle::Solid));
    const int16_t slot = GetSpreadSlot(1);
    Rect page;
    GetBoundPG(&page, slot);
    const int32_t x0 = DocToScreen(page.left);
    const int32_t y0 = DocToScreen(page.top);
    const GuideEntry* guides = currPage_->Guides(slot);
    // Every entry is looked at, because one of neither kind is skipped and does not end the list.
    for (int32_t i = 0; i < kGuidesPerPage; ++i) {
        const GuideEntry& g = guides[i];
        if (g.kind == kGuideVertical) {
            // Guide positions are relative to the page, so the page's corner is added in points
            // before the single conversion to pixels.
            const int32_t x = DocToScreen(g.position + page.left);
            dc.moveTo(x, y0);
            dc.lineTo(x, y0 + h);
        } else if (g.kind == kGuideHorizontal) {
            const int32_t y = DocToScreen(g.position + page.top);
            dc.moveTo(x0, y);
            dc.lineTo(x0 + w, y);
        }
    }
}
