// Drawing the lines of a frame into the view's current drawing target, and
// walking along a line on the screen.
#include "text/text_manager.h"

#include "docmodel/color_table.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "platform/line_ends.h"
#include "platform/rect_utils.h"
#include "platform/state_savers.h"
#include "text/hyphenation.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr uint8_t kReturn = '\r';
constexpr uint8_t kTab = '\t';
constexpr uint8_t kSpace = ' ';
// Added to a per-character justify value so that one number, alignmentOffset_, carries both the
// amount and the kind: -3 is 3 points a space, -2003 is 3 points a character. This reads correctly
// as long as the amount for a space stays below 2000.
constexpr int32_t kPerCharacter = 2000;
constexpr int32_t kHyphenAllowance = 4;
// Baseline shifts below this are unset values.
constexpr int32_t kBaselineShiftFloor = -36;
constexpr int32_t kMaxSpacesWidth = 32766;
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kBlack = 0x000000;

bool IsLowerAscii(uint8_t ch) { return ch >= 'a' && ch <= 'z'; }

}  // namespace

// ---- alignment ----

void CTextManager::ComputeLineAlignment(TextLine* line, int16_t alignment) {
    // Sets three members that StartJustifyWalk reads later, so both calls must be for the same
    // line. With free 200, width 180 and a hyphen, 16 points remain after the allowance of 4.
    // Centred, the line moves by 8; right-aligned, by 16; justified with 5 spaces, the value is 3
    // and the remainder 1, stored as offset -3.
    justifyRemainder_ = 0;
    sparseJustify_ = 0;
    const int32_t allowance = line->hyphenated ? kHyphenAllowance : 0;
    const int32_t free = line->right - line->left;
    const int32_t width = line->width;
    int32_t offset = 0;
    if (alignment == kAlignCenter) {
        offset = (free - allowance - width) / 2;
    } else if (alignment == kAlignRight) {
        offset = free - (width + allowance);
    } else if (alignment == kAlignJustify || alignment == kAlignJustifyButLast) {
        const int32_t extra = std::max(0, free - (width + allowance));
        int32_t gaps = line->spaces;
        bool perCharacter = false;
        if (gaps == 0) {
            // With no space to widen, the room is spread over characters, two fewer than the line
            // holds. The lower bound of 1 keeps the division below defined on very short lines.
            gaps = std::max(1, line->length - 2);
            perCharacter = true;
        }
        int32_t value = 0;
        // Fewer points than gaps would divide to 0, so the total is kept instead and
        // sparseJustify_ says so. For 3 points and 5 gaps the offset is -3, the same number as 3
        // points a gap; the flag tells them apart.
        if (extra < gaps) {
            sparseJustify_ = 1;
            value = extra;
        } else {
            value = extra / gaps;
            justifyRemainder_ = int16_t(extra % gaps);
        }
        offset = -(value + (perCharacter ? kPerCharacter : 0));
    }
    // Justified lines keep their left edge; centred and right-aligned ones are moved here, in the
    // line passed in. DrawLine passes a copy, which leaves the stored line as it was laid out.
    if (offset > 0 && offset <= free && alignment < kAlignJustify)
        line->left += offset;
    alignmentOffset_ = int16_t(offset);
}

CTextManager::JustifyWalk CTextManager::StartJustifyWalk(const TextLine& line) const {
    JustifyWalk walk;
    if (alignmentOffset_ >= 0)
        return walk;
    // Undoes the packing of ComputeLineAlignment: -2001 gives per-character mode and a value of 1,
    // -3 gives 3 points for a space.
    walk.perCharacter = alignmentOffset_ <= -kPerCharacter;
    walk.gapsLeft = walk.perCharacter ? std::max(1, line.length - 2) : line.spaces;
    walk.value = -alignmentOffset_ - (walk.perCharacter ? kPerCharacter : 0);
    walk.sparse = sparseJustify_ != 0;
    walk.remainder = justifyRemainder_;
    return walk;
}

