#pragma once
// A picture in a rectangular frame: a raster image, a metafile or an EPS
// file (shown as a grey placeholder with its name, printed by PostScript
// pass-through). The picture fills the frame's inner area ("Scale With
// Box") or sits at an offset and scale of its own, and may carry an angle
// on top of the frame's.
//
// Three levels of data, each parked in the document's swap file once made:
// the source data (a metafile's bits), the display bitmap (the picture at
// its natural pixel size) and the rotated bitmap (scaled and turned by the
// total angle). Drawing rebuilds a missing level from the one above it, or
// from the picture file on disk. A turned picture larger than an off-screen
// bitmap may be is never made whole: the part of it that a drawing shows is
// made then, at no more pixels than the device shows, and kept in memory
// while later drawings show no more of it. With "Picture into document"
// the source data or the display bitmap is written into the document after
// the frame's record.
#include "docmodel/picture_blocks.h"
#include "docmodel/shape_frames.h"
#include "host/imaging.h"
#include "platform/dib_handle.h"
#include "platform/mem_handle.h"

#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

class CSwapFile;

// Results of CPictureFrame::LoadFile.
constexpr int32_t kPictureLoaded = 0;
constexpr int32_t kPictureFileMissing = 1;
constexpr int32_t kPictureUnreadable = 2;

// Which bitmap EnsureBitmap makes current.
constexpr int32_t kBitmapAutomatic = 0;
constexpr int32_t kBitmapDisplay = 1;
constexpr int32_t kBitmapRotated = 2;

// Results of LoadCachedBitmap.
constexpr int32_t kCachedLoaded = 0;
constexpr int32_t kCachedNoDisplay = 1;
constexpr int32_t kCachedNoRotated = 2;
constexpr int32_t kCachedNoMemory = 3;
constexpr int32_t kCachedReadFailed = 4;

// The picture's own runaround contour holds at most this many points.
constexpr int32_t kPictureContourPoints = 23;

// Blit codes of the picture drawing.
constexpr uint32_t kRopSrcCopy = 0x00CC0020;
constexpr uint32_t kRopSrcAnd = 0x008800C6;
constexpr uint32_t kRopGhost = 0x00990066;

// Where and how the picture lands on the page.
struct PicturePlacementRect {
    Rect bounds;
    RotatedQuad quad;
};

class CPictureFrame : public CRectFrame {
public:
    CPictureFrame();
    ~CPictureFrame() override;

    int16_t GetType() const override;
    bool AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity) override;
    void RenderContent(host::DrawContext& dc) override;
    void FillShape(host::DrawContext& dc, bool flag) override;
    std::unique_ptr<CTracker> CreateTracker(CDrawTool* tool, int32_t handle) override;
    bool TrackContentDrag(const Point& press) override;
    void BeginChange(ChangeStep step, RegionState region) override;
    void SwapWithPrevious() override;
    void CopyTo(CFrame* other) const override;
    int32_t Read(FileHandle file, int32_t position) override;
    int32_t Write(FileHandle file, int32_t position) override;
    int32_t ReadFromStore(FileHandle swap, int32_t position) override;
    int32_t WriteToStore(FileHandle swap, int32_t position) override;
    int32_t GetRecordSize() const override;

    virtual bool AddPictureWrapOutline(std::vector<Point>& list, int32_t capacity, bool withMargin,
                                       bool loadIfNeeded);
    // 0 when a bitmap is ready as the current bitmap.
    virtual int32_t EnsureBitmap(int32_t which);
    // The display bitmap from the picture file; 0 or 1.
    virtual int32_t LoadPictureData(bool store);
    virtual int32_t LoadCachedBitmap(int32_t which);

    // The picture from a file (a path record with its two values): one of
    // kPictureLoaded, kPictureFileMissing, kPictureUnreadable.
    int32_t LoadFile(const PathRecord& file, bool embed);
    // 1 when none is given; the frame takes the DIB.
    int32_t SetBitmap(DibHandle dib, bool reset);
    // Enhanced-metafile bits; 1 when none are given; the frame takes them.
    int32_t SetMetafile(MemHandle bits);
    void OffsetPicture(int32_t dx, int32_t dy);
    void ScalePicture(int32_t dxPercent, int32_t dyPercent);
    bool SetScaleWithBox(bool on);
    void FreeBitmaps(bool withSwapBlocks);
    void FreeFileData(bool withSwapBlock);

    // Stretched into the frame, or the scaled picture rectangle; the
    // flag tells whether scaling is needed.
    Rect GetPictureRect(bool toScreen, bool* scaled) const;
    PicturePlacementRect GetPlacement(bool toScreen) const;
    int16_t TotalAngle() const { return int16_t(placement.angle + int32_t(attr.geometry.angle)); }
    bool RotatedIsStale() const;
    // Whether the turned picture is made only in part, where it is drawn:
    // when it is too large to keep whole, or when the page is drawn larger
    // than it is made (TurnedLarger).
    bool TurnedInParts() const;

    DibHandle DisplayBitmap() const { return display_; }
    DibHandle RotatedBitmapHandle() const { return rotated_; }
    DibHandle CurrentBitmap() const { return current_; }
    DibHandle Mask() const { return mask_; }
    MemHandle SourceData() const { return source_; }
    uint32_t RasterOp() const { return rop_; }
    bool ScaleChanged() const { return scaleChanged_; }
    bool MaskStale() const { return maskStale_; }
    const std::vector<Point>& Contour() const { return contour_; }

    PicturePlacement placement;
    PictureState state;

