#pragma once
// The imaging calls the picture code makes: reading a picture file's
// information, loading a file or a file image in memory, encoding JPEG,
// converting to and from packed DIBs, resizing, rotating, the colour table,
// drawing on a bitmap, painting one and the clipboard. Each call answers
// true for success; on failure the bitmap it was given is left as it was
// unless the call says otherwise.
//
// Pictures are read by Qt's image plugins (BMP, GIF, JPEG, PNG, TIFF, TGA,
// ICO, WebP, PBM/PGM/PPM) and by GraphicsMagick for PCX, PICT, MacPaint,
// Photo CD, Sun raster, CALS, WordPerfect graphics and raw fax. Formats no
// maintained library reads are not recognised, so their files fail like any
// unreadable file.
#include "host/draw_context.h"
#include "host/image_formats.h"
#include "host/types.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace host {

// What the file-information call reports.
struct ImageFileInfo {
    int32_t format = imageformat::None;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
};

// A bitmap the imaging calls fill, owned by the caller. It is first
// described (a size and a depth), then given storage or an image.
class ImageBitmap {
public:
    // Describes an empty bitmap; any image held is dropped.
    void describe(int32_t width, int32_t height, int32_t bitsPerPixel);
    // Gives a described bitmap white storage of its size.
    bool allocate();
    // Drops the image; the bitmap may be described and used again.
    void release();

