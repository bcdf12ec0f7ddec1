// The label document's zoom and sheet geometry: conversions between
// document points and the view's pixels, the layout of the spread, the
// View Size commands and the centring of the view.
#include "editor/labels_doc.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/page_table.h"
#include "editor/app_printer.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/label_type_dlg.h"
#include "editor/labels_app.h"
#include "editor/labels_view.h"
#include "editor/page_bar.h"
#include "editor/ruler.h"
#include "editor/sheet_geometry.h"
#include "editor/zoom.h"
#include "host/cp1252.h"
#include "platform/alerts.h"

namespace {

constexpr int16_t kSelectionTool = 0;
constexpr int16_t kZoomTool = 10;

}  // namespace

// ---- conversions ----

int32_t CLabelsDoc::DocToScreen(int32_t value) const {
    // The zoom is a fraction of whole numbers: at 150/100, 72 points become 108 pixels.
    const ZoomState& z = currPage_->Zoom();
    return ZoomScale(value, z.numerator, z.denominator);
}

double CLabelsDoc::DocToScreenF(double value) const {
    const ZoomState& z = currPage_->Zoom();
    return ZoomScaleF(value, z.numerator, z.denominator);
}

void CLabelsDoc::DocToScreenPoint(Point* p) const {
    p->x = DocToScreen(p->x);
    p->y = DocToScreen(p->y);
}

// Each edge is converted on its own, so rectangles that share an edge in points still share it on
// the screen. The resulting width can therefore differ by a pixel from the converted width.
void CLabelsDoc::DocToScreenRect(Rect* r) const {
    r->left = DocToScreen(r->left);
    r->top = DocToScreen(r->top);
    r->right = DocToScreen(r->right);
    r->bottom = DocToScreen(r->bottom);
}

// The inverse of DocToScreenPoint, made by swapping numerator and denominator. Rounding makes the
// round trip inexact: at 50%, 3 points become 1 or 2 pixels, which come back as 2 or 4 points.
void CLabelsDoc::ScreenToDocPoint(Point* p) const {
    const ZoomState& z = currPage_->Zoom();
    p->x = ZoomScale(p->x, z.denominator, z.numerator);
    p->y = ZoomScale(p->y, z.denominator, z.numerator);
}

void CLabelsDoc::ScreenToDocRect(Rect* r) const {
    const ZoomState& z = currPage_->Zoom();
    r->left = ZoomScale(r->left, z.denominator, z.numerator);
    r->top = ZoomScale(r->top, z.denominator, z.numerator);
    r->right = ZoomScale(r->right, z.denominator, z.numerator);
    r->bottom = ZoomScale(r->bottom, z.denominator, z.numerator);
}

// ---- zoom ----

int32_t CLabelsDoc::GetZoomPercent() const {
    const ZoomState& z = currPage_->Zoom();
    return ZoomPercent(z.numerator, z.denominator);
}

