/*
 * Reads, converts, turns, resizes and paints pictures kept as a QImage together with a reported
 * bit depth. A file is first recognised from its leading bytes and suffix, giving an
 * ImageFileInfo; the loaders then use that record to choose between Qt's readers, the legacy
 * readers and the TIFF preview inside an EPS. Decoded pictures pass through TakeDecoded into
 * ImageBitmap::setImage, which brings the pixel format into line with the depth. Pictures of up to
 * 8 bits stay in table form where possible, so resizing and plain turning move indices instead of
 * blending colours. Turning works backwards: TurnedPicture maps each new pixel to a point of the
 * picture, and the rotate functions fetch the colour there.
 */
#include "host/imaging.h"

#include "host/image_blit.h"
#include "host/image_formats.h"
#include "host/legacy_images.h"
#include "host/packed_dib.h"
#include "host/regular_file.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <cmath>
#include <vector>

namespace host {

namespace {

// Files larger than this are not read into memory whole.
constexpr qint64 kMaxPictureFileBytes = qint64(256) << 20;
// A smooth turn blends at most this many points along each axis of a
// pixel: a picture shown smaller than that is blended from a sparser set.
constexpr int kMostSamplesAlong = 32;

// A file shorter than count gives the bytes it has, and one that cannot be opened gives an empty
// array, so callers must check the length before indexing.
QByteArray ReadHead(const QString& path, qint64 count) {
    QFile file;
    if (!OpenRegularFile(file, path))
        return {};
    return file.read(count);
}

// A file over 256 MiB (268435456 bytes) yields the same empty array as one that cannot be opened;
// callers notice either through the decoder's failure.
QByteArray ReadWhole(const QString& path) {
    QFile file;
    if (!OpenRegularFile(file, path) || file.size() > kMaxPictureFileBytes)
        return {};
    return file.readAll();
}

// An opaque picture: transparency is laid on white.
QImage Opaque(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    // The painter must let go of the picture before it is returned, because the return may move
    // the picture while the painter still exists.
    painter.end();
    return flat;
}

// The depth a decoded picture is reported at.
int32_t DepthOf(const QImage& image, int32_t statedDepth) {
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    // Qt hands over 4-bit pictures as one byte per pixel, so the stated depth is needed to tell
    // them apart. Stated 4 with 16 colours gives 4; with 17 colours, or with nothing stated, the
    // answer is 8.
    case QImage::Format_Indexed8: return statedDepth == 4 && image.colorCount() <= 16 ? 4 : 8;
    case QImage::Format_Grayscale8: return 8;
    default: return 24;
    }
}

// A null picture is refused before the bitmap is touched, so a failed decode leaves the earlier
// picture in place.
bool TakeDecoded(QImage image, int32_t statedDepth, ImageBitmap* bitmap) {
    if (image.isNull())
        return false;
    // Greys are given a colour table so that they stay 8-bit pictures. Without this a 16-bit grey
    // would fall to DepthOf's default and be stored as 24 bits.
    if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16)
        image = image.convertToFormat(QImage::Format_Indexed8);
    const int32_t depth = DepthOf(image, statedDepth);
    return bitmap->setImage(depth > 8 ? Opaque(image) : image, depth);
}

