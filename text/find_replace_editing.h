#pragma once
// What find and replace and the spell check ask of the text tool while it
// edits a frame: its caret, its undo copy, the selection highlight it paints,
// the attributes it shows, and moving its editing along a frame chain. The
// text tool installs itself in the text engine; without it these steps are
// left out.
#include "docmodel/frame_entry.h"

#include <cstdint>

class TextEditingHooks {
public:
    virtual ~TextEditingHooks() = default;
    virtual void HideCaret() = 0;
    virtual void ShowCaret() = 0;
    // An undo copy of the story; nothing when one is held already.
    virtual bool SaveUndo(int16_t kind) = 0;
    // Takes the drawn selection down, or paints the frame's selection.
    virtual void RemoveHighlight() = 0;
    virtual void HighlightSelection() = 0;
    virtual void ReportSelectionAttributes() = 0;
    // When another frame of the edited frame's chain shows the position,
    // editing moves there (the engine's frame becomes that one); true then.
    virtual bool FollowChainToPosition(const TextPosition& position) = 0;
    // The selection or the visible text changed (false before, true after).
    virtual void SelectionChanged(bool after) = 0;
};