int32_t CTextManager::NextJustifyExtra(JustifyWalk& walk, uint8_t ch, int32_t indexOnLine) {
    // Must be called once for each character in order, since it uses up the gaps held in walk.
    // When spaces are widened, one at the very start of the line gets no room.
    if (walk.gapsLeft <= 0 || (!walk.perCharacter && (ch != kSpace || indexOnLine == 0)))
        return 0;
    --walk.gapsLeft;
    if (walk.sparse) {
        // One point a gap while the points last.
        if (walk.value <= 0)
            return 0;
        --walk.value;
        return 1;
    }
    // The first gaps take the remainder, one point each: 16 points over 5 spaces come out as 4, 3,
    // 3, 3, 3.
    int32_t extra = walk.value;
    if (walk.remainder > 0) {
        ++extra;
        --walk.remainder;
    }
    return extra;
}

CTextManager::LineWalk CTextManager::StartLineWalk(const TextLine& line) const {
    LineWalk walk;
    walk.justify = StartJustifyWalk(line);
    // A position in document points, kept beside the screen x so that tabs can be placed without
    // the rounding of the characters before them. The line's left must already be aligned.
    walk.along = line.left;
    walk.tabs = line.hasTabs != 0;
    return walk;
}

int32_t CTextManager::TabGapOnLine(const TextLine& line, uint16_t offset, uint8_t* leader) const {
    for (int32_t t = 0; t < kLineTabSlots; ++t)
        if (line.tabOffsets[size_t(t)] == offset) {
            if (leader)
                *leader = line.tabs[size_t(t)].leader;
            return line.tabs[size_t(t)].gap;
        }
    if (leader)
        *leader = kSpace;
    return Preferences().tabWidth;
}

int32_t CTextManager::LayoutAdvance(const CharFormat& format, uint8_t ch, int32_t indexOnLine) {
    if (ch == kReturn)
        return 0;
    measurer_->SelectFont(FontFor(format, LookSize(format, ch)));
    const uint8_t glyph = format.smallCaps > 0 && IsLowerAscii(ch) ? uint8_t(ch - 'a' + 'A') : ch;
    int32_t advance = measurer_->CharWidth(glyph);
    // Tracking and kerning are left out for the first character, the same rule DrawLine uses for
    // its screen advance; if the two differed, text and tabs would drift apart.
    if (indexOnLine > 0)
        advance += TrackingOf(format) + KerningOf(format, -500);
    return advance;
}

int32_t CTextManager::TabAdvanceOnScreen(LineWalk& walk, int32_t gap, int32_t x) const {
    // The tab's end is worked out in document points and x is subtracted, so rounding gathered so
    // far is absorbed by the tab. At 150% with along 50 and a gap of 22, the end is at 108; if the
    // characters have reached 77 instead of 75, the advance is 31, not 33.
    walk.along += gap;
    return document_->DocToScreen(walk.along) - x;
}

// ---- measuring on the screen ----

void CTextManager::SelectLook(const CharFormat& format, uint8_t ch, host::DrawContext& dc) {
    host::FontSpec font = FontFor(format, LookSize(format, ch));
    if (document_)
        // Rounded, not truncated, as every font height at a zoom.
        font.height = -std::max(1, int32_t(std::lround(document_->DocToScreenF(LookSize(format, ch)))));
    if (!(dc.font() == font))
        dc.setFont(font);
    if (document_)
        document_->ColorTable()->SetTintedTextColor(dc, format.color, format.shade);
}

int32_t CTextManager::MeasureCharOnScreen(uint16_t offset, host::DrawContext& dc) {
    const uint8_t* text = Text();
    if (!text || offset >= TextLength())
        return 0;
    const uint8_t ch = text[offset];
    if (ch == kReturn)
        return 0;
    auto zoom = [this](int32_t v) { return document_ ? document_->DocToScreen(v) : v; };
    if (ch == kTab) {
        // The gap is looked up in line_, the member, so that line must be the one that holds
        // offset.
        for (int32_t i = 0; i < kLineTabSlots; ++i)
            if (line_.tabOffsets[size_t(i)] == offset)
                return zoom(line_.tabs[size_t(i)].gap);
        return zoom(Preferences().tabWidth);
    }
    const CharLook look = LookAt(offset);
    SelectLook(look.format, ch, dc);
    const uint8_t glyph = look.format.smallCaps > 0 && IsLowerAscii(ch) ? uint8_t(ch - 'a' + 'A') : ch;
    return dc.charWidth(glyph) + zoom(TrackingOf(look.format) + KerningOf(look.format, -500));
}

// ---- drawing ----

