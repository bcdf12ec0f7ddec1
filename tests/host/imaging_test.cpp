#include "host/imaging.h"
#include "host/image_blit.h"
#include "host/packed_dib.h"

#include "support/cost_meter.h"
#include "support/picture_fixtures.h"
#include "support/test_environment.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QTransform>
#include <gtest/gtest.h>
#include <cmath>

using namespace host;
using namespace zendrel::test;

namespace {

// Near enough for pictures that went through lossy coding.
bool Near(QRgb a, QRgb b, int tolerance = 40) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

struct FixtureCase {
    const char* name;
    const char* file;
    int32_t format;
    std::string (*encode)(const QImage&);
};

std::string Bmp(const QImage& i) { return EncodeWithQt(i, "bmp"); }
std::string Png(const QImage& i) { return EncodeWithQt(i, "png"); }
std::string Jpeg(const QImage& i) { return EncodeWithQt(i, "jpeg"); }
std::string Tiff(const QImage& i) { return EncodeWithQt(i, "tiff"); }
std::string Gif(const QImage& i) { return EncodeGif(i); }
std::string Pcx(const QImage& i) { return EncodePcx(i); }
std::string Sun(const QImage& i) { return EncodeSunRaster(i); }

const FixtureCase kFixtures[] = {
    {"bmp", "picture.bmp", imageformat::Bmp, Bmp},       {"png", "picture.png", imageformat::Png, Png},
    {"jpeg", "picture.jpg", imageformat::Jpeg, Jpeg},    {"gif", "picture.gif", imageformat::Gif, Gif},
    {"tiff", "picture.tif", imageformat::Tiff, Tiff},    {"pcx", "picture.pcx", imageformat::Pcx, Pcx},
    {"sun", "picture.ras", imageformat::SunRaster, Sun},
};

class PictureFormats : public ::testing::TestWithParam<FixtureCase> {};

}  // namespace

TEST_P(PictureFormats, AreRecognisedAndLoadedWithTheirColours) {
    const FixtureCase& c = GetParam();
    const QImage sample = SamplePicture(40, 20);
    const QString path = WriteFile(MakeTempFolder() + "/" + c.file, c.encode(sample));
    ImageFileInfo info;
    ASSERT_TRUE(ReadImageFileInfo(path, &info));
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.width, 40);
    EXPECT_EQ(info.height, 20);
    ImageBitmap bitmap;
    ASSERT_TRUE(LoadImageFile(path, info, &bitmap));
    ASSERT_EQ(bitmap.width(), 40);
    ASSERT_EQ(bitmap.height(), 20);
    const QImage rgb = bitmap.image().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(Near(rgb.pixel(2, 2), qRgb(0, 255, 0)));
    EXPECT_TRUE(Near(rgb.pixel(15, 15), qRgb(255, 0, 0)));
    EXPECT_TRUE(Near(rgb.pixel(35, 10), qRgb(0, 0, 255)));
}

