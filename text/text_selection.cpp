// Points and text positions of the frame being edited, the selection
// highlight, and moving the caret with the keyboard.
#include "text/text_manager.h"

#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "editor/text_tool.h"
#include "host/input.h"
#include "platform/alerts.h"
#include "platform/state_savers.h"

#include <algorithm>

namespace {

constexpr uint8_t kTab = '\t';
constexpr uint8_t kSpace = ' ';
// Below the last line a press goes this far left of the line's right end.
constexpr int32_t kRightEndMargin = 1;
// A frame counts as full when its last line comes this close to its bottom.
constexpr int32_t kFullFrameSlack = 3;

bool IsCaretKey(const ToolKeyEvent& event) {
    // Both codes of the event must agree; a key for which they differ is not taken as a caret key.
    if (event.key != event.navigationKey)
        return false;
    switch (event.key) {
    case host::vk::Home:
    case host::vk::End:
    case host::vk::Left:
    case host::vk::Right:
    case host::vk::Up:
    case host::vk::Down: return true;
    default: return false;
    }
}

// Strict order by paragraph and then offset; equal positions are not before each other.
bool Before(int32_t p1, uint16_t o1, int32_t p2, uint16_t o2) { return p1 < p2 || (p1 == p2 && o1 < o2); }

}  // namespace

// Gives null without a document or when the tool is of another type, so callers test the result.
CTextTool* CTextManager::TextTool() const {
    return document_ ? dynamic_cast<CTextTool*>(document_->Tool(kTextToolId)) : nullptr;
}

// True means that no paragraph was loaded, as with LoadParagraph; -1 gives this at once.
bool CTextManager::GoToParagraph(int32_t n) {
    if (n == -1)
        return true;
    return LoadParagraph(n);
}

// ---- the selection in the frame table ----

bool CTextManager::SelectionShown() {
    return document_ && frame_ && document_->FrameTable()->IsHighlightShown(frame_);
}

// Reads the two ends from the frame table, where index 0 is the start and 1 the end. They are
// handed on as stored, so the start may lie after the end.
void CTextManager::ReadSelection(TextSelection* out) {
    *out = TextSelection{};
    if (!document_ || !frame_)
        return;
    int32_t offset = 0;
    uint16_t paragraph = 0;
    document_->FrameTable()->GetSelection(frame_->ident.frameId, 0, &offset, &paragraph);
    out->startParagraph = paragraph;
    out->startOffset = uint16_t(offset);
    document_->FrameTable()->GetSelection(frame_->ident.frameId, 1, &offset, &paragraph);
    out->endParagraph = paragraph;
    out->endOffset = uint16_t(offset);
}

// Keeps selection_ and the frame table in step. Whether the highlight counts as shown is a
// separate flag that callers set themselves.
void CTextManager::StoreSelection(const TextSelection& s) {
    selection_ = s;
    if (!document_ || !frame_)
        return;
    CFrameTable* table = document_->FrameTable();
    table->SetSelection(frame_->ident.frameId, 0, s.startOffset, uint16_t(s.startParagraph));
    table->SetSelection(frame_->ident.frameId, 1, s.endOffset, uint16_t(s.endParagraph));
}

// Changes only the records and paints nothing; CaretKey removes the highlight from the screen
// before the selection is cleared.
void CTextManager::ClearSelection() {
    StoreSelection(TextSelection{});
    if (document_ && frame_)
        document_->FrameTable()->SetHighlightShown(frame_, false);
}

// ---- walking along a line ----

void CTextManager::AlignForWalk(TextLine* line) {
    CacheParagraphFormats();
    // The last line of such a paragraph is not stretched. The values of an earlier line are set to
    // zero, or the walk would spread that line's extra space here.
    if (paragraphFormat_.alignment == kAlignJustifyButLast && line->End() >= TextLength()) {
        alignmentOffset_ = 0;
        justifyRemainder_ = 0;
        sparseJustify_ = 0;
        return;
    }
    ComputeLineAlignment(line, paragraphFormat_.alignment);
}

