// A label document's preferences, its first show and its close, the window
// state it keeps per file, and the strips of a label the printer cannot reach.
#include "editor/labels_doc.h"

#include "docmodel/curr_page.h"
#include "editor/child_frames.h"
#include "editor/labels_app.h"
#include "editor/labels_autosave.h"
#include "editor/labels_view.h"
#include "editor/ruler.h"
#include "editor/units.h"
#include "editor/zoom.h"
#include "host/child_frame.h"

#include <QMdiSubWindow>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kPointerTool = 0;

// A page and its printable part, in points: the printer's, or without a
// printer a page a point off Letter with the usual margins.
struct PrinterPageMetrics {
    Rect page{0, 0, 613, 791};
    Rect printable{31, 30, 583, 760};
};

// The two rectangles are replaced together or not at all, so a printer's page is never paired with
// the default printable part. Without an app, or when it reports no metrics, both defaults stand.
PrinterPageMetrics CurrentPrinterPage() {
    PrinterPageMetrics metrics;
    Size page;
    Rect printable;
    if (CLabelsApp* app = TheApp(); app && app->GetPrinterPageMetrics(&page, &printable)) {
        metrics.page = Rect{0, 0, page.cx, page.cy};
        metrics.printable = printable;
    }
    return metrics;
}

// The strip of the right or bottom side: how far the labels reach past the
// printable edge, counted until one passes it; at most the label less the
// opposite strip and 5 points.
int32_t FarStrip(double margin, double size, double gap, int32_t count, int32_t printableEdge,
                 int32_t nearStrip) {
    // Each step adds a gap and a label and drops the fraction; the last label adds nothing, so
    // count labels make count - 1 steps. With margin 0, size 200, gap 10, count 3 and edge 583, w
    // runs 200, 410, 620 and the overflow is 37. With an opposite strip of 31 the cap is 164, so
    // 37 is returned.
    double w = std::trunc(margin + size);
    for (int32_t i = 0; i < count && w <= printableEdge; ++i)
        if (i != count - 1)
            w = std::trunc(w + gap + size);
    const auto overflow = int32_t(w) - printableEdge;
    if (overflow < 0)
        return 0;
    return int32_t(std::min(double(overflow), std::trunc(size - nearStrip - 5)));
}

host::ChildFrame* FrameOfView(CLabelsView* view) { return view ? view->GetParentFrame() : nullptr; }

}  // namespace

// ---- preferences ----

void CLabelsDoc::SetLabelPrefs(const LabelPrefs& given) {
    // A file may hold any numbers; the sizes and extents made from them are 16-bit.
    const LabelPrefs prefs = ClampedLabelPrefs(given);
    // The copies below come from the clamped values, not from given. Quotes, ruler units and
    // autosave are not passed on here: ApplyLabelPrefs reads them from labelPrefs_, so a change to
    // those needs both calls, this one first.
    labelPrefs_ = prefs;
    textPreferences.smallCapsPercent = prefs.smallCapsPercent;
    textPreferences.superscriptPercent = prefs.superscriptPercent;
    textPreferences.subscriptPercent = prefs.subscriptPercent;
    textPreferences.justifyMode = prefs.justifyMode;
    textPreferences.textWrap = prefs.textWrap;
    textPreferences.hyphenation = prefs.lineEndMode;
    textPreferences.tabWidth = prefs.tabWidth;
    pasteboardWidthPercent = prefs.pasteboardWidthPercent;
    pasteboardHeightPercent = prefs.pasteboardHeightPercent;
    scrollingSpeed = prefs.scrollSpeed;
    guideColor = prefs.guideColor;
    guidesInBack = prefs.guidesInBack;
}

// Works from labelPrefs_, so SetLabelPrefs must have filled it before. OnFirstShow passes false
// and sets page and zoom itself afterwards; with true the page shown before is kept across the new
// layout.
void CLabelsDoc::ApplyLabelPrefs(bool relayout) {
    textPreferences.smartQuotes = labelPrefs_.smartQuotes;
    textPreferences.quoteStyle = labelPrefs_.quoteStyle;
    if (view_)
        view_->autoScrollStep = labelPrefs_.scrollSpeed;
    SetRulerUnits(int16_t(labelPrefs_.horizontalUnit), int16_t(labelPrefs_.verticalUnit));
    if (labelPrefs_.autosaveOn)
        StartAutosaveTimer(this, labelPrefs_.autosaveMinutes);
    else
        StopAutosaveTimer(this);
    // Read before the edits are committed and the spread is laid out, so that SetCurrentPage below
    // can return to the same page.
    const int16_t page = GetCurrentPage();
    if (relayout)
        CommitToolEdits();
    LayoutSpread(false);
    if (relayout) {
        UpdateScrollExtent();
        SetCurrentPage(page, true);
    }
}

