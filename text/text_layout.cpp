// Breaking the story into the lines of a frame, and re-breaking after edits.
#include "text/text_manager.h"

#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "editor/labels_doc.h"
#include "text/frame_text_parts.h"
#include "text/hyphenation.h"

#include <algorithm>

namespace {

constexpr uint8_t kTab = '\t';
constexpr uint8_t kSpace = ' ';
constexpr uint8_t kReturn = '\r';
// The depth of a line on which nothing was measured.
constexpr int16_t kEmptyLineDepth = 2;

}  // namespace

void CTextManager::LoadWrapOutlineOf(const CFrame& frame) { LoadWrapOutline(frame, &wrapOutline_); }

// ---- bands and spans ----

TextSpan CTextManager::FindFreeSpan(int32_t height, TextBand* band, int32_t position) {
    // A position other than -1 names a line already in the table. If that line sits at the band's
    // y and is at least as tall as asked, its stored ends are returned and the outline is not
    // searched.
    if (frame_ && position != -1)
        if (CTextLineTable* lines = Lines()) {
            TextLine line;
            if (lines->GetLine(position, &line) && line.height >= height && line.y == band->y)
                return TextSpan{line.left, line.right};
        }
    if (wrapOutline_.empty() || (frame_ && frame_->ident.ignoreRunaround))
        return TextSpan{band->left, band->right};
    return spans_.FindFreeSpan(wrapOutline_, height, band, frameRect_.bottom);
}

void CTextManager::SetBandY(const TextBand& source, TextBand* out, int32_t distance) {
    out->y = source.y + distance;
}

// Moves only the left end. A positive distance narrows the span and a negative one, from a hanging
// first line, widens it.
void CTextManager::ShiftSpanLeft(TextSpan* span, int32_t distance) { span->left += distance; }

// The height to look for in the outline. A set leading replaces the measured size while the
// spacing is under one and a half. The two wider spacings ignore the leading and scale height plus
// depth by lineSpacing halves.
int32_t CTextManager::SpanHeight(int32_t height, int32_t depth) const {
    const ParagraphFormat& f = paragraphFormat_;
    if (f.leading > 0 && f.lineSpacing < kSpacingOneAndHalf)
        return f.leading;
    if (f.lineSpacing == kSpacingOneAndHalf || f.lineSpacing == kSpacingDouble)
        return (height + depth) * f.lineSpacing / 2;
    return height + depth;
}

// The rule below and the space after do not add up, the larger one counts: a rule of weight 2 with
// a space after of 6 gives 6. A paragraph that cannot be loaded gives 0.
int32_t CTextManager::SpaceBelowParagraph(int32_t paragraph) {
    const int32_t current = current_;
    int32_t below = 0;
    if (!LoadParagraph(paragraph)) {
        ParagraphFormat f;
        GetParagraphFormat(&f);
        ParagraphRule rule;
        Styles().GetRuleBelow(StyleId(), &rule);
        below = std::max<int32_t>(rule.on ? rule.weight : 0, f.spaceAfter);
    }
    // The caller is in the middle of laying out the paragraph that was current, so it has to be
    // loaded again before returning.
    LoadParagraph(current);
    return below;
}