void CTextManager::DrawSpaces(int32_t width) {
    if (!document_ || width <= 0 || width > kMaxSpacesWidth)
        return;
    host::DrawContext& dc = document_->DrawingContext();
    const int32_t space = std::max(1, dc.charWidth(kSpace));
    // One space more than fits, so the width is covered to its end: 10 with spaces 4 wide draws 3.
    // The caller has to set the drawing position first.
    for (int32_t i = width / space + 1; i > 0; --i)
        DrawChar(kSpace, dc);
}

Rect CTextManager::LineEraseRect(const TextLine& line, bool ruleRoom) {
    if (!document_ || LoadParagraph(line.paragraph))
        return Rect{};
    CacheParagraphFormats();
    const ParagraphFormat& f = paragraphFormat_;
    int32_t above = 0;
    if (f.lineSpacing > 0) {
        // lineSpacing counts half line heights: 3 on a height of 12 gives 18, and 4 gives 24.
        above = line.height * f.lineSpacing / 2;
    } else {
        above = std::max<int32_t>(line.height, f.leading);
        ParagraphRule rule;
        Styles().GetRuleAbove(StyleId(), &rule);
        if (ruleRoom && line.start == 0 && rule.on)
            above += std::max<int32_t>(rule.weight, f.spaceBefore);
    }
    // Spans the frame's full width, not the line's, so clearing it also removes a longer line that
    // stood there. The line's paragraph stays loaded; a caller that needs the former one must load
    // it again.
    Rect r{frameRect_.left, line.y - above, frameRect_.right, line.y + line.depth};
    document_->DocToScreenRect(&r);
    return r;
}

void CTextManager::DrawLine(const TextLine& source, uint16_t from) {
    if (!document_ || LoadParagraph(source.paragraph))
        return;
    host::DrawContext& dc = document_->DrawingContext();
    CacheParagraphFormats();
    ForgetRun();
    auto zoom = [this](int32_t v) { return document_->DocToScreen(v); };
    TextLine line = source;
    const ParagraphFormat& f = paragraphFormat_;

    const bool lastOfParagraph = line.End() >= TextLength();
    // With the offset at 0, StartJustifyWalk returns before it reads the remainder and sparse
    // members, so values left from another line have no effect.
    if (f.alignment == kAlignJustifyButLast && lastOfParagraph)
        alignmentOffset_ = 0;
    else
        ComputeLineAlignment(&line, f.alignment);

    // Updating the current position lets leaders and filler spaces follow one another after a
    // single moveTo, and lets the code below read where DrawTextRun ended, which is where a hyphen
    // goes.
    const uint32_t savedAlign = dc.setTextAlign(host::kTextAlignBaseline | host::kTextAlignUpdateCp);
    const host::BkMode savedMode = dc.setBkMode(host::BkMode::Transparent);
    const host::FontSpec savedFont = dc.font();
    const ColorRef savedColor = dc.textColor();
    const int32_t baseline = zoom(line.y);
    int32_t x = zoom(line.left);
    const bool spacing = styleChar_.tracking != 0 || styleChar_.kerning != 0;
    // The line can be drawn in one call when the style's format holds for all of it and no room is
    // added between characters; otherwise it goes character by character.
    if (line.hasRuns || line.hasTabs || spacing || alignmentOffset_ < 0) {
        LineWalk walk = StartLineWalk(line);
        const int32_t insideLeft = zoom(std::max(frameRect_.left, line.left));
        const int32_t insideRight = zoom(std::min(frameRect_.right, source.right));
        for (uint16_t k = line.start; k < line.End(); ++k) {
            const uint8_t* text = Text();
            const uint8_t ch = text[k];
            if (ch == kReturn)
                break;
            const int32_t indexOnLine = k - line.start;
            const CharLook look = LookAt(k);
            const CharFormat& c = look.format;
            SelectLook(c, ch, dc);
            int32_t advance = 0;
            if (ch == kTab) {
                uint8_t leader = kSpace;
                advance = TabAdvanceOnScreen(walk, TabGapOnLine(line, k, &leader), x);
                if (leader != kSpace && leader != 0 && k >= from) {
                    const int32_t leaderWidth = std::max(1, dc.charWidth(leader));
                    dc.moveTo(x, baseline);
                    for (int32_t n = advance / leaderWidth; n > 0; --n)
                        DrawChar(leader, dc);
                }
            } else {
                const uint8_t glyph = c.smallCaps > 0 && IsLowerAscii(ch) ? uint8_t(ch - 'a' + 'A') : ch;
                // Points above the baseline, negative for below. With size 12 and a percentage of
                // 33, the rise is 3 or -3. Screen y grows downward, which is why it is subtracted
                // in moveTo.
                int32_t rise = 0;
                if (c.verticalPosition == -1)
                    rise = c.size * Preferences().superscriptPercent / 100;
                else if (c.verticalPosition == 1)
                    rise = -(c.size * Preferences().subscriptPercent / 100);
                const int32_t shift = c.baselineShift >= kBaselineShiftFloor ? c.baselineShift : 0;
                if (k >= from && x >= insideLeft && x < insideRight) {
                    dc.moveTo(x, baseline - zoom(shift + rise));
                    DrawChar(glyph, dc);
                }
                advance = dc.charWidth(glyph);
                if (indexOnLine > 0)
                    advance += zoom(TrackingOf(c) + KerningOf(c, -500));
                if (walk.tabs)
                    walk.along += LayoutAdvance(c, ch, indexOnLine);
            }
            const int32_t extraPoints = NextJustifyExtra(walk.justify, ch, indexOnLine);
            walk.along += extraPoints;
            const int32_t extra = zoom(extraPoints);
            // Justify room is left blank except in faces with bit 4 set, where spaces are drawn to
            // fill it.
            if (extra > 0 && (c.face & 4) && k >= from) {
                dc.moveTo(x + advance, baseline);
                DrawSpaces(extra);
            }
            x += advance + extra;
        }
    } else {
        // Characters before the one to start from still take their room.
        const auto first = std::min(std::max(line.start, from), line.End());
        for (uint16_t k = line.start; k < first; ++k)
            x += MeasureCharOnScreen(k, dc);
        SelectLook(styleChar_, 'A', dc);
        dc.moveTo(x, baseline);
        DrawTextRun(reinterpret_cast<const char*>(Text()), first, line.End() - first, dc);
        x = dc.currentPosition().x;
    }
    if (line.hyphenated && line.length > 0) {
        // The hyphen is not in the text. It takes the look of the line's last character and stands
        // at x, after any justify room.
        const CharLook look = LookAt(uint16_t(line.End() - 1));
        SelectLook(look.format, '-', dc);
        dc.moveTo(x, baseline);
        DrawChar('-', dc);
    }
    dc.setFont(savedFont);
    dc.setTextColor(savedColor);
    dc.setBkMode(savedMode);
    dc.setTextAlign(savedAlign);
    ForgetRun();
}