    bool hasImage() const { return !image_.isNull(); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t bitsPerPixel() const { return bitsPerPixel_; }
    // Pictures of 1, 4 and 8 bits carry a colour table.
    bool hasPalette() const { return hasImage() && bitsPerPixel_ <= 8; }
    // Format_Mono or Format_Indexed8 for up to 8 bits, else Format_RGB32.
    const QImage& image() const { return image_; }

    // Takes a picture at a depth (1, 4, 8, 16, 24 or 32); false, and the
    // bitmap left empty, for a null image or another depth.
    bool setImage(QImage image, int32_t bitsPerPixel);

private:
    friend class ImageDrawing;
    QImage image_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bitsPerPixel_ = 0;
};

// ---- files ----

// Fills the information when the file is a picture the calls below read
// or one of the formats the picture code tells apart (Windows metafiles
// and EPS files, which are then not loadable, except the TIFF preview of
// an EPS file that has one).
bool ReadImageFileInfo(const QString& path, ImageFileInfo* info);
// Loads the file recognised by ReadImageFileInfo into the bitmap.
bool LoadImageFile(const QString& path, const ImageFileInfo& info, ImageBitmap* bitmap);
// LoadImageFile for a picture shown at about width x height: readers that
// can scale while decoding (JPEG) decode at that size, keeping the
// proportions; the others load the whole picture.
bool LoadImageFileScaled(const QString& path, const ImageFileInfo& info, int32_t width, int32_t height,
                         ImageBitmap* bitmap);
// Loads a file image held in memory.
bool LoadImageFromMemory(const uint8_t* data, size_t size, ImageBitmap* bitmap);
// The bitmap as a JPEG file image at quality 50 and 24 bits per pixel.
bool EncodeJpeg(const ImageBitmap& bitmap, QByteArray* out);

// ---- bitmaps ----

// Fills the bitmap from a packed DIB (the bytes are copied).
bool BitmapFromPackedDib(ImageBitmap* bitmap, const uint8_t* dib, size_t size);
// The bitmap as a packed DIB in the program's own layout at its depth;
// empty when it holds no image.
std::vector<uint8_t> BitmapToPackedDib(const ImageBitmap& bitmap);
// Copies count entries of the colour table from index first as RGBQUADs
// (blue, green, red, 0); false without a colour table or past its end.
bool GetBitmapPalette(const ImageBitmap& bitmap, int32_t first, int32_t count, uint8_t* rgbQuads);
// Resizes the source into the destination, already described (allocated
// or not) at the target size; indexed pictures keep their pixel values.
bool ResizeBitmap(const ImageBitmap& source, ImageBitmap* destination);
// Turns the picture clockwise by hundredths of a degree; the bitmap grows
// to hold the whole turned picture and the uncovered corners take the fill
// colour (the nearest table colour for indexed pictures). False, the bitmap
// unchanged, when the turned picture would be larger than a DIB may be.
bool RotateBitmap(ImageBitmap* bitmap, int32_t hundredths, ColorRef fill);

// How RotateBitmap turns a picture of a size: the size of the turned
// picture, and where each of its pixels is taken from (the picture's pixel
// under its centre turned back).
class TurnedPicture {
public:
    TurnedPicture(int32_t width, int32_t height, int32_t hundredths);
    // The turned picture as a sampled stretch shows it at `shown` pixels,
    // each the turned pixel under its centre: its size and every point of it
    // are then those of the stretched picture. A device that shows a turned
    // picture smaller than it is made needs no more pixels than it shows.
    TurnedPicture(int32_t width, int32_t height, int32_t hundredths, const QSize& shown);
    // A picture of width x height pixels laid on `shown` pixels by
    // `toPicture`, which takes a point of them to the point of the picture
    // it shows: stretched before it is turned, as a device that shows a
    // turned picture larger than it is made lays it on its outline, so that
    // its edges and lines keep to the outline rather than climb in steps as
    // wide as its stretched pixels.
    TurnedPicture(int32_t width, int32_t height, const QSize& shown, const QTransform& toPicture);
    QSize size() const { return QSize(shownWidth_, shownHeight_); }
    int32_t sourceWidth() const { return width_; }
    int32_t sourceHeight() const { return height_; }
    // Whether it is laid on its outline by a mapping of its own.
    bool laidOnPage() const { return toPicture_.has_value(); }
    // The same, laid on the same outline, for the picture at another size.
    TurnedPicture onPicture(int32_t width, int32_t height) const;
    // The same, each of its pixels blended from the picture's about the
    // point it shows, and from all of the picture that it covers where it
    // shows the picture smaller, as a smooth stretch and turn make it. Its
    // pixels are otherwise each the picture's pixel under its centre.
    TurnedPicture smooth() const;
    bool smoothed() const { return smooth_; }
    // How many points along each of its axes a pixel is blended from.
    QSize samplesPerPixel() const;
    // How far along each of the picture's axes one of its pixels reaches.
    QSizeF pixelSpan() const;
    // The point of the picture that a point of the turned picture shows.
    QPointF sourceOf(double x, double y) const;
    // The pixels of the picture that a part of the turned picture shows,
    // within the picture; empty when it shows none.
    QRect sourceOf(const QRect& part) const;

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t turnedWidth_ = 1;
    int32_t turnedHeight_ = 1;
    int32_t shownWidth_ = 1;
    int32_t shownHeight_ = 1;
    double c_ = 1;
    double s_ = 0;
    std::optional<QTransform> toPicture_;
    bool smooth_ = false;
};

// A part of the turned picture, pixel for pixel as RotateBitmap makes it,
// from a bitmap that holds only the piece of the picture at `pieceOrigin`:
// the bitmap becomes that part. Pixels taken from outside the piece take
// the fill colour, so the piece must hold what `turned.sourceOf(part)` names.
// A smooth turn of a picture in a colour table becomes true colour.
bool RotateBitmapPart(ImageBitmap* bitmap, const QPoint& pieceOrigin, const TurnedPicture& turned,
                      ColorRef fill, const QRect& part);

// A drawing context on the bitmap's picture; the drawing is kept when the
// object ends. The picture becomes 32 bits deep in memory, its stated
// depth is kept.
class ImageDrawing {
public:
    explicit ImageDrawing(ImageBitmap& bitmap);
    ~ImageDrawing();
    ImageDrawing(const ImageDrawing&) = delete;
    ImageDrawing& operator=(const ImageDrawing&) = delete;
    // Null when the bitmap holds no picture.
    DrawContext* context() { return dc_.get(); }

private:
    ImageBitmap& bitmap_;
    std::unique_ptr<DrawContext> dc_;
};

// ---- painting and the clipboard ----

// Paints the picture (or its source rectangle) stretched into the
// destination rectangle, limited to the destination clip, with a blit code.
// Screens and printers here are truecolour, so no palette is selected.
bool PaintBitmap(DrawContext& dc, const ImageBitmap& bitmap, const Rect* source, const Rect& destination,
                 const Rect& destinationClip, uint32_t rop);
bool ClipboardHasBitmap();
bool PasteBitmap(ImageBitmap* bitmap);
bool CopyBitmap(const ImageBitmap& bitmap);

}  // namespace host