// Sets the band's sides from the indents and its y from one of three cases: top of the frame, next
// line of a paragraph, first line of a new paragraph. Where no leading applies, y leaves out the
// height of the coming line, which LayoutLine adds while measuring. After a line at y 100 with
// depth 3 the band starts at 103, and text of size 12 then brings it to 115.
void CTextManager::BandBelow(const TextLine* previous, bool continuing, TextBand* band) {
    const ParagraphFormat& f = paragraphFormat_;
    band->left = frameRect_.left + f.leftIndent;
    band->right = frameRect_.right - f.rightIndent;
    ParagraphRule above;
    Styles().GetRuleAbove(StyleId(), &above);
    const int32_t ruleAbove = above.on ? above.weight : 0;
    // A superscript style moves the first line down by the amount it is raised, so it stays below
    // what is above it: size 12 at 50 percent gives 6. A positive baseline shift is taken off
    // again.
    const int32_t rise =
        styleChar_.verticalPosition == -1 ? styleChar_.size * Preferences().superscriptPercent / 100 : 0;
    const int32_t riseShift = rise - styleChar_.baselineShift;
    const bool hasLeading = f.leading > 0;
    if (!previous) {
        int32_t y = frameRect_.top;
        // A paragraph carried over from another frame starts flush with the top. Only one that
        // begins here gets its rule or space above.
        if (!continuing)
            y += std::max<int32_t>(ruleAbove, f.spaceBefore);
        if (hasLeading && f.lineSpacing == 0)
            y += f.leading;
        band->y = y + riseShift;
    } else if (continuing) {
        band->y =
            previous->y + (hasLeading && f.lineSpacing < kSpacingOneAndHalf ? f.leading : previous->depth);
    } else {
        // The leading counts only with single spacing, and not under a rule
        // above when it is smaller than the size. Without it the line grows
        // down from the descent above, as a line within a paragraph does, so
        // descenders keep clear of the next paragraph.
        const bool leading = hasLeading && f.lineSpacing == 0 && !(above.on && f.leading < styleChar_.size);
        // The space below the old paragraph and the space above the new one are added, not merged.
        // With y 100, 6 below, a space before of 4, a rule of 2 and a leading of 12, the new y is
        // 100 + 6 + 4 + 12 = 122.
        band->y = previous->y + SpaceBelowParagraph(previous->paragraph) +
                  std::max<int32_t>(ruleAbove, f.spaceBefore) + (leading ? f.leading : previous->depth) +
                  riseShift;
    }
}

// For lines being appended: the band goes below the last line in the table, or at the frame's top
// when there is none.
void CTextManager::FirstBand(bool continuing, TextBand* band) {
    CTextLineTable* lines = Lines();
    TextLine last;
    const bool hasLast = lines && lines->GetLine(lines->LineCount(), &last);
    BandBelow(hasLast ? &last : nullptr, continuing, band);
}

void CTextManager::ReflowBand(bool continuing, int32_t lineIndex, TextBand* band) {
    CTextLineTable* lines = Lines();
    TextLine previous;
    const bool hasPrevious = lines && lineIndex > 1 && lines->GetLine(lineIndex - 1, &previous);
    BandBelow(hasPrevious ? &previous : nullptr, continuing, band);
}

// ---- one line ----

void CTextManager::AlignTab(int32_t tabIndex, int32_t textAfter, int32_t* x) {
    // The full gap was already added to x when the tab was met, so only the part given up is taken
    // back. With a gap of 40 and 15 of text, a right tab keeps 25 and a centred one 40 - 7 = 33.
    // Text too wide for the gap closes it to 0, and other kinds keep it whole.
    LineTab& tab = line_.tabs[size_t(tabIndex)];
    const int32_t gap = tab.gap;
    int32_t fitted = gap;
    if ((tab.kind & 7) == kTabRight)
        fitted = textAfter < gap ? gap - textAfter : 0;
    else if ((tab.kind & 7) == kTabCenter)
        fitted = textAfter / 2 < gap ? gap - textAfter / 2 : 0;
    *x -= gap - fitted;
    tab.gap = int16_t(fitted);
    tab.resolved = 1;
}