// ---- first show and close ----

void CLabelsDoc::OnFirstShow() {
    bool madePermanent = false;
    if (lifecycleState == 1) {
        fontTable_->InitDefault();
        ApplyLabelPrefs(false);
        GoToPage(viewBlock.firstPageNumber);
        SetViewSize(kViewSize100, false);
    } else if (lifecycleState == 2) {
        // The preferences go in before the stored window state: ApplyLabelPrefs sets the ruler
        // units, and RestoreDocPrefs may then replace them with the units kept for this file. In
        // the other order the file's own units would be lost.
        fontTable_->CheckFonts();
        madePermanent = RunFontReplacement();
        ApplyLabelPrefs(false);
        // True means that nothing was stored, and the document then opens as in state 1, at its
        // first page and 100%.
        if (RestoreDocPrefs()) {
            GoToPage(viewBlock.firstPageNumber);
            SetViewSize(kViewSize100, false);
        }
    }
    // A substitute made permanent changed the document: it must be saved.
    SetModifiedFlag(madePermanent);
    SelectTool(kPointerTool, 0);
    // States 1 and 2 become 11 and 12. A later call then takes neither setup branch, and
    // OnCloseDocument can tell that the first show has run.
    if (lifecycleState == 1 || lifecycleState == 2)
        lifecycleState = int16_t(lifecycleState + 10);
}

void CLabelsDoc::OnCloseDocument() {
    // A document that was never shown has no window state worth keeping, so it must not overwrite
    // the stored record. The tool, timer and record are dealt with before the base class closes
    // the document.
    if (lifecycleState > 10) {
        if (CDrawTool* tool = Tool(currentTool))
            tool->Deactivate();
        StopAutosaveTimer(this);
        SaveDocPrefs(documentPath_);
    }
    host::Document::OnCloseDocument();
}

// ---- window state per file ----

void CLabelsDoc::FindDocPrefs(const PathRecord& path) {
    // One byte more than the longest text, and zeroed, so the path ends in a terminator.
    char text[kPathTextMax + 1] = {};
    PathToString(path, text);
    FindDocPrefRecord(text, &docPrefs_);
}

