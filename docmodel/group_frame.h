#pragma once
// The frame that stands for a group (type 9). Membership lives on the
// members, which carry the group's frame id on their group-id stacks; the
// group frame only keeps the union of their bounds, so that the group is
// selected, moved and resized as one. It draws nothing but a dashed
// exclusive-or outline while selected.
#include "docmodel/frame.h"

class CGroupFrame : public CFrame {
public:
    CGroupFrame();

    int16_t GetType() const override;
    void Draw(host::DrawContext& dc, bool clip) override;
    void DrawBorder(host::DrawContext& dc) override;
    void FrameRegion(host::DrawContext& dc) override;
    // A group has no edge of its own: selected, it shows only the dashed
    // outline its handles draw in exclusive-or, which drawing them again
    // takes down.
    void DrawEdge(host::DrawContext& dc, bool selected, bool thinOutline, bool clip) override;
    void PaintHandles(host::DrawContext& dc) override;

    // The bounds become the union of the spread's frames that carry this
    // group's id.
    void RecalcGroupBounds();
};