// Returns the screen x of every character boundary on a line, one more than it has characters:
// advances of 6 and 5 from x 100 give 100, 106 and 111. The line's paragraph must be loaded
// already, since the text and the formats come from the cursor.
std::vector<int32_t> CTextManager::BoundaryXs(TextLine line) {
    std::vector<int32_t> xs;
    if (!document_)
        return xs;
    host::DrawContext& dc = document_->DrawingContext();
    // Measuring may change the font and color of the shared drawing context, so both are put back
    // at the end.
    const host::FontSpec savedFont = dc.font();
    const ColorRef savedColor = dc.textColor();
    AlignForWalk(&line);
    LineWalk walk = StartLineWalk(line);
    const uint8_t* text = Text();
    int32_t x = document_->DocToScreen(line.left);
    xs.push_back(x);
    for (uint16_t k = line.start; k < line.End() && k < TextLength(); ++k) {
        const int32_t indexOnLine = k - line.start;
        int32_t advance = 0;
        if (text[k] == kTab) {
            advance = TabAdvanceOnScreen(walk, TabGapOnLine(line, k, nullptr), x);
        } else {
            advance = MeasureCharOnScreen(k, dc);
            const CharLook look = LookAt(k);
            // Tracking and kerning do not count before the first character of a line, so its
            // measured advance gives them back.
            if (indexOnLine == 0)
                advance -= document_->DocToScreen(TrackingOf(look.format) + KerningOf(look.format, -500));
            // Two sums run side by side: x in screen units and along in layout units. Character
            // advances go into along only when walk.tabs is set.
            if (walk.tabs)
                walk.along += LayoutAdvance(look.format, text[k], indexOnLine);
        }
        const int32_t extra = NextJustifyExtra(walk.justify, text[k], indexOnLine);
        walk.along += extra;
        x += advance + document_->DocToScreen(extra);
        xs.push_back(x);
    }
    dc.setFont(savedFont);
    dc.setTextColor(savedColor);
    // The walk looked up runs along the line; the next lookup must not take the last of them for
    // its own.
    ForgetRun();
    return xs;
}

// Gives the bottom of the line at a text position and the line's height there, both in screen
// units. A position on no line leaves them zero. The paragraph that was current is loaded again at
// the end.
void CTextManager::PointOfPosition(Point* out, uint16_t offset, int32_t paragraph, int16_t* height) {
    *out = Point{};
    *height = 0;
    CTextLineTable* lines = Lines();
    const int32_t index = FindLineOfPosition(offset, paragraph);
    TextLine line;
    if (!document_ || !lines || index == 0 || !lines->GetLine(index, &line))
        return;
    const int32_t saved = current_;
    if (LoadParagraph(paragraph))
        return;
    const std::vector<int32_t> xs = BoundaryXs(line);
    // The offset is held to the line: before its start it gives the first boundary, beyond its end
    // the last. On a line of four characters from 10, offset 15 gives boundary 4.
    const size_t k = std::min<size_t>(offset > line.start ? offset - line.start : 0, xs.size() - 1);
    const int32_t bottom = document_->DocToScreen(line.y + line.depth);
    *out = Point{xs[k], bottom};
    *height = int16_t(bottom - document_->DocToScreen(line.y - line.height));
    LoadParagraph(saved);
}

namespace {

// The boundary before the first character whose middle lies right of x.
int32_t BoundaryAt(const std::vector<int32_t>& xs, int32_t x) {
    // With boundaries 100, 106 and 111 the middles are 103 and 108, so x 102 gives 0, x 104 gives
    // 1 and x 110 gives 2. Beyond the last middle the last boundary is the answer.
    int32_t k = 0;
    while (k + 1 < int32_t(xs.size()) && (xs[size_t(k)] + xs[size_t(k + 1)]) / 2 <= x)
        ++k;
    return k;
}

}  // namespace

