/*
 * Draws a text frame and keeps its laid-out lines, wrap contour and story in step with changes to
 * the frame. Upright text goes straight through the text manager; for a visibly turned frame the
 * text is rendered upright into an offscreen bitmap, which is then turned and blitted. That bitmap
 * is described by rotatedPart_, rotatedSize_ and cachedAngle_, and setting cachedAngle_ to 0 is
 * how changes elsewhere mark it stale. It outlives a drawing only for a ghost being dragged; other
 * drawings start by freeing it. Suspending and restoring the rotation form a pair, linked through
 * savedAngle_.
 */
#include "docmodel/text_frame.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame_table.h"
#include "docmodel/print_notices.h"
#include "docmodel/story_table.h"
#include "editor/draw_tool.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/text_caret.h"
#include "editor/tracker.h"
#include "editor/zoom.h"
#include "platform/alerts.h"
#include "platform/little_endian.h"
#include "platform/dib_drawing.h"
#include "platform/imaging_bitmaps.h"
#include "platform/offscreen_dib.h"
#include "platform/state_savers.h"
#include "text/frame_text_parts.h"
#include "text/text_manager.h"
#include "text/wrap_outline.h"

#include <cstdio>
#include <optional>

namespace {

constexpr int32_t kTextTool = 1;
constexpr int16_t kDefaultTextInset = 3;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kGhostRop = 0x00990066;
constexpr ColorRef kWhite = 0xFFFFFF;
// One step off kWhite, so that white content drawn into a bitmap with a see-through background is
// not taken for that background when the mask is made from kWhite.
constexpr ColorRef kGuardedWhite = 0xFEFFFF;
constexpr int32_t kPlainBeep = 18;
constexpr int32_t kLastParagraph = 0x7FFFFFFE;
// A contour block has a 4-byte head, whose first two bytes are the point count, then 8 bytes a
// point: x and y as 32-bit little-endian numbers. Three points take 4 + 3 * 8 = 28 bytes.
constexpr int32_t kContourHead = 4;
constexpr int32_t kContourPoint = 8;

// The bitmap turn for a counter-clockwise frame angle, in whole degrees.
int32_t BitmapTurn(float angle) {
    // The fraction is cut off, so 30.7 counts as 30 and gives 330. The second remainder keeps the
    // result within 0 to 359 for angles out of range too: 0 gives 0, -90 gives 90 and 400 gives
    // 320.
    const int32_t whole = int32_t(angle);
    return ((360 - whole) % 360 + 360) % 360;
}

// Draws at another zoom for its lifetime; the page's zoom and its
// previous zoom are as they were afterwards.
class ZoomOverride {
public:
    // Both zoom states are saved in the initialiser list, before SetZoom changes the page. The
    // mode stays as it was.
    ZoomOverride(CCurrPage& page, int32_t numerator, int32_t denominator)
        : page_(page), zoom_(page.Zoom()), previous_(page.PreviousZoom()) {
        page.SetZoom(int16_t(numerator), int16_t(denominator), zoom_.mode, false);
    }
    ~ZoomOverride() {
        // Two calls, in this order: the first puts the old previous zoom in place, so that the
        // second leaves it behind as the previous one. The other way round the page would end at
        // the wrong zoom.
        page_.SetZoom(previous_.numerator, previous_.denominator, previous_.mode, false);
        page_.SetZoom(zoom_.numerator, zoom_.denominator, zoom_.mode, false);
    }
    ZoomOverride(const ZoomOverride&) = delete;
    ZoomOverride& operator=(const ZoomOverride&) = delete;

private:
    CCurrPage& page_;
    ZoomState zoom_;
    ZoomState previous_;
};

}  // namespace

CTextFrame::CTextFrame() {
    attr.geometry.penWidth = 0;
    ident.runaroundMode = 0;
    ident.textInset = kDefaultTextInset;
}

CTextFrame::~CTextFrame() { FreeRotatedBitmap(); }

int16_t CTextFrame::GetType() const { return kFrameText; }

// A true result also means document_ is not null; DrawText relies on that.
bool CTextFrame::EditedByTextTool() const {
    if (!document_ || document_->currentTool != kTextTool)
        return false;
    CDrawTool* tool = document_->Tool(kTextTool);
    return tool && tool->Frame() == this;
}