// First works out a ratio, a mode and a ruler zoom from the code, and only then applies them, so
// the early returns leave the old zoom untouched. An unknown code applies the current ratio and
// mode again and still recentres the view.
void CLabelsDoc::SetViewSize(int16_t code, bool centerOnSelection) {
    const ZoomState& current = currPage_->Zoom();
    ZoomRatio ratio{current.numerator, current.denominator};
    int16_t mode = current.mode;
    // Stays 0 unless a branch below finds a percentage, and 0 means that the rulers are not told.
    int32_t rulerZoom = 0;
    if (code == kViewSizeFit) {
        if (!view_)
            return;
        Rect client;
        view_->GetLogicalClientRect(&client);
        const int32_t z =
            FitInWindowPercent(client.width(), client.height(), viewBlock.labelWidth, viewBlock.labelHeight);
        ratio = ZoomRatio{int16_t(z), 100};
        mode = code;
        rulerZoom = z;
        // Fitting is about the whole label, so the caller's wish to centre on the selection is
        // dropped.
        centerOnSelection = false;
    } else if (const std::optional<ZoomRatio> fixed = FixedViewSizeRatio(code)) {
        ratio = *fixed;
        mode = code;
        rulerZoom = ZoomPercent(ratio.numerator, ratio.denominator);
    } else if (code == kViewSizeOther) {
        int32_t percent = GetZoomPercent();
        if (!RunZoomDialog(&percent))
            return;
        ratio = ZoomRatio{int16_t(percent), 100};
        mode = code;
        rulerZoom = percent;
    }
    currPage_->SetZoom(ratio.numerator, ratio.denominator, mode, true);
    // Needs the new zoom, and comes before CenterView so that the scroll range already suits the
    // new size when the view is scrolled.
    UpdateScrollExtent();
    CenterView(centerOnSelection);
    if (view_)
        view_->InvalidateAll();
    ShowZoomText(code == kViewSizeOther);
    // An unknown code leaves the rulers' zoom alone: they divide by it.
    if (view_ && rulerZoom > 0) {
        RulerSettings settings;
        settings.zoom = int16_t(rulerZoom);
        for (CRuler* ruler : {view_->HorizontalRuler(), view_->VerticalRuler()})
            if (ruler)
                ruler->SetSettings(kRulerSetZoom, settings, true);
    }
    // A zoom tool in use is activated again, with no previous tool, once the new zoom is in place.
    if (currentTool == kZoomTool)
        if (CDrawTool* tool = Tool(kZoomTool))
            tool->Activate(nullptr, 0);
}

void CLabelsDoc::ShowZoomText(bool fromOther) {
    const ZoomState& z = currPage_->Zoom();
    const std::string text = ZoomText(z.numerator, z.denominator, fromOther);
    if (!view_)
        return;
    // The cast gives null when the parent is not a CChildFrame, and then no zoom text is shown.
    if (auto* frame = qobject_cast<CChildFrame*>(view_->GetParentFrame()))
        frame->SetZoomText(host::FromCp1252(text));
}

// Scrolls so that a frame, or failing that the label, sits in the middle of the window. The corner
// is kept in points until the last line, while the box and margins are already in pixels.
void CLabelsDoc::CenterView(bool onSelection) {
    if (!view_)
        return;
    Rect client;
    view_->GetLogicalClientRect(&client);
    Point corner;
    Size box;
    bool found = false;
    if (onSelection) {
        const CFrame* target = nullptr;
        // The selection tool has no single frame of its own, so the first selected one in index
        // order is taken. Any other tool offers the frame it holds, which may be null, and then
        // the label is centred instead.
        if (currentTool == kSelectionTool) {
            for (int32_t i = 0; i < currPage_->FrameCount() && !target; ++i)
                if (currPage_->FrameAt(i)->ident.selected)
                    target = currPage_->FrameAt(i);
        } else if (const CDrawTool* tool = Tool(currentTool)) {
            target = tool->Frame();
        }
        if (target) {
            const FrameGeometry& g = target->attr.geometry;
            corner = Point{g.x, g.y};
            box = Size{DocToScreen(g.width), DocToScreen(g.height)};
            found = true;
        }
    }
    if (!found) {
        box = Size{DocToScreen(viewBlock.labelWidth), DocToScreen(viewBlock.labelHeight)};
        UpdatePageOrigin();
    }
    // Half the space left over. A negative margin is meant: a box of 1000 in a window of 600 gives
    // -200, which scrolls 200 pixels past the corner and shows the middle of the box.
    const int32_t marginX = (client.width() - box.cx) >> 1;
    const int32_t marginY = (client.height() - box.cy) >> 1;
    if (!found) {
        const int16_t slot = GetSpreadSlot(1);
        if (slot != -1) {
            Rect page;
            GetBoundPG(&page, slot);
            corner = Point{page.left, page.top};
        } else {
            // No page: the margins taken back to points scroll to the origin.
            corner = Point{marginX, marginY};
            ScreenToDocPoint(&corner);
        }
    }
    // With the corner at 500 pixels and a margin of 200 the view scrolls to 300, which puts the
    // corner 200 pixels from the window's edge.
    view_->ScrollTo(DocToScreen(corner.x) - marginX, DocToScreen(corner.y) - marginY, true);
}

