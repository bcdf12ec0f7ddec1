#pragma once
// What a frame that shows a story does through the text engine: the
// rectangle its text is laid out in and its runaround contour, built from
// the frames above it and loaded, turned into its own unrotated
// coordinates, for layout. The text frame's own operations are these.
#include "host/types.h"

#include <vector>

class CFrame;

// The unrotated box in document points less the text inset and the pen
// width, each limited to half the box when the box is smaller than twice
// it; a border drawn on some sides only moves just those sides inward.
void GetFrameTextRect(const CFrame& frame, Rect* out);
// Collects the contours of the frames above the frame on the spread that
// meet it (600 points in all) into its contour block, or frees the block
// when there are none.
void BuildWrapOutline(CFrame& frame);
// The frame's contour in its own unrotated coordinates; none when it has
// no block or a damaged one.
void LoadWrapOutline(const CFrame& frame, std::vector<Point>* working);