// Turns a screen point into a text position without moving the caret. A paragraph of -1 tells the
// caller that nothing was found, as for a point below the last line's y.
void CTextManager::PositionAtPoint(const Point& point, Point* out, int16_t* height, int32_t* paragraph,
                                   uint16_t* offset) {
    *out = point;
    *height = 0;
    *paragraph = -1;
    *offset = 0;
    CTextLineTable* lines = Lines();
    if (!document_ || !lines)
        return;
    TextLine line;
    int32_t index = 1;
    // Takes the first line whose y is not above the point, so passing a line's own y finds that
    // line. MoveVertically depends on this.
    while (lines->GetLine(index, &line) && document_->DocToScreen(line.y) < point.y)
        ++index;
    if (index > lines->LineCount())
        return;
    const int32_t saved = current_;
    if (LoadParagraph(line.paragraph))
        return;
    const std::vector<int32_t> xs = BoundaryXs(line);
    int32_t k = BoundaryAt(xs, point.x);
    // Never past the end mark.
    if (line.start + k > TextLength() - 1)
        k = TextLength() - 1 - line.start;
    // The frame's right edge limits x, so a line wider than the frame still gives a point inside
    // it.
    Rect bounds = frameRect_;
    document_->DocToScreenRect(&bounds);
    const int32_t bottom = document_->DocToScreen(line.y + line.depth);
    *out = Point{std::min(xs[size_t(std::max(0, k))], bounds.right - 1), bottom};
    *height = int16_t(bottom - document_->DocToScreen(line.y - line.height));
    *paragraph = line.paragraph;
    *offset = uint16_t(line.start + std::max(0, k));
    LoadParagraph(saved);
}

// Moves the caret to the place of a press and leaves the paragraph it found loaded. Unlike
// PositionAtPoint it compares lines in document units, and it accepts a press below the text.
void CTextManager::PlaceCaretAtPoint(const Point& viewPoint) {
    CTextLineTable* lines = Lines();
    if (!document_ || !lines || lines->LineCount() == 0)
        return;
    Point doc = viewPoint;
    document_->ScreenToDocPoint(&doc);
    TextLine line;
    int32_t index = 1;
    while (lines->GetLine(index, &line) && line.y < doc.y)
        ++index;
    int32_t x = viewPoint.x;
    if (index > lines->LineCount()) {
        // The search ran past the table, so the last line is fetched again and x is taken from its
        // right end, not from the press.
        lines->GetLine(lines->LineCount(), &line);
        x = document_->DocToScreen(line.right - kRightEndMargin);
    }
    if (LoadParagraph(line.paragraph))
        return;
    const std::vector<int32_t> xs = BoundaryXs(line);
    int32_t k = BoundaryAt(xs, x);
    // The last character of a paragraph is its end mark, so the highest caret offset is
    // TextLength() - 1.
    if (line.start + k > TextLength() - 1)
        k = TextLength() - 1 - line.start;
    ClampCaretOffset(uint16_t(line.start + std::max(0, k)), 1);
    lastEdit_ = TextPosition{uint16_t(current_), caretOffset_};
    if (CTextTool* tool = TextTool())
        tool->Caret().SetHeight(int16_t(document_->DocToScreen(line.y + line.depth) -
                                        document_->DocToScreen(line.y - line.height)));
}

// Besides filling in the point it stores it in caretPoint_, from which MoveVertically takes the
// column. With setHeight, a caret that is on no line gets height 0.
void CTextManager::ComputeCaretPoint(Point* out, bool setHeight) {
    *out = Point{};
    CTextLineTable* lines = Lines();
    CTextTool* tool = TextTool();
    const int32_t index = FindLineOfPosition(caretOffset_, current_);
    TextLine line;
    if (!document_ || !lines || index == 0 || !lines->GetLine(index, &line)) {
        if (setHeight && tool)
            tool->Caret().SetHeight(0);
        return;
    }
    const std::vector<int32_t> xs = BoundaryXs(line);
    const size_t k =
        std::min<size_t>(caretOffset_ > line.start ? caretOffset_ - line.start : 0, xs.size() - 1);
    Rect bounds = frameRect_;
    document_->DocToScreenRect(&bounds);
    // At least one pixel, however small the document is shown.
    const int32_t inset = std::max(1, document_->DocToScreen(1));
    // The upper bound is raised to the lower one when the frame is too narrow for both insets,
    // since std::clamp needs its bounds in order. Edges 10 and 11 with an inset of 1 give 11 for
    // both.
    out->x = std::clamp(xs[k], bounds.left + inset, std::max(bounds.left + inset, bounds.right - inset));
    out->y = document_->DocToScreen(line.y + line.depth);
    caretPoint_ = *out;
    if (setHeight && tool) {
        // A caret beyond the end of the line found, or a line of an earlier paragraph, gives
        // height 0.
        const bool onLine = caretOffset_ <= line.End() && line.paragraph >= current_;
        tool->Caret().SetHeight(onLine ? int16_t(out->y - document_->DocToScreen(line.y - line.height)) : 0);
    }
}

