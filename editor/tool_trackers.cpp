/*
 * Carries out four kinds of mouse drag: placing, moving, rotating and scrolling. Moving and
 * rotating work on the tool's selection: a step sets the tracked geometry from the press point and
 * the pointer, then draws an outline that a second identical drawing removes. Begin puts the first
 * outline up and End takes the last one down before the result is stored, so these calls have to
 * stay paired. Placing only reports a rectangle, and scrolling shifts the view and leaves the
 * document alone.
 */
#include "editor/tool_trackers.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/select_tool.h"
#include "platform/draw_routines.h"
#include "platform/input_state.h"
#include "platform/rect_utils.h"
#include "platform/rotation.h"
#include "platform/state_savers.h"

#include <QCursor>
#include <cstdlib>

namespace {

constexpr int16_t kPlaceKind = 1;
// The rotate tracker passes this kind to its base as well.
constexpr int16_t kMoveKind = 3;
constexpr int16_t kScrollKind = 6;
// Handed to IsMouseStill when a move begins; the answer picks the live drag or the outline drag
// for the whole gesture.
constexpr int32_t kLiveHoldMs = 1000;
constexpr int32_t kCenterMarkSize = 14;
constexpr int16_t kMoveCursor = 3;
constexpr int16_t kRotateCursor = 18;

void SetViewCursor(CLabelsView* view, int16_t index) {
    if (!view)
        return;
    if (const QCursor* cursor = CursorByIndex(index))
        view->setCursor(*cursor);
}

// The smaller of two corrections, 0 standing for none.
int32_t SmallerCorrection(int32_t best, int32_t d) {
    if (d == 0)
        return best;
    // Corrections of 5, -3 and 4 in turn leave -3. On equal size the earlier one stays.
    return best == 0 || std::abs(d) < std::abs(best) ? d : best;
}

}  // namespace

// ---- place ----

CPlaceTracker::CPlaceTracker(CDrawTool* tool) : CTracker(tool, kPlaceKind, true) {}

void CPlaceTracker::Draw(Point&, const Point&, const Point&, int32_t, bool) {}

void CPlaceTracker::End(const Point& point, const Point&, const Point&) {
    // A release at (40, 60) gives the rectangle 40, 60, 45, 65, so even a plain click yields one
    // with some size.
    resultRect_ = Rect{point.x, point.y, point.x + 5, point.y + 5};
}

// ---- move ----

CMoveTracker::CMoveTracker(CSelectTool* tool) : CTracker(tool, kMoveKind, true), select_(tool) {
    requireNewPosition_ = true;
}

void CMoveTracker::Begin(const Point& press) {
    live_ = IsMouseStill(kLiveHoldMs);
    if (live_) {
        SetViewCursor(view_, kMoveCursor);
        select_->XorHandles(false);
        select_->SetDrawEnabled(false);
        document_->CurrPage()->SetRedrawState(kRedrawNeeded);
        select_->SetGhost(true);
        select_->BeginTrackAll(true);
        // The view is repainted here, before the first outline is drawn at the end of Begin, so
        // that this repaint cannot wipe the outline out.
        if (view_) {
            view_->InvalidateAll();
            view_->UpdateNow();
        }
        select_->EndTrackAll(true);
    } else {
        select_->BeginTrackAll(false);
    }
    // Taken before the first offset. Snap adds the whole move to these bounds, so bounds that had
    // already moved would count it twice.
    pressBounds_ = select_->Bounds();
    // Where the first step finds the outline to take it down: a selection
    // reaching out of the document area is already limited into it there.
    select_->OffsetAll(MoveFor(press, press), live_ ? 0 : 2, false);
    select_->XorOutline(live_);
}

// Turns the pointer's whole distance from the press into a document move. Because it is not the
// distance from the last step, the tracking call comes first, to keep steps from adding up.
// OffsetInto may change the move, so callers must use the returned value and not the raw distance.
Point CMoveTracker::MoveFor(const Point& point, const Point& press) {
    Point move{point.x - press.x, point.y - press.y};
    document_->ScreenToDocPoint(&move);
    if (live_)
        select_->EndTrackAll(true);
    else
        select_->BeginTrackAll(false);
    select_->OffsetInto(&move, live_ ? 0 : 2, false);
    return move;
}

void CMoveTracker::Draw(Point& point, const Point&, const Point& press, int32_t, bool) {
    SetViewCursor(view_, kMoveCursor);
    const Point move = MoveFor(point, press);
    select_->OffsetAll(move, live_ ? 0 : 2, false);
    select_->XorOutline(live_);
}

void CMoveTracker::Snap(int32_t stepType, Point& point, const Point&, const Point& press, int32_t,
                        int32_t phase) {
    // Only the steps of the drag are snapped; on release the point is left as it comes in.
    if (!document_->snapToGuides || stepType == kStepRelease || phase != 0)
        return;
    // The selection's bounds as the move would leave them, in screen units.
    Point move{point.x - press.x, point.y - press.y};
    document_->ScreenToDocPoint(&move);
    const FrameGeometry& moved = pressBounds_;
    Rect r{moved.x + move.x, moved.y + move.y, moved.x + move.x + moved.width,
           moved.y + move.y + moved.height};
    document_->DocToScreenRect(&r);
    const Point corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    int32_t dx = 0, dy = 0;
    // The two axes are settled separately, so x may follow one corner and y another. If the left
    // corners are 6 away from a guide and the right ones -2, dx becomes -2.
    for (const Point& corner : corners) {
        Point snapped;
        document_->CurrPage()->SnapToGuides(corner, &snapped);
        dx = SmallerCorrection(dx, snapped.x - corner.x);
        dy = SmallerCorrection(dy, snapped.y - corner.y);
    }
    // The pointer is corrected, not the selection, because Draw works out the move from the
    // pointer.
    point.x += dx;
    point.y += dy;
}

