/*
 * Checks how picture files become stored picture data and how bitmaps are converted, turned,
 * scaled and drawn. The fixtures build the pictures in memory and write them to a temporary
 * folder; reading one back gives a memory handle, which the test must free, and a kind that says
 * how to interpret it. Raster files end up as JPEG data and both metafile formats as one metafile
 * kind. The later tests move pictures between bitmaps and DIB handles, where 0 means success and 1
 * failure, and a flag decides whether the source is given up.
 */
#include "platform/picture_files.h"

#include "host/image_blit.h"
#include "host/imaging.h"
#include "host/metafile_records.h"
#include "platform/dib_drawing.h"
#include "platform/dib_handle.h"
#include "platform/imaging_bitmaps.h"

#include "support/picture_fixtures.h"
#include "support/test_environment.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace zendrel::test;

namespace {

// No error code is asked for, so a temporary path too long for the record would show up only as an
// empty record.
PathRecord Path(const QString& file) {
    PathRecord p = PathOfText(file);
    return p;
}

// The handle must not be null, so callers assert that first. The buffer refers to the byte array
// rather than copying it, so the array has to live until the reader is done.
QImage DecodeJpeg(MemHandle h) {
    QByteArray bytes(static_cast<const char*>(h->data), qsizetype(MemHandleSize(h)));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "jpeg");
    return reader.read();
}

// JPEG is lossy, so colours are compared per channel with a tolerance: 255 against 210 passes, 255
// against 207 is exactly 48 apart and fails.
bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 48 && std::abs(qGreen(a) - qGreen(b)) < 48 &&
           std::abs(qBlue(a) - qBlue(b)) < 48;
}

// Ties a DIB handle to a scope, so it is freed even when a failing ASSERT leaves the test early.
struct Dib {
    DibHandle h = NewDibHandle();
    ~Dib() { FreeDibHandle(&h); }
};

}  // namespace

TEST(ReadPictureFile, EveryRasterFormatBecomesJpegData) {
    const QImage sample = SamplePicture(80, 40);
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"a.bmp", EncodeWithQt(sample, "bmp")},  {"a.png", EncodeWithQt(sample, "png")},
        {"a.jpg", EncodeWithQt(sample, "jpeg")}, {"a.gif", EncodeGif(sample)},
        {"a.tif", EncodeWithQt(sample, "tiff")}, {"a.pcx", EncodePcx(sample)},
        {"a.ras", EncodeSunRaster(sample)},
    };
    const QString folder = MakeTempFolder();
    for (const auto& c : cases) {
        const PathRecord path = Path(WriteFile(folder + "/" + c.file, c.bytes));
        PictureKind creator = 0, kind = 0;
        EXPECT_EQ(IdentifyPictureFile(path, &creator, &kind), 1) << c.file;
        // Every raster file reports the same pair, whatever its format, including one that is JPEG
        // already.
        EXPECT_EQ(creator, kPicturePict);
        EXPECT_EQ(kind, kPictureJpeg);
        MemHandle data = ReadPictureFile(path, &kind);
        ASSERT_NE(data, nullptr) << c.file;
        EXPECT_EQ(kind, kPictureJpeg);
        const QImage stored = DecodeJpeg(data);
        ASSERT_EQ(stored.size(), QSize(80, 40)) << c.file;
        // Three points of different pure colours are sampled, so swapped red and blue channels
        // would fail.
        EXPECT_TRUE(Near(stored.pixel(5, 4), qRgb(0, 255, 0))) << c.file;
        EXPECT_TRUE(Near(stored.pixel(30, 30), qRgb(255, 0, 0))) << c.file;
        EXPECT_TRUE(Near(stored.pixel(70, 20), qRgb(0, 0, 255))) << c.file;
        MemHandleFree(&data);
    }
}

