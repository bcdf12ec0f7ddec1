#pragma once
// The drag of the text tool's first press: turns the press point and the
// pointer into text positions and inverts the text between them, painting
// only what changed since the last step. The text tool reads the two
// positions after the release.
#include "editor/tracker.h"
#include "host/region.h"

#include <cstdint>

class CTextSelectTracker : public CTracker {
public:
    CTextSelectTracker(CDrawTool* tool, int16_t kind, bool drawOnlyWhenMoved);

    void Begin(const Point& press) override;
    void Draw(Point& point, const Point& previous, const Point& press, int32_t stepResult,
              bool show) override;
    void End(const Point& point, const Point& previous, const Point& press) override;
    void Snap(int32_t stepType, Point& point, const Point& previous, const Point& press, int32_t stepResult,
              int32_t phase) override;

    bool Selected() const { return selected_ != 0; }
    int32_t PressParagraph() const { return pressParagraph_; }
    uint16_t PressOffset() const { return pressOffset_; }
    int32_t CurrentParagraph() const { return currentParagraph_; }
    uint16_t CurrentOffset() const { return currentOffset_; }
    const host::Region& PaintedRegion() const { return region_; }

private:
    void Paint(const host::Region& region);

    host::Region region_;
    uint8_t selected_ = 0;
    int16_t pressLineHeight_ = 0;
    uint16_t currentOffset_ = 0;
    int32_t currentParagraph_ = -1;
    uint16_t pressOffset_ = 0;
    int32_t pressParagraph_ = -1;
};