// ---- sheet geometry ----

void CLabelsDoc::ApplyLabelType(const CLabelType& type) {
    // Resets the ruler unit in viewBlock as well, so both preferences below go back to points. The
    // spread is not laid out here; the caller does that afterwards, as OnLabelSetup does through
    // OnLabelTypeChanged.
    ApplyLabelTypeGeometry(type, &viewBlock);
    labelType_.CopyFrom(type);
    horizontalRulerUnitPref = viewBlock.horizontalRulerUnit;
    verticalRulerUnitPref = viewBlock.horizontalRulerUnit;
}

void CLabelsDoc::LayoutSpread(bool fit) {
    LayoutSpreadGeometry(&viewBlock, pasteboardWidthPercent, pasteboardHeightPercent);
    // The page table's view of the rectangles is brought up to date only after
    // LayoutSpreadGeometry has written them.
    currPage_->UpdatePageRects();
    if (fit)
        SetViewSize(kViewSizeFit, false);
}

void CLabelsDoc::OnLabelTypeChanged() {
    // Read before the layout and the renumbering, so that the same page number can be asked for
    // again afterwards.
    const int16_t page = GetCurrentPage();
    // Pending edits are committed while the old geometry still stands, before LayoutSpread moves
    // the pages.
    CommitToolEdits();
    horizontalRulerUnitPref = viewBlock.horizontalRulerUnit;
    verticalRulerUnitPref = viewBlock.horizontalRulerUnit;
    LayoutSpread(false);
    UpdateScrollExtent();
    pageTable_->Renumber();
    SetCurrentPage(page, true);
    CenterView(false);
    RefreshLabelView();
    UpdateNonPrintingMargins();
    SetModifiedFlag(true);
}

void CLabelsDoc::OnLabelSetup() {
    // These stand-by metrics hold when there is no application object to ask for the printer's.
    Size page = kNoPrinterPageSize;
    Rect printable = kNoPrinterPrintable;
    if (CLabelsApp* app = TheApp())
        app->GetPrinterPageMetrics(&page, &printable);
    CLabelTypeDlg dialog(view_);
    dialog.SetPageMetrics(page.cx, page.cy, printable);
    dialog.SetMode(CLabelTypeDlg::EditDocument);
    dialog.SetLabelType(labelType_);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // Must come first, because OnLabelTypeChanged lays out the spread from the sizes this writes
    // to viewBlock.
    ApplyLabelType(dialog.GetLabelType());
    OnLabelTypeChanged();
}

void CLabelsDoc::UpdatePageOrigin() {
    // Facing pages take their origin from the first slot, even when only the second holds a page;
    // the origin is then 0, 0. The test for a negative slot comes first so that PageIdAt is not
    // asked about slot -1.
    const int16_t slot = viewBlock.FacingPages() ? 0 : GetSpreadSlot(1);
    if (slot < 0 || currPage_->PageIdAt(slot) == -1) {
        viewBlock.pageLeft = 0;
        viewBlock.pageTop = 0;
        return;
    }
    viewBlock.pageLeft = viewBlock.pageRects[slot].left;
    viewBlock.pageTop = viewBlock.pageRects[slot].top;
}

void CLabelsDoc::GetExtentRect(Rect* out) const {
    *out = Rect{0, 0, viewBlock.extentWidth, viewBlock.extentHeight};
}

bool CLabelsDoc::IsLeftPageShown() const { return currPage_->PageIdAt(0) != -1; }

// Finds the slot of the n-th page shown, counting from 1 and passing over empty slots. With only
// the second slot filled, n = 1 gives 1 and n = 2 gives -1.
int16_t CLabelsDoc::GetSpreadSlot(int16_t n) const {
    int16_t count = 0;
    for (int16_t slot = 0; slot < 2; ++slot)
        if (currPage_->PageIdAt(slot) != -1 && ++count == n)
            return slot;
    return -1;
}

