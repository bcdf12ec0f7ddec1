#pragma once
// The text box: a rectangle in which the document's text engine lays out
// and draws a story. The frame owns no text, only its geometry, the story
// id and the line table that layout fills. A rotated box is drawn from an
// off-screen bitmap of its upright text turned by the frame's angle; while
// the text tool edits a box, it is laid out and drawn upright.
//
// The barcode family derives from it to reuse its text drawing.
#include "docmodel/shape_frames.h"
#include "platform/dib_handle.h"
#include "text/text_line.h"

#include <QRect>
#include <QSize>
#include <cstdint>

class CTextFrame : public CRectFrame, public CTextLineTable {
public:
    CTextFrame();
    ~CTextFrame() override;

    int16_t GetType() const override;
    void DrawFill(host::DrawContext& dc) override;
    void RenderContent(host::DrawContext& dc) override;
    bool IsRotatable() const override;
    std::unique_ptr<CTracker> CreateTracker(CDrawTool* tool, int32_t handle) override;
    void SetBorderWidth(int16_t width) override;
    void SetPrintOffset(uint8_t printKind, uint8_t mode, int32_t dx, int32_t dy) override;
    void MarkContentChanged(bool flag) override;
    void EndTrack(bool keepRegion) override;
    void CopyTo(CFrame* other) const override;
    int32_t Read(FileHandle file, int32_t position) override;
    int32_t WriteShifted(FileHandle file, const Point& delta) override;
    int32_t ReadShifted(FileHandle file, const Point& delta) override;
    void SetOrigin(const Point& delta, bool forward, bool remember) override;

    // The story's lines, upright.
    virtual void DrawText(host::DrawContext& dc);
    // What the rotated bitmap shows; the barcode family draws its symbol.
    virtual void RenderText(host::DrawContext& dc);
    virtual bool IsTransparentFill() const;
    // The area text is laid out in, document points.
    virtual void GetTextRect(Rect* out) const;
    virtual void RestoreRotation();
    virtual void SuspendRotation();

    // The runaround outline, into the document's text engine for layout.
    void LoadWrapOutline();

    // Moves every line rectangle; flag 0x8000 negates the delta.
    void OffsetLines(const Point& delta, uint16_t flags);
    void DrawRotated(host::DrawContext& dc);
    void DrawRotatedForPrint(host::DrawContext& dc);
    // 0, or 1 when no bitmap could be made or turned.
    int32_t BuildRotatedBitmap(host::DrawContext& dc);
    void BuildGhostBitmap(host::DrawContext& dc);
    enum class BlitForm { Opaque, Transparent, Ghost };
    void BlitRotatedBitmap(host::DrawContext& dc, BlitForm form);

    DibHandle RotatedBitmap() const { return rotatedBitmap_; }
    int16_t CachedAngle() const { return cachedAngle_; }
    float SavedAngle() const { return savedAngle_; }
    bool HighlightEnabled() const { return highlightEnabled_ != 0; }
    void SetHighlightEnabled(bool flag) { highlightEnabled_ = flag ? 1 : 0; }
    bool RefreshPending() const { return refreshPending_ != 0; }
    void SetRefreshPending(bool flag) { refreshPending_ = flag ? 1 : 0; }

protected:
    // Whether the text tool is current and edits this frame.
    bool EditedByTextTool() const;
    // Whether drawing paints the text tool's stored selection in this box.
    bool ShowsTextToolSelection();
    void FreeRotatedBitmap();
    // Whether the bitmap holds all of itself that shows within the clip.
    bool HoldsSeenPart(host::DrawContext& dc) const;

private:
    // The bitmap of the upright content on the colour, at the zoom given
    // (the document's own when 0), turned by the frame's angle.
    int32_t RenderRotated(host::DrawContext& dc, ColorRef background, bool guardWhite, int32_t zoomNumerator,
                          int32_t zoomDenominator);
    // The contour's point count checked against its block, repaired with
    // the alert when they disagree.
    void CheckContourCount();
    // A contour read from a file whose count does not fit its block is
    // dropped; layout builds it again.
    void DropDamagedContour();

    // The part of the turned bitmap that showed when it was made, and the
    // size of the whole turned bitmap.
    DibHandle rotatedBitmap_ = nullptr;
    QRect rotatedPart_;
    QSize rotatedSize_;
    int16_t cachedAngle_ = 0;
    float savedAngle_ = 0;
    int16_t savedRunaroundMode_ = 0;
    uint8_t highlightEnabled_ = 1;
    uint8_t refreshPending_ = 0;
};