// Part and size go with the handle, since they mean nothing without it. cachedAngle_ is left
// alone; callers that need it cleared do so themselves.
void CTextFrame::FreeRotatedBitmap() {
    FreeDibHandle(&rotatedBitmap_);
    rotatedPart_ = QRect();
    rotatedSize_ = QSize();
}

bool CTextFrame::HoldsSeenPart(host::DrawContext& dc) const {
    if (!rotatedBitmap_)
        return false;
    const QRect seen = SeenDibPart(bounds_, rotatedSize_, dc.clipBox());
    // With nothing of the frame inside the clip there is nothing to add, so the bitmap held is
    // good enough and no new one is made.
    return seen.isEmpty() || rotatedPart_.contains(seen);
}

// ---- geometry and change ----

bool CTextFrame::IsRotatable() const {
    // A frame chained to others cannot be turned.
    if (document_ && document_->FrameTable()->IsChained(this))
        return false;
    return true;
}

// Clearing cachedAngle_ makes the first ghost drawing of a turned frame build a new bitmap instead
// of using one from before the drag.
std::unique_ptr<CTracker> CTextFrame::CreateTracker(CDrawTool* tool, int32_t handle) {
    std::unique_ptr<CTracker> tracker = CRectFrame::CreateTracker(tool, handle);
    if (tracker)
        cachedAngle_ = 0;
    return tracker;
}

void CTextFrame::SetBorderWidth(int16_t width) {
    CRectFrame::SetBorderWidth(width);
    cachedAngle_ = 0;
    MarkContentChanged(true);
}

// The lines are moved one way for a nonzero printKind and the other way for 0, so two calls with
// the same distance cancel out: with dx = 10 they go by -10, then by +10.
void CTextFrame::SetPrintOffset(uint8_t printKind, uint8_t mode, int32_t dx, int32_t dy) {
    CRectFrame::SetPrintOffset(printKind, mode, dx, dy);
    if (printKind != 0)
        OffsetLines(Point{-dx, -dy}, 0);
    else
        OffsetLines(Point{dx, dy}, 0);
}

// The flag matters to the base class alone: the frame is marked for relayout and its bitmap made
// stale even when it is false.
void CTextFrame::MarkContentChanged(bool flag) {
    CRectFrame::MarkContentChanged(flag);
    // Its contour is built when it is laid out again: the frames above it
    // may still move or go before that.
    if (document_)
        document_->FrameTable()->MarkForRelayout(ident.frameId);
    cachedAngle_ = 0;
}

void CTextFrame::EndTrack(bool keepRegion) {
    if (IsLocked())
        return;
    // The distance is taken while attr.geometry still holds the place before the drag. A locked
    // frame has returned already, with neither lines nor geometry moved.
    OffsetLines(Point{trackGeometry_.x - attr.geometry.x, trackGeometry_.y - attr.geometry.y}, 0);
    if (document_) {
        // GetTextRect works from attr, so the tracked geometry is lent to it for one call to get
        // the text area at the new place. The old block goes back before the base class ends the
        // drag.
        const FrameAttributeBlock before = attr;
        attr.geometry = trackGeometry_;
        Rect area;
        GetTextRect(&area);
        attr = before;
        document_->StoryTable()->TextManager()->SetFrameRect(area);
    }
    CRectFrame::EndTrack(keepRegion);
}

void CTextFrame::CopyTo(CFrame* other) const {
    CRectFrame::CopyTo(other);
    if (!document_)
        return;
    CFrameTable* frames = document_->FrameTable();
    TextPosition start, end;
    frames->GetChainRange(ident.frameId, &start, &end);
    // The copy gets a story of its own, from the paragraph where this frame's text starts to the
    // end of the story, not just to the end of this frame.
    const uint16_t story =
        document_->StoryTable()->CopyStoryRange(ident.storyId, start.paragraph, kLastParagraph);
    if (story == 0)
        return;
    // The story id is held both in the frame table and in the frame, and the two must be set
    // together.
    frames->SetStoryId(other->ident.frameId, story);
    other->SetStoryId(story);
    other->MarkContentChanged(true);
}

// The contour is checked right after reading, and only if the reading succeeded, so that a block
// that cannot be parsed is dropped before layout or moving uses it.
int32_t CTextFrame::Read(FileHandle file, int32_t position) {
    const int32_t result = CRectFrame::Read(file, position);
    if (result == 0)
        DropDamagedContour();
    return result;
}