QImage DecodeWithQt(QIODevice* device, const QByteArray& formatName) {
    QImageReader reader(device, formatName);
    // The format was already settled by DetectImageFormat; with this off, Qt uses the named reader
    // and does not probe the contents for another one.
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

// The TIFF preview of an EPS file with the binary header.
QByteArray EpsTiffPreview(const QByteArray& file) {
    const uint32_t offset = HeadLe32(file, 20);
    const uint32_t length = HeadLe32(file, 24);
    // The binary header takes 30 bytes, so a preview cannot begin before that. The sum is made in
    // 64 bits: an offset of 0xFFFFFFFF plus a length of 2 would wrap to 1 in 32 bits and pass the
    // test.
    if (offset < 30 || length == 0 || uint64_t(offset) + length > uint64_t(file.size()))
        return {};
    return file.mid(qsizetype(offset), qsizetype(length));
}

// Each format takes one of three routes, and an unknown one fails with the bitmap unchanged. An
// EPS calls this again with its preview as TIFF; an empty preview then fails in the TIFF reader.
bool DecodeBytes(const QByteArray& data, int32_t format, int32_t statedDepth, ImageBitmap* bitmap) {
    if (format == imageformat::EpsWithTiff)
        return DecodeBytes(EpsTiffPreview(data), imageformat::Tiff, 0, bitmap);
    if (IsLegacyImageFormat(format))
        return TakeDecoded(ReadLegacyImage(data, format), statedDepth, bitmap);
    if (!IsQtImageFormat(format))
        return false;
    // QBuffer wants an array it may modify, while data is const; the copy shares its bytes, so
    // this costs little.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return TakeDecoded(DecodeWithQt(&buffer, QtFormatName(format)), statedDepth, bitmap);
}

// Works from the pixel format a reader announces, before anything is decoded. It has no answer of
// 4, since Qt has no such format.
int32_t QtDepth(QImage::Format format) {
    switch (format) {
    case QImage::Format_Invalid: return 0;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8: return 8;
    default: return 24;
    }
}

// Compares squared distances in red, green and blue; the largest possible is 3 * 255 * 255 =
// 195075, well within an int. On a tie the lower index wins, and an empty table gives 0.
uint8_t NearestIndex(const QList<QRgb>& table, ColorRef colour) {
    int best = 0;
    int bestDistance = INT32_MAX;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const int dr = qRed(table[i]) - ColorRed(colour);
        const int dg = qGreen(table[i]) - ColorGreen(colour);
        const int db = qBlue(table[i]) - ColorBlue(colour);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return uint8_t(best);
}

// Indexed pictures are worked on as one byte per pixel.
QImage AsIndexBytes(const QImage& image) {
    return image.format() == QImage::Format_Mono ? image.convertToFormat(QImage::Format_Indexed8) : image;
}

QImage BackToDepth(QImage image, int32_t depth) {
    // Only a byte-per-pixel picture bound for 1 bit is repacked; any other picture is returned as
    // it came.
    if (depth == 1 && image.format() == QImage::Format_Indexed8) {
        // Two table entries: the indices survive the packing unchanged.
        QImage mono(image.size(), QImage::Format_Mono);
        mono.setColorTable(image.colorTable().mid(0, 2));
        for (int y = 0; y < image.height(); ++y) {
            const uchar* from = image.constScanLine(y);
            uchar* to = mono.scanLine(y);
            // A new QImage holds undefined bytes, and the loop below only sets bits, so each row,
            // padding included, must start at zero.
            std::fill(to, to + mono.bytesPerLine(), 0);
            // The leftmost pixel is the highest bit of its byte. Pixel 10 goes to byte 10 >> 3 = 1
            // with mask 0x80 >> 2 = 0x20.
            for (int x = 0; x < image.width(); ++x)
                if (from[x] & 1)
                    to[x >> 3] |= uchar(0x80 >> (x & 7));
        }
        return mono;
    }
    return image;
}

}  // namespace

// ---- ImageBitmap ----

void ImageBitmap::describe(int32_t width, int32_t height, int32_t bitsPerPixel) {
    image_ = QImage();
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
}