// Returns true when there was nothing to restore, and the caller must then choose the page and
// zoom; false means that both have been dealt with here.
bool CLabelsDoc::RestoreDocPrefs() {
    if (docPrefs_.noStoredSettings)
        return true;
    if (auto* frame = dynamic_cast<CChildFrame*>(FrameOfView(view_))) {
        const Rect& r = docPrefs_.frameRect;
        // Whole and inside the workspace, whatever the record holds.
        frame->PlaceStored(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }
    GoToPage(docPrefs_.page);
    // A record with no usable zoom keeps the document's own.
    if (docPrefs_.zoomNumerator > 0 && docPrefs_.zoomDenominator > 0)
        currPage_->SetZoom(docPrefs_.zoomNumerator, docPrefs_.zoomDenominator, docPrefs_.viewSizeCode, true);
    if (view_) {
        // The origin is the view's own; only unit and zoom come back.
        const std::pair<CRuler*, const RulerSettingsRecord*> rulers[] = {
            {view_->HorizontalRuler(), &docPrefs_.horizontalRuler},
            {view_->VerticalRuler(), &docPrefs_.verticalRuler}};
        for (const auto& [ruler, stored] : rulers) {
            // A ruler whose record has no positive zoom is left wholly as it is, unit included.
            if (!ruler || stored->zoomPercent <= 0)
                continue;
            RulerSettings settings = ruler->GetSettings();
            settings.unit = stored->unit;
            settings.zoom = stored->zoomPercent;
            ruler->SetSettings(kRulerSetUnit | kRulerSetZoom, settings, true);
        }
    }
    ShowZoomText(docPrefs_.viewSizeCode == kViewSizeOther);
    LayoutSpread(false);
    // The scroll position is set last, because it was saved for the restored page and zoom and
    // needs their layout and extent in place.
    UpdateScrollExtent();
    if (view_)
        view_->ScrollTo(docPrefs_.horizontalScroll, docPrefs_.verticalScroll);
    RefreshLabelView();
    return false;
}

void CLabelsDoc::SaveDocPrefs(const PathRecord& path) {
    // An alias, so this updates the loaded record in place: what cannot be read now, such as the
    // frame rectangle without a view, keeps its former value.
    DocPrefRecord& r = docPrefs_;
    r.version = kDocPrefVersion;
    r.noStoredSettings = 0;
    if (host::ChildFrame* frame = FrameOfView(view_); frame && frame->SubWindow()) {
        const QRect g = frame->SubWindow()->geometry();
        // Right and bottom lie one past the last pixel, since QRect::right() is left + width - 1.
        // Left 10 and width 400 store 410, and RestoreDocPrefs gets 400 back by subtracting.
        r.frameRect = Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        if (auto* labelFrame = dynamic_cast<CChildFrame*>(frame)) {
            ScrollState horizontal;
            ScrollState vertical;
            labelFrame->GetScrollState(&horizontal, &vertical);
            r.horizontalScroll = horizontal.position;
            r.verticalScroll = vertical.position;
        }
    }
    r.page = GetCurrentPage();
    const ZoomState& zoom = currPage_->Zoom();
    r.zoomNumerator = zoom.numerator;
    r.zoomDenominator = zoom.denominator;
    r.viewSizeCode = zoom.mode;
    if (view_) {
        const std::pair<CRuler*, RulerSettingsRecord*> rulers[] = {
            {view_->HorizontalRuler(), &r.horizontalRuler}, {view_->VerticalRuler(), &r.verticalRuler}};
        for (const auto& [ruler, stored] : rulers) {
            if (!ruler)
                continue;
            const RulerSettings settings = ruler->GetSettings();
            *stored = RulerSettingsRecord{settings.origin, settings.unit, settings.zoom};
        }
    }
    r.filled = 1;
    // The copy below takes no terminator along, and a shorter path would leave the tail of a
    // longer one behind; clearing the whole field first covers both.
    std::memset(r.path, 0, sizeof r.path);
    char text[kPathTextMax + 1] = {};
    PathToString(path, text);
    std::memcpy(r.path, text, std::strlen(text));
    StoreDocPrefRecord(r);
}

// ---- non-printing margins ----

void CLabelsDoc::ComputeNonPrintingMargins(const CLabelType& type, Rect* out) const {
    const PrinterPageMetrics metrics = CurrentPrinterPage();
    const UnitInfo* unit = FindUnitInfo(type.unit);
    // Turns label measures into points, as a ratio to the first entry of the unit table. A unit
    // that is not found counts as 1.0, so its numbers are taken as they are.
    const double f = unit ? double(unit->pointsPerUnit) / double(kUnitTable[0].pointsPerUnit) : 1.0;
    const double top = f * type.topMargin;
    const double left = f * type.leftMargin;
    const double width = f * type.width;
    const double height = f * type.height;
    *out = Rect{};
    // The near strips are what the printer cannot reach less what the label margin already leaves
    // free. A reach of 30 and a top margin of 20 give a strip of 10; a margin of 36 gives 0.
    const int32_t topReach = metrics.printable.top - metrics.page.top;
    if (top < topReach)
        out->top = int32_t(std::trunc(topReach - top));
    const int32_t leftReach = metrics.printable.left - metrics.page.left;
    if (left < leftReach)
        out->left = int32_t(std::trunc(leftReach - left));
    // The far strips are capped by the near ones, so left and top must be worked out before right
    // and bottom.
    out->right =
        FarStrip(left, width, f * type.horizontalGap, type.across, metrics.printable.right, out->left);
    out->bottom = FarStrip(top, height, f * type.verticalGap, type.down, metrics.printable.bottom, out->top);
}

void CLabelsDoc::UpdateNonPrintingMargins() {
    Rect margins{5, 5, 5, 5};
    ComputeNonPrintingMargins(labelType_, &margins);
    // The array order is left, top, right, bottom.
    viewBlock.nonPrintingMargins[0] = margins.left;
    viewBlock.nonPrintingMargins[1] = margins.top;
    viewBlock.nonPrintingMargins[2] = margins.right;
    viewBlock.nonPrintingMargins[3] = margins.bottom;
}