void CTextFrame::DropDamagedContour() {
    std::vector<Point> points;
    // The parsed points are thrown away; only whether the block can be read counts.
    if (runaroundContour_ && !ReadWrapOutlineBlock(runaroundContour_, &points))
        SetRunaroundContour(nullptr);
}

// The frame comes first and its story right behind it, the order in which ReadShifted takes them
// back. The results are added, so 0 means both succeeded, while another value need not be a single
// error code.
int32_t CTextFrame::WriteShifted(FileHandle file, const Point& delta) {
    int32_t result = CRectFrame::WriteShifted(file, delta);
    if (document_)
        result += document_->StoryTable()->WriteEntry(file, ident.storyId);
    return result;
}

int32_t CTextFrame::ReadShifted(FileHandle file, const Point& delta) {
    int32_t result = CRectFrame::ReadShifted(file, delta);
    // After a failed frame the story is not tried, as the file is not known to stand at its start.
    if (result != 0 || !document_)
        return result;
    uint16_t story = 0;
    result = document_->StoryTable()->ReadEntry(file, &story);
    // A story that got an id is taken over even when ReadEntry reports an error, so that it does
    // not stay in the table without a frame.
    if (story != 0) {
        document_->FrameTable()->SetStoryId(ident.frameId, story);
        SetStoryId(story);
    }
    MarkContentChanged(true);
    return result;
}

void CTextFrame::SetOrigin(const Point& delta, bool forward, bool remember) {
    // An offset still remembered is taken off before the new one goes on, so that offsets do not
    // pile up. With 10 remembered and a delta of 15, x goes back 10 and forward 15, a net move of
    // 5. Going backward merely clears the memory; the caller must pass the delta to be undone.
    if (remember && forward) {
        const Point back = ident.originOffset;
        if (back.x != 0 || back.y != 0) {
            attr.geometry.x -= back.x;
            attr.geometry.y -= back.y;
            OffsetLines(back, 0x8000);
        }
        ident.originOffset = delta;
    } else if (remember) {
        ident.originOffset = Point{};
    }
    const Point step = forward ? delta : Point{-delta.x, -delta.y};
    attr.geometry.x += step.x;
    attr.geometry.y += step.y;
    if (runaroundContour_ && MemHandleSize(runaroundContour_) >= uint32_t(kContourHead)) {
        // The loop below trusts the stored count, so it must first be made to agree with the
        // block's size. The last of n points then ends at 4 + 8 * n, inside the block.
        CheckContourCount();
        std::vector<Point> points;
        auto* bytes = static_cast<uint8_t*>(runaroundContour_->data);
        const int32_t n = int16_t(GetLE16(bytes));
        for (int32_t i = 0; i < n; ++i) {
            uint8_t* at = bytes + kContourHead + i * kContourPoint;
            PutLE32(at, uint32_t(int32_t(GetLE32(at)) + step.x));
            PutLE32(at + 4, uint32_t(int32_t(GetLE32(at + 4)) + step.y));
        }
    }
    OffsetLines(step, 0);
}

// Needs a contour; the caller checks that there is one.
void CTextFrame::CheckContourCount() {
    const auto size = int32_t(MemHandleSize(runaroundContour_));
    auto* bytes = static_cast<uint8_t*>(runaroundContour_->data);
    // The number of whole points the size has room for, where 12 bytes are the head and one point:
    // 28 bytes give 3, 27 give 2 and 11 give 0.
    const int32_t computed = size < 12 ? 0 : (size - 12) / kContourPoint + 1;
    const int32_t stored = size < 2 ? 0 : int16_t(GetLE16(bytes));
    if (computed == stored)
        return;
    // A print job visits every label cell; the damage is told once per job.
    if (!Printing() || TakePrintJobNotice(kNoticeDamagedContour)) {
        PlayBeep(kPlainBeep);
        char text[96];
        std::snprintf(text, sizeof text, "n=%d, num=%d, size=%d, summ=%d", computed, stored, size,
                      stored * kContourPoint + 4);
        ShowInfoAlert(text, 0);
    }
    // The size wins over the stored count, so a loop over the points cannot run past the block.
    if (size >= 2)
        PutLE16(bytes, uint16_t(computed));
}

// Bit 0x8000 reverses the move; other bits have no effect here.
void CTextFrame::OffsetLines(const Point& delta, uint16_t flags) {
    if (flags & 0x8000)
        CTextLineTable::OffsetLines(-delta.x, -delta.y);
    else
        CTextLineTable::OffsetLines(delta.x, delta.y);
}