// Breaks one line of the current paragraph into line_ and moves the band on for the next. Callers
// must have cached the paragraph's formats and set firstLineOfFrame_ and spanPosition_. False
// means the line does not belong in this frame; by then line_ and the band may already have
// changed.
bool CTextManager::LayoutLine(uint16_t start, TextBand* band) {
    const uint16_t length = TextLength();
    const uint8_t* text = Text();
    if (!text)
        return false;
    line_ = TextLine{};
    line_.paragraph = current_;
    // Spaces left over from the break before are skipped, so the line may start later than asked.
    // Spaces at the very start of a paragraph are kept.
    uint16_t n = start;
    if (n != 0)
        while (n < length && text[n] == kSpace)
            ++n;
    const ParagraphFormat& f = paragraphFormat_;
    const TextPreferences& prefs = Preferences();
    // The band already includes the left indent, so the first line moves by the difference: a left
    // indent of 20 and a first indent of 5 give -15.
    const int32_t firstShift = start == 0 ? f.firstIndent - f.leftIndent : 0;
    TextSpan span = FindFreeSpan(SpanHeight(0, 0), band, spanPosition_);
    ShiftSpanLeft(&span, firstShift);
    if (band->y + 1 > frameRect_.bottom)
        return false;

    int32_t x = span.left;
    int32_t height = 0;
    int16_t depth = 0;
    int32_t tabCount = 0;
    int32_t pendingTab = -1;
    int32_t textAfterTab = 0;
    bool tabsInUse = tabs_.inUse != 0;
    // What the line was at the latest space it may break after. Going back to it restores
    // position, height and depth together, without measuring the text again.
    struct Candidate {
        uint16_t end = 0;
        int32_t x = 0;
        int32_t height = 0;
        int16_t depth = 0;
        bool valid = false;
    } candidate;
    int32_t trailingWidth = 0;
    uint16_t i = n;
    while (i < length) {
        text = Text();
        const uint8_t ch = text[i];
        // Once the line's tab slots are used up, a further tab is measured like an ordinary
        // character.
        if (ch == kTab && tabCount < kLineTabSlots) {
            // The next tab ends the text that belongs to the waiting one, so that one can be
            // settled now, before x is used to find the new stop.
            if (pendingTab >= 0) {
                AlignTab(pendingTab, textAfterTab, &x);
                pendingTab = -1;
            }
            LineTab tab;
            const int32_t along = x - frameRect_.left;
            const int32_t stop = tabsInUse ? NextTabStop(along, tabs_) : -1;
            int32_t gap = 0;
            if (stop >= 0) {
                const TabStop& s = tabs_.stops[size_t(stop)];
                tab.position = s.position;
                tab.kind = s.kind;
                tab.leader = s.leader;
                tab.spare = s.spare7;
                tab.resolved = (s.kind & 7) == kTabLeft ? 1 : 0;
                gap = s.position - along;
            } else {
                // Past the last stop of the paragraph, the rest of the line uses the default
                // stops.
                tabsInUse = false;
                const int32_t position = NextDefaultTabStop(x);
                tab.position = int16_t(position);
                tab.resolved = 1;
                gap = position - along;
            }
            tab.gap = int16_t(std::max(gap, 0));
            line_.tabs[size_t(tabCount)] = tab;
            line_.tabOffsets[size_t(tabCount)] = i;
            line_.hasTabs = 1;
            // Where a right or centred tab ends depends on the text after it. It takes the whole
            // gap for now and AlignTab gives part of it back later.
            if (!tab.resolved) {
                pendingTab = tabCount;
                textAfterTab = 0;
            }
            ++tabCount;
            x += tab.gap;
            trailingWidth = 0;
            ++i;
            continue;
        }
        int16_t size = 0;
        int16_t advance = 0;
        int16_t measuredDepth = depth;
        const bool inRun = MeasureForLayout(i, &size, &advance, &measuredDepth);
        // The first character on the line takes no tracking or kerning, so the text begins exactly
        // at the span's left.
        if (i == n)
            advance = int16_t(advance - tracking_ - kerning_);
        // A zero byte ends the line, but never leaves it empty.
        const bool fits = ch != 0 ? x + advance < span.right : i == n;
        if (!fits) {
            // Before the line is broken, a waiting tab gives up gap for the text after it, this
            // character included. If that moved x back, the same character is tried again. The tab
            // is no longer waiting then, so this cannot repeat for it.
            if (pendingTab >= 0) {
                const int32_t before = x;
                AlignTab(pendingTab, textAfterTab + advance, &x);
                pendingTab = -1;
                if (x < before)
                    continue;
            }
            break;
        }
        // A taller character moves the baseline down. Without leading and below one and a half
        // spacing it moves by the growth itself: from 10 to 14 is 4. Single spacing with a leading
        // does not move at all. In the other cases the growth is scaled by the line spacing,
        // except on the first line of the frame, which has no line above to keep away from.
        if (size > height) {
            const int32_t growth = size - height;
            const bool hasLeading = f.leading > 0;
            int32_t push = 0;
            if (!hasLeading && f.lineSpacing < kSpacingOneAndHalf)
                push = growth;
            else if (!(hasLeading && f.lineSpacing == 0))
                push = firstLineOfFrame_ ? growth : growth * f.lineSpacing / 2;
            if (push > 0) {
                band->y += push;
                const int32_t oldLeft = span.left;
                // The line is now lower and taller and may meet other parts of the outline, so the
                // span is looked up again. The text already placed moves along with its left end.
                span = FindFreeSpan(SpanHeight(size, measuredDepth), band, spanPosition_);
                ShiftSpanLeft(&span, firstShift);
                x += span.left - oldLeft;
            }
            height = size;
        }
        depth = measuredDepth;
        x += advance;
        if (pendingTab >= 0)
            textAfterTab += advance;
        if (inRun)
            line_.hasRuns = 1;
        // The break lies after the space but x is taken before the run of spaces. A word ending at
        // 50 followed by two spaces of 4 gives x 58, a trailing width of 8 and a candidate x of
        // 50. Without text wrap no candidate is kept.
        if (ch == kSpace) {
            trailingWidth += advance;
            if (prefs.textWrap)
                candidate = Candidate{uint16_t(i + 1), x - trailingWidth, height, depth, true};
        } else {
            trailingWidth = 0;
        }
        ++i;
    }

    uint16_t end = i;
    const bool broken = end < length;
    text = Text();
    if (broken && pendingTab < 0 && text[end] == kSpace) {
        // The space that did not fit is the break: the words before it stay.
        x -= trailingWidth;
    } else if (broken && candidate.valid) {
        end = candidate.end;
        x = candidate.x;
        height = candidate.height;
        depth = candidate.depth;
    }
    if (broken && prefs.hyphenation && end > n && end < length) {
        PString word;
        const uint16_t wordStart = WordAtOffset(end, word);
        // Only a word that starts before the break is cut by it; otherwise the break stands.
        if (wordStart < end) {
            char hyphenated[kHyphenValueCount + 2];
            HyphenatedForm(word, hyphenated);
            const int32_t r = LastFittingHyphen(hyphenated, wordStart, end);
            // The hyphen position counts within the word. With the word at 20 and a position of 3
            // the line ends at 24; with 0 the break moves in front of the word, to 20.
            const auto newEnd = uint16_t(r != 0 ? wordStart + r + 1 : wordStart);
            // A word that cannot be broken and fills the line is cut where
            // it overflows rather than leaving every line empty.
            if (newEnd > n) {
                // The characters moved to the next line are measured once more to take their
                // widths off. Height and depth stay as they were, even if one of these characters
                // set them.
                for (uint16_t k = newEnd; k < end; ++k) {
                    int16_t s = 0, w = 0, d = 0;
                    MeasureChar(k, &s, &w, &d);
                    x -= w;
                }
                end = newEnd;
                line_.hyphenated = r != 0 ? 1 : 0;
                if (r == 0) {
                    text = Text();
                    // With the whole word gone, the spaces before it end the line. They stay in
                    // its length but no longer count in its width.
                    for (uint16_t k = end; k > n && text[k - 1] == kSpace; --k) {
                        int16_t s = 0, w = 0, d = 0;
                        MeasureChar(uint16_t(k - 1), &s, &w, &d);
                        x -= w;
                    }
                }
            }
        }
    }
    // The paragraph ended with a tab still waiting, and no later tab or overflow will settle it.
    if (!broken && pendingTab >= 0)
        AlignTab(pendingTab, textAfterTab, &x);
    // Without this, a line with nothing on it could leave the next one at the same y when there is
    // no leading.
    if (end == n && depth == 0)
        depth = kEmptyLineDepth;

    text = Text();
    int16_t spaces = 0;
    // Only spaces between words are counted, not those at the end: "ab cd" with two spaces after
    // it counts one.
    uint16_t lastWord = end;
    while (lastWord > n && text[lastWord - 1] == kSpace)
        --lastWord;
    for (uint16_t k = n; k < lastWord; ++k)
        if (text[k] == kSpace)
            ++spaces;

    line_.left = span.left;
    line_.right = span.right;
    line_.y = band->y;
    line_.start = n;
    line_.length = uint16_t(end - n);
    line_.height = int16_t(height);
    line_.depth = depth;
    line_.width = int16_t(x - span.left);
    line_.spaces = spaces;
    // The break may have gone back past tabs that were already recorded. Those belong to the next
    // line, so their slots are freed here.
    for (int32_t t = 0; t < kLineTabSlots; ++t)
        if (line_.tabOffsets[size_t(t)] >= end)
            line_.tabOffsets[size_t(t)] = kFreeTabSlot;
    // A line whose descent would pass the bottom is cut off by the frame:
    // it goes on in the next frame instead.
    if (band->y + depth + 1 > frameRect_.bottom)
        return false;
    // With a leading that applies, this is the whole step to the next baseline. Otherwise it is
    // only the descent, and the next line adds its own height.
    band->y += f.leading > 0 && f.lineSpacing < kSpacingOneAndHalf ? f.leading : depth;
    return true;
}