TEST(ReadPictureFile, MetafilesEpsAndUnreadableFiles) {
    const QString folder = MakeTempFolder();
    WmfWriter wmf;
    wmf.record(host::meta::Rectangle, {10, 10, 0, 0});
    PictureKind creator = 0, kind = 0;

    // A ".wmf" file is metafile data even though the imaging calls know it.
    const PathRecord wmfPath = Path(WriteFile(folder + "/a.wmf", wmf.placeable(0, 0, 100, 100, 1440)));
    EXPECT_EQ(IdentifyPictureFile(wmfPath, &creator, &kind), 1);
    EXPECT_EQ(kind, kPictureWmf);
    MemHandle data = ReadPictureFile(wmfPath, &kind);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(kind, kPictureWmf);
    // The data starts with the enhanced metafile header record, so the old-style WMF was converted
    // while loading, although its kind remains kPictureWmf.
    EXPECT_EQ(host::ByteView(static_cast<uint8_t*>(data->data), 8).u32(0), host::emr::Header);
    MemHandleFree(&data);

    EmfWriter emf;
    const PathRecord emfPath = Path(WriteFile(folder + "/b.EMF", emf.bytes(100, 100)));
    // The result is 0 although the kind is filled in, so the return value alone does not say
    // whether the file was recognised. Once loaded, the same file reports kPictureWmf.
    EXPECT_EQ(IdentifyPictureFile(emfPath, &creator, &kind), 0);
    EXPECT_EQ(kind, kPictureEmf);
    data = ReadPictureFile(emfPath, &kind);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(kind, kPictureWmf);
    MemHandleFree(&data);

    // EPS: identified, never loaded as a raster.
    const PathRecord eps =
        Path(WriteFile(folder + "/c.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 5 5\n"));
    EXPECT_EQ(IdentifyPictureFile(eps, &creator, &kind), 1);
    EXPECT_EQ(kind, kPictureEps);
    EXPECT_EQ(ReadPictureFile(eps, &kind), nullptr);
    // A failed read resets the kind, which held kPictureEps from the call before.
    EXPECT_EQ(kind, 0);
    const PathRecord ps = Path(WriteFile(folder + "/d.ps", "%!PS\n%%BoundingBox: 0 0 5 5\n"));
    EXPECT_EQ(IdentifyPictureFile(ps, &creator, &kind), 0);
    EXPECT_EQ(kind, kPictureEps);

    // Nothing the imaging calls read and no bounding box: nothing at all.
    const PathRecord photo = Path(WriteFile(folder + "/PHOTO.eps", std::string(300, 'z')));
    // The .eps extension is not enough without a bounding box in the content. Both outputs are
    // cleared, so no value from the previous file survives.
    EXPECT_EQ(IdentifyPictureFile(photo, &creator, &kind), 0);
    EXPECT_EQ(creator, 0);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(ReadPictureFile(photo, &kind), nullptr);
    EXPECT_EQ(ReadPictureFile(Path(folder + "/missing.png"), &kind), nullptr);
    const PathRecord broken = Path(WriteFile(folder + "/e.wmf", "not a metafile at all"));
    EXPECT_EQ(ReadPictureFile(broken, &kind), nullptr);
    EXPECT_EQ(kind, 0);
}

TEST(ImagingBitmaps, JpegBitsRoundTripThroughABitmap) {
    host::ImageBitmap bitmap;
    bitmap.setImage(SamplePicture(12, 6), 24);
    PictureKind kind = 0;
    MemHandle jpeg = LeadBitmapToJpegBits(bitmap, &kind);
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(kind, kPictureJpeg);
    host::ImageBitmap back;
    ASSERT_EQ(LoadLeadBitmapFromBits(jpeg, &back), 0);
    EXPECT_EQ(back.width(), 12);
    EXPECT_EQ(back.bitsPerPixel(), 24);
    // Twenty bytes are too few to hold the picture. The load must fail and also empty the bitmap,
    // which still holds the picture from the successful load above.
    MemHandleResize(jpeg, 20);
    EXPECT_EQ(LoadLeadBitmapFromBits(jpeg, &back), 1);
    EXPECT_FALSE(back.hasImage());
    MemHandleFree(&jpeg);
    EXPECT_EQ(LoadLeadBitmapFromBits(nullptr, &back), 1);
    EXPECT_EQ(LeadBitmapToJpegBits(host::ImageBitmap(), &kind), nullptr);
    EXPECT_EQ(kind, 0);
}