void CMoveTracker::ShowMarkers(const Point& first, const Point* second) {
    if (!showMarkers_ || !view_)
        return;
    if (select_->SelectionCount() == 0) {
        CTracker::ShowMarkers(first, second);
        return;
    }
    // The selection's extent where the drag has it now.
    Rect r{};
    for (int32_t i = 0; i < select_->SelectionCount(); ++i) {
        Rect b;
        // The last argument is the same index that OffsetAll gets, so the rulers follow the
        // geometry being dragged.
        select_->SelectedAt(i)->GetBoundsRect(&b, false, live_ ? 0 : 2);
        if (i == 0)
            r = b;
        else
            UnionRects(r, b, &r);
    }
    document_->DocToScreenRect(&r);
    Point a{r.left, r.top};
    Point b{r.right, r.bottom};
    view_->PointToDevice(&a);
    view_->PointToDevice(&b);
    const QPoint ga = view_->mapToGlobal(QPoint(a.x, a.y));
    const QPoint gb = view_->mapToGlobal(QPoint(b.x, b.y));
    const Point sa{ga.x(), ga.y()};
    const Point sb{gb.x(), gb.y()};
    view_->ShowRulerRange(sa, &sb);
}

// The last outline comes down first, while the geometry it was drawn from is still in place. A
// live drag then turns normal drawing back on before asking for the redraw. An outline drag ends
// tracking only if the pointer moved, between two handle drawings: the first removes the old
// handles, the second shows them at the new place.
void CMoveTracker::End(const Point& point, const Point&, const Point& press) {
    select_->XorOutline(live_);
    if (live_) {
        select_->SetDrawEnabled(true);
        select_->SetGhost(false);
        select_->RecalcAll(true);
        // The redraw takes the handles down and puts them up again.
        select_->XorHandles(false);
        select_->MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
        result_ |= kTrackMoved;
    } else if (!(point == press)) {
        select_->XorHandles(false);
        select_->EndTrackAll(false);
        select_->XorHandles(false);
    }
    for (int32_t i = 0; i < select_->SelectionCount(); ++i)
        select_->SelectedAt(i)->MarkContentChanged(true);
}

// ---- rotate ----

CRotateTracker::CRotateTracker(CRotateTool* tool) : CLineTracker(tool, kMoveKind, true), rotate_(tool) {}

// Drawn in not-xor mode, so each mark needs a second call at the same point to remove it.
void CRotateTracker::DrawMark(const Point& at) {
    host::DrawContext& dc = Context();
    CRop2Saver rop(dc);
    CPenSaver pen(dc);
    CBrushSaver brush(dc);
    rop.Set(int32_t(host::MixMode::NotXorPen));
    pen.Set(0, 1, kPenSetColor | kPenSetWidth, int32_t(host::PenStyle::Solid));
    brush.Set(0, 0, 0, kBrushHollow);
    DrawCenterMark(dc, at.x, at.y, kCenterMarkSize);
}

void CRotateTracker::Begin(const Point& press) {
    live_ = false;
    endPoint_ = press;
    rotate_->BeginTrackAll(false);
    rotate_->XorOutline(false);
    DrawMark(press);
}

void CRotateTracker::Draw(Point& point, const Point&, const Point& press, int32_t, bool show) {
    DrawFeedback(press, point);
    SetViewCursor(view_, 0);
    // While the end point equals the press there is no direction to take an angle from, so the
    // tracked geometry is only started afresh. With show false nothing is recalculated, and the
    // drawing below removes the previous outline and mark.
    if (show && !(endPoint_ == press)) {
        double angle = 0;
        SegmentPolarQuiet(press, endPoint_, &angle);
        Point centre = press;
        document_->ScreenToDocPoint(&centre);
        rotate_->BeginTrackAll(false);
        // The angle goes in by pointer and may be adjusted, so this call has to come before
        // RotateAll uses it. It is measured from the press each time, hence the fresh start above.
        rotate_->RotateToFitAll(&angle, centre, 2);
        rotate_->RotateAll(angle, centre, 2);
    } else if (show) {
        rotate_->BeginTrackAll(false);
    }
    rotate_->XorOutline(false);
    DrawMark(press);
}

void CRotateTracker::End(const Point&, const Point&, const Point& press) {
    DrawFeedback(press, endPoint_);
    rotate_->XorOutline(false);
    DrawMark(press);
    SetViewCursor(view_, kRotateCursor);
    rotate_->XorHandles(false);
    rotate_->EndTrackAll(false);
    rotate_->RecalcAll(true);
    rotate_->XorHandles(false);
    for (int32_t i = 0; i < rotate_->SelectionCount(); ++i)
        rotate_->SelectedAt(i)->MarkContentChanged(true);
    // These are the two ends of the drag line, not an ordered rectangle: a press at x 100 and an
    // end at x 40 give left 100 and right 40.
    resultRect_ = Rect{press.x, press.y, endPoint_.x, endPoint_.y};
}

// ---- scroll ----

CScrollTracker::CScrollTracker(CDrawTool* tool) : CTracker(tool, kScrollKind, true) { autoScroll_ = false; }

void CScrollTracker::Draw(Point& point, const Point& previous, const Point&, int32_t, bool show) {
    if (!show || point == previous || !view_)
        return;
    // The content follows the pointer: moving from x 200 to 180 scrolls by 20. The point is then
    // set back to the previous one, so the distance just scrolled is not left in it.
    view_->ScrollBy(previous.x - point.x, previous.y - point.y);
    point = previous;
}

void CScrollTracker::End(const Point&, const Point&, const Point&) { result_ = kTrackScrolled; }