protected:
    // The swap file of the frame's document, or none.
    CSwapFile* Swap() const;
    bool PrintingPassThrough() const { return Printing() && printMode_ == 3; }
    void DrawPicture(host::DrawContext& dc);

private:
    // The picture rectangle turned with the frame about its first corner,
    // moved to the origin, then turned by the picture's own angle about its
    // middle.
    RotatedQuad TurnedPictureQuad(const Rect& picture, const Point& origin) const;
    // The rotated placement the frame's geometry gives now, in the fields
    // of the state that hold it.
    PictureState RotatedPlacement() const;
    void ComputeRotatedPlacement();
    // Whether the frame's geometry gives another rotated placement than
    // the one the rotated bitmap was made for.
    bool RotatedPlacementMoved() const;
    // The clockwise turn of the bitmaps, in whole degrees.
    int32_t BitmapTurn() const;
    int32_t MakeRotatedBitmap();
    void RebuildRotated(bool store);
    void FreeRotated();
    // The display bitmap in memory, from the swap file or the picture file.
    bool EnsureDisplay();
    // Whether the page is drawn at a zoom that shows the turned picture
    // larger than it is made at its size in the document: one made at that
    // size and stretched up would show its edges and lines in steps as wide
    // as its stretched pixels.
    bool TurnedLarger() const;
    // The turned picture at its size in the document, laid on the quad the
    // rotated placement gives it, as the rotated bitmap is made.
    host::TurnedPicture TurnedInDocument() const;
    // The turned picture as a destination of the size shows it: at its
    // size in the document, or at the destination's where that is smaller.
    host::TurnedPicture TurnedAt(const Rect& destination) const;
    // The turned picture laid on the quad, a pixel of it for each of the
    // bounds' (on the page, or in the document for the rotated bitmap);
    // none when the quad has no area.
    std::optional<host::TurnedPicture> LaidOnOutline(const Rect& bounds, const RotatedQuad& quad) const;
    // The turned picture as the page shows it in its place: laid on its
    // outline, or else at its size in the document or smaller.
    host::TurnedPicture TurnedShown(const PicturePlacementRect& place) const;
    // The part of the turned picture made into the DIB; 0, or 1 when it
    // cannot be made.
    int32_t MakeTurnedPart(const host::TurnedPicture& turned, const QRect& part, DibHandle dib);
    // The rotated bitmap holds what the context shows of the turned picture
    // stretched into the destination, made when it did not. False when none
    // of it shows or it cannot be made.
    bool EnsureSeenPart(host::DrawContext& dc, const Rect& destination, const host::TurnedPicture& turned);
    // The current bitmap drawn, through a mask made for it when the picture
    // lets the page through.
    void DrawCurrentBitmap(host::DrawContext& dc);
    void IdentifyFile(const PathRecord& file);
    int32_t LoadSourceData(MemHandle* out) const;
    DibHandle NewEpsPlaceholder(const Rect& box) const;
    // Clips to the picture inside the border; returns the clip in force.
    std::optional<host::Region> ClipToPicture(host::DrawContext& dc, const RotatedQuad& quad,
                                              bool useContour);
    int32_t PrintEps(host::DrawContext& dc);
    void DrawBitmap(host::DrawContext& dc, const Rect& destination);
    // The printed bitmap of a turned metafile: the part of it that shows,
    // made into the DIB. 0, or 1 when none of it shows or it cannot be made.
    int32_t MakeTurnedPrintBitmap(host::DrawContext& dc, const Rect& destination, DibHandle dib);
    int32_t ReadEmbedded(FileHandle file);
    int32_t WriteEmbedded(FileHandle file, int32_t statePosition);
    void ClearMemory();
    void ReturnSwapBlock(int32_t* position, int32_t length);

    std::vector<Point> contour_;
    DibHandle display_ = nullptr;
    DibHandle rotated_ = nullptr;
    DibHandle mask_ = nullptr;
    // Which part of the turned picture the rotated bitmap holds, and the
    // size of the whole as it was shown; empty when it holds all of it.
    QRect rotatedPart_;
    QSize rotatedWhole_;
    // Which part of the printed bitmap of a turned metafile is made, and the
    // size of the whole; empty unless one is being printed.
    QRect printPart_;
    QSize printSize_;
    DibHandle current_ = nullptr;
    MemHandle source_ = nullptr;
    uint32_t rop_ = kRopSrcCopy;
    bool scaleChanged_ = false;
    bool maskStale_ = true;
    Point previousOffset_;
    float previousScaleX_ = 100;
    float previousScaleY_ = 100;
};