void CTextManager::DrawRule(const TextLine& line, const ParagraphRule& rule, bool above,
                            host::DrawContext& dc) {
    // Uses paragraphFormat_ as DrawLine left it, so the same line has to be drawn first.
    const ParagraphFormat& f = paragraphFormat_;
    double left = 0;
    double right = 0;
    if (rule.widthMode == 2) {
        left = line.left;
        right = line.left + line.width;
    } else {
        left = frameRect_.left + (above ? f.firstIndent : f.leftIndent);
        right = frameRect_.right - f.rightIndent;
    }
    left += rule.leftInset;
    right -= rule.rightInset;
    int32_t y = 0;
    if (above) {
        // offsetPercent places the rule within the space left beyond its own weight. With y 100,
        // height 10, weight 2, spaceBefore 12 and 50 percent, the result is 100 - 10 - 2 - 5 = 83.
        if (f.spaceBefore > rule.weight)
            y = line.y - line.height - rule.weight - (f.spaceBefore - rule.weight) * rule.offsetPercent / 100;
        else
            y = line.y - line.height - rule.weight + line.depth;
    } else {
        y = line.y + line.depth;
        if (f.spaceAfter > rule.weight)
            y += (f.spaceAfter - rule.weight) * rule.offsetPercent / 100;
    }
    LineGeometry g;
    g.x1 = document_->DocToScreen(int32_t(left));
    g.x2 = document_->DocToScreen(int32_t(right));
    g.y1 = g.y2 = document_->DocToScreen(y);
    g.penWidth = int16_t(std::max(1, document_->DocToScreen(rule.weight)));
    g.style = int16_t(rule.lineStyle);
    CRop2Saver rop(dc);
    CPenSaver pen(dc);
    CBrushSaver brush(dc);
    ColorRef color = 0;
    document_->ColorTable()->GetTintedColor(&color, rule.color, rule.shade);
    pen.Set(color, 1, kPenSetColor | kPenSetWidth, int32_t(host::PenStyle::Solid));
    brush.Set(color, kWhite, 0, kBrushSolid | kBrushSetText);
    // MaskPen combines pen and screen color bit by bit with AND, so a rule crossing dark text does
    // not lighten it.
    rop.Set(int32_t(host::MixMode::MaskPen));
    DrawStyledLine(dc, g, true);
}