// ---- a frame ----

int32_t CTextManager::FindLineOfPosition(uint16_t offset, int32_t paragraph) const {
    CTextLineTable* lines = Lines();
    if (!lines)
        return 0;
    // An offset where one line ends and the next begins belongs to the next. The line ending there
    // is returned only if no line holds the offset, as at the end of a paragraph. 0 means no line
    // was found.
    int32_t ending = 0;
    TextLine line;
    for (int32_t i = 1; lines->GetLine(i, &line); ++i) {
        if (line.paragraph != paragraph)
            continue;
        if (offset >= line.start && offset < line.End())
            return i;
        if (offset == line.End() && ending == 0)
            ending = i;
    }
    return ending;
}

// Takes lines off the end of a full frame so that they go on in the next one. The paragraph that
// was current is loaded again at the end.
void CTextManager::ApplyKeepRules(CTextLineTable& lines) {
    const int32_t current = current_;
    TextLine last;
    if (!lines.GetLine(lines.LineCount(), &last))
        return;
    // The lines of the frame's last paragraph.
    int32_t first = lines.LineCount();
    TextLine line;
    while (first > 1 && lines.GetLine(first - 1, &line) && line.paragraph == last.paragraph)
        --first;
    TextLine firstLine;
    lines.GetLine(first, &firstLine);
    if (!LoadParagraph(last.paragraph)) {
        ParagraphFormat f;
        GetParagraphFormat(&f);
        // The last line stops short of the paragraph's end, so the rest goes to the next frame.
        const bool split = last.End() < TextLength();
        // A paragraph that fills the frame from its top stays split: moving
        // it on would empty every frame.
        if (f.keepTogether && split && firstLine.start == 0 && first > 1) {
            lines.RemoveFrom(first);
        } else if (f.keepWithNext && !split && last.paragraph + 1 < Count() && lines.LineCount() > 1) {
            // Only the last line moves on, and not if it is the only one in the frame.
            lines.RemoveFrom(lines.LineCount());
        }
    }
    // The paragraph now ending the frame may keep with the next one.
    if (lines.GetLine(lines.LineCount(), &last) && last.paragraph + 1 < Count() && lines.LineCount() > 1 &&
        !LoadParagraph(last.paragraph)) {
        ParagraphFormat f;
        GetParagraphFormat(&f);
        // This does not take a second line from a paragraph that just lost its last one, since its
        // text now runs past the remaining lines. It acts when a whole paragraph was removed above
        // and the one before must follow.
        if (f.keepWithNext && last.End() >= TextLength())
            lines.RemoveFrom(lines.LineCount());
    }
    LoadParagraph(current);
}

