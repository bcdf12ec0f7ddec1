#pragma once
// How a label type becomes the sheet geometry the editor shows: the label
// (the page of the editor) inside a pasteboard a given percentage larger
// on every side, and the rounded corners of its outline. The label
// document's geometry members work on these; they are free functions so
// that the arithmetic stands on its own.
#include "editor/view_block.h"

#include <cstdint>

class CLabelType;

// The label size, gaps and margins of a type in whole points (each
// truncated), the page numbering and flags reset, the grid and the sheet
// name taken over. The ruler unit becomes points.
void ApplyLabelTypeGeometry(const CLabelType& type, ViewBlock* block);

// The extent around the label, the page's corner inside it and both page
// slots of a spread, from the pasteboard percentages of the label width
// and height.
void LayoutSpreadGeometry(ViewBlock* block, int32_t widthPercent, int32_t heightPercent);
// Whether that extent fits the 16-bit fields that hold it.
bool SpreadGeometryFits(const ViewBlock& block, int32_t widthPercent, int32_t heightPercent);

// The corner radius of the type in points; 0 for square corners.
double CornerRadiusPoints(const CLabelType& type);
// The ellipse of the rounded corners in points: the radius truncated,
// then doubled. 0 for square corners.
int32_t CornerEllipsePoints(const CLabelType& type);