// From the start of a paragraph the caret goes to the end mark of the one before. It stays put at
// the start of the first paragraph or when loading fails.
void CTextManager::CaretLeft() {
    if (caretOffset_ > 0) {
        ClampCaretOffset(uint16_t(caretOffset_ - 1), -1);
    } else if (current_ > 0 && !LoadParagraph(current_ - 1)) {
        ClampCaretOffset(uint16_t(TextLength() - 1), -1);
    }
}

// The end mark is the last stop: in a paragraph of length 6 the caret goes from 4 to 5 and from
// there to offset 0 of the next.
void CTextManager::CaretRight() {
    if (caretOffset_ + 1 < TextLength()) {
        ClampCaretOffset(uint16_t(caretOffset_ + 1), 1);
    } else if (current_ + 1 < Count() && !LoadParagraph(current_ + 1)) {
        ClampCaretOffset(0, 1);
    }
}

// ---- the highlight ----

void CTextManager::PaintRegion(const host::Region& region) {
    if (!document_ || region.isEmpty())
        return;
    // Black in this mix mode inverts the pixels, so painting the same region a second time brings
    // back what was there. RemoveHighlight relies on that.
    host::DrawContext& dc = document_->DrawingContext();
    DrawEdited(region, [&] {
        CRop2Saver rop(dc);
        CBrushSaver brush(dc);
        rop.Set(int32_t(host::MixMode::NotXorPen));
        brush.Set(0, 0, 0, kBrushSetText | kBrushSetBack);
        dc.paintRegion(region);
    });
}