// Makes a white picture of the described size. On a bad size, an unsupported depth or a lack of
// memory it returns false and keeps whatever picture was there.
bool ImageBitmap::allocate() {
    if (width_ <= 0 || height_ <= 0 || width_ > kDibMaxSide || height_ > kDibMaxSide)
        return false;
    QImage image;
    if (bitsPerPixel_ == 1) {
        image = QImage(width_, height_, QImage::Format_Mono);
        image.setColorTable({0xFF000000, 0xFFFFFFFF});
        image.fill(1);
    } else if (bitsPerPixel_ == 4 || bitsPerPixel_ == 8) {
        image = QImage(width_, height_, QImage::Format_Indexed8);
        // All entries start black except the last, which is white, and the pixels are filled with
        // that last index: 15 for 4 bits, 255 for 8. The table's length is also how a 4-bit
        // picture is kept to 16 colours.
        QList<QRgb> table(bitsPerPixel_ == 4 ? 16 : 256, 0xFF000000);
        table.back() = 0xFFFFFFFF;
        image.setColorTable(table);
        image.fill(uint(table.size() - 1));
    } else if (bitsPerPixel_ == 16 || bitsPerPixel_ == 24 || bitsPerPixel_ == 32) {
        image = QImage(width_, height_, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    if (image.isNull())
        return false;
    image_ = std::move(image);
    return true;
}

// The size and depth stay, so allocate() can make the picture again without a new describe().
void ImageBitmap::release() { image_ = QImage(); }

// Takes over a picture and converts it to the format its depth calls for: Mono for 1, Indexed8 for
// 4 and 8, opaque RGB32 above that. The stated depth is kept as given, so a 16-bit picture still
// reports 16 although its pixels are RGB32.
bool ImageBitmap::setImage(QImage image, int32_t bitsPerPixel) {
    const bool known = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
                       bitsPerPixel == 24 || bitsPerPixel == 32;
    // The old picture and size go first, so a failure from here on leaves the bitmap empty, not
    // with its earlier contents.
    image_ = QImage();
    width_ = height_ = 0;
    if (image.isNull() || !known)
        return false;
    // An indexed picture has its indices packed directly, which keeps its two table colours; other
    // formats leave the reduction to Qt.
    if (bitsPerPixel == 1 && image.format() != QImage::Format_Mono)
        image = image.format() == QImage::Format_Indexed8 ? BackToDepth(image, 1)
                                                          : image.convertToFormat(QImage::Format_Mono);
    else if (bitsPerPixel > 1 && bitsPerPixel <= 8 && image.format() != QImage::Format_Indexed8)
        image = image.convertToFormat(QImage::Format_Indexed8);
    else if (bitsPerPixel > 8)
        image = Opaque(image);
    if (image.isNull())
        return false;
    image_ = std::move(image);
    width_ = image_.width();
    height_ = image_.height();
    bitsPerPixel_ = bitsPerPixel;
    return true;
}

// ---- files ----

bool ReadImageFileInfo(const QString& path, ImageFileInfo* info) {
    const QByteArray head = ReadHead(path, kImageSignatureBytes);
    const int32_t format = DetectImageFormat(head, QFileInfo(path).suffix());
    if (format == imageformat::None)
        return false;
    ImageFileInfo result;
    result.format = format;
    if (IsQtImageFormat(format) && format != imageformat::EpsWithTiff) {
        QFile file;
        if (!OpenRegularFile(file, path))
            return false;
        QImageReader reader(&file, QtFormatName(format));
        reader.setDecideFormatFromContent(false);
        const QSize size = reader.size();
        if (!reader.canRead() || !size.isValid() || size.isEmpty())
            return false;
        result.width = size.width();
        result.height = size.height();
        result.bitsPerPixel = QtDepth(reader.imageFormat());
        // QtDepth would report a 4-bit BMP as 8, so the count stored in the header is taken
        // instead, low byte first: bytes 4 and 0 give 4. DepthOf later relies on it.
        if (format == imageformat::Bmp && head.size() >= 30)
            result.bitsPerPixel = uint8_t(head[28]) | uint8_t(head[29]) << 8;
    } else if (IsLegacyImageFormat(format)) {
        // Legacy formats are measured from the whole file, so the size limit in ReadWhole applies
        // already at this stage.
        if (!PingLegacyImage(ReadWhole(path), format, &result.width, &result.height, &result.bitsPerPixel))
            return false;
    }
    *info = result;
    return true;
}

// Expects the info that ReadImageFileInfo gave for the same path: its format picks the reader and
// its depth is the stated depth for DepthOf.
bool LoadImageFile(const QString& path, const ImageFileInfo& info, ImageBitmap* bitmap) {
    if (IsQtImageFormat(info.format) && info.format != imageformat::EpsWithTiff) {
        QFile file;
        if (!OpenRegularFile(file, path))
            return false;
        return TakeDecoded(DecodeWithQt(&file, QtFormatName(info.format)), info.bitsPerPixel, bitmap);
    }
    if (IsLegacyImageFormat(info.format) || info.format == imageformat::EpsWithTiff)
        return DecodeBytes(ReadWhole(path), info.format, info.bitsPerPixel, bitmap);
    return false;
}

// Treats width and height as a box to fit into, not as an exact size. Formats Qt does not read
// directly, and unusable sizes, fall back to a full load, so callers must take the final size from
// the bitmap.
bool LoadImageFileScaled(const QString& path, const ImageFileInfo& info, int32_t width, int32_t height,
                         ImageBitmap* bitmap) {
    if (!IsQtImageFormat(info.format) || info.format == imageformat::EpsWithTiff || width < 1 || height < 1 ||
        info.width < 1 || info.height < 1)
        return LoadImageFile(path, info, bitmap);
    QFile file;
    if (!OpenRegularFile(file, path))
        return false;
    QImageReader reader(&file, QtFormatName(info.format));
    reader.setDecideFormatFromContent(false);
    // Scaling while decoding is asked for only when the reader supports it and the picture exceeds
    // the box, so small pictures are not enlarged.
    if (reader.supportsOption(QImageIOHandler::ScaledSize) && (info.width > width || info.height > height)) {
        // A 4000 x 3000 picture in a 1000 x 1000 box becomes 1000 x 750. A 10000 x 10 one in 100 x
        // 100 would come out 100 x 0, which is why each side is then raised to at least 1.
        const QSize scaled = QSize(info.width, info.height).scaled(width, height, Qt::KeepAspectRatio);
        reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    return TakeDecoded(reader.read(), info.bitsPerPixel, bitmap);
}

// With no file name there is no suffix to help, so the leading bytes alone decide the format. No
// depth is stated either, so 4-bit pictures arrive as 8-bit ones.
bool LoadImageFromMemory(const uint8_t* data, size_t size, ImageBitmap* bitmap) {
    if (!data || size == 0 || size > size_t(kMaxPictureFileBytes))
        return false;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const int32_t format = DetectImageFormat(bytes.left(kImageSignatureBytes), QString());
    return DecodeBytes(bytes, format, 0, bitmap);
}

bool EncodeJpeg(const ImageBitmap& bitmap, QByteArray* out) {
    if (!bitmap.hasImage())
        return false;
    // Three components even for grey pictures: stored pictures are 24 bits.
    const QImage rgb = bitmap.image().convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(50);
    if (!writer.write(rgb))
        return false;
    *out = std::move(bytes);
    return true;
}

// ---- bitmaps ----

bool BitmapFromPackedDib(ImageBitmap* bitmap, const uint8_t* dib, size_t size) {
    auto layout = ParsePackedDib(dib, size);
    if (!layout)
        return false;
    QImage image = PackedDibToImage(dib, size);
    if (image.isNull())
        return false;
    // The depth comes from the DIB's own header, since the decoded QImage alone could not tell 16,
    // 24 and 32 bits apart.
    return bitmap->setImage(std::move(image), layout->bitsPerPixel);
}

std::vector<uint8_t> BitmapToPackedDib(const ImageBitmap& bitmap) {
    if (!bitmap.hasImage())
        return {};
    return ImageToPackedDib(bitmap.image(), bitmap.bitsPerPixel());
}

// Writes four bytes per entry in DIB order, blue first and a zero last, so rgbQuads must have room
// for 4 * count bytes.
bool GetBitmapPalette(const ImageBitmap& bitmap, int32_t first, int32_t count, uint8_t* rgbQuads) {
    if (!bitmap.hasPalette() || first < 0 || count < 0 || !rgbQuads)
        return false;
    const QList<QRgb> table = bitmap.image().colorTable();
    // A range reaching past the table is refused whole, with nothing written: with 16 entries,
    // first 10 and count 7 make 17 and fail.
    if (qsizetype(first) + count > table.size())
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const QRgb c = table[first + i];
        rgbQuads[4 * i] = uint8_t(qBlue(c));
        rgbQuads[4 * i + 1] = uint8_t(qGreen(c));
        rgbQuads[4 * i + 2] = uint8_t(qRed(c));
        rgbQuads[4 * i + 3] = 0;
    }
    return true;
}

// The destination supplies the size and receives the source's depth; its own depth is not used.
bool ResizeBitmap(const ImageBitmap& source, ImageBitmap* destination) {
    const int w = destination->width();
    const int h = destination->height();
    // Its picture is replaced, so it need not have one yet; but it is never
    // made larger than a DIB may be.
    if (!source.hasImage() || w <= 0 || h <= 0 || w > kDibMaxSide || h > kDibMaxSide ||
        uint64_t(DibStride(w, source.bitsPerPixel())) * uint64_t(h) > kDibMaxPixelBytes)
        return false;
    QImage result;
    // Indices are not colours and cannot be averaged, so table pictures repeat or skip pixels.
    if (source.bitsPerPixel() <= 8) {
        const QImage from = AsIndexBytes(source.image());
        result = QImage(w, h, QImage::Format_Indexed8);
        result.setColorTable(from.colorTable());
        for (int y = 0; y < h; ++y) {
            // Scales the row number down in 64 bits, so the product cannot overflow. From 100 rows
            // to 40, row 1 shows row 2 and row 39 shows row 97, so the result stays below the
            // height.
            const uchar* line = from.constScanLine(int(int64_t(y) * from.height() / h));
            uchar* out = result.scanLine(y);
            for (int x = 0; x < w; ++x)
                out[x] = line[int64_t(x) * from.width() / w];
        }
        result = BackToDepth(result, source.bitsPerPixel());
    } else {
        result = source.image().scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return destination->setImage(std::move(result), source.bitsPerPixel());
}

// The angle is in hundredths of a degree and is brought into 0 to 35999 first, so -9000 becomes
// 27000.
TurnedPicture::TurnedPicture(int32_t width, int32_t height, int32_t hundredths)
    : width_(std::max(0, width)), height_(std::max(0, height)) {
    hundredths %= 36000;
    if (hundredths < 0)
        hundredths += 36000;
    const double a = hundredths * 3.14159265358979323846 / 18000.0;
    c_ = std::cos(a);
    s_ = std::sin(a);
    // Cosine and sine of a quarter turn come out a hair off 0 and 1; rounding them makes such
    // turns map pixel to pixel exactly.
    if (hundredths % 9000 == 0) {
        c_ = std::round(c_);
        s_ = std::round(s_);
    }
    // The box around the turned picture, rounded up: 100 x 50 at 45 degrees needs 70.71 + 35.36 =
    // 106.07, so 107 each way. The small subtraction keeps a rounding error such as 100.0000000001
    // from adding an empty column.
    turnedWidth_ = std::max(1, int(std::ceil(std::abs(width_ * c_) + std::abs(height_ * s_) - 1e-6)));
    turnedHeight_ = std::max(1, int(std::ceil(std::abs(width_ * s_) + std::abs(height_ * c_) - 1e-6)));
    shownWidth_ = turnedWidth_;
    shownHeight_ = turnedHeight_;
}

// The turned box is stretched to the shown size, which sourceOf undoes before turning back.
TurnedPicture::TurnedPicture(int32_t width, int32_t height, int32_t hundredths, const QSize& shown)
    : TurnedPicture(width, height, hundredths) {
    shownWidth_ = std::max(1, shown.width());
    shownHeight_ = std::max(1, shown.height());
}

// Here the mapping from shown points to picture points is given outright, and sourceOf uses it in
// place of the angle.
TurnedPicture::TurnedPicture(int32_t width, int32_t height, const QSize& shown, const QTransform& toPicture)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      shownWidth_(std::max(1, shown.width())),
      shownHeight_(std::max(1, shown.height())),
      toPicture_(toPicture) {}

// Keeps the placement but swaps the picture for one of another resolution. Qt applies the left
// matrix first, so points go to the old picture and are then scaled: going from 400 to 100 wide, x
// = 200 becomes 50.
TurnedPicture TurnedPicture::onPicture(int32_t width, int32_t height) const {
    TurnedPicture other = *this;
    other.width_ = std::max(0, width);
    other.height_ = std::max(0, height);
    if (toPicture_ && width_ > 0 && height_ > 0)
        other.toPicture_ = *toPicture_ * QTransform::fromScale(double(other.width_) / width_,
                                                               double(other.height_) / height_);
    return other;
}

TurnedPicture TurnedPicture::smooth() const {
    TurnedPicture other = *this;
    other.smooth_ = true;
    return other;
}

QSize TurnedPicture::samplesPerPixel() const {
    // Only a picture laid on its outline is ever shown smaller than it is;
    // a pixel then stands for that many of it along each of its axes.
    if (!smooth_ || !toPicture_)
        return QSize(1, 1);
    // One step across the page moves (m11, m12) in the picture and one step down moves (m21, m22).
    // A step of length 3.2 gets 4 samples; the small subtraction keeps an exact 3 from becoming 4.
    const auto along = [](double dx, double dy) {
        return int(std::clamp(std::ceil(std::hypot(dx, dy) - 1e-6), 1.0, double(kMostSamplesAlong)));
    };
    return QSize(along(toPicture_->m11(), toPicture_->m12()), along(toPicture_->m21(), toPicture_->m22()));
}

// Measures how far a pixel reaches along the picture's own axes, so it pairs m11 with m21, the two
// contributions to the picture's x, where samplesPerPixel pairs by page axis.
QSizeF TurnedPicture::pixelSpan() const {
    if (toPicture_)
        return QSizeF(std::hypot(toPicture_->m11(), toPicture_->m21()),
                      std::hypot(toPicture_->m12(), toPicture_->m22()));
    return QSizeF(double(turnedWidth_) / shownWidth_, double(turnedHeight_) / shownHeight_);
}

QPointF TurnedPicture::sourceOf(double x, double y) const {
    if (toPicture_)
        return toPicture_->map(QPointF(x, y));
    // The turned pixel under a stretched point, worked out as the sampled
    // stretch works it out, so that its pixels are the ones it shows.
    if (shownWidth_ != turnedWidth_)
        x = std::floor(x / shownWidth_ * turnedWidth_) + 0.5;
    if (shownHeight_ != turnedHeight_)
        y = std::floor(y / shownHeight_ * turnedHeight_) + 0.5;
    const double dx = x - turnedWidth_ / 2.0;
    const double dy = y - turnedHeight_ / 2.0;
    // Turns the point back about the centres of the two boxes. For 100 x 50 at 9000 the turned box
    // is 50 x 100, and its top right pixel (49.5, 0.5) maps to (0.5, 0.5), the picture's top left.
    return QPointF(c_ * dx + s_ * dy + width_ / 2.0, -s_ * dx + c_ * dy + height_ / 2.0);
}

// Tells which piece of the picture is needed to draw a part of the shown result, cut to the
// picture's bounds; a part wholly outside gives an empty rectangle.
QRect TurnedPicture::sourceOf(const QRect& part) const {
    const QRect inside = part.intersected(QRect(0, 0, shownWidth_, shownHeight_));
    if (inside.isEmpty())
        return {};
    // The centres of the part's corner pixels bound those of all of its
    // pixels; a pixel more on every side covers the rounding.
    const double x0 = inside.left() + 0.5, x1 = inside.right() + 0.5;
    const double y0 = inside.top() + 0.5, y1 = inside.bottom() + 0.5;
    const QPointF corners[] = {sourceOf(x0, y0), sourceOf(x1, y0), sourceOf(x1, y1), sourceOf(x0, y1)};
    double left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
    for (const QPointF& p : corners) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // A smooth pixel blends the picture's about its centre, up to half of
    // what it covers away.
    int reach = 1;
    // At four picture pixels per shown pixel both ways, without a turn, this adds (4 + 4) / 2 = 4,
    // for a reach of 5.
    if (smooth_ && toPicture_)
        reach += int(std::ceil((std::hypot(toPicture_->m11(), toPicture_->m12()) +
                                std::hypot(toPicture_->m21(), toPicture_->m22())) /
                               2));
    const QRect source(QPoint(int(std::floor(left)) - reach, int(std::floor(top)) - reach),
                       QPoint(int(std::floor(right)) + reach, int(std::floor(bottom)) + reach));
    return source.intersected(QRect(0, 0, width_, height_));
}

namespace {

// The colour of a picture at a point, blended from its four pixels
// nearest the point; pixels past the edges of `held` repeat its edge.
class BlendedPixels {
public:
    // Keeps a reference, so the image must outlive this object. It must be RGB32, as rows are read
    // as QRgb, and held must be non-empty and lie within it.
    BlendedPixels(const QImage& image, const QRect& held) : image_(image), held_(held) {}

    // Adds the colour at (x, y), in the image's pixels, to the sums.
    void add(double x, double y, uint64_t sums[3]) const {
        // Pixel centres lie at halves, hence the shift. At x = 10.75, u is 10.25, so pixel 10
        // weighs 192 and pixel 11 weighs 64 out of 256.
        const double u = x - 0.5, v = y - 0.5;
        const double fu = std::floor(u), fv = std::floor(v);
        const auto wx = uint32_t((u - fu) * 256), wy = uint32_t((v - fv) * 256);
        const int x0 = std::clamp(int(fu), held_.left(), held_.right());
        const int x1 = std::clamp(int(fu) + 1, held_.left(), held_.right());
        const int y0 = std::clamp(int(fv), held_.top(), held_.bottom());
        const int y1 = std::clamp(int(fv) + 1, held_.top(), held_.bottom());
        const auto* top = reinterpret_cast<const QRgb*>(image_.constScanLine(y0));
        const auto* bottom = reinterpret_cast<const QRgb*>(image_.constScanLine(y1));
        const QRgb a = top[x0], b = top[x1], c = bottom[x0], d = bottom[x1];
        const auto mix = [&](int shift) {
            const uint64_t upper = ((a >> shift) & 0xFF) * (256 - wx) + ((b >> shift) & 0xFF) * wx;
            const uint64_t lower = ((c >> shift) & 0xFF) * (256 - wx) + ((d >> shift) & 0xFF) * wx;
            // The weights across and down multiply to 256 * 256, so each call adds a colour scaled
            // by 65536; TurnSmoothly divides that out.
            return upper * (256 - wy) + lower * wy;
        };
        sums[0] += mix(16);
        sums[1] += mix(8);
        sums[2] += mix(0);
    }

private:
    const QImage& image_;
    QRect held_;
};

bool TurnSmoothly(ImageBitmap* bitmap, const QPoint& pieceOrigin, const TurnedPicture& turned, ColorRef fill,
                  const QRect& part) {
    // Blending makes colours that are in no table, so a picture of up to 8 bits comes out as 24.
    const int32_t depth = bitmap->bitsPerPixel() <= 8 ? 24 : bitmap->bitsPerPixel();
    const QImage from = bitmap->image().convertToFormat(QImage::Format_RGB32);
    QImage result(part.width(), part.height(), QImage::Format_RGB32);
    if (result.isNull() || from.isNull())
        return false;
    const QRgb fillValue = qRgb(ColorRed(fill), ColorGreen(fill), ColorBlue(fill));
    const QRect picture(0, 0, turned.sourceWidth(), turned.sourceHeight());
    // The part of the piece that lies in the picture, in the piece's own coordinates. The early
    // return when it is empty also guarantees a picture of at least one pixel, which the clamps in
    // the loop need.
    const QRect held = QRect(pieceOrigin, from.size()).intersected(picture).translated(-pieceOrigin);
    if (held.isEmpty()) {
        result.fill(fillValue);
        return bitmap->setImage(std::move(result), depth);
    }
    const BlendedPixels pixels(from, held);
    // A pixel blended from more than one point is laid on its outline by a
    // mapping that moves each point alike: their offsets from its centre
    // are worked out once.
    const QSize samples = turned.samplesPerPixel();
    const int count = samples.width() * samples.height();
    const QPointF origin = turned.sourceOf(0.5, 0.5);
    const QPointF stepX = turned.sourceOf(1.5, 0.5) - origin, stepY = turned.sourceOf(0.5, 1.5) - origin;
    std::vector<QPointF> offsets;
    // Two samples along an axis sit at -0.25 and +0.25 of a step, and a single one at the centre.
    // Subtracting the piece's origin here takes the points straight into the bitmap's coordinates.
    for (int j = 0; j < samples.height(); ++j)
        for (int i = 0; i < samples.width(); ++i)
            offsets.push_back(stepX * ((i + 0.5) / samples.width() - 0.5) +
                              stepY * ((j + 0.5) / samples.height() - 0.5) - QPointF(pieceOrigin));
    // A pixel whose centre lies within a pixel past the picture's edges
    // takes the colour at its edge: the outline the picture is clipped to
    // rounds its corners to the page's pixels, which would otherwise leave
    // the fill in notches along its inside.
    const QSizeF span = turned.pixelSpan();
    const QRectF reached(-span.width(), -span.height(), turned.sourceWidth() + 2 * span.width(),
                         turned.sourceHeight() + 2 * span.height());
    for (int y = 0; y < part.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            const double cx = part.left() + x + 0.5, cy = part.top() + y + 0.5;
            const QPointF centre = turned.sourceOf(cx, cy);
            const int ix = std::clamp(int(std::floor(centre.x())), 0, picture.width() - 1);
            const int iy = std::clamp(int(std::floor(centre.y())), 0, picture.height() - 1);
            // A pixel also gets the fill when its nearest picture pixel is not in the piece, so
            // the piece should cover what sourceOf gives for the part.
            if (!reached.contains(centre) || !held.contains(ix - pieceOrigin.x(), iy - pieceOrigin.y())) {
                out[x] = fillValue;
                continue;
            }
            uint64_t sums[3] = {0, 0, 0};
            for (const QPointF& offset : offsets)
                pixels.add(centre.x() + offset.x(), centre.y() + offset.y(), sums);
            // Each sample weighs 65536, and adding half of the total rounds to nearest. With 32 x
            // 32 samples a sum can pass 17 thousand million, so 32 bits would not hold it.
            const uint64_t whole = uint64_t(count) << 16;
            out[x] = qRgb(int((sums[0] + whole / 2) / whole), int((sums[1] + whole / 2) / whole),
                          int((sums[2] + whole / 2) / whole));
        }
    }
    return bitmap->setImage(std::move(result), depth);
}

}  // namespace

bool RotateBitmap(ImageBitmap* bitmap, int32_t hundredths, ColorRef fill) {
    if (!bitmap->hasImage())
        return false;
    // Full turns change nothing, so the bitmap keeps its pixels and depth untouched.
    if (hundredths % 36000 == 0)
        return true;
    const TurnedPicture turned(bitmap->image().width(), bitmap->image().height(), hundredths);
    return RotateBitmapPart(bitmap, QPoint(0, 0), turned, fill, QRect(QPoint(0, 0), turned.size()));
}

// The part is in pixels of the shown result and pieceOrigin in pixels of the picture. On success
// the bitmap is replaced by the part, at the part's size.
bool RotateBitmapPart(ImageBitmap* bitmap, const QPoint& pieceOrigin, const TurnedPicture& turned,
                      ColorRef fill, const QRect& part) {
    if (!bitmap->hasImage() || part.isEmpty())
        return false;
    const int32_t depth = bitmap->bitsPerPixel();
    // A picture no DIB can hold is refused before it is made: a long thin
    // picture turned would otherwise fill gigabytes only to be dropped.
    if (part.width() > kDibMaxSide || part.height() > kDibMaxSide ||
        uint64_t(DibStride(part.width(), depth)) * uint64_t(part.height()) > kDibMaxPixelBytes)
        return false;
    if (turned.smoothed())
        return TurnSmoothly(bitmap, pieceOrigin, turned, fill, part);
    const bool indexed = depth <= 8;
    const QImage from =
        indexed ? AsIndexBytes(bitmap->image()) : bitmap->image().convertToFormat(QImage::Format_RGB32);
    QImage result(part.width(), part.height(), from.format());
    if (result.isNull())
        return false;
    uint32_t fillValue = 0;
    if (indexed) {
        result.setColorTable(from.colorTable());
        // Table pictures can hold no colour outside their table, so the fill becomes its closest
        // entry.
        fillValue = NearestIndex(from.colorTable(), fill);
    } else {
        fillValue = qRgb(ColorRed(fill), ColorGreen(fill), ColorBlue(fill));
    }
    // Each new pixel's centre, turned back, names the pixel it shows; the
    // bitmap holds the piece of the picture at the piece's origin.
    const QRect piece(pieceOrigin, from.size());
    const QRect picture(0, 0, turned.sourceWidth(), turned.sourceHeight());
    for (int y = 0; y < part.height(); ++y) {
        uchar* out = result.scanLine(y);
        for (int x = 0; x < part.width(); ++x) {
            const QPointF s = turned.sourceOf(part.left() + x + 0.5, part.top() + y + 0.5);
            // Rounding down matters at the edges: a cast alone would turn -0.3 into 0 and show the
            // first column where the fill belongs.
            const int ix = int(std::floor(s.x()));
            const int iy = int(std::floor(s.y()));
            // Outside pixels may give px and py beyond the bitmap; those are read only when this
            // holds.
            const bool inside = picture.contains(ix, iy) && piece.contains(ix, iy);
            const int px = ix - pieceOrigin.x();
            const int py = iy - pieceOrigin.y();
            if (indexed)
                out[x] = uchar(inside ? from.constScanLine(py)[px] : fillValue);
            else
                reinterpret_cast<QRgb*>(out)[x] =
                    inside ? reinterpret_cast<const QRgb*>(from.constScanLine(py))[px] : fillValue;
        }
    }
    return bitmap->setImage(BackToDepth(std::move(result), depth), depth);
}

// Turns the picture to RGB32 in place for drawing while the bitmap keeps its reported depth, which
// the destructor uses to convert back. The bitmap must outlive this object, and without a picture
// no context is made.
ImageDrawing::ImageDrawing(ImageBitmap& bitmap) : bitmap_(bitmap) {
    if (!bitmap_.hasImage())
        return;
    if (bitmap_.image_.format() != QImage::Format_RGB32)
        bitmap_.image_ = bitmap_.image_.convertToFormat(QImage::Format_RGB32);
    dc_ = std::make_unique<DrawContext>(bitmap_.image_);
}

ImageDrawing::~ImageDrawing() {
    // The context was made on the bitmap's picture, so it has to go before setImage replaces that
    // picture.
    dc_.reset();
    // A picture of up to 8 bits goes back to its table form.
    if (bitmap_.hasImage() && bitmap_.bitsPerPixel() <= 8)
        bitmap_.setImage(bitmap_.image_, bitmap_.bitsPerPixel());
}

// ---- painting and the clipboard ----

bool PaintBitmap(DrawContext& dc, const ImageBitmap& bitmap, const Rect* source, const Rect& destination,
                 const Rect& destinationClip, uint32_t rop) {
    if (!bitmap.hasImage())
        return false;
    const Rect from = source ? *source : Rect{0, 0, bitmap.width(), bitmap.height()};
    const int32_t level = dc.save();
    dc.intersectClipRect(destinationClip);
    const bool ok =
        StretchImageVisible(dc, destination.left, destination.top, destination.width(), destination.height(),
                            bitmap.image(), from.left, from.top, from.width(), from.height(), rop);
    dc.restore(level);
    return ok;
}

bool ClipboardHasBitmap() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

// Transparency is laid on white and the result is stored as 24 bits. The bitmap stays as it was if
// the clipboard offers an image but cannot deliver one.
bool PasteBitmap(ImageBitmap* bitmap) {
    if (!ClipboardHasBitmap())
        return false;
    QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return false;
    return bitmap->setImage(Opaque(image), 24);
}

bool CopyBitmap(const ImageBitmap& bitmap) {
    if (!bitmap.hasImage())
        return false;
    // Handed over as RGB32 whatever the depth, so a table picture loses its table on the clipboard
    // but not its colours.
    QGuiApplication::clipboard()->setImage(bitmap.image().convertToFormat(QImage::Format_RGB32));
    return true;
}

}  // namespace host