// ---- rotation for editing ----

void CTextFrame::SuspendRotation() {
    // Cleared before the test, so that for an upright frame RestoreRotation finds 0 and does not
    // turn it to an angle left from an earlier edit.
    savedAngle_ = 0;
    if (attr.geometry.angle == 0)
        return;
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    MarkContentChanged(true);
    savedRunaroundMode_ = ident.runaroundMode;
    savedAngle_ = attr.geometry.angle;
    attr.geometry.angle = 0;
    Recalc(true);
    if (document_)
        document_->CurrPage()->RedrawPage(PageRedraw::kPlain);
}

void CTextFrame::RestoreRotation() {
    if (savedAngle_ != 0) {
        // The first call ends the change SuspendRotation started, the second starts one for the
        // turned state. The other branch has nothing to end, because SuspendRotation returned
        // before starting a change.
        BeginChange(ChangeStep::kEnd, RegionState::kStale);
        BeginChange(ChangeStep::kStart, RegionState::kStale);
        // A runaround mode changed while the frame stood upright does not last; the one saved with
        // the angle comes back.
        ident.runaroundMode = uint8_t(savedRunaroundMode_);
        attr.geometry.angle = savedAngle_;
        // Once cleared, a second call takes the other branch and does not turn the frame again.
        savedAngle_ = 0;
        Recalc(true);
        // Its lines were broken upright, around what lies over the upright
        // box; turned again, other frames lie over it.
        MarkContentChanged(true);
    } else {
        BeginChange(ChangeStep::kStart, RegionState::kStale);
        MarkContentChanged(true);
    }
    if (document_)
        document_->CurrPage()->RedrawPage(PageRedraw::kPlain);
}

// ---- text area and drawing ----

void CTextFrame::GetTextRect(Rect* out) const { GetFrameTextRect(*this, out); }

bool CTextFrame::IsTransparentFill() const {
    // Pattern 0 is a plain fill and hides what lies below. Pattern 1 does so only with a
    // background colour; with other patterns the frame counts as see-through whatever its colours.
    if (attr.fillPattern == 0)
        return false;
    return !(attr.fillPattern == 1 && attr.backColor != kNoBackground);
}

void CTextFrame::DrawFill(host::DrawContext& dc) {
    if (EditedByTextTool() && !Printing()) {
        CBrushSaver brush(dc);
        brush.Set(kWhite, kWhite, 0, kBrushSetText | kBrushSetBack);
        FillShape(dc, true);
        return;
    }
    if (ghost_ && attr.fillPattern == 1) {
        // Pattern 2 is lent to the base class for this one call and pattern 1 put back at once, so
        // drawing a ghost does not change the frame's own attributes.
        attr.fillPattern = 2;
        CRectFrame::DrawFill(dc);
        attr.fillPattern = 1;
        return;
    }
    CRectFrame::DrawFill(dc);
}

void CTextFrame::LoadWrapOutline() {
    if (document_)
        document_->StoryTable()->TextManager()->LoadWrapOutlineOf(*this);
}

void CTextFrame::DrawText(host::DrawContext& dc) {
    const bool edited = EditedByTextTool();
    const host::BkMode mode = dc.setBkMode(edited ? host::BkMode::Opaque : host::BkMode::Transparent);
    if (edited) {
        dc.setBkColor(kWhite);
        // Only the edited box holds the caret; its white text area covers it.
        document_->TextCaret().MarkCovered();
    }
    CStoryTable* stories = document_ ? document_->StoryTable() : nullptr;
    // If the story cannot be loaded the frame is left without text, and the background mode is
    // still put back below.
    if (stories && stories->LoadEntry(ident.storyId, kEntryHeld) == 0) {
        CTextManager* engine = stories->TextManager();
        CTextManager::LayerDrawing layer(*engine);
        Rect area;
        GetTextRect(&area);
        LoadWrapOutline();
        // The text area and the wrap outline must be in place before the repaint, which takes
        // neither as an argument. The selection follows it so that it lies over the text.
        engine->SetFrameRect(area);
        engine->RepaintFrame(this, false);
        if (ShowsTextToolSelection()) {
            engine->HighlightSelection(this);
            engine->ReportSelectionAttributes();
        }
    }
    dc.setBkMode(mode);
}