// Builds the region of the selection in a frame, inverts it and keeps it in highlight_. Nothing is
// painted unless the frame table says that the highlight is shown. As painting inverts, calling it
// twice for one selection takes the highlight off again.
void CTextManager::HighlightSelection(CFrame* frame) {
    highlight_.reset();
    // Line lookups and the selection go by frame_, so the given frame takes its place for the time
    // being. Each way out must put the saved one back.
    CFrame* saved = frame_;
    if (frame)
        frame_ = frame;
    CTextLineTable* lines = Lines();
    if (!document_ || !frame_ || !lines || !document_->FrameTable()->IsHighlightShown(frame_)) {
        frame_ = saved;
        return;
    }
    if (CTextTool* tool = TextTool())
        tool->SelectionChanged(true);
    TextSelection s;
    ReadSelection(&s);
    // Only this copy is put in order; the stored selection keeps its direction.
    if (Before(s.endParagraph, s.endOffset, s.startParagraph, s.startOffset)) {
        std::swap(s.startParagraph, s.endParagraph);
        std::swap(s.startOffset, s.endOffset);
    }
    const int32_t startLine = FindLineOfPosition(s.startOffset, s.startParagraph);
    int32_t endLine = FindLineOfPosition(s.endOffset, s.endParagraph);
    // An empty selection, or one whose start is on no line of this frame, has nothing to paint.
    if ((s.startParagraph == s.endParagraph && s.startOffset == s.endOffset) || startLine == 0) {
        frame_ = saved;
        return;
    }
    Point a, b;
    int16_t ha = 0, hb = 0;
    PointOfPosition(&a, s.startOffset, s.startParagraph, &ha);
    TextLine first, last;
    lines->GetLine(startLine, &first);
    // The selection goes on past this frame's text, so the highlight runs to the end of its last
    // line.
    if (endLine == 0) {
        endLine = lines->LineCount();
        lines->GetLine(endLine, &last);
        PointOfPosition(&b, last.End(), last.paragraph, &hb);
    } else {
        lines->GetLine(endLine, &last);
        PointOfPosition(&b, s.endOffset, s.endParagraph, &hb);
    }
    Rect bounds = frameRect_;
    document_->DocToScreenRect(&bounds);
    const int32_t inset = std::max(1, document_->DocToScreen(1));
    const int32_t minX = bounds.left + inset;
    const int32_t maxX = std::max(minX, bounds.right - inset);
    // Text may reach past the frame, but the highlight must not.
    a.x = std::clamp(a.x, minX, maxX);
    b.x = std::clamp(b.x, minX, maxX);
    auto top = [this](const TextLine& l) { return document_->DocToScreen(l.y - l.height); };
    auto bottom = [this](const TextLine& l) { return document_->DocToScreen(l.y + l.depth); };
    auto leftOf = [&](const TextLine& l) { return std::clamp(document_->DocToScreen(l.left), minX, maxX); };
    auto rightOf = [&](const TextLine& l) { return std::clamp(document_->DocToScreen(l.right), minX, maxX); };
    host::Region region;
    auto add = [&region](int32_t l, int32_t t, int32_t r, int32_t btm) {
        // Boxes without width or height are left out, as when the selection ends at the very start
        // of a line.
        if (r > l && btm > t)
            region.combine(region, host::Region::fromRect(l, t, r, btm), host::RegionCombine::Or);
    };
    if (startLine == endLine) {
        add(std::min(a.x, b.x), top(first), std::max(a.x, b.x), bottom(first));
    } else {
        add(a.x, top(first), rightOf(first), bottom(first));
        TextLine middle;
        for (int32_t i = startLine + 1; i < endLine && lines->GetLine(i, &middle); ++i)
            add(leftOf(middle), top(middle), rightOf(middle), bottom(middle));
        add(leftOf(last), top(last), b.x, bottom(last));
    }
    PaintRegion(region);
    // Kept so that the highlight can be undone on exactly the pixels it inverted, even if the
    // selection has changed since.
    highlight_ = region;
    document_->FrameTable()->SetHighlightShown(frame_, true);
    frame_ = saved;
}

// Inverts the kept region again to take the highlight off. With a whole story selected, or no
// region kept, the region is worked out anew from the stored selection, so this has to come before
// the selection changes.
void CTextManager::RemoveHighlight() {
    const bool wholeStory = document_ && document_->StoryTable()->IsStorySelected();
    if (highlight_ && !wholeStory)
        PaintRegion(*highlight_);
    else
        HighlightSelection(frame_);
    // HighlightSelection stores a region even when it is used to erase, so it is dropped in both
    // cases.
    highlight_.reset();
}

// ---- caret keys ----

void CTextManager::AfterCaretMove(bool shift) {
    // The moves change only positions and records; what the user sees is brought up to date here.
    // A selection being extended is highlighted, and otherwise the tool takes its settings from
    // the new position and shows the caret.
    lastEdit_ = TextPosition{uint16_t(current_), caretOffset_};
    CTextTool* tool = TextTool();
    if (!tool)
        return;
    if (shift && SelectionShown()) {
        HighlightSelection(frame_);
        ReportSelectionAttributes();
        return;
    }
    LoadToolFromPosition(-1);
    tool->ShowCaret();
    tool->Caret().Update(nullptr);
}