// Appends lines from the given place until the frame is full or the story ends, and returns true
// if it is full. The paragraph it stopped in stays loaded, so callers that need another must load
// it again.
bool CTextManager::ContinueLayout(int32_t paragraph, uint16_t offset, CTextLineTable& lines) {
    bool filled = false;
    // These lines are new, so there is no stored line whose ends FindFreeSpan could reuse.
    spanPosition_ = -1;
    while (paragraph < Count()) {
        if (LoadParagraph(paragraph))
            break;
        // Also reached when an edit used up the paragraph's text. A paragraph without text gets no
        // line.
        if (offset >= TextLength()) {
            ++paragraph;
            offset = 0;
            continue;
        }
        CacheParagraphFormats();
        RefreshFields(offset);
        ForgetRun();
        TextBand band;
        // An offset other than 0 means the paragraph began earlier, so no space or rule above is
        // added.
        FirstBand(offset != 0, &band);
        while (offset < TextLength()) {
            firstLineOfFrame_ = lines.LineCount() == 0;
            // The frame counts as full both when the line does not fit and when the table does not
            // accept it.
            if (!LayoutLine(offset, &band) || !lines.AppendLine(line_)) {
                filled = true;
                break;
            }
            offset = line_.End();
        }
        if (filled)
            break;
        ++paragraph;
        offset = 0;
    }
    // When the whole story fits, nothing goes on to another frame and the keep rules have nothing
    // to do.
    if (filled)
        ApplyKeepRules(lines);
    return filled;
}