TEST_P(PictureFormats, SurviveTruncationAndDamage) {
    const FixtureCase& c = GetParam();
    const std::string good = c.encode(SamplePicture(40, 20));
    const QString folder = MakeTempFolder();
    for (size_t cut : {size_t(0), size_t(4), size_t(20), good.size() / 3, good.size() / 2, good.size() - 1}) {
        const QString path = WriteFile(folder + "/cut" + QString::number(cut) + c.file, good.substr(0, cut));
        ImageFileInfo info;
        ImageBitmap bitmap;
        if (ReadImageFileInfo(path, &info))
            LoadImageFile(path, info, &bitmap);  // may or may not give a picture; must not crash
    }
    std::string damaged = good;
    for (size_t i = 8; i < damaged.size(); i += 7)
        damaged[i] = char(damaged[i] ^ 0x5A);
    const QString path = WriteFile(folder + "/damaged" + c.file, damaged);
    ImageFileInfo info;
    ImageBitmap bitmap;
    if (ReadImageFileInfo(path, &info))
        LoadImageFile(path, info, &bitmap);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PictureFormats, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImagingFormats, FormatsNoLibraryReadsAreNotRecognised) {
    const QString folder = MakeTempFolder();
    // Files of the vendor's own compressed format, IOCA, GEM, WinFax and
    // Microsoft Paint carry no signature anything here takes.
    const struct {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"a.cmp", std::string("\x00\x01\x02\x03CMP", 7) + std::string(100, '\x11')},
        {"a.ica", std::string("\x5A\x00\x10\xD3\xA8\xA8", 6) + std::string(100, '\x22')},
        {"a.img", std::string("\x00\x01\x00\x08\x00\x01", 6) + std::string(100, '\x33')},
        {"a.fxs", std::string("WINFAX", 6) + std::string(100, '\x44')},
        {"a.msp", std::string("DanM", 4) + std::string(100, '\x55')},
    };
    for (const auto& c : cases) {
        ImageFileInfo info;
        EXPECT_FALSE(ReadImageFileInfo(WriteFile(folder + "/" + c.file, c.bytes), &info)) << c.file;
    }
}

TEST(ImagingFormats, MetafilesAndEpsAreToldApartButNotLoaded) {
    const QString folder = MakeTempFolder();
    WmfWriter wmf;
    wmf.record(0x020B, {0, 0});
    const struct {
        const char* file;
        std::string bytes;
        int32_t format;
    } cases[] = {
        {"p.wmf", wmf.placeable(0, 0, 100, 100, 1440), imageformat::WindowsMetafile},
        {"plain.wmf", wmf.bytes(), imageformat::WindowsMetafile},
        {"p.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n", imageformat::Eps},
        {"b.eps",
         Bytes().u32(0xC6D3D0C5).u32(30).u32(4).u32(0).u32(0).u32(0).u32(0).u16(0xFFFF).raw("%!PS").data,
         imageformat::EpsWithoutTiff},
    };
    for (const auto& c : cases) {
        const QString path = WriteFile(folder + "/" + c.file, c.bytes);
        ImageFileInfo info;
        ASSERT_TRUE(ReadImageFileInfo(path, &info)) << c.file;
        EXPECT_EQ(info.format, c.format) << c.file;
        ImageBitmap bitmap;
        EXPECT_FALSE(LoadImageFile(path, info, &bitmap)) << c.file;
    }
}

TEST(ImagingFormats, EpsWithTiffPreviewLoadsThePreview) {
    const std::string tiff = EncodeWithQt(SamplePicture(8, 6), "tiff");
    const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 8 6\n";
    Bytes b;
    b.u32(0xC6D3D0C5).u32(32).u32(uint32_t(ps.size())).u32(0).u32(0).u32(uint32_t(32 + ps.size()));
    b.u32(uint32_t(tiff.size())).u16(0xFFFF).u16(0).raw(ps).raw(tiff);
    const QString path = WriteFile(MakeTempFolder() + "/t.eps", b.data);
    ImageFileInfo info;
    ASSERT_TRUE(ReadImageFileInfo(path, &info));
    EXPECT_EQ(info.format, imageformat::EpsWithTiff);
    ImageBitmap bitmap;
    ASSERT_TRUE(LoadImageFile(path, info, &bitmap));
    EXPECT_EQ(bitmap.width(), 8);
}