// Takes the old highlight or caret off the screen, moves, and then shows the new state. True means
// that the key was used up, even if the caret did not move.
bool CTextManager::CaretKey(const ToolKeyEvent& event, bool overSelection) {
    if (!IsCaretKey(event))
        return false;
    CTextLineTable* lines = Lines();
    // A caret on no line of this frame cannot be moved from here. The move functions fetch their
    // line without checking, so they depend on this test.
    if (!lines || FindLineOfPosition(caretOffset_, current_) == 0)
        return true;
    const bool shift = event.shift != 0;
    if (overSelection) {
        if (document_->StoryTable()->IsStorySelected()) {
            if (CTextTool* tool = TextTool())
                tool->SelectWholeStory(frame_, SelectStory::kNo, RelayoutStory::kNo);
        } else {
            RemoveHighlight();
        }
    } else if (CTextTool* tool = TextTool()) {
        tool->HideCaret();
    }
    switch (event.key) {
    case host::vk::Home: MoveHome(false, shift, overSelection); break;
    case host::vk::End: MoveHome(true, shift, overSelection); break;
    case host::vk::Left: MoveHorizontally(false, shift, overSelection); break;
    case host::vk::Right: MoveHorizontally(true, shift, overSelection); break;
    case host::vk::Up: MoveVertically(false, shift, overSelection); break;
    // IsCaretKey lets six keys through, so only Down is left for the default.
    default: MoveVertically(true, shift, overSelection); break;
    }
    AfterCaretMove(shift);
    return true;
}

namespace {

// Moves one end of a shown selection to a position. Moving back, the
// position becomes the start when it lies before the start, else the end;
// moving forward, the end when it lies after the end, else the start.
void ExtendSelection(TextSelection* s, int32_t paragraph, uint16_t offset, bool forward) {
    // For a selection from 3 to 8, moving back to 1 gives 1 to 8 and back to 5 gives 3 to 5;
    // moving forward to 10 gives 3 to 10 and forward to 5 gives 5 to 8.
    const bool toStart = forward ? !Before(s->endParagraph, s->endOffset, paragraph, offset)
                                 : Before(paragraph, offset, s->startParagraph, s->startOffset);
    if (toStart) {
        s->startParagraph = paragraph;
        s->startOffset = offset;
    } else {
        s->endParagraph = paragraph;
        s->endOffset = offset;
    }
}

}  // namespace

void CTextManager::MoveHome(bool toEnd, bool shift, bool overSelection) {
    TextLine line;
    Lines()->GetLine(FindLineOfPosition(caretOffset_, current_), &line);
    // End stops before the last character of the line, because the offset after it belongs to the
    // next line: a line from 10 up to 20 gives 19.
    const uint16_t target = toEnd ? uint16_t(line.End() > 0 ? line.End() - 1 : 0) : line.start;
    const uint16_t caret = caretOffset_;
    if (!overSelection) {
        if (shift) {
            // The old caret is the fixed end, and the order of the two follows the direction, so
            // the start comes first.
            TextSelection s{current_, toEnd ? caret : target, current_, toEnd ? target : caret};
            StoreSelection(s);
            // Nothing is shown when the caret was already at that end of the line.
            document_->FrameTable()->SetHighlightShown(frame_, s.startOffset != s.endOffset);
        }
        caretOffset_ = target;
        return;
    }
    TextSelection s;
    ReadSelection(&s);
    if (!shift) {
        ClearSelection();
        if (!LoadParagraph(toEnd ? s.endParagraph : s.startParagraph))
            ClampCaretOffset(std::min<uint16_t>(target, uint16_t(TextLength() - 1)), toEnd ? -1 : 1);
        return;
    }
    if (s.startParagraph == s.endParagraph && FindLineOfPosition(s.startOffset, s.startParagraph) ==
                                                  FindLineOfPosition(s.endOffset, s.endParagraph)) {
        s = toEnd ? TextSelection{current_, caret, current_, target}
                  : TextSelection{current_, target, current_, caret};
    } else {
        ExtendSelection(&s, current_, target, false);
    }
    StoreSelection(s);
    document_->FrameTable()->SetHighlightShown(frame_, true);
    caretOffset_ = target;
}

