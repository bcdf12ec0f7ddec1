#pragma once
// A sheet of the printer's paper with the label grid of a label type drawn
// on it, scaled to the window; where asked, a click picks the first label
// to print and the labels before it are greyed.
#include "editor/label_type.h"
#include "host/surface_widget.h"
#include "host/types.h"

#include <cstdint>
#include <vector>

class CSheetPreview : public host::SurfaceWidget {
public:
    static constexpr int kControlId = 4096;

    explicit CSheetPreview(QWidget* parent = nullptr);

    // The page size and printable rectangle in points.
    void SetPageMetrics(int32_t pageWidth, int32_t pageHeight, const Rect& printable);
    // Shows the label type with its start cell (column, row from 1; 0 none)
    // and lets clicks move the start cell.
    void SetLabelType(const CLabelType& labelType, int32_t startColumn, int32_t startRow);
    void SetLabelTypeOnly(const CLabelType& labelType);
    void GetStartCell(int32_t* column, int32_t* row) const;
    const CLabelType& LabelType() const { return labelType_; }

    // Draws the whole preview for a client of the given size.
    void Render(host::DrawContext& dc, int32_t clientWidth, int32_t clientHeight);
    // Redraws the printable area at once.
    void RedrawPrintable();

    // The rectangles of the last layout, in pixels.
    const Rect& SheetPixels() const { return sheetPx_; }
    const Rect& PrintablePixels() const { return printablePx_; }

protected:
    void drawSurface(host::DrawContext& dc, const host::Region& dirty) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Layout {
        bool valid = false;
        double scale = 1.0;
        Rect sheet;
        Rect printable;
    };
    // One drawn column or row: its index and its offset from the sheet.
    struct Line {
        int32_t index;
        int32_t offset;
    };
    Layout ComputeLayout(int32_t clientWidth, int32_t clientHeight) const;
    // The columns (or rows) to draw: offsets past the sheet end the list,
    // and of lines that fall on the same pixel only the last is kept, as it
    // is the one that would show.
    std::vector<Line> Lines(int32_t count, double pitchPx, int32_t sheetExtent, int32_t marginPx,
                            int32_t cellPx) const;
    double PointsPerUnit() const;
    bool BeforeStart(int32_t column, int32_t row) const;

    CLabelType labelType_;
    Rect sheet_{0, 0, 210, 297};
    Rect printable_{0, 0, 197, 285};
    Rect sheetPx_;
    Rect printablePx_;
    double scale_ = 1.0;
    int32_t startColumn_ = 0;
    int32_t startRow_ = 0;
    bool showStartCell_ = false;
};