bool CTextManager::OverflowMarkRect(Rect* out) {
    CTextLineTable* lines = Lines();
    if (!lines || !document_ || FramePrinting() || frame_->attr.geometry.angle != 0)
        return false;
    CFrameTable* frames = document_->FrameTable();
    // A frame with a successor in the chain gets no mark, since the text can go on there.
    if (frames->NextInChain(true, frame_->ident.frameId, 0) != 0)
        return false;
    // Where the text left out of the frame begins: after its last line, or
    // where its lines would have begun when not even one fits.
    TextLine last;
    int32_t paragraph = 0;
    int32_t offset = 0;
    // With no line, an empty last paragraph (its end mark alone) is no text.
    int32_t endMark = 1;
    if (lines->GetLine(lines->LineCount(), &last)) {
        paragraph = last.paragraph;
        offset = last.End();
        endMark = 0;
    } else if (frames->NextInChain(false, frame_->ident.frameId, 0) != 0) {
        TextPosition start, end;
        frames->GetChainRange(frame_->ident.frameId, &start, &end);
        paragraph = start.paragraph;
        offset = start.offset + 1;
    }
    const int32_t current = current_;
    // A later paragraph is enough to show the mark. Otherwise this one is tested: with a text
    // length of 4, a last line that ends at 4 leaves nothing over.
    bool more = paragraph + 1 < Count();
    if (!more && !LoadParagraph(paragraph))
        more = offset < TextLength() - endMark;
    // The test may have loaded another paragraph, so the one that was current is brought back on
    // both outcomes.
    LoadParagraph(current);
    if (!more)
        return false;
    // The mark is sized on the screen, normally 8 by 8 and 4 in from the right and bottom edges,
    // whatever the zoom.
    Rect r = frameRect_;
    document_->DocToScreenRect(&r);
    // A text rectangle lower than the mark gets it squeezed in, not clipped away.
    if (r.bottom - 12 < r.top)
        *out = Rect{r.right - 12, r.top, r.right - 4, r.bottom};
    else
        *out = Rect{r.right - 12, r.bottom - 12, r.right - 4, r.bottom - 4};
    return true;
}

void CTextManager::DrawOverflowMark(host::DrawContext& dc) {
    Rect mark;
    if (!OverflowMarkRect(&mark))
        return;
    CPenSaver pen(dc);
    CBrushSaver brush(dc);
    pen.Set(0, 1, kPenSetColor | kPenSetWidth, int32_t(host::PenStyle::Solid));
    brush.Set(0, kWhite, 0, kBrushSolid | kBrushSetText);
    dc.ellipse(mark.left, mark.top, mark.right, mark.bottom);
}

void CTextManager::DrawLines(int32_t first, int32_t last, uint16_t from, host::DrawContext& dc) {
    CTextLineTable* lines = Lines();
    TextLine line;
    for (int32_t i = first; lines && i <= last && lines->GetLine(i, &line); ++i) {
        const bool paragraphStart = line.start == 0;
        DrawLine(line, from);
        if (LoadParagraph(line.paragraph))
            continue;
        ParagraphRule rule;
        // A rule is drawn only when the style id itself was found; the fallback record that comes
        // with false is not used. A paragraph of one line can get both rules.
        if (paragraphStart && Styles().GetRuleAbove(StyleId(), &rule) && rule.on)
            DrawRule(line, rule, true, dc);
        if (line.End() >= TextLength() && Styles().GetRuleBelow(StyleId(), &rule) && rule.on)
            DrawRule(line, rule, false, dc);
    }
}

