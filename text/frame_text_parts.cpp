#include "text/frame_text_parts.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "platform/rect_utils.h"
#include "platform/rotation.h"
#include "text/wrap_outline.h"

#include <algorithm>

namespace {

// A width limited to half of each side the box is too small for.
int32_t Limited(int32_t value, const Rect& r) {
    if (r.width() + 1 < 2 * value)
        value = r.width() / 2;
    if (r.height() + 1 < 2 * value)
        value = r.height() / 2;
    return value;
}

}  // namespace

void GetFrameTextRect(const CFrame& frame, Rect* out) {
    const FrameGeometry& g = frame.attr.geometry;
    Rect r{g.x, g.y, g.x + g.width, g.y + g.height};
    const int32_t inset = Limited(frame.ident.textInset, r);
    ShrinkRect(&r, inset, inset);
    const uint8_t sides = g.flags;
    // Only a full border is held to the box; single sides take the whole pen.
    InsetBorderSides(&r, (sides & 0x0F) == 0x0F ? Limited(g.penWidth, r) : g.penWidth, sides);
    *out = r;
}

void BuildWrapOutline(CFrame& frame) {
    std::vector<Point> points;
    if (CLabelsDoc* doc = frame.Document()) {
        CCurrPage* page = doc->CurrPage();
        page->CollectWrapFrames(&frame);
        points.reserve(kWrapMaxPoints);
        for (int32_t i = 0; i < page->GetWrapFrameCount(); ++i)
            page->WrapFrameAt(i)->AddWrapOutline(points, kWrapMaxPoints);
    }
    frame.SetRunaroundContour(NewWrapOutlineBlock(points));
}

void LoadWrapOutline(const CFrame& frame, std::vector<Point>* working) {
    if (!ReadWrapOutlineBlock(frame.RunaroundContour(), working))
        return;
    const FrameGeometry& g = frame.attr.geometry;
    if (g.angle != 0 && !working->empty())
        RotatePoints(working->data(), int16_t(working->size()), g.x, g.y, -double(g.angle));
}
