#include "editor/sheet_preview.h"

#include "editor/units.h"
#include "host/draw_context.h"
#include "platform/rect_utils.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr ColorRef kBlack = MakeColorRef(0, 0, 0);
constexpr ColorRef kWhite = MakeColorRef(255, 255, 255);
constexpr ColorRef kGrey = MakeColorRef(192, 192, 192);
constexpr ColorRef kGreen = MakeColorRef(0, 255, 0);
// The margin around the sheet, in pixels across both sides.
constexpr int32_t kBorder = 30;

}  // namespace

CSheetPreview::CSheetPreview(QWidget* parent) : host::SurfaceWidget(parent) { labelType_.Clear(); }

void CSheetPreview::SetPageMetrics(int32_t pageWidth, int32_t pageHeight, const Rect& printable) {
    sheet_ = Rect{0, 0, pageWidth, pageHeight};
    printable_ = printable;
    invalidateAll();
}

void CSheetPreview::SetLabelType(const CLabelType& labelType, int32_t startColumn, int32_t startRow) {
    labelType_ = labelType;
    startColumn_ = startColumn;
    startRow_ = startRow;
    showStartCell_ = true;
    invalidateAll();
}

void CSheetPreview::SetLabelTypeOnly(const CLabelType& labelType) {
    labelType_ = labelType;
    invalidateAll();
}

void CSheetPreview::GetStartCell(int32_t* column, int32_t* row) const {
    *column = startColumn_;
    *row = startRow_;
}

void CSheetPreview::RedrawPrintable() {
    Rect area = printablePx_;
    ShrinkRect(&area, 1, 1);
    if (area.right > area.left && area.bottom > area.top)
        invalidate(area);
    else
        invalidateAll();
    updateNow();
}

double CSheetPreview::PointsPerUnit() const {
    const UnitInfo* unit = FindUnitInfo(labelType_.unit);
    return unit ? unit->pointsPerUnit : 0.0;
}

CSheetPreview::Layout CSheetPreview::ComputeLayout(int32_t clientWidth, int32_t clientHeight) const {
    Layout layout;
    const int32_t usableWidth = clientWidth - kBorder;
    const int32_t usableHeight = clientHeight - kBorder;
    // A window too small for the border, or no paper, has nothing to show.
    if (usableWidth <= 0 || usableHeight <= 0 || sheet_.width() <= 0 || sheet_.height() <= 0)
        return layout;
    layout.scale = std::max(double(sheet_.height()) / usableHeight, double(sheet_.width()) / usableWidth);
    const int32_t width = int32_t(sheet_.width() / layout.scale);
    const int32_t height = int32_t(sheet_.height() / layout.scale);
    const int32_t left = (clientWidth - width) / 2 - 1;
    const int32_t top = (clientHeight - height) / 2 - 1;
    layout.sheet = Rect{left, top, left + width, top + height};
    const int32_t insetX = int32_t((sheet_.width() - printable_.width()) / 2 / layout.scale);
    const int32_t insetY = int32_t((sheet_.height() - printable_.height()) / 2 / layout.scale);
    layout.printable = Rect{left + insetX, top + insetY, left + width - insetX, top + height - insetY};
    layout.valid = true;
    return layout;
}

std::vector<CSheetPreview::Line> CSheetPreview::Lines(int32_t count, double pitchPx, int32_t sheetExtent,
                                                      int32_t marginPx, int32_t cellPx) const {
    std::vector<Line> lines;
    for (int32_t i = 0; i < count; ++i) {
        const double offset = i * pitchPx;
        if (offset > sheetExtent)
            break;
        // Going backwards, a cell wholly before the sheet ends the list too.
        if (pitchPx < 0 && offset + marginPx + std::max(cellPx, 0) < 0)
            break;
        const int32_t cut = int32_t(offset);
        if (!lines.empty() && lines.back().offset == cut)
            lines.back().index = i;
        else
            lines.push_back(Line{i, cut});
    }
    return lines;
}

bool CSheetPreview::BeforeStart(int32_t column, int32_t row) const {
    if (!showStartCell_)
        return false;
    return row + 1 < startRow_ || (row + 1 == startRow_ && column + 1 < startColumn_);
}

