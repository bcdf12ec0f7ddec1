/*
 * Shows the selection while the text tool's press is dragged. A step turns the press and the
 * pointer into paragraph and offset pairs through the text engine, builds the screen region
 * between them from the frame's line table, and inverts only its difference from region_, the area
 * inverted so far. region_ must therefore match what is on screen when a step ends. Begin switches
 * the frame's own highlight off and End switches it on again.
 */
#include "editor/text_tracker.h"

#include "docmodel/frame.h"
#include "docmodel/text_frame.h"
#include "editor/labels_doc.h"
#include "editor/text_tool.h"
#include "platform/state_savers.h"
#include "text/text_line.h"
#include "text/text_manager.h"

#include <algorithm>

namespace {

// After these step results Draw inverts the kept region again as a whole and computes no new
// positions.
constexpr int32_t kStepScrolled = 2;
constexpr int32_t kStepScrolledAgain = 3;

}  // namespace

CTextSelectTracker::CTextSelectTracker(CDrawTool* tool, int16_t kind, bool drawOnlyWhenMoved)
    : CTracker(tool, kind, drawOnlyWhenMoved) {}

void CTextSelectTracker::Begin(const Point&) {
    selected_ = 0;
    region_ = host::Region();
    // Redraws during the drag show the drag's feedback, not the stored selection.
    if (auto* box = dynamic_cast<CTextFrame*>(frame_))
        box->SetHighlightEnabled(false);
}

void CTextSelectTracker::Snap(int32_t, Point&, const Point&, const Point&, int32_t, int32_t) {}

// Not-xor drawing undoes itself: painting the same region twice brings the old pixels back. Draw
// relies on this to grow, shrink and remove the highlight without redrawing text.
void CTextSelectTracker::Paint(const host::Region& region) {
    if (region.isEmpty())
        return;
    host::DrawContext& dc = Context();
    CRop2Saver rop(dc);
    CBrushSaver brush(dc);
    rop.Set(int32_t(host::MixMode::NotXorPen));
    brush.Set(0, 0, 0, kBrushSetText | kBrushSetBack);
    dc.paintRegion(region);
}

void CTextSelectTracker::Draw(Point& point, const Point& previous, const Point& press, int32_t stepResult,
                              bool) {
    auto* tool = dynamic_cast<CTextTool*>(tool_);
    CTextLineTable* lines = frame_ ? LineTableOf(frame_) : nullptr;
    if (!tool || !lines || lines->LineCount() == 0)
        return;
    if (stepResult == kStepScrolled || stepResult == kStepScrolledAgain) {
        tool->SelectionChanged(true);
        Paint(region_);
        return;
    }
    CTextManager* engine = tool->Engine();
    TextLine last;
    // PositionAtPoint below takes point unconverted, so a copy is converted for comparison with
    // the last line. Line numbers start at 1, which makes LineCount() the last one. With the
    // pointer below it, highlight and positions stay as they were.
    Point doc = point;
    document_->ScreenToDocPoint(&doc);
    if (lines->GetLine(lines->LineCount(), &last) && doc.y > last.y + last.depth)
        return;
    Point currentAt, pressAt, previousAt;
    int16_t currentHeight = 0, pressHeight = 0, previousHeight = 0;
    int32_t previousParagraph = -1;
    uint16_t previousOffset = 0;
    engine->PositionAtPoint(point, &currentAt, &currentHeight, &currentParagraph_, &currentOffset_);
    engine->PositionAtPoint(press, &pressAt, &pressHeight, &pressParagraph_, &pressOffset_);
    engine->PositionAtPoint(previous, &previousAt, &previousHeight, &previousParagraph, &previousOffset);
    pressLineHeight_ = pressHeight;
    if (currentParagraph_ < 0 || pressParagraph_ < 0)
        return;
    const int32_t currentLine = engine->FindLineOfPosition(currentOffset_, currentParagraph_);
    const int32_t pressLine = engine->FindLineOfPosition(pressOffset_, pressParagraph_);
    if (currentLine == 0 || pressLine == 0)
        return;
    auto lineRect = [this](const TextLine& l) {
        return Rect{document_->DocToScreen(l.left), document_->DocToScreen(l.y - l.height),
                    document_->DocToScreen(l.right), document_->DocToScreen(l.y + l.depth)};
    };
    auto add = [](host::Region& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        if (right > left && bottom > top)
            r.combine(r, host::Region::fromRect(left, top, right, bottom), host::RegionCombine::Or);
    };
    host::Region fresh;
    if (pressAt.y == currentAt.y) {
        if (pressAt.x == currentAt.x)
            return;
        // On one line the strip runs between the two x positions in either direction: press at 80
        // and pointer at 30 give 30 to 80.
        add(fresh, std::min(pressAt.x, currentAt.x), pressAt.y - pressLineHeight_,
            std::max(pressAt.x, currentAt.x), pressAt.y);
        selected_ = 1;
    } else {
        const bool below = currentAt.y > pressAt.y;
        // When the pointer turns back towards the press line, say from y 120 to 110 with the press
        // above, the highlight is taken off and region_ emptied. The next step that builds a
        // region then paints it in full.
        const bool goingBack = below ? point.y < previous.y : point.y > previous.y;
        if (goingBack) {
            Paint(region_);
            region_ = host::Region();
            return;
        }
        selected_ = 1;
        const int32_t upperLine = below ? pressLine : currentLine;
        const int32_t lowerLine = below ? currentLine : pressLine;
        const Point upperAt = below ? pressAt : currentAt;
        const Point lowerAt = below ? currentAt : pressAt;
        TextLine upper, lower;
        lines->GetLine(upperLine, &upper);
        lines->GetLine(lowerLine, &lower);
        const Rect upperRect = lineRect(upper);
        const Rect lowerRect = lineRect(lower);
        add(fresh, upperAt.x, upperRect.top, upperRect.right, upperRect.bottom);
        TextLine middle;
        for (int32_t i = upperLine + 1; i < lowerLine && lines->GetLine(i, &middle); ++i) {
            const Rect r = lineRect(middle);
            add(fresh, r.left, r.top, r.right, r.bottom);
        }
        add(fresh, lowerRect.left, lowerRect.top, lowerAt.x, lowerRect.bottom);
    }
    host::Region changed;
    // If 10 to 50 is inverted and the new strip is 10 to 70, only 50 to 70 is painted.
    changed.combine(fresh, region_, host::RegionCombine::Xor);
    tool->SelectionChanged(true);
    Paint(changed);
    region_ = fresh;
}

void CTextSelectTracker::End(const Point&, const Point&, const Point&) {
    if (!selected_)
        Paint(region_);
    if (!selected_)
        region_ = host::Region();
    // Needed whether or not text was selected, since Begin switched the highlight off in both
    // cases.
    if (auto* box = dynamic_cast<CTextFrame*>(frame_))
        box->SetHighlightEnabled(true);
}