void CTextManager::MoveHorizontally(bool right, bool shift, bool overSelection) {
    CTextLineTable* lines = Lines();
    TextLine first, last;
    lines->GetLine(1, &first);
    lines->GetLine(lines->LineCount(), &last);
    const int32_t oldParagraph = current_;
    const uint16_t oldCaret = caretOffset_;
    if (overSelection) {
        TextSelection s;
        ReadSelection(&s);
        const bool atFrameStart = current_ == first.paragraph && caretOffset_ <= first.start;
        const bool pastFrameEnd = current_ == last.paragraph && caretOffset_ >= last.End() - 1;
        if (shift && ((!right && atFrameStart) || (right && pastFrameEnd))) {
            PlayBeep(kBeepRefused);
            HighlightSelection(frame_);
            return;
        }
        right ? CaretRight() : CaretLeft();
        if (!shift) {
            ClearSelection();
            return;
        }
        if (!right && current_ < first.paragraph) {
            PlayBeep(kBeepRefused);
            LoadParagraph(oldParagraph);
            caretOffset_ = oldCaret;
            HighlightSelection(frame_);
            return;
        }
        ExtendSelection(&s, current_, caretOffset_, right);
        StoreSelection(s);
        document_->FrameTable()->SetHighlightShown(frame_, true);
        return;
    }
    // In the last frame of a chain, when it is full and its text goes on beyond it, the caret
    // stops at the last place shown. Further on there is no line to put it on.
    if (right && document_->FrameTable()->NextInChain(true, frame_->ident.frameId, 0) == 0 &&
        last.y + last.depth + kFullFrameSlack >= frameRect_.bottom && current_ == last.paragraph &&
        caretOffset_ + 1 >= last.End() && last.End() < TextLength())
        return;
    right ? CaretRight() : CaretLeft();
    if (shift) {
        // Start and end are given in text order, whichever way the caret went.
        TextSelection s = right ? TextSelection{oldParagraph, oldCaret, current_, caretOffset_}
                                : TextSelection{current_, caretOffset_, oldParagraph, oldCaret};
        StoreSelection(s);
        // At either end of the text the caret may not have moved, and then there is no selection
        // to show.
        document_->FrameTable()->SetHighlightShown(frame_,
                                                   !(current_ == oldParagraph && caretOffset_ == oldCaret));
        return;
    }
    const bool aboveFrame = Before(current_, caretOffset_, first.paragraph, first.start);
    // The end of the last line lies outside the frame only if the paragraph goes on after it;
    // otherwise the caret is still at home on that line.
    const bool belowFrame =
        current_ > last.paragraph ||
        (current_ == last.paragraph && caretOffset_ >= last.End() && last.End() < TextLength());
    // Only a move without shift gets this far, so a selection stays within its frame.
    if ((!right && aboveFrame) || (right && belowFrame))
        FollowChainToPosition();
}