void CTextManager::DrawEdited(const host::Region& area, const std::function<void()>& draw) {
    host::DrawContext& dc = document_->DrawingContext();
    std::optional<host::Region> previous = dc.clipRegion();
    CLabelsView* view = document_->View();
    CCurrPage* page = document_->CurrPage();
    const int32_t index = frame_ ? page->IndexOfFrame(frame_) : -1;
    // A pushed drawing target (a turned frame's bitmap) and a frame's own
    // drawing hold the frame alone.
    const bool onView = !inLayer_ && view && view->DrawTargetDepth() < 0 && index >= 0;
    std::optional<CCurrPage::StackHold> hold;
    if (onView) {
        hold.emplace(*page);
        frame_->SetClip(dc, &previous);
    }
    host::Region within = area;
    const Point vp = dc.viewportOrigin();
    const Point wo = dc.windowOrigin();
    // Clip regions are in device coordinates while area is logical, so it is moved by viewport
    // origin minus window origin: with origins 30 and 10, x 5 becomes 25.
    within.offset(vp.x - wo.x, vp.y - wo.y);
    dc.combineClipRegion(within, host::RegionCombine::And);
    {
        LayerDrawing layer(*this);
        draw();
    }
    std::vector<CFrame*> over;
    const Rect bounds = area.bounds();
    // Frames after this one in the page's list lie above it. The edit may have painted over those
    // that are not opaque, so they are drawn again where they meet the area; the test widens their
    // bounds by 1 on each side.
    for (int32_t i = index + 1; onView && i < page->FrameCount(); ++i) {
        CFrame* above = page->FrameAt(i);
        const Rect& b = above->Bounds();
        Rect common;
        if (!above->IsOpaque() &&
            IntersectRects(Rect{b.left - 1, b.top - 1, b.right + 1, b.bottom + 1}, bounds, &common))
            over.push_back(above);
    }
    if (!over.empty()) {
        // Drawing another story's frame attaches the engine to that story:
        // the edit goes on where it stood.
        const uint16_t story = OwnerEntry().id;
        // Copies, not references, because drawing another frame can change the members themselves.
        // They are put back after LoadEntry, and the paragraph is loaded last.
        const int32_t paragraph = current_;
        const TextSelection selection = selection_;
        const std::optional<host::Region> highlight = highlight_;
        const FindRange found = findRange_;
        const uint8_t foundMatch = foundMatch_;
        CFrame* const frame = frame_;
        const Rect frameRect = frameRect_;
        const std::vector<Point> wrap = wrapOutline_;
        {
            CBrushSaver brush(dc);
            CRop2Saver rop(dc);
            brush.Set(kBlack, kWhite, 0, kBrushSetText);
            rop.Set(int32_t(host::MixMode::CopyPen));
            for (CFrame* above : over)
                above->Draw(dc, true);
        }
        if (OwnerEntry().id != story)
            document_->StoryTable()->LoadEntry(story, kEntryHeld);
        selection_ = selection;
        highlight_ = highlight;
        findRange_ = found;
        foundMatch_ = foundMatch;
        frame_ = frame;
        frameRect_ = frameRect;
        wrapOutline_ = wrap;
        LoadParagraph(paragraph);
    }
    dc.selectClipRegion(previous ? &*previous : nullptr);
}