TEST(ImagingBitmaps, DibsInAndOutKeepDepthAndTable) {
    Dib four;
    ASSERT_EQ(AllocDib(four.h, 3, 2, 4), 0);
    // The colour table follows the 40-byte header, four bytes an entry in the order blue, green,
    // red, reserved. Offset 4 * 7 + 2 is therefore the red of entry 7, which the pixel colour
    // check below reads back as 0xAA.
    uint8_t* table = GetDibRecord(four.h)->info + 40;
    table[4 * 7 + 2] = 0xAA;
    SetDibPixelValue(four.h, 2, 1, 7);
    host::ImageBitmap bitmap;
    // The last argument says whether the source is given up: 0 keeps the DIB, while 1 further down
    // leaves its handle bad.
    ASSERT_EQ(DibToLeadBitmap(&bitmap, four.h, 0), 0);
    EXPECT_EQ(bitmap.bitsPerPixel(), 4);
    Dib back;
    ASSERT_EQ(LeadBitmapToDib(back.h, &bitmap, 1), 0);
    EXPECT_FALSE(bitmap.hasImage());
    EXPECT_EQ(DibBitsPerPixel(back.h), 4);
    EXPECT_EQ(GetDibPixel(back.h, 2, 1), 7u);
    EXPECT_EQ(GetDibPixelColor(back.h, 2, 1), MakeColorRef(0xAA, 0, 0));
    ASSERT_EQ(DibToLeadBitmap(&bitmap, four.h, 1), 0);
    EXPECT_TRUE(IsBadDibHandle(four.h));
    EXPECT_EQ(DibToLeadBitmap(&bitmap, four.h, 0), 1);
    host::ImageBitmap empty;
    // Converting an empty bitmap fails and also clears the target, which held a valid DIB until
    // now.
    EXPECT_EQ(LeadBitmapToDib(back.h, &empty, 0), 1);
    EXPECT_TRUE(IsBadDibHandle(back.h));
}

