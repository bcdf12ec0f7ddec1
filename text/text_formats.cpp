// The effective formats of the current paragraph: its style with its own
// overrides and tab stops laid over it.
#include "text/text_manager.h"

#include <algorithm>

// The style's format is the base and each mask bit replaces one value of it. When the style gives
// no format, the default record's is used and the overrides are not applied.
void CTextManager::GetParagraphFormat(ParagraphFormat* out) const {
    if (!Styles().GetStyleParagraphFormat(StyleId(), out)) {
        *out = Styles().DefaultRecord().paragraphFormat;
        return;
    }
    if (HasOverrides()) {
        const ParagraphOverrides o = Overrides();
        if (o.mask & OverrideLeftIndent)
            out->leftIndent = o.leftIndent;
        if (o.mask & OverrideRightIndent)
            out->rightIndent = o.rightIndent;
        if (o.mask & OverrideFirstIndent)
            out->firstIndent = o.firstIndent;
        if (o.mask & OverrideSpaceBefore)
            out->spaceBefore = o.spaceBefore;
        if (o.mask & OverrideSpaceAfter)
            out->spaceAfter = o.spaceAfter;
        if (o.mask & OverrideKeepTogether)
            out->keepTogether = o.keepTogether;
        if (o.mask & OverrideKeepWithNext)
            out->keepWithNext = o.keepWithNext;
        if (o.mask & OverrideAlignment)
            out->alignment = o.alignment;
        if (o.mask & OverrideLeading)
            out->leading = o.leading;
        if (o.mask & OverrideLineSpacing)
            out->lineSpacing = o.lineSpacing;
        // Comes after the plain leading, so the increment wins when both bits are set. A style
        // size of 12 with an increment of 2 gives a leading of 14.
        if (o.mask & OverrideLeadingIncrement) {
            CharFormat style;
            Styles().GetCharFormat(StyleId(), &style);
            out->leading = int16_t(style.size + o.leadingIncrement);
        }
    }
    if (out->alignment == kAlignJustify && Preferences().justifyMode != kForceJustify)
        out->alignment = kAlignJustifyButLast;
}

void CTextManager::GetTabStops(TabStopBlock* out) const {
    Styles().GetStyleTabs(StyleId(), out);
    if (HasOwnTabs()) {
        const TabStopBlock own = OwnTabs();
        // The paragraph's own stops replace the style's whole list; the two are not merged.
        if (own.inUse != 0) {
            out->inUse = 1;
            out->stops = own.stops;
        }
    }
    const int32_t width = frameRect_.width();
    bool any = false;
    for (TabStop& stop : out->stops) {
        // A stop at or past the frame's width is blanked with -1 in the result only. If none is
        // left, the block reads as not in use.
        if (stop.position >= width)
            stop.position = -1;
        any = any || stop.position != -1;
    }
    if (!any)
        out->inUse = 0;
}

// Returns the index of the nearest stop right of x, not its position, or -1 if there is none. With
// stops at 72, 144 and 216 and x at 100 the result is 1.
int32_t CTextManager::NextTabStop(int32_t x, const TabStopBlock& tabs) {
    int32_t best = -1;
    int32_t nearest = 32000;
    for (int32_t i = 0; i < kTabStopCount; ++i) {
        const int16_t position = tabs.stops[size_t(i)].position;
        if (position > 0 && position > x && position < nearest) {
            nearest = position;
            best = i;
        }
    }
    return best;
}

int32_t CTextManager::NextDefaultTabStop(int32_t x) const {
    // At least 1, or the loop below would never advance.
    const int32_t step = std::max(Preferences().tabWidth, 1);
    const int32_t l = frameRect_.left;
    const int32_t r = frameRect_.right;
    if (step + x >= r)
        return r - l - 1;
    // Stops are counted from the frame's left edge and returned relative to it, while x is
    // compared with the edges themselves. With left 10, step 36 and x 50, the stop at 82 gives 72.
    for (int32_t stop = l; stop <= r; stop += step)
        if (stop > x)
            return stop - l;
    return 0;
}

void CTextManager::CacheParagraphFormats() {
    Styles().GetCharFormat(StyleId(), &styleChar_);
    GetParagraphFormat(&paragraphFormat_);
    GetTabStops(&tabs_);
}