TextPosition CTextManager::EndOfLines(const CTextLineTable& lines, int32_t startParagraph,
                                      int32_t startOffset) const {
    TextLine last;
    // The end is the last character itself, not the place after it: a line starting at 30 with
    // length 12 ends at 41. Without lines it is the character before the start.
    if (lines.GetLine(lines.LineCount(), &last))
        return TextPosition{uint16_t(last.paragraph), int32_t(last.start) + last.length - 1};
    return TextPosition{uint16_t(startParagraph), startOffset - 1};
}

bool CTextManager::LayoutFrame(int32_t startParagraph, int32_t startOffset, TextPosition* end,
                               CFrame* frame) {
    // Without a frame the tool's own one is laid out. The end is set even when there is no line
    // table, and then lies just before the start.
    CFrame* target = frame ? frame : ToolFrame();
    CTextLineTable* lines = target ? LineTableOf(target) : nullptr;
    *end = TextPosition{uint16_t(startParagraph), startOffset - 1};
    if (!lines)
        return false;
    // Helpers such as FindFreeSpan read frame_, so it must be the target while lines are made. It
    // goes back to the tool's frame below if another one was passed in.
    frame_ = target;
    lines->Clear();
    ForgetRun();
    ContinueLayout(startParagraph, uint16_t(std::clamp(startOffset, 0, 0xFFFF)), *lines);
    *end = EndOfLines(*lines, startParagraph, startOffset);
    const bool any = lines->LineCount() > 0;
    if (frame)
        frame_ = ToolFrame();
    return any;
}

// ---- re-breaking after edits ----