TEST(ImagingFormats, ScaledLoadingDecodesJpegAtAboutTheSizeAsked) {
    const QString folder = MakeTempFolder();
    const struct {
        const char* name;
        std::string bytes;
        int width, height;
    } cases[] = {
        {"big.jpg", Jpeg(SamplePicture(400, 200)), 112, 56},
        {"small.jpg", Jpeg(SamplePicture(50, 40)), 50, 40},   // never enlarged
        {"big.bmp", Bmp(SamplePicture(400, 200)), 400, 200},  // no scaling reader: whole
    };
    for (const auto& c : cases) {
        const QString path = WriteFile(folder + "/" + c.name, c.bytes);
        ImageFileInfo info;
        ASSERT_TRUE(ReadImageFileInfo(path, &info)) << c.name;
        ImageBitmap bitmap;
        ASSERT_TRUE(LoadImageFileScaled(path, info, 112, 88, &bitmap)) << c.name;
        EXPECT_EQ(bitmap.width(), c.width) << c.name;
        EXPECT_EQ(bitmap.height(), c.height) << c.name;
        EXPECT_EQ(bitmap.bitsPerPixel(), 24) << c.name;
    }
}

TEST(ImagingJpeg, IsQualityFiftyTwentyFourBitsEvenForGreyAndIndexedPictures) {
    QImage grey(16, 8, QImage::Format_Indexed8);
    grey.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    grey.fill(1);
    ImageBitmap bitmap;
    ASSERT_TRUE(bitmap.setImage(grey, 8));
    QByteArray jpeg;
    ASSERT_TRUE(EncodeJpeg(bitmap, &jpeg));
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8\xFF"));
    // The frame header names three components.
    const int sof = int(jpeg.indexOf("\xFF\xC0"));
    ASSERT_GT(sof, 0);
    EXPECT_EQ(uint8_t(jpeg[sof + 9]), 3);
    QBuffer buffer(&jpeg);
    QImageReader reader(&buffer, "jpeg");
    EXPECT_EQ(reader.read().size(), QSize(16, 8));
    EXPECT_FALSE(EncodeJpeg(ImageBitmap(), &jpeg));
}

TEST(ImagingMemory, LoadsFileImagesAndRefusesOtherBytes) {
    const std::string png = EncodeWithQt(SamplePicture(10, 10), "png");
    ImageBitmap bitmap;
    ASSERT_TRUE(LoadImageFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &bitmap));
    EXPECT_EQ(bitmap.width(), 10);
    const std::string junk(64, 'x');
    ImageBitmap other;
    EXPECT_FALSE(LoadImageFromMemory(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), &other));
    EXPECT_FALSE(other.hasImage());
    EXPECT_FALSE(LoadImageFromMemory(nullptr, 0, &other));
}