void CTextManager::DrawTextFrame(int32_t firstLine, int32_t lastLine, bool erase, uint16_t from) {
    CTextLineTable* lines = Lines();
    if (!document_ || !lines)
        return;
    host::DrawContext& dc = document_->DrawingContext();
    const int32_t current = current_;
    Rect clip = frameRect_;
    document_->DocToScreenRect(&clip);
    // The clip is cut to the frame's rectangle when drawing straight to the view or without one; a
    // pushed drawing target keeps the clip it has.
    const bool ownClip = !document_->View() || document_->View()->DrawTargetDepth() < 0;
    const std::optional<host::Region> previousClip = dc.clipRegion();
    if (ownClip)
        dc.intersectClipRect(clip);
    if (!erase) {
        DrawLines(firstLine, lastLine, from, dc);
        DrawOverflowMark(dc);
    } else {
        // Letters reach into the lines beside their own (descenders,
        // accents): the area cleared takes in the lines that meet it, and
        // every line that may reach into it is drawn again within it, as a
        // redraw of the whole frame draws them.
        const int32_t count = lines->LineCount();
        auto redraw = [&](const Rect& area, int32_t meetFirst, int32_t meetLast, bool mark) {
            DrawEdited(host::Region::fromRect(area), [&] {
                dc.fillRect(area, host::Brush::solid(kWhite));
                if (meetFirst <= meetLast)
                    DrawLines(std::max(1, meetFirst - 1), std::min(count, meetLast + 1), from, dc);
                if (mark)
                    DrawOverflowMark(dc);
            });
        };
        TextLine line;
        if (firstLine <= lastLine) {
            const int32_t bandFirst = std::max(1, firstLine - 1);
            const int32_t bandLast = std::min(count, lastLine + 1);
            Rect band;
            for (int32_t i = bandFirst; i <= bandLast && lines->GetLine(i, &line); ++i) {
                // Room for a rule is asked for the first line alone, since it sets the band's top;
                // the same room between later lines already lies inside.
                const Rect r = LineEraseRect(line, i == bandFirst && (i == 1 || line.start == 0));
                if (r.isEmpty())
                    continue;
                if (band.isEmpty())
                    band = r;
                band.top = std::min(band.top, r.top);
                band.bottom = std::max(band.bottom, r.bottom);
            }
            if (!band.isEmpty())
                redraw(band, bandFirst, bandLast, false);
        }
        // The mark may lie outside the band: it is drawn over the lines that
        // meet it, drawn again there.
        Rect mark;
        if (OverflowMarkRect(&mark)) {
            // A first line above the last stands for no line met; the mark's area is then cleared
            // and the mark drawn by itself.
            int32_t meetFirst = count + 1;
            int32_t meetLast = 0;
            // Goes from the bottom up, since the mark is at the frame's lower edge; the first line
            // that ends above it stops the search.
            for (int32_t i = count; i >= 1 && lines->GetLine(i, &line); --i) {
                const Rect r = LineEraseRect(line, i == 1 || line.start == 0);
                if (r.bottom <= mark.top)
                    break;
                if (r.top < mark.bottom) {
                    meetFirst = i;
                    meetLast = std::max(meetLast, i);
                }
            }
            redraw(mark, meetFirst, meetLast, true);
        }
    }
    dc.selectClipRegion(previousClip ? &*previousClip : nullptr);
    LoadParagraph(current);
    if (erase)
        ShowRedrawnText();
}

void CTextManager::ShowRedrawnText() {
    // Lines drawn over what the window shows, while editing, reach only the
    // view's picture; the window shows them at its next paint, which the
    // caret brings only while it is in sight, not in text out of the frame.
    if (document_ && document_->View())
        document_->View()->update();
}

void CTextManager::RepaintFrame(CFrame* frame, bool erase) {
    CFrame* target = frame ? frame : ToolFrame();
    if (!target || !document_)
        return;
    // Set before Lines() is asked for. It stays on the target afterwards, unless a frame was
    // passed and tool 1 is current.
    frame_ = target;
    CTextLineTable* lines = Lines();
    if (!lines)
        return;
    if (erase) {
        Rect r = frameRect_;
        document_->DocToScreenRect(&r);
        // DrawTextFrame gets erase false here, because the clearing is done already; with true it
        // would go through DrawEdited again for its own band.
        DrawEdited(host::Region::fromRect(r), [&] {
            document_->DrawingContext().fillRect(r, host::Brush::solid(kWhite));
            DrawTextFrame(1, lines->LineCount(), false, 0);
        });
        ShowRedrawnText();
    } else {
        DrawTextFrame(1, lines->LineCount(), false, 0);
    }
    if (frame && document_->currentTool == 1)
        frame_ = ToolFrame();
}

void CTextManager::ClearBelowLastLine(bool extend) {
    CTextLineTable* lines = Lines();
    if (!document_ || !lines)
        return;
    TextLine last;
    // With no lines, the whole frame is cleared.
    int32_t top = frameRect_.top;
    if (lines->GetLine(lines->LineCount(), &last)) {
        top = last.y + last.depth;
        const int32_t current = current_;
        if (!LoadParagraph(last.paragraph)) {
            ParagraphRule rule;
            if (last.End() >= TextLength() && Styles().GetRuleBelow(StyleId(), &rule) && rule.on)
                top += rule.weight;
            // A last character shifted down reaches lower, so clearing starts further down. From y
            // 100 and depth 3, a rule of weight 2 and a shift of -5 give 103 + 2 + 5 = 110.
            if (extend && last.length > 0) {
                const CharLook look = LookAt(uint16_t(last.End() - 1));
                if (look.format.baselineShift < 0 && look.format.baselineShift >= kBaselineShiftFloor)
                    top -= look.format.baselineShift;
            }
        }
        LoadParagraph(current);
    }
    Rect r{frameRect_.left, top, frameRect_.right, frameRect_.bottom};
    if (r.isEmpty())
        return;
    document_->DocToScreenRect(&r);
    DrawEdited(host::Region::fromRect(r),
               [&] { document_->DrawingContext().fillRect(r, host::Brush::solid(kWhite)); });
}