void CTextManager::MoveVertically(bool down, bool shift, bool overSelection) {
    CTextLineTable* lines = Lines();
    const int32_t index = FindLineOfPosition(caretOffset_, current_);
    TextLine line;
    lines->GetLine(index, &line);
    const bool edge = down ? index >= lines->LineCount() : index <= 1;
    const int32_t oldParagraph = current_;
    const uint16_t oldCaret = caretOffset_;
    TextSelection s;
    if (overSelection) {
        ReadSelection(&s);
        // Without shift, Up and Down both just drop the selection and put the caret at its start.
        if (!shift) {
            ClearSelection();
            if (!LoadParagraph(s.startParagraph))
                ClampCaretOffset(s.startOffset, 1);
            return;
        }
        if (edge) {
            PlayBeep(kBeepRefused);
            HighlightSelection(frame_);
            return;
        }
    }
    int32_t paragraph = current_;
    uint16_t offset = caretOffset_;
    Point caretAt;
    // Called for the caretPoint_ it stores: its x is the column to keep on the new line. The
    // caret's height is left alone.
    ComputeCaretPoint(&caretAt, false);
    if (!edge) {
        TextLine target;
        lines->GetLine(down ? index + 1 : index - 1, &target);
        Point found;
        int16_t height = 0;
        PositionAtPoint(Point{caretPoint_.x, document_->DocToScreen(target.y)}, &found, &height, &paragraph,
                        &offset);
        if (paragraph < 0)
            return;
        // The boundary after the last character counts as the next line's start, which would carry
        // the caret one line too far. On a line from 10 up to 20, offset 20 becomes 19.
        if (offset >= target.End() && offset > target.start)
            --offset;
    } else if (!down) {
        // Back to the last word before the line, or the previous paragraph.
        const uint8_t* text = Text();
        // With the line starting at 4 after two letters and two spaces, k goes from 3 down to 1,
        // the last letter before the gap.
        int32_t k = int32_t(line.start) - 1;
        while (k >= 0 && text[k] == kSpace)
            --k;
        if (k >= 0) {
            offset = uint16_t(k);
        } else if (current_ > 0) {
            paragraph = current_ - 1;
            offset = 0;
        }
    } else {
        // Past the last line: into the frame that goes on with the text,
        // else one before the line's end.
        const bool endsParagraph = line.End() >= TextLength() && current_ + 1 < Count();
        // The first position that this line no longer holds: the next paragraph's start if the
        // line ends its paragraph, else the offset right after the line.
        const TextPosition target{uint16_t(endsParagraph ? current_ + 1 : current_),
                                  endsParagraph ? 0 : line.End()};
        const uint16_t holder = document_->FrameTable()->FindFramePosition(frame_->ident.frameId, target);
        // The caret leaves only if a different frame holds that position. With shift it stays,
        // since the selection is kept for the frame being edited.
        if (!shift && holder != 0 && holder != frame_->ident.frameId) {
            paragraph = target.paragraph;
            offset = uint16_t(target.offset);
        } else {
            offset = uint16_t(line.End() > 0 ? line.End() - 1 : 0);
        }
    }
    if (overSelection) {
        // For a selection from 3 to 8, Down to 12 gives 3 to 12 and Down to 5 gives 5 to 8, while
        // Up to 1 gives 1 to 8 and Up to 5 gives 3 to 5.
        const bool toEnd = down ? Before(s.endParagraph, s.endOffset, paragraph, offset)
                                : Before(s.startParagraph, s.startOffset, paragraph, offset);
        if (toEnd) {
            s.endParagraph = paragraph;
            s.endOffset = offset;
        } else {
            s.startParagraph = paragraph;
            s.startOffset = offset;
        }
        StoreSelection(s);
        document_->FrameTable()->SetHighlightShown(frame_, true);
    } else if (shift) {
        s = down ? TextSelection{oldParagraph, oldCaret, paragraph, offset}
                 : TextSelection{paragraph, offset, oldParagraph, oldCaret};
        StoreSelection(s);
        document_->FrameTable()->SetHighlightShown(frame_, true);
    }
    // Until here the new position was only worked out; now its paragraph is loaded and the caret
    // follows.
    if (LoadParagraph(paragraph))
        return;
    ClampCaretOffset(offset, down ? 1 : -1);
    if (!shift)
        FollowChainToPosition();
}

// ---- moving along the chain ----

bool CTextManager::FollowChainToPosition() {
    // Finds the frame that holds the caret's position and moves editing there if it is another
    // one. True means that the frame has changed.
    CTextTool* tool = TextTool();
    if (!document_ || !frame_ || !tool)
        return false;
    // Taken before editing ends, because the switch may change the current paragraph and caret. It
    // is stored once more after the new frame has been opened.
    const TextPosition position{uint16_t(current_), caretOffset_};
    lastEdit_ = position;
    // The old value goes back at the end, so nothing between here and there may return early.
    const uint8_t printing = document_->printing;
    document_->printing = 1;
    CFrameTable* table = document_->FrameTable();
    const uint16_t id = table->FindFramePosition(frame_->ident.frameId, position);
    // With no holder, or one that is not shown, editing stays where it is.
    CFrame* target = id != 0 ? table->GetShownFrame(id) : nullptr;
    bool moved = false;
    if (target && target != frame_) {
        tool->EndEditing(false);
        tool->BeginEditing(target, true);
        lastEdit_ = position;
        moved = true;
    }
    // Done whether or not the frame changed.
    tool->AttachEngineToFrame();
    document_->printing = printing;
    return moved;
}

bool CTextManager::ContinueInNextFrame(bool) { return false; }