TEST(ImagingBitmaps, DescribeAllocateAndDrawOnThem) {
    ImageBitmap bitmap;
    bitmap.describe(20, 10, 32);
    EXPECT_FALSE(bitmap.hasImage());
    ASSERT_TRUE(bitmap.allocate());
    EXPECT_EQ(bitmap.image().pixel(0, 0), qRgb(255, 255, 255));
    {
        ImageDrawing drawing(bitmap);
        ASSERT_NE(drawing.context(), nullptr);
        drawing.context()->fillRect(Rect{0, 0, 5, 5}, Brush::solid(0x0000FF));
    }
    EXPECT_EQ(bitmap.image().pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(bitmap.bitsPerPixel(), 32);
    ImageBitmap empty;
    ImageDrawing none(empty);
    EXPECT_EQ(none.context(), nullptr);
}

TEST(ImagingBitmaps, PackedDibRoundTripKeepsDepthAndTable) {
    QImage indexed(5, 3, QImage::Format_Indexed8);
    QList<QRgb> table(16, qRgb(0, 0, 0));
    table[3] = qRgb(10, 20, 30);
    table[9] = qRgb(200, 100, 50);
    indexed.setColorTable(table);
    indexed.fill(3);
    indexed.setPixel(4, 2, 9);
    ImageBitmap bitmap;
    ASSERT_TRUE(bitmap.setImage(indexed, 4));
    const std::vector<uint8_t> dib = BitmapToPackedDib(bitmap);
    ASSERT_EQ(dib.size(), 40u + 64u + 3u * 4u);
    ImageBitmap back;
    ASSERT_TRUE(BitmapFromPackedDib(&back, dib.data(), dib.size()));
    EXPECT_EQ(back.bitsPerPixel(), 4);
    EXPECT_EQ(back.image().pixelIndex(4, 2), 9);
    EXPECT_EQ(back.image().pixelIndex(0, 0), 3);
    uint8_t quads[8];
    ASSERT_TRUE(GetBitmapPalette(back, 9, 2, quads));
    EXPECT_EQ(quads[0], 50);
    EXPECT_EQ(quads[1], 100);
    EXPECT_EQ(quads[2], 200);
    EXPECT_FALSE(GetBitmapPalette(back, 15, 2, quads));
}

TEST(ImagingBitmaps, RotationGrowsTheBitmapAndFillsTheCorners) {
    ImageBitmap bitmap;
    bitmap.setImage(SamplePicture(40, 20), 24);
    ASSERT_TRUE(RotateBitmap(&bitmap, 9000, 0xFFFFFF));
    EXPECT_EQ(bitmap.width(), 20);
    EXPECT_EQ(bitmap.height(), 40);
    // Clockwise: the green top-left corner is now at the top right.
    EXPECT_EQ(bitmap.image().pixel(19, 0), qRgb(0, 255, 0));
    EXPECT_EQ(bitmap.image().pixel(10, 39), qRgb(0, 0, 255));

    ImageBitmap turned;
    turned.setImage(SamplePicture(40, 20), 24);
    ASSERT_TRUE(RotateBitmap(&turned, 4500, 0xFFFFFF));
    EXPECT_EQ(turned.width(), 43);
    EXPECT_EQ(turned.height(), 43);
    EXPECT_EQ(turned.image().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(turned.image().pixel(42, 42), qRgb(255, 255, 255));
    EXPECT_NE(turned.image().pixel(21, 21), qRgb(255, 255, 255));
}

namespace {

QImage GradientPicture() {
    QImage picture(61, 23, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 11, (x * 7 + y * 13) % 256));
    return picture;
}

// The part of `turned` within `wanted`, made from only the piece of
// `picture` it shows, is that part of `whole`.
void ExpectPartMadeFromItsPiece(const QImage& picture, const TurnedPicture& turned, const QRect& wanted,
                                const QImage& whole) {
    const QRect part = wanted.intersected(QRect(QPoint(0, 0), turned.size()));
    if (part.isEmpty())
        return;
    const QRect piece = turned.sourceOf(part);
    ImageBitmap bitmap;
    ASSERT_TRUE(
        bitmap.setImage(piece.isEmpty() ? QImage(1, 1, QImage::Format_RGB32) : picture.copy(piece), 24));
    ASSERT_TRUE(RotateBitmapPart(&bitmap, piece.topLeft(), turned, 0xFFFFFF, part));
    EXPECT_EQ(bitmap.image(), whole.copy(part));
}

}  // namespace

// A part of the turned picture made from only the piece of the picture it
// shows is pixel for pixel that part of the whole turned picture, at any
// angle, for parts inside, across and outside its corners.
TEST(ImagingBitmaps, APartOfTheTurnedPictureComesFromThePieceItShows) {
    const QImage picture = GradientPicture();
    const QRect parts[] = {QRect(0, 0, 9, 7), QRect(20, 5, 17, 30), QRect(3, 40, 70, 3)};
    for (int32_t hundredths : {0, 100, 3700, 9000, 13550, 27000, 35999}) {
        const TurnedPicture turned(picture.width(), picture.height(), hundredths);
        ImageBitmap whole;
        ASSERT_TRUE(whole.setImage(picture, 24));
        ASSERT_TRUE(RotateBitmap(&whole, hundredths, 0xFFFFFF));
        ASSERT_EQ(whole.image().size(), turned.size());
        for (const QRect& wanted : parts) {
            SCOPED_TRACE(testing::Message()
                         << hundredths << " hundredths, part at " << wanted.x() << "," << wanted.y());
            ExpectPartMadeFromItsPiece(picture, turned, wanted, whole.image());
        }
    }
}

// A turned picture seen smaller than it is made, in either direction or
// both, shows in each part of it the pixels that the whole turned picture,
// stretched there with a pixel under each pixel's centre, shows; seen at its
// own size it is the whole turned picture.
TEST(ImagingBitmaps, ATurnedPictureSeenSmallerShowsWhatTheWholeStretchedShows) {
    const QImage picture = GradientPicture();
    for (int32_t hundredths : {100, 3000, 9000, 18000, 35900}) {
        ImageBitmap whole;
        ASSERT_TRUE(whole.setImage(picture, 24));
        ASSERT_TRUE(RotateBitmap(&whole, hundredths, 0xFFFFFF));
        const QSize full = whole.image().size();
        const QSize sizes[] = {full, QSize(full.width() / 3, full.height() / 2),
                               QSize(full.width() - 1, full.height()),
                               QSize(full.width(), full.height() / 4 + 1), QSize(1, 1)};
        for (const QSize& shown : sizes) {
            SCOPED_TRACE(testing::Message()
                         << hundredths << " hundredths seen at " << shown.width() << " x " << shown.height());
            QImage stretched(shown, QImage::Format_RGB32);
            DrawContext dc(stretched);
            ASSERT_TRUE(StretchImageSampled(dc, 0, 0, shown.width(), shown.height(), whole.image(), 0, 0,
                                            full.width(), full.height(), blit::Copy));
            const TurnedPicture turned(picture.width(), picture.height(), hundredths, shown);
            ASSERT_EQ(turned.size(), shown);
            const QRect parts[] = {QRect(QPoint(0, 0), shown), QRect(shown.width() / 3, 1, 7, shown.height()),
                                   QRect(0, shown.height() / 2, shown.width(), 2)};
            for (const QRect& wanted : parts) {
                SCOPED_TRACE(testing::Message() << "part at " << wanted.x() << "," << wanted.y());
                ExpectPartMadeFromItsPiece(picture, turned, wanted, stretched);
            }
        }
    }
}

// A picture laid on its outline, stretched three times and turned, shows
// each of its pixels where the outline puts it, and in each part, made
// from only the piece of the picture it shows, the pixels of the whole.
TEST(ImagingBitmaps, APictureLaidOnItsOutlineShowsInEachPartWhatTheWholeShows) {
    const QImage picture = GradientPicture();
    for (double degrees : {1.0, 30.0, 90.0, 200.0}) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        QTransform onShown;
        onShown.rotate(-degrees);
        onShown.scale(3, 3);
        const QRectF outline = onShown.mapRect(QRectF(picture.rect()));
        onShown *= QTransform::fromTranslate(-outline.left(), -outline.top());
        const QSize shown(int(std::ceil(outline.width())), int(std::ceil(outline.height())));
        const TurnedPicture turned(picture.width(), picture.height(), shown, onShown.inverted());
        ASSERT_EQ(turned.size(), shown);
        ImageBitmap whole;
        ASSERT_TRUE(whole.setImage(picture, 24));
        ASSERT_TRUE(RotateBitmapPart(&whole, QPoint(0, 0), turned, 0xFFFFFF, QRect(QPoint(0, 0), shown)));
        for (const QPoint& at : {QPoint(0, 0), QPoint(30, 11), QPoint(60, 22), QPoint(5, 20)}) {
            const QPointF centre = onShown.map(QPointF(at) + QPointF(0.5, 0.5));
            EXPECT_EQ(whole.image().pixel(int(centre.x()), int(centre.y())), picture.pixel(at));
        }
        const QRect parts[] = {QRect(0, 0, 9, 7), QRect(shown.width() / 2, 5, 17, 30),
                               QRect(3, shown.height() / 2, shown.width(), 3)};
        for (const QRect& wanted : parts) {
            SCOPED_TRACE(testing::Message() << "part at " << wanted.x() << "," << wanted.y());
            ExpectPartMadeFromItsPiece(picture, turned, wanted, whole.image());
        }
    }
}