bool CTextFrame::ShowsTextToolSelection() {
    if (!highlightEnabled_ || Printing() || !document_ || document_->currentTool != kTextTool)
        return false;
    CDrawTool* tool = document_->Tool(kTextTool);
    CFrame* edited = tool ? tool->Frame() : nullptr;
    // Stories are compared, not frames, so a selection can also show in the other frames of the
    // edited frame's chain.
    return edited && edited->ident.storyId == ident.storyId &&
           document_->FrameTable()->IsHighlightShown(this);
}

void CTextFrame::RenderText(host::DrawContext& dc) { DrawText(dc); }

void CTextFrame::RenderContent(host::DrawContext& dc) {
    // Outside a drag the bitmap is made anew for each drawing, so changed text or zoom cannot show
    // an old picture.
    if (!ghost_)
        FreeRotatedBitmap();
    // Tested first, so a frame being edited is drawn directly and never through a bitmap, whatever
    // its angle.
    if (EditedByTextTool()) {
        DrawText(dc);
    } else if (Printing()) {
        DrawRotatedForPrint(dc);
    } else if (ghost_) {
        // The ghost's bitmap is kept while it is dragged; a part of it that
        // was not seen when it was made is made then.
        if (!rotatedBitmap_ || int16_t(attr.geometry.angle) != cachedAngle_ || !HoldsSeenPart(dc))
            BuildGhostBitmap(dc);
        BlitRotatedBitmap(dc, BlitForm::Ghost);
    } else if (AngleTurnsVisibly(attr.geometry.angle) || cachedAngle_ != 0) {
        // A frame turned back to upright comes here once more while cachedAngle_ is not 0;
        // DrawRotated then clears it and draws the text directly.
        DrawRotated(dc);
    } else {
        DrawText(dc);
    }
    refreshPending_ = 0;
}