// ---- the caret ----

void CTextManager::CaretPoint(int32_t* x, int32_t* top, int16_t* height) {
    *x = 0;
    *top = 0;
    *height = 0;
    CTextLineTable* lines = Lines();
    const int32_t index = FindLineOfPosition(caretOffset_, current_);
    TextLine line;
    if (!document_ || !lines || index == 0 || !lines->GetLine(index, &line))
        return;
    const std::vector<int32_t> xs = BoundaryXs(line);
    const int32_t px = xs[std::min<size_t>(caretOffset_ - line.start, xs.size() - 1)];
    Rect bounds = frameRect_;
    document_->DocToScreenRect(&bounds);
    // Keeps the caret inside the frame's edges. The inner max holds the clamp's bounds in order
    // for a very narrow frame: from 100 to 103 with an inset of 2, both become 102, where
    // std::clamp with 102 and 101 would be undefined.
    const int32_t inset = std::max(1, document_->DocToScreen(1));
    *x = std::clamp(px, bounds.left + inset, std::max(bounds.left + inset, bounds.right - inset));
    *top = document_->DocToScreen(line.y - line.height);
    // The height is in document points, while x and top are screen positions. It stays 0 when the
    // caret is past the line found or that line belongs to an earlier paragraph.
    if (caretOffset_ <= line.End() && line.paragraph >= current_)
        *height = int16_t(line.height + line.depth);
}

void CTextManager::SelectUnitAtCaret(uint16_t* from, uint16_t* to, int32_t unit) {
    *from = caretOffset_;
    *to = caretOffset_;
    const uint8_t* text = Text();
    const uint16_t length = TextLength();
    if (!text)
        return;
    CTextLineTable* lines = Lines();
    TextLine line;
    const int32_t index = FindLineOfPosition(caretOffset_, current_);
    const bool onLine = lines && index != 0 && lines->GetLine(index, &line);
    // The end of this paragraph's text in the frame.
    uint16_t frameEnd = length;
    if (lines) {
        TextLine last;
        if (lines->GetLine(lines->LineCount(), &last) && last.paragraph == current_)
            frameEnd = last.End();
    }
    // 58 is the colon and 64 to 90 are @ and the capitals, so 10:30 counts as one word.
    auto isWord = [](uint8_t c) {
        return IsLetter1252(c) || (c >= '0' && c <= '9') || c == 58 || (c >= 64 && c <= 90);
    };
    if (unit == 2) {
        uint16_t a = caretOffset_;
        while (a > 0 && isWord(text[a - 1]))
            --a;
        uint16_t b = caretOffset_;
        while (b < length && isWord(text[b]))
            ++b;
        // A word that reaches the closing '\r' is extended to the end of the text in the frame. In
        // a paragraph of length 10 that fits, a word ending at 9 is taken to 10, with the '\r'.
        if (b >= length - 1)
            b = frameEnd;
        *from = a;
        *to = b;
    } else if (unit == 3 && onLine) {
        *from = line.start;
        *to = uint16_t(line.End() > 0 ? line.End() - 1 : 0);
    } else if (unit == 4) {
        // Leading spaces are skipped, stopping short of the '\r'. Two spaces, "Hi" and '\r' make
        // length 5 and the range 2 to 4. Text cut off by the frame ends one before frameEnd.
        uint16_t a = 0;
        while (a + 1 < length && text[a] == kSpace)
            ++a;
        *from = a;
        *to = lines && frameEnd < length ? uint16_t(frameEnd > 0 ? frameEnd - 1 : 0) : uint16_t(length - 1);
    }
    // Stored for every unit. A unit other than 2, 3 or 4, or 3 with no line found, leaves an empty
    // selection at the caret.
    selection_.startParagraph = current_;
    selection_.endParagraph = current_;
    selection_.startOffset = *from;
    selection_.endOffset = *to;
}