TEST(ImagingBitmaps, RotateAndScaleEdgeCases) {
    Dib source;
    ASSERT_EQ(ImageToDibHandle(SamplePicture(40, 20), 24, source.h), 0);
    Dib turned;
    // The angle is in whole degrees. A quarter turn swaps the sides exactly, so 40 x 20 becomes 20
    // x 40.
    ASSERT_EQ(RotateDib(turned.h, source.h, 90, 0xFFFFFF, 0), 0);
    EXPECT_EQ(DibWidth(turned.h), 20);
    EXPECT_EQ(DibHeight(turned.h), 40);
    // At 45 degrees the enclosing box is about (40 + 20) / 1.414, or 42 pixels, on each side. Its
    // corners lie outside the picture and take the background colour.
    ASSERT_EQ(RotateDib(turned.h, source.h, 45, 0xFFFFFF, 0), 0);
    EXPECT_GT(DibWidth(turned.h), 40);
    EXPECT_EQ(GetDibPixel(turned.h, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(GetDibPixel(turned.h, DibWidth(turned.h) - 1, DibHeight(turned.h) - 1), 0xFFFFFFu);

    Dib copy;
    ASSERT_EQ(ImageToDibHandle(SamplePicture(40, 20), 24, copy.h), 0);
    ASSERT_EQ(RotateDibInPlace(copy.h, 180, 0), 0);
    EXPECT_EQ(DibWidth(copy.h), 40);
    EXPECT_EQ(GetDibPixel(copy.h, 39, 19), 0x00FF00u);  // the green corner went round
    // The final 1 gives up the source, which is why the next call finds a bad handle and fails.
    ASSERT_EQ(RotateDib(turned.h, copy.h, 270, 0, 1), 0);
    EXPECT_TRUE(IsBadDibHandle(copy.h));
    EXPECT_EQ(RotateDib(turned.h, copy.h, 10, 0, 0), 1);
    EXPECT_TRUE(IsBadDibHandle(turned.h) == false);  // a failed call before clearing leaves it

    Dib mono;
    ASSERT_EQ(AllocDib(mono.h, 10, 10, 1), 0);
    SetDibPixelValue(mono.h, 9, 9, 1);
    Dib scaled;
    // The rectangle's right and bottom are inclusive: 0 to 100 gives 101 columns and 0 to 50 gives
    // 51 rows. The single set pixel at the source's last corner must land on the last corner of
    // the result.
    ASSERT_EQ(ScaleDib(scaled.h, Rect{0, 0, 100, 50}, mono.h, 0), 0);
    EXPECT_EQ(DibBitsPerPixel(scaled.h), 1);
    EXPECT_EQ(DibWidth(scaled.h), 101);
    EXPECT_EQ(DibHeight(scaled.h), 51);
    EXPECT_EQ(GetDibPixel(scaled.h, 100, 50), 1u);
    EXPECT_EQ(GetDibPixel(scaled.h, 0, 0), 0u);
    ASSERT_EQ(ScaleDib(scaled.h, Rect{0, 0, 4, 4}, mono.h, 1), 0);
    EXPECT_TRUE(IsBadDibHandle(mono.h));
    EXPECT_EQ(ScaleDib(scaled.h, Rect{0, 0, 4, 4}, mono.h, 0), 1);
}

// A part of a picture resized and turned is pixel for pixel that part of
// what resizing it whole and turning that whole makes, in colour and with
// a colour table, resized or not, seen at its size or smaller.
TEST(ImagingBitmaps, APartTurnedIsThatPartOfThePictureResizedAndTurnedWhole) {
    QImage colour(37, 11, QImage::Format_RGB32);
    // Red stays at or below 36 * 6 = 216 and green at or below 10 * 20 = 200, so no two pixels
    // share a colour and a sample taken one pixel off shows up.
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            colour.setPixel(x, y, qRgb(x * 6, y * 20, (x * 5 + y * 9) % 256));
    const struct {
        const char* what;
        int32_t depth;
        Rect target;  // none: not resized
        int32_t angle;
        bool smaller;
    } cases[] = {
        {"colour as it is", 24, Rect{}, 30, false},
        {"colour larger", 24, Rect{0, 0, 80, 30}, 30, false},
        {"colour smaller, seen smaller", 24, Rect{0, 0, 20, 6}, 100, true},
        {"a colour table, larger", 8, Rect{0, 0, 60, 25}, 270, false},
        {"two colours, seen smaller", 1, Rect{0, 0, 50, 40}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dib source;
        ASSERT_EQ(
            ImageToDibHandle(c.depth == 24 ? colour
                                           : colour.convertToFormat(c.depth == 1 ? QImage::Format_Mono
                                                                                 : QImage::Format_Indexed8),
                             c.depth, source.h),
            0);
        // An empty target has right 0 and means that the source is turned at its own size.
        const bool resize = c.target.right > 0;
        Dib whole;
        if (resize) {
            Dib resized;
            ASSERT_EQ(ScaleDib(resized.h, c.target, source.h, 0), 0);
            ASSERT_EQ(RotateDib(whole.h, resized.h, c.angle, 0xFFFFFF, 0), 0);
        } else {
            ASSERT_EQ(RotateDib(whole.h, source.h, c.angle, 0xFFFFFF, 0), 0);
        }
        const QImage made = DibHandleToImage(whole.h);
        // The target's right edge is inclusive, so 80 stands for 81 columns.
        const int32_t width = resize ? c.target.right + 1 : colour.width();
        const int32_t height = resize ? c.target.bottom + 1 : colour.height();
        const QSize shown = c.smaller ? made.size() * 2 / 3 : made.size();
        // TurnedPicture takes hundredths of a degree where RotateDib takes whole ones, so 30
        // becomes 3000.
        const host::TurnedPicture turned(width, height, c.angle * 100, shown);
        QImage expected(shown, QImage::Format_RGB32);
        host::DrawContext dc(expected);
        // The reference is the whole turned picture stretched to the shown size; pieces are then
        // compared with cut-outs of it.
        host::StretchImageSampled(dc, 0, 0, shown.width(), shown.height(), made, 0, 0, made.width(),
                                  made.height(), host::blit::Copy);
        // The second part starts away from the origin and is only five rows high, so sampling has
        // to follow the place in the whole picture and not restart at the edge of the part.
        for (const QRect& part : {QRect(QPoint(0, 0), shown), QRect(2, 3, shown.width() / 2, 5)}) {
            Dib piece;
            ASSERT_EQ(TurnDibPart(piece.h, source.h, resize, turned, 0xFFFFFF, part), 0);
            EXPECT_EQ(DibBitsPerPixel(piece.h), c.depth);
            // The piece keeps the source's depth, so it is brought to the reference's format
            // before the images are compared.
            EXPECT_EQ(DibHandleToImage(piece.h).convertToFormat(QImage::Format_RGB32), expected.copy(part))
                << part.x() << "," << part.y();
        }
    }
}

TEST(ImagingBitmaps, DrawDibViaTheImagingCalls) {
    Dib dib;
    ASSERT_EQ(ImageToDibHandle(SamplePicture(4, 4), 24, dib.h), 0);
    QImage page(8, 8, QImage::Format_RGB32);
    page.fill(Qt::white);
    host::DrawContext dc(page);
    const Rect r{0, 0, 8, 8};
    ASSERT_EQ(DrawDibViaLead(dc, dib.h, &r, 0x00CC0020), 0);
    // The 4 x 4 picture is stretched over 8 x 8, so page pixel (1, 1) still shows the source's
    // first pixel.
    EXPECT_EQ(page.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(page.pixel(7, 7), qRgb(0, 0, 255));
    EXPECT_EQ(DrawDibViaLead(dc, dib.h, nullptr, 0x00CC0020), 1);
    EXPECT_EQ(DrawDibViaLead(dc, nullptr, &r, 0x00CC0020), 1);
}