void CTextManager::ShiftLineStarts(int32_t count, int32_t firstLine, int32_t mode) {
    CTextLineTable* lines = Lines();
    TextLine line;
    for (int32_t i = firstLine; lines && lines->GetLine(i, &line); ++i) {
        if (line.paragraph != current_)
            continue;
        line.start = uint16_t(mode == 2 ? line.start + count : line.start - count);
        // Free slots must keep their marker; shifted, they would look like tabs at real offsets.
        for (uint16_t& at : line.tabOffsets)
            if (at != kFreeTabSlot)
                at = uint16_t(mode == 2 ? at + count : at - count);
        lines->SetLine(i, line);
    }
}

void CTextManager::ShiftLinesDown(int32_t distance, int32_t firstLine) {
    CTextLineTable* lines = Lines();
    TextLine line;
    for (int32_t i = firstLine; lines && lines->GetLine(i, &line); ++i) {
        line.y += distance;
        // The first line pushed past the bottom is removed together with those after it.
        if (line.y + line.depth + 1 > frameRect_.bottom) {
            lines->RemoveFrom(i);
            return;
        }
        lines->SetLine(i, line);
    }
}

void CTextManager::StoreTextEnd() {
    CTextLineTable* lines = Lines();
    if (!lines || !document_ || !frame_)
        return;
    TextPosition start, end;
    document_->FrameTable()->GetChainRange(frame_->ident.frameId, &start, &end);
    const bool first = document_->FrameTable()->NextInChain(false, frame_->ident.frameId, 0) == 0;
    // The stored start is the character before this frame's text, hence the + 1. It matters only
    // for a frame without lines: a start of 41 gives 42, and EndOfLines turns that back into 41.
    const TextPosition begin = first ? TextPosition{} : TextPosition{start.paragraph, start.offset + 1};
    document_->FrameTable()->SetTextEnd(frame_->ident.frameId,
                                        EndOfLines(*lines, begin.paragraph, begin.offset));
}

void CTextManager::RedrawLines(int32_t first, int32_t last) {
    if (!document_ || !frame_ || first > last)
        return;
    // Cleared first: the overflow mark drawn with the lines lies below them.
    ClearBelowLastLine(true);
    DrawTextFrame(first, last, true, 0);
}

bool CTextManager::SharesParagraphWithLineBefore(int32_t index) const {
    CTextLineTable* lines = Lines();
    TextLine before;
    return lines && index > 1 && lines->GetLine(index - 1, &before) && before.paragraph == current_;
}

bool CTextManager::MayChangeLineBefore(int32_t index, uint16_t offset) const {
    CTextLineTable* lines = Lines();
    TextLine line;
    if (!SharesParagraphWithLineBefore(index) || !lines->GetLine(index, &line))
        return false;
    // The line before broke at this line's first word: shortened or joined
    // to the next, that word may now fit there or hyphenate elsewhere.
    const uint8_t* text = Text();
    // A space between the line's start and the edit means its first word is untouched, so the line
    // before keeps its break.
    for (uint16_t k = line.start; k < offset; ++k)
        if (text[k] == kSpace)
            return false;
    return true;
}

// The quick way after one character was removed: only its own line is broken again. False leaves
// the table as it was, and the caller has to lay out more. Edits at the line's start or close to
// its end are refused, since they may move a break.
bool CTextManager::RelayoutLine(uint16_t offset) {
    CTextLineTable* lines = Lines();
    const int32_t index = FindLineOfPosition(offset, current_);
    TextLine old;
    if (!lines || index == 0 || !lines->GetLine(index, &old) || offset == old.start ||
        offset + 1 >= old.End() || MayChangeLineBefore(index, offset))
        return false;
    CacheParagraphFormats();
    ForgetRun();
    TextBand band;
    ReflowBand(old.start != 0, index, &band);
    firstLineOfFrame_ = index == 1;
    // Set only around LayoutLine, so that FindFreeSpan can reuse the ends of the line being
    // replaced.
    spanPosition_ = index;
    const bool fits = LayoutLine(old.start, &band);
    spanPosition_ = -1;
    // The table still holds offsets from before the removal. A line that ended at 40 must now end
    // at 39 at the same y, or the lines after it would not match.
    if (!fits || line_.y != old.y || line_.End() + 1 != old.End())
        return false;
    lines->SetLine(index, line_);
    ShiftLineStarts(1, index + 1, 0);
    RedrawLines(index, index);
    StoreTextEnd();
    return true;
}