// Returns 0 for success and 1 for a bad slot, so the result must not be read as a bool meaning
// success. It does not check whether the slot holds a page.
int16_t CLabelsDoc::GetBoundPG(Rect* out, int16_t slot) const {
    if (slot < 0 || slot > 1) {
        ShowInfoAlert("GetBoundPG Error -1", 0);
        *out = Rect{};
        return 1;
    }
    *out = viewBlock.pageRects[slot];
    return 0;
}

// Returns 1 with a position relative to the page, or 0 with a position relative to the spread, so
// the result has to be checked before out is used. Only the first slot is tested.
int16_t CLabelsDoc::PointToPage(const Point& viewPoint, Point* out) const {
    Point p = viewPoint;
    if (view_)
        view_->PointToLogical(&p);
    ScreenToDocPoint(&p);
    *out = p;
    if (!IsLeftPageShown())
        return 0;
    const Rect& page = viewBlock.pageRects[0];
    // Left and top belong to the page, right and bottom do not: on a page from 50 to 150, x = 149
    // gives 99 and x = 150 is outside.
    if (p.x < page.left || p.x >= page.right || p.y < page.top || p.y >= page.bottom)
        return 0;
    *out = Point{p.x - page.left, p.y - page.top};
    return 1;
}

void CLabelsDoc::UpdateScrollExtent() {
    if (view_)
        view_->SetScrollExtent(DocToScreen(viewBlock.extentWidth) + 1,
                               DocToScreen(viewBlock.extentHeight) + 1, true);
    currPage_->SetRedrawState(kRedrawDrawn);
    if (view_)
        view_->InvalidateAll();
}

// ---- rulers and page bar ----

void CLabelsDoc::SetRulerUnits(int16_t horizontal, int16_t vertical) {
    // The horizontal unit alone is kept in viewBlock; the vertical one lives in its preference.
    // OnLabelTypeChanged sets both preferences from the horizontal unit.
    viewBlock.horizontalRulerUnit = horizontal;
    horizontalRulerUnitPref = horizontal;
    verticalRulerUnitPref = vertical;
    if (!view_)
        return;
    RulerSettings settings;
    if (CRuler* ruler = view_->HorizontalRuler()) {
        settings.unit = horizontal;
        ruler->SetSettings(kRulerSetUnit, settings, true);
    }
    if (CRuler* ruler = view_->VerticalRuler()) {
        settings.unit = vertical;
        ruler->SetSettings(kRulerSetUnit, settings, true);
    }
}

void CLabelsDoc::UpdatePageBar() {
    auto* frame = view_ ? qobject_cast<CChildFrame*>(view_->GetParentFrame()) : nullptr;
    if (!frame)
        return;
    const int16_t current = GetCurrentPage();
    const int16_t first = viewBlock.firstPageNumber;
    // Page numbers need not start at 1: with a first page of 5 and three pages, the last is 7.
    const auto last = int16_t(first + GetPageCount() - 1);
    frame->SetPageText(current, GetPageCount());
    frame->EnablePageArrows(current != first, current != last);
}

bool CLabelsDoc::OnCommand(int id) {
    if (id == CPageBar::kPreviousPageId || id == CPageBar::kNextPageId) {
        GoToPage(int16_t(GetCurrentPage() + (id == CPageBar::kNextPageId ? 1 : -1)));
        return true;
    }
    if (id == cmd::LabelSetup) {
        OnLabelSetup();
        return true;
    }
    // The first handler that returns true ends the chain, so their order decides who gets an id
    // that two of them know. The base class sees only what none of them took.
    if (OnTextCommand(id) || OnPrintCommand(id) || OnFrameCommand(id) || OnDialogCommand(id) ||
        OnInfoCommand(id) || OnRoutedCommand(id))
        return true;
    return host::Document::OnCommand(id);
}