// A long thin picture turned by 45 degrees would be 11,316 pixels square,
// more than a DIB may hold: it is refused before it is made, the bitmap as
// it was. Turned by one degree it fits and is made.
TEST(ImagingBitmaps, ATurnedPictureNoDibCanHoldIsRefusedBeforeItIsMade) {
    QImage strip(16000, 4, QImage::Format_RGB32);
    strip.fill(qRgb(10, 20, 30));
    ImageBitmap bitmap;
    ASSERT_TRUE(bitmap.setImage(strip, 24));
    bool turned = true;
    const zendrel::test::Cost cost =
        zendrel::test::CostOf([&] { turned = RotateBitmap(&bitmap, 4500, 0xFFFFFF); });
    EXPECT_FALSE(turned);
    EXPECT_LT(cost.peakGrowthKb, 32 * 1024);
    EXPECT_EQ(bitmap.image().size(), strip.size());
    ASSERT_TRUE(RotateBitmap(&bitmap, 100, 0xFFFFFF));
    EXPECT_EQ(bitmap.image().size(), TurnedPicture(16000, 4, 100).size());
}

TEST(ImagingBitmaps, IndexedRotationAndResizeKeepPixelValues) {
    QImage mono(8, 4, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(0, 0, 1);
    ImageBitmap bitmap;
    ASSERT_TRUE(bitmap.setImage(mono, 1));
    ASSERT_TRUE(RotateBitmap(&bitmap, 18000, 0));
    EXPECT_EQ(bitmap.bitsPerPixel(), 1);
    EXPECT_EQ(bitmap.image().pixelIndex(7, 3), 1);
    EXPECT_EQ(bitmap.image().pixelIndex(0, 0), 0);

    ImageBitmap target;
    target.describe(16, 8, 1);
    ASSERT_TRUE(target.allocate());
    ASSERT_TRUE(ResizeBitmap(bitmap, &target));
    EXPECT_EQ(target.width(), 16);
    EXPECT_EQ(target.bitsPerPixel(), 1);
    EXPECT_EQ(target.image().pixelIndex(15, 7), 1);
    EXPECT_EQ(target.image().pixelIndex(14, 6), 1);
    EXPECT_EQ(target.image().pixelIndex(0, 0), 0);
}

TEST(ImagingPaint, StretchesIntoTheDestinationWithinItsClip) {
    ImageBitmap bitmap;
    bitmap.setImage(SamplePicture(4, 4), 24);
    QImage page(20, 20, QImage::Format_RGB32);
    page.fill(Qt::white);
    DrawContext dc(page);
    ASSERT_TRUE(PaintBitmap(dc, bitmap, nullptr, Rect{0, 0, 20, 20}, Rect{0, 0, 10, 20}, blit::Copy));
    EXPECT_EQ(page.pixel(2, 2), qRgb(0, 255, 0));
    EXPECT_EQ(page.pixel(5, 15), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(15, 15), qRgb(255, 255, 255));  // outside the clip
    EXPECT_FALSE(dc.clipRegion().has_value());
}

TEST(ImagingClipboard, CopyThenPasteGivesThePicture) {
    ImageBitmap bitmap;
    bitmap.setImage(SamplePicture(6, 4), 24);
    ASSERT_TRUE(CopyBitmap(bitmap));
    ASSERT_TRUE(ClipboardHasBitmap());
    ImageBitmap pasted;
    ASSERT_TRUE(PasteBitmap(&pasted));
    EXPECT_EQ(pasted.width(), 6);
    EXPECT_EQ(pasted.bitsPerPixel(), 24);
    QGuiApplication::clipboard()->setText("text");
    EXPECT_FALSE(ClipboardHasBitmap());
    EXPECT_FALSE(PasteBitmap(&pasted));
}