// Makes the turned bitmap for the part of the frame inside the clip. A numerator or denominator of
// 0 keeps the page's zoom. Returns 0 with the new bitmap and its description in place, or 1 with
// the old ones untouched; a frame wholly outside the clip also gives 1.
int32_t CTextFrame::RenderRotated(host::DrawContext& dc, ColorRef background, bool guardWhite,
                                  int32_t zoomNumerator, int32_t zoomDenominator) {
    // Where the turned bitmap goes and what of it can be seen, at the zoom
    // the page is drawn at.
    const Rect destination = bounds_;
    const Rect seen = dc.clipBox();
    CCurrPage* page = document_ ? document_->CurrPage() : nullptr;
    std::optional<ZoomOverride> zoom;
    if (page && zoomNumerator > 0 && zoomDenominator > 0) {
        zoom.emplace(*page, zoomNumerator, zoomDenominator);
        Recalc(false);
    }
    const FrameGeometry& g = attr.geometry;
    // Reads the geometry and the page's zoom at each call, so calling it again after a zoom change
    // gives the new size.
    auto screenRect = [&] {
        Rect box{g.x, g.y, g.x + g.width, g.y + g.height};
        RectToScreen(&box);
        return box;
    };
    Rect r = screenRect();
    if (page) {
        // A bitmap too large to make is made smaller; the content is then
        // drawn at a zoom smaller by as much, so that all of it lands in it.
        const ZoomState drawn = page->Zoom();
        ZoomRatio current{drawn.numerator, drawn.denominator};
        FitZoomToBitmap(current, [&](ZoomRatio wanted) {
            if (!(wanted == current)) {
                // The earlier override must end first, so that the next one saves the page's real
                // zoom and not the temporary one.
                zoom.reset();
                zoom.emplace(*page, wanted.numerator, wanted.denominator);
                Recalc(false);
                r = screenRect();
                current = wanted;
            }
            // Both edges belong to the rectangle, hence the 1: from 0 to 99 is 100 pixels. The
            // subtraction is done in 64 bits so that a huge frame at a high zoom does not
            // overflow.
            return std::pair{int64_t(r.right) - r.left + 1, int64_t(r.bottom) - r.top + 1};
        });
    }
    // The bitmap of the whole frame and its turn, of which only the part
    // that shows is made: a frame far larger than the page or the clip
    // costs what is seen of it.
    const QSize whole =
        COffscreenDib::CoveredSize(int64_t(r.right) - r.left + 1, int64_t(r.bottom) - r.top + 1, true);
    const host::TurnedPicture turned(whole.width(), whole.height(), BitmapTurn(attr.geometry.angle) * 100);
    const QRect part = whole.isEmpty() ? QRect() : SeenDibPart(destination, turned.size(), seen);
    // The area of the upright picture from which the visible part of the turned one is made.
    // QRect's right() and bottom() name the last pixel inside, which suits the inclusive edges
    // used here.
    const QRect piece = turned.sourceOf(part);
    DibHandle dib = nullptr;
    Rect covered{};
    COffscreenDib offscreen(dc);
    if (!piece.isEmpty() &&
        offscreen.Begin(r.left + piece.left(), r.top + piece.top(), r.left + piece.right(),
                        r.top + piece.bottom(), background, &covered, true) == 0) {
        host::DrawContext& target = *offscreen.dc();
        // Smoothed glyph edges are blends of text colour and white. They are not exactly kWhite,
        // so the mask would keep them as a pale fringe around the letters.
        target.setTextSmoothing(!guardWhite);
        // Fill patterns keep the phase they have on the whole bitmap.
        target.setBrushOrigin(Point{r.left - covered.left, r.top - covered.top});
        CLabelsView* view = document_ ? document_->View() : nullptr;
        const bool pushed = view && view->PushDrawTarget(target);
        // The view puts a zero origin on its targets; the window origin
        // keeps the frame's own coordinates on the bitmap.
        if (pushed)
            target.setWindowOrigin(Point{covered.left, covered.top});
        // The text is drawn upright and the finished bitmap turned afterwards; with the angle left
        // in place the turn could be applied twice. It is put back as soon as the text is drawn.
        const float angle = screenGeometry_.angle;
        MutableScreenGeometry().angle = 0;
        CColorTable* colors = document_ ? document_->ColorTable() : nullptr;
        if (guardWhite && colors)
            colors->SetWhiteColor(kGuardedWhite);
        RenderText(target);
        // The colour table belongs to the document, so the guarded white must not outlast this
        // drawing.
        if (guardWhite && colors)
            colors->SetWhiteColor(kWhite);
        MutableScreenGeometry().angle = angle;
        if (pushed)
            view->PopDrawTarget();
        dib = NewDibHandle();
        if (dib && offscreen.End(dib) != 0)
            FreeDibHandle(&dib);
    }
    if (zoom) {
        // Page zoom and frame are put back before the result is looked at, so the failure return
        // below leaves them restored too.
        zoom.reset();
        Recalc(false);
    }
    // The offset tells the turn where the covered pixels lie in the whole upright picture, since
    // the bitmap holds just a piece of it.
    if (!dib || IsBadDibHandle(dib) ||
        RotateDibPartInPlace(dib, Point{covered.left - r.left, covered.top - r.top}, turned, kWhite, part) !=
            0) {
        FreeDibHandle(&dib);
        return 1;
    }
    // The old bitmap goes only now that the new one is complete. Part, size and angle are stored
    // with it because later checks and blits use them together.
    FreeRotatedBitmap();
    rotatedBitmap_ = dib;
    rotatedPart_ = part;
    rotatedSize_ = turned.size();
    cachedAngle_ = int16_t(attr.geometry.angle);
    return 0;
}

int32_t CTextFrame::BuildRotatedBitmap(host::DrawContext& dc) {
    ColorRef background = kWhite;
    const bool transparent = IsTransparentFill();
    // A see-through fill gets white, which the mask removes later. An opaque one with a nonzero
    // pattern can only be pattern 1 with a background colour, so that colour is used; pattern 0
    // uses the fill colour and its shade.
    if (!transparent)
        background = attr.fillPattern != 0 ? TintedColor(attr.backColor, 100)
                                           : TintedColor(attr.fillColor, attr.fillShade);
    return RenderRotated(dc, background, transparent, 0, 0);
}

void CTextFrame::BuildGhostBitmap(host::DrawContext& dc) {
    // Freed first, so that after a failed build no ghost is drawn rather than an outdated one.
    FreeRotatedBitmap();
    RenderRotated(dc, kWhite, false, 0, 0);
}