// Brings the lines up to date after one character was inserted, with the text already changed. It
// starts at the earliest line that may change and goes down until a line falls back into its old
// place.
void CTextManager::ReflowAfterEdit(uint16_t offset, bool redraw) {
    CTextLineTable* lines = Lines();
    CFrame* frame = frame_;
    if (!lines || !frame)
        return;
    const int32_t paragraph = current_;
    int32_t index = FindLineOfPosition(offset, paragraph);
    TextLine last;
    // Typed past the frame's end into the word its last line breaks at.
    if (index == 0 && lines->GetLine(lines->LineCount(), &last) && last.paragraph == paragraph &&
        offset >= last.End())
        index = lines->LineCount();
    // No line here holds the edit, so the whole frame is laid out again.
    if (index == 0) {
        if (document_)
            document_->FrameTable()->ReflowFrame(frame->ident.frameId);
        frame_ = frame;
        if (redraw)
            RedrawLines(1, lines->LineCount());
        return;
    }
    if (offset >= TextLength())
        return;
    // The line before ends where the first word of this one did not fit, or
    // inside it when hyphenated: a character typed there (or a space that
    // splits it) may move the break, and so does one typed among spaces
    // that the line before may now hold at its end. A hyphenated word can
    // reach back over several lines.
    TextLine line;
    if (SharesParagraphWithLineBefore(index)) {
        --index;
        const uint8_t* text = Text();
        // Goes back as long as the line starts in the middle of a word.
        while (lines->GetLine(index, &line) && line.start > 0 && text[line.start - 1] != kSpace &&
               SharesParagraphWithLineBefore(index))
            --index;
    }
    CacheParagraphFormats();
    ForgetRun();
    lines->GetLine(index, &line);
    uint16_t start = line.start;
    const int32_t firstChanged = index;
    int32_t lastChanged = index;
    for (int32_t i = index;; ++i) {
        TextLine old;
        const bool hadOld = lines->GetLine(i, &old) && old.paragraph == paragraph;
        if (!hadOld || start >= TextLength()) {
            // The paragraph now has a different number of lines: what
            // follows is laid out again.
            lines->RemoveFrom(i);
            firstLineOfFrame_ = false;
            ContinueLayout(paragraph, start, *lines);
            lastChanged = lines->LineCount();
            break;
        }
        TextBand band;
        ReflowBand(start != 0, i, &band);
        firstLineOfFrame_ = i == 1;
        spanPosition_ = i;
        const bool fits = LayoutLine(start, &band);
        spanPosition_ = -1;
        // The line no longer fits, so it and those after it leave the frame.
        if (!fits) {
            lines->RemoveFrom(i);
            ApplyKeepRules(*lines);
            lastChanged = lines->LineCount();
            break;
        }
        lines->SetLine(i, line_);
        lastChanged = i;
        // The later lines are still right if this one kept its y and depth and ends one character
        // further on, say 41 instead of 40. It must also reach the edit, as a line wholly before
        // it proves nothing. Lines with tabs are not trusted to stop here.
        const bool keptPlace = line_.y == old.y && !line_.hasTabs && old.End() >= offset &&
                               line_.End() == old.End() + 1 && line_.depth == old.depth;
        if (keptPlace) {
            ShiftLineStarts(1, i + 1, 2);
            break;
        }
        start = line_.End();
    }
    frame_ = frame;
    // ContinueLayout may have gone on to a later paragraph.
    LoadParagraph(paragraph);
    // The keep rules may have left fewer lines than the first changed one. The range must not
    // become empty, or RedrawLines would return without clearing below the text.
    if (redraw)
        RedrawLines(firstChanged, std::max(firstChanged, lastChanged));
    StoreTextEnd();
}