void CSheetPreview::Render(host::DrawContext& dc, int32_t clientWidth, int32_t clientHeight) {
    dc.fillRect(Rect{0, 0, clientWidth, clientHeight}, host::Brush::solid(kWhite));
    const Layout layout = ComputeLayout(clientWidth, clientHeight);
    sheetPx_ = layout.sheet;
    printablePx_ = layout.printable;
    scale_ = layout.scale;
    if (!layout.valid)
        return;
    const Rect& sheet = layout.sheet;
    Rect band = sheet;
    ShrinkRect(&band, 1, 1);
    dc.fillRect(band, host::Brush::solid(kGrey));
    dc.fillRect(layout.printable, host::Brush::solid(kWhite));
    dc.frameRect(sheet, host::Brush::solid(kBlack));
    dc.fillRect(Rect{sheet.left + 2, sheet.bottom, sheet.right + 2, sheet.bottom + 2},
                host::Brush::solid(kBlack));
    dc.fillRect(Rect{sheet.right, sheet.top + 2, sheet.right + 2, sheet.bottom}, host::Brush::solid(kBlack));

    const CLabelType& t = labelType_;
    const double f = PointsPerUnit();
    if (t.width == 0 || t.height == 0 || f == 0 || !std::isfinite(t.width) || !std::isfinite(t.height))
        return;
    const double scale = layout.scale;
    const int32_t marginX = int32_t(f * t.leftMargin / scale);
    const int32_t marginY = int32_t(f * t.topMargin / scale);
    const int32_t cellWidth = int32_t(f * t.width / scale);
    const int32_t cellHeight = int32_t(f * t.height / scale);
    const std::vector<Line> columns =
        Lines(t.across, f * (t.horizontalGap + t.width) / scale, sheet.width(), marginX, cellWidth);
    const std::vector<Line> rows =
        Lines(t.down, f * (t.verticalGap + t.height) / scale, sheet.height(), marginY, cellHeight);
    const int32_t ellipse = t.cornerRadius != 0 ? int32_t(2 * f * t.cornerRadius / scale) : 0;

    const int32_t saved = dc.save();
    Rect clip = layout.printable;
    ShrinkRect(&clip, 1, 1);
    dc.intersectClipRect(clip);
    for (const Line& row : rows) {
        for (const Line& column : columns) {
            const int32_t x = sheet.left + column.offset + marginX;
            const int32_t y = sheet.top + row.offset + marginY;
            const Rect cell{x, y, x + cellWidth, y + cellHeight};
            if (ellipse == 0) {
                dc.frameRect(cell, host::Brush::solid(kGreen));
            } else {
                dc.setPen(host::Pen{host::PenStyle::Solid, 1, kGreen});
                dc.setBrush(host::Brush::solid(kWhite));
                dc.roundRect(cell.left, cell.top, cell.right, cell.bottom, ellipse, ellipse);
            }
            if (!BeforeStart(column.index, row.index))
                continue;
            Rect inner = cell;
            ShrinkRect(&inner, 2, 2);
            if (ellipse == 0) {
                dc.fillRect(inner, host::Brush::solid(kGrey));
            } else {
                dc.setPen(host::Pen{host::PenStyle::Null, 0, kGrey});
                dc.setBrush(host::Brush::solid(kGrey));
                dc.roundRect(inner.left, inner.top, inner.right, inner.bottom, ellipse, ellipse);
            }
        }
    }
    dc.restore(saved);
}

void CSheetPreview::drawSurface(host::DrawContext& dc, const host::Region&) { Render(dc, width(), height()); }

void CSheetPreview::mousePressEvent(QMouseEvent* event) {
    if (!showStartCell_ || event->button() != Qt::LeftButton)
        return;
    const Layout layout = ComputeLayout(width(), height());
    const CLabelType& t = labelType_;
    const double f = PointsPerUnit();
    if (!layout.valid || t.width == 0 || t.height == 0 || f == 0)
        return;
    const double scale = layout.scale;
    const int32_t marginX = int32_t(f * t.leftMargin / scale);
    const int32_t marginY = int32_t(f * t.topMargin / scale);
    const int32_t cellWidth = int32_t(f * t.width / scale);
    const int32_t cellHeight = int32_t(f * t.height / scale);
    const QPoint p = event->position().toPoint();
    for (const Line& row :
         Lines(t.down, f * (t.verticalGap + t.height) / scale, layout.sheet.height(), marginY, cellHeight)) {
        for (const Line& column : Lines(t.across, f * (t.horizontalGap + t.width) / scale,
                                        layout.sheet.width(), marginX, cellWidth)) {
            const int32_t x = layout.sheet.left + column.offset + marginX;
            const int32_t y = layout.sheet.top + row.offset + marginY;
            if (p.x() >= x && p.x() < x + cellWidth && p.y() >= y && p.y() < y + cellHeight) {
                startColumn_ = column.index + 1;
                startRow_ = row.index + 1;
                invalidateAll();
                updateNow();
                return;
            }
        }
    }
}