void CTextFrame::BlitRotatedBitmap(host::DrawContext& dc, BlitForm form) {
    if (!rotatedBitmap_)
        return;
    // The part held sits at its place in the whole turned bitmap, which
    // fills the frame's bounds.
    switch (form) {
    case BlitForm::Opaque:
        StretchDibPartToRect(dc, rotatedBitmap_, bounds_, rotatedPart_, rotatedSize_, kSrcCopy);
        break;
    case BlitForm::Ghost:
        StretchDibPartToRect(dc, rotatedBitmap_, bounds_, rotatedPart_, rotatedSize_, kGhostRop);
        break;
    case BlitForm::Transparent: {
        // The mask's white (the bitmap's white) leaves the page as it was.
        DibHandle mask = NewDibHandle();
        // Without a mask nothing is drawn; an unmasked blit would cover the page with the bitmap's
        // white.
        if (mask && MakeDibMask(rotatedBitmap_, mask, kWhite) == 0)
            DrawDibPartMasked(dc, rotatedBitmap_, mask, bounds_, rotatedPart_, rotatedSize_);
        FreeDibHandle(&mask);
        break;
    }
    }
}

namespace {

// Clips the context to the frame's shape for the time it lives.
class ShapeClip {
public:
    ShapeClip(CFrame& frame, host::DrawContext& dc) : dc_(dc), previous_(dc.clipRegion()) {
        std::optional<host::Region> shape = frame.CreateRegion(dc, true);
        if (!shape)
            return;
        const Point vp = dc.viewportOrigin();
        const Point wo = dc.windowOrigin();
        // Clip regions are in device coordinates and the shape is in logical ones: with a viewport
        // origin of 100 and a window origin of 20 it moves by 80. It is then cut with the earlier
        // clip, so drawing cannot spread beyond that.
        shape->offset(vp.x - wo.x, vp.y - wo.y);
        if (previous_)
            shape->combine(*shape, *previous_, host::RegionCombine::And);
        dc.selectClipRegion(&*shape);
        set_ = true;
    }
    ~ShapeClip() {
        // A null region removes the clip, which is right when there was none before. If the frame
        // gave no shape, the clip was never changed and stays.
        if (set_)
            dc_.selectClipRegion(previous_ ? &*previous_ : nullptr);
    }
    ShapeClip(const ShapeClip&) = delete;
    ShapeClip& operator=(const ShapeClip&) = delete;

private:
    host::DrawContext& dc_;
    std::optional<host::Region> previous_;
    bool set_ = false;
};

}  // namespace

void CTextFrame::DrawRotated(host::DrawContext& dc) {
    if (!AngleTurnsVisibly(attr.geometry.angle)) {
        FreeRotatedBitmap();
        cachedAngle_ = 0;
        DrawText(dc);
        return;
    }
    // Whole degrees are compared, as the bitmap is also turned by whole degrees: 30.2 and 30.9
    // share one bitmap.
    if (int16_t(attr.geometry.angle) != cachedAngle_) {
        FreeRotatedBitmap();
        cachedAngle_ = 0;
    }
    if (!rotatedBitmap_)
        BuildRotatedBitmap(dc);
    // The bitmap fills the box around the turned frame; the clip keeps its corners, which lie
    // outside the frame's shape, off the page.
    ShapeClip clip(*this, dc);
    BlitRotatedBitmap(dc, IsTransparentFill() ? BlitForm::Transparent : BlitForm::Opaque);
}

void CTextFrame::DrawRotatedForPrint(host::DrawContext& dc) {
    if (!AngleTurnsVisibly(attr.geometry.angle)) {
        DrawText(dc);
        return;
    }
    if (int16_t(attr.geometry.angle) != cachedAngle_) {
        FreeRotatedBitmap();
        cachedAngle_ = 0;
    }
    if (!rotatedBitmap_) {
        // The bitmap is made at the printer's own resolution, not at the
        // points the page is laid out in, so the text stays sharp.
        const bool transparent = IsTransparentFill();
        ColorRef background = kWhite;
        if (!transparent)
            background = attr.fillPattern != 0 ? TintedColor(attr.backColor, 100)
                                               : TintedColor(attr.fillColor, attr.fillShade);
        const host::DeviceCaps caps = dc.caps();
        // The page is laid out at 72 points to the inch, so a 600 dpi printer gives a zoom of
        // 600/72. A context that is no printer gives 0 and 0, which keeps the page's zoom.
        const int32_t dpi = caps.printer ? caps.logPixelsX : 0;
        RenderRotated(dc, background, transparent, dpi, dpi > 0 ? 72 : 0);
    }
    ShapeClip clip(*this, dc);
    BlitRotatedBitmap(dc, IsTransparentFill() ? BlitForm::Transparent : BlitForm::Opaque);
}
