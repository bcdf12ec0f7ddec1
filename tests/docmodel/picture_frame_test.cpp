/*
 * Tests picture frames from loading a file to drawing, printing and storing. LoadFile fills the
 * placement, EnsureBitmap makes the bitmap asked for, and CurrentBitmap gives the one in use,
 * upright or turned. Drawing tests paint onto a QImage and probe pixels at worked-out positions;
 * storage tests pass the record through a file or the document's swap file and check what comes
 * back. Large turned pictures are made only in the part that shows, so several tests compare such
 * a part with a fuller drawing, pixel by pixel.
 */
#include "docmodel/picture_frame.h"

#include "content_frames_fixture.h"
#include "docmodel/frame_blocks.h"
#include "host/draw_context.h"
#include "host/draw_recording.h"
#include "host/metafile_records.h"
#include "host/region.h"
#include "platform/dib_drawing.h"
#include "platform/eps_output.h"
#include "platform/imaging_bitmaps.h"
#include "platform/little_endian.h"
#include "support/cost_meter.h"
#include "support/picture_fixtures.h"

#include <QColor>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

using zendrel::test::ContentFramesTest;
using zendrel::test::EmfWriter;
using zendrel::test::EncodeWithQt;
using zendrel::test::SamplePicture;
using zendrel::test::WriteFile;

// Full alpha, as QImage::pixel gives for Format_RGB32, so the values can be compared with it
// directly.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kGrey = 0xFF808080;

class PictureFrameTest : public ContentFramesTest {
protected:
    PathRecord WritePicture(const std::string& name, const std::string& bytes) {
        WriteFile(QString::fromStdString(folder + "/" + name), bytes);
        return PathIn(name);
    }

    // A 40 x 20 sample picture: red left half, blue right half, a green
    // top-left quarter.
    PathRecord SamplePng() { return WritePicture("sample.png", EncodeWithQt(SamplePicture(40, 20), "PNG")); }

    // Returns null only if the frame could not be placed. A failed load is reported as a test
    // failure but the frame is still returned, so callers need to check only for null.
    CPictureFrame* PlacePicture(const Rect& box, const PathRecord& file) {
        auto* frame = Place<CPictureFrame>(kFramePicture, box);
        if (frame) {
            EXPECT_EQ(frame->LoadFile(file, true), kPictureLoaded);
        }
        return frame;
    }

    // The draw target is pushed on the view before Draw and popped after it, so the two calls must
    // stay paired. The background can be chosen because on white a pixel left alone could not be
    // told from one painted white.
    QImage Render(CFrame& frame, QRgb background = 0xFFFFFFFF) {
        QImage image(900, 330, QImage::Format_RGB32);
        image.fill(background);
        host::DrawContext dc(image);
        view->PushDrawTarget(dc);
        frame.Draw(dc, false);
        view->PopDrawTarget();
        return image;
    }

    // Brings bitmaps of different depths to one format, so that two of them can be compared as
    // images.
    static QImage Pixels(DibHandle dib) {
        return DibHandleToImage(dib).convertToFormat(QImage::Format_RGB32);
    }
};

TEST(PictureBlocksLayout, FieldsSitAtTheirOffsets) {
    PicturePlacement p;
    p.type = kPictureMetafile;
    p.displayLength = 0x01020304;
    p.pictureRect = Rect{1, 2, 3, 4};
    p.offset = Point{-5, 6};
    p.scaleWithBox = 0;
    p.scaleX = 150;
    p.scaleY = 25.5f;
    p.angle = -30;
    p.embed = 0;
    p.kind = kPictureEmf;
    std::strcpy(p.source.folder, "/pictures/");
    std::strcpy(p.source.name, "logo");
    std::strcpy(p.source.extension, ".emf");
    p.source.value1 = 0x0B0A;
    p.fromFile = 1;
    p.firstRect = Rect{7, 8, 9, 10};
    p.print = 0;
    uint8_t bytes[kPicturePlacementSize];
    WritePicturePlacement(p, bytes);
    struct Field {
        int offset;
        int width;
        uint32_t value;
    };
    // The width says how many bytes are read. Negative values are listed as their unsigned
    // pattern: -5 as 0xFFFFFFFB and -30 as 0xFFE2. Folder, name and extension sit 256 bytes apart
    // at 55, 311 and 567. The bytes at 841 and 842 are not set above, so they pin what an
    // otherwise default placement is written with.
    const Field fields[] = {
        {0, 1, kPictureMetafile},
        {4, 4, 0x01020304},
        {8, 4, 1},
        {20, 4, 4},
        {24, 4, uint32_t(-5)},
        {28, 4, 6},
        {32, 1, 0},
        {44, 2, uint16_t(-30)},
        {46, 1, 0},
        {48, 4, uint32_t(kPictureEmf)},
        {55, 1, '/'},
        {311, 1, 'l'},
        {567, 1, '.'},
        {820, 2, 0x0B0A},
        {823, 1, 1},
        {836, 4, 10},
        {840, 1, 0},
        {841, 1, 1},
        {842, 1, 0},
    };
    for (const Field& f : fields) {
        const uint32_t got = f.width == 1   ? bytes[f.offset]
                             : f.width == 2 ? GetLE16(bytes + f.offset)
                                            : GetLE32(bytes + f.offset);
        EXPECT_EQ(got, f.value) << "offset " << f.offset;
    }
    // The table compares integers, so the two scales are checked apart as floats.
    EXPECT_EQ(GetLEFloat(bytes + 36), 150.0f);
    EXPECT_EQ(GetLEFloat(bytes + 40), 25.5f);
    const PicturePlacement back = ReadPicturePlacement(bytes);
    EXPECT_EQ(back.pictureRect, p.pictureRect);
    EXPECT_STREQ(back.source.name, "logo");
    EXPECT_EQ(back.kind, kPictureEmf);

    PictureState s;
    s.rotatedBounds = Rect{0, 0, 50, 60};
    s.rotatedQuad.pt[3] = Point{11, 12};
    s.sourceStored = 1;
    s.sourcePosition = 1000;
    s.sourceLength = 2000;
    s.displayPosition = 3000;
    s.rotatedAngle = 45;
    s.rotatedPosition = 4000;
    s.rotatedStale = 0;
    uint8_t state[kPictureStateSize];
    WritePictureState(s, state);
    // The right edge at byte 8 puts the bounds at the very start of the block, and the fourth
    // corner at 48 puts the first one at 24, with eight bytes to a point.
    const Field stateFields[] = {{8, 4, 50},    {48, 4, 11}, {60, 1, 1},    {64, 4, 1000}, {68, 4, 2000},
                                 {76, 4, 3000}, {82, 2, 45}, {88, 4, 4000}, {94, 1, 0}};
    for (const Field& f : stateFields) {
        const uint32_t got = f.width == 1   ? state[f.offset]
                             : f.width == 2 ? GetLE16(state + f.offset)
                                            : GetLE32(state + f.offset);
        EXPECT_EQ(got, f.value) << "state offset " << f.offset;
    }
    EXPECT_EQ(ReadPictureState(state).rotatedPosition, 4000);
}

TEST_F(PictureFrameTest, LoadingTellsSuccessFromFailure) {
    EmfWriter emf;
    emf.record(host::emr::Rectangle, {0, 0, 10, 10});
    struct Case {
        const char* name;
        std::string bytes;
        int32_t result;
        uint8_t type;
        bool source;
    };
    // Of the pictures that load, only the metafile keeps its source data beside the bitmap. The
    // broken file has a picture's extension but no picture in it, which must leave the frame
    // without a type and not marked as loaded from a file.
    const Case cases[] = {
        {"picture.png", EncodeWithQt(SamplePicture(40, 20), "PNG"), kPictureLoaded, kPictureRaster, false},
        {"picture.bmp", EncodeWithQt(SamplePicture(40, 20), "BMP"), kPictureLoaded, kPictureRaster, false},
        {"picture.emf", emf.bytes(2540, 1270), kPictureLoaded, kPictureMetafile, true},
        {"picture.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\nshowpage\n", kPictureLoaded,
         kPictureEpsFile, false},
        {"broken.png", "not a picture at all", kPictureUnreadable, kPictureNone, false},
    };
    for (const Case& c : cases) {
        CPictureFrame frame;
        frame.SetDocument(doc.get());
        const PathRecord path = WritePicture(c.name, c.bytes);
        EXPECT_EQ(frame.LoadFile(path, true), c.result) << c.name;
        EXPECT_EQ(frame.placement.type, c.type) << c.name;
        EXPECT_EQ(frame.placement.fromFile, c.result == kPictureLoaded ? 1 : 0) << c.name;
        EXPECT_EQ(frame.state.sourceStored != 0, c.source) << c.name;
        if (c.result == kPictureLoaded) {
            // Even the EPS file has a display bitmap: a placeholder stands in for its artwork.
            EXPECT_EQ(frame.EnsureBitmap(kBitmapDisplay), 0) << c.name;
        }
    }
    // No document is set on this frame: a missing file is reported before one is needed, and with
    // a result of its own, different from an unreadable file.
    CPictureFrame missing;
    EXPECT_EQ(missing.LoadFile(PathIn("nowhere.png"), true), kPictureFileMissing);
    EXPECT_EQ(missing.placement.type, kPictureNone);
}

TEST_F(PictureFrameTest, AnEpsPictureShowsAGreyPlaceholderOfItsBox) {
    const PathRecord eps = WritePicture("art.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 110 70\n");
    CPictureFrame frame;
    frame.SetDocument(doc.get());
    ASSERT_EQ(frame.LoadFile(eps, false), kPictureLoaded);
    ASSERT_EQ(frame.EnsureBitmap(kBitmapDisplay), 0);
    const QImage pixels = Pixels(frame.CurrentBitmap());
    // The bounding box measures 110 - 10 by 70 - 20, so 100 x 50 points; the bitmap has one pixel
    // more each way.
    EXPECT_EQ(pixels.width(), 101);
    EXPECT_EQ(pixels.height(), 51);
    EXPECT_EQ(pixels.pixel(1, 1), 0xFFC0C0C0u);
}

// The placeholder of an EPS whose box is too large for its bitmap shows
// the file's name across its middle, as a smaller one does.
TEST_F(PictureFrameTest, ALargeEpsPlaceholderShowsItsNameInTheMiddle) {
    for (const int32_t side : {400, 3000}) {
        SCOPED_TRACE(side);
        const PathRecord eps =
            WritePicture("art.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " + std::to_string(side) +
                                        " " + std::to_string(side * 2 / 3) + "\n");
        CPictureFrame frame;
        frame.SetDocument(doc.get());
        ASSERT_EQ(frame.LoadFile(eps, false), kPictureLoaded);
        ASSERT_EQ(frame.EnsureBitmap(kBitmapDisplay), 0);
        const QImage pixels = Pixels(frame.CurrentBitmap());
        ASSERT_FALSE(pixels.isNull());
        // Pixels darker than the grey of the placeholder are taken as the lettering and gathered
        // into one rectangle. It may touch neither side edge, so the name is not cut off, and its
        // middle must lie within a twentieth of the width and an eighth of the height of the
        // bitmap's middle.
        QRect ink;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                if (qGray(pixels.pixel(x, y)) < 100)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.left(), 0);
        EXPECT_LT(ink.right(), pixels.width() - 1);
        EXPECT_NEAR(ink.center().x(), pixels.width() / 2, pixels.width() / 20);
        EXPECT_NEAR(ink.center().y(), pixels.height() / 2, pixels.height() / 8);
    }
}

TEST_F(PictureFrameTest, ScalingStepsRedrawInEitherDirection) {
    struct Case {
        int32_t dx;
        int32_t dy;
        float scaleX;
        float scaleY;
        bool changed;
    };
    // The steps are percentage points added to a scale of 100, so 50 gives 150. A step of -95
    // would leave 5 and is held at the lowest scale, 10. A step of nothing must not report a
    // change.
    const Case cases[] = {
        {50, 0, 150, 100, true},
        {0, 50, 100, 150, true},  // a vertical step alone redraws as well
        {-95, -95, 10, 10, true},
        {0, 0, 100, 100, false},
    };
    for (const Case& c : cases) {
        CPictureFrame frame;
        frame.placement.scaleWithBox = 0;
        frame.ScalePicture(c.dx, c.dy);
        EXPECT_EQ(frame.placement.scaleX, c.scaleX) << c.dx << "," << c.dy;
        EXPECT_EQ(frame.placement.scaleY, c.scaleY) << c.dx << "," << c.dy;
        EXPECT_EQ(frame.ScaleChanged(), c.changed) << c.dx << "," << c.dy;
    }
}

TEST_F(PictureFrameTest, AFullTurnDrawsTheUprightBitmap) {
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 360, 160}, SamplePng());
    ASSERT_NE(frame, nullptr);
    // One and two full turns count as no turn: the upright bitmap, 40 pixels wide, stays the
    // current one and no turned bitmap is made.
    for (int16_t angle : {int16_t(0), int16_t(360), int16_t(720)}) {
        frame->placement.angle = angle;
        ASSERT_EQ(frame->EnsureBitmap(kBitmapAutomatic), 0) << angle;
        EXPECT_EQ(DibWidth(frame->CurrentBitmap()), 40) << angle;
        EXPECT_EQ(frame->RotatedBitmapHandle(), nullptr) << angle;
    }
    // With scaling to the box off, the picture keeps its own 40 x 20 instead of filling the 60 x
    // 40 frame; a quarter turn then swaps the sides to 20 x 40.
    frame->SetScaleWithBox(false);
    frame->placement.angle = 90;
    ASSERT_EQ(frame->EnsureBitmap(kBitmapAutomatic), 0);
    EXPECT_EQ(DibWidth(frame->CurrentBitmap()), 20);
    EXPECT_EQ(DibHeight(frame->CurrentBitmap()), 40);
    // A taller picture alone makes the turned bitmap again.
    frame->ScalePicture(0, 100);
    // Doubling the height makes the picture 40 x 40. The height lies across after the quarter
    // turn, so it is the turned bitmap's width that grows from 20 to 40; a stale bitmap would
    // still be 20 wide.
    ASSERT_EQ(frame->EnsureBitmap(kBitmapAutomatic), 0);
    EXPECT_EQ(DibWidth(frame->CurrentBitmap()), 40);
    EXPECT_EQ(DibHeight(frame->CurrentBitmap()), 40);
}

TEST_F(PictureFrameTest, ScaledCroppedAndMaskedOnThePage) {
    // A picture with a white stripe (columns 18-21) over a grey page.
    QImage art = SamplePicture(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 18; x < 22; ++x)
            art.setPixel(x, y, 0xFFFFFFFF);
    CPictureFrame* frame =
        PlacePicture(Rect{300, 120, 360, 160}, WritePicture("stripe.png", EncodeWithQt(art, "PNG")));
    ASSERT_NE(frame, nullptr);
    frame->SetScaleWithBox(false);
    frame->ScalePicture(100, 100);  // 80 x 40 points
    frame->OffsetPicture(-20, 0);   // its first 20 points lie left of the frame
    frame->attr.backColor = kNoBackground;
    frame->Recalc(true);
    // The page is grey so that a pixel let through differs from one painted white. The picture
    // starts at x 300 - 20 = 280 with two points to a pixel, so x 305 shows column 12, x 319
    // column 19 in the stripe, and x 345 column 32.
    const QImage image = Render(*frame, kGrey);
    struct Probe {
        int x;
        int y;
        QRgb want;
    };
    const Probe masked[] = {
        {290, 130, kGrey},                     // cropped away
        {305, 124, kRed},                      // the picture's 12th column, so past the green corner
        {319, 130, kGrey},                     // the white stripe lets the page through
        {345, 130, kBlue}, {345, 165, kGrey},  // below the frame
    };
    // The red and blue must come out unmixed on the grey page; combining picture and page by a
    // bare AND would turn the red into 0x800000.
    for (const Probe& p : masked)
        EXPECT_EQ(image.pixel(p.x, p.y), p.want) << p.x << "," << p.y;
    EXPECT_EQ(frame->RasterOp(), kRopSrcAnd);
    // With a background colour the picture is opaque: the stripe is white.
    frame->attr.backColor = 0;
    // There is no Recalc between the two renderings: the background colour is taken into account
    // when the frame is drawn.
    const QImage opaque = Render(*frame, kGrey);
    EXPECT_EQ(opaque.pixel(319, 130), 0xFFFFFFFFu);
    EXPECT_EQ(opaque.pixel(345, 130), kBlue);
    EXPECT_EQ(frame->RasterOp(), kRopSrcCopy);
}

TEST_F(PictureFrameTest, ARotatedPictureTurnsWithinItsFrame) {
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 340, 160}, SamplePng());
    ASSERT_NE(frame, nullptr);
    frame->SetScaleWithBox(false);
    frame->placement.angle = 90;
    frame->attr.backColor = 0;
    frame->Recalc(true);
    const QImage image = Render(*frame);
    const PicturePlacementRect place = frame->GetPlacement(true);
    // The right and bottom of the bounds are the last pixels covered, not one past them, so a
    // picture 20 x 40 after its turn measures 19 and 39 here.
    EXPECT_EQ(place.bounds.right - place.bounds.left, 19);
    EXPECT_EQ(place.bounds.bottom - place.bounds.top, 39);
    // Turned counter-clockwise about its middle: the blue half is now on
    // top, the red below, the green corner at the bottom left; what sticks
    // out above the frame is cut off.
    EXPECT_EQ(place.bounds.left, 310);
    EXPECT_EQ(place.bounds.top, 109);
    // The upright picture covers 300 to 340 by 120 to 140, and turned about its middle it covers
    // about 310 to 330 by 110 to 150. So (320, 115) is in the picture but above the frame's top at
    // 120, and (335, 140) is in the frame but right of the picture; both stay white.
    EXPECT_EQ(image.pixel(320, 125), kBlue);
    EXPECT_EQ(image.pixel(325, 140), kRed);
    EXPECT_EQ(image.pixel(312, 145), kGreen);
    EXPECT_EQ(image.pixel(320, 115), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(335, 140), 0xFFFFFFFFu);
}

TEST_F(PictureFrameTest, AnEmbeddedPictureReadsBackEqualWithoutItsFile) {
    const PathRecord png = SamplePng();
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 400, 180}, png);
    ASSERT_NE(frame, nullptr);
    frame->SetScaleWithBox(false);
    frame->ScalePicture(50, -20);
    frame->OffsetPicture(5, -3);
    frame->placement.angle = 30;
    frame->attr.geometry.angle = 15;
    frame->attr.backColor = kNoBackground;
    frame->Recalc(true);
    // Kept before the round trip, so that the copy is compared with the values as they were set,
    // whatever writing does to the frame.
    const PicturePlacement written = frame->placement;
    ASSERT_EQ(frame->EnsureBitmap(kBitmapDisplay), 0);
    const QImage pixels = Pixels(frame->CurrentBitmap());

    CPictureFrame copy;
    copy.SetDocument(doc.get());
    ASSERT_EQ(RoundTrip(*frame, copy), 0);
    // The file goes away before the copy makes its first bitmap, so the pixels compared below can
    // come only from the data written with the record.
    FileDelete(png);
    EXPECT_EQ(copy.placement.scaleX, written.scaleX);
    EXPECT_EQ(copy.placement.scaleY, written.scaleY);
    EXPECT_EQ(copy.placement.offset, written.offset);
    EXPECT_EQ(copy.placement.angle, 30);
    EXPECT_EQ(copy.placement.pictureRect, written.pictureRect);
    EXPECT_EQ(copy.attr.geometry.angle, 15);
    EXPECT_EQ(copy.attr.backColor, kNoBackground);
    ASSERT_EQ(copy.EnsureBitmap(kBitmapDisplay), 0);
    EXPECT_EQ(Pixels(copy.CurrentBitmap()), pixels);
    ASSERT_EQ(copy.EnsureBitmap(kBitmapAutomatic), 0);
    // The picture's own 30 degrees and the frame's 15 add up to one turn of the bitmap.
    EXPECT_EQ(copy.state.rotatedAngle, 45);
}

TEST_F(PictureFrameTest, APictureLeftOutOfTheDocumentComesBackFromItsFile) {
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 400, 180}, SamplePng());
    ASSERT_NE(frame, nullptr);
    // With embedding off, the record carries no picture data: both positions read back as -1 and
    // there is no bitmap after reading. EnsureBitmap then has to load the file named in the
    // placement, which is still there.
    frame->placement.embed = 0;
    CPictureFrame copy;
    copy.SetDocument(doc.get());
    ASSERT_EQ(RoundTrip(*frame, copy), 0);
    EXPECT_EQ(copy.state.sourcePosition, -1);
    EXPECT_EQ(copy.state.displayPosition, -1);
    EXPECT_EQ(copy.DisplayBitmap(), nullptr);
    EXPECT_EQ(copy.EnsureBitmap(kBitmapDisplay), 0);
    EXPECT_EQ(DibWidth(copy.CurrentBitmap()), 40);
}

TEST_F(PictureFrameTest, APictureNamedTheWindowsWayIsFoundWhenRead) {
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 400, 180}, SamplePng());
    ASSERT_NE(frame, nullptr);
    frame->placement.embed = 0;
    std::string windows = "C:" + folder + "/sample";
    std::replace(windows.begin(), windows.end(), '/', '\\');
    // The whole path, with drive letter and backslashes, goes into the name field while the folder
    // stays unset. std::string::copy writes no closing zero; the freshly made record supplies it,
    // and the - 1 keeps the last byte free for it.
    frame->placement.source = PathRecord{};
    windows.copy(frame->placement.source.name, sizeof frame->placement.source.name - 1);
    std::strcpy(frame->placement.source.extension, ".png");
    CPictureFrame copy;
    copy.SetDocument(doc.get());
    ASSERT_EQ(RoundTrip(*frame, copy), 0);
    EXPECT_EQ(copy.EnsureBitmap(kBitmapDisplay), 0);
    EXPECT_EQ(DibWidth(copy.CurrentBitmap()), 40);
}

TEST_F(PictureFrameTest, AnEmbeddedMetafileKeepsItsSourceData) {
    EmfWriter emf;
    emf.record(host::emr::Rectangle, {0, 0, 10, 10});
    const std::string bytes = emf.bytes(2540, 1270);
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 400, 180}, WritePicture("vector.emf", bytes));
    ASSERT_NE(frame, nullptr);
    CPictureFrame copy;
    copy.SetDocument(doc.get());
    ASSERT_EQ(RoundTrip(*frame, copy), 0);
    EXPECT_EQ(copy.placement.type, kPictureMetafile);
    EXPECT_EQ(copy.state.sourceStored, 1);
    // The stored source is as long as the file itself, so the metafile is kept in full beside its
    // bitmap.
    EXPECT_EQ(copy.state.sourceLength, int32_t(bytes.size()));
}

TEST_F(PictureFrameTest, DamagedEmbeddedDataIsRefused) {
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 400, 180}, SamplePng());
    ASSERT_NE(frame, nullptr);
    const PathRecord path = PathIn("damaged.bin");
    FileHandle file{};
    ASSERT_EQ(FileCreateAlways(path, FileAccessReadWrite, &file), 0);
    ASSERT_EQ(frame->Write(file, 0), 0);
    int32_t length = 0;
    FileGetLength(file, &length);
    // The blocks follow one another: the rectangle frame's record, the picture placement, then the
    // picture state. The qualified call asks for the base class's size; a plain call would give
    // the size of the picture frame's whole record.
    const int32_t stateAt = frame->CRectFrame::GetRecordSize() + kPicturePlacementSize;
    struct Case {
        const char* what;
        int32_t at;
        std::vector<uint8_t> bytes;
        int32_t cut;  // the file's new length, 0 to keep it
    };
    // Offset 60 of the state holds the source flag, 64 its position and 68 its length, low byte
    // first. The second case thus claims 65535 bytes from position 240, and the third a length of
    // -1. The 9 in the last case lands on the first byte of the placement, the picture type. A cut
    // of 0 leaves the file's length alone.
    const Case cases[] = {
        {"DIB cut short", 0, {}, length - 10},
        {"source past the end", stateAt + 60, {1, 0, 0, 0, 0xF0, 0, 0, 0, 0xFF, 0xFF, 0, 0}, 0},
        {"source length negative", stateAt + 64, {0xF0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"unknown picture type", frame->CRectFrame::GetRecordSize(), {9}, 0},
    };
    std::vector<uint8_t> original(static_cast<size_t>(length));
    FileSeek(file, SeekFromStart, 0);
    FileRead(file, original.data(), length);
    for (const Case& c : cases) {
        FileSeek(file, SeekFromStart, 0);
        // The file is emptied and written anew for each case, so that neither a cut nor a patch
        // from the case before carries over.
        FileSetLength(file, 0);
        FileWrite(file, original.data(), length);
        if (c.cut)
            FileSetLength(file, c.cut);
        if (!c.bytes.empty()) {
            FileSeek(file, SeekFromStart, c.at);
            FileWrite(file, c.bytes.data(), int32_t(c.bytes.size()));
        }
        CPictureFrame copy;
        copy.SetDocument(doc.get());
        EXPECT_NE(copy.Read(file, 0), 0) << c.what;
        // A refused record must leave the frame without a picture, not half filled: it has no
        // type, and asking for a bitmap gives 1 instead of the 0 of success.
        EXPECT_EQ(copy.placement.type, kPictureNone) << c.what;
        EXPECT_EQ(copy.EnsureBitmap(kBitmapAutomatic), 1) << c.what;
    }
    FileClose(file);
}

// An older document's frame: the 68-byte attribute block, no outline text
// in version 10, then the picture's blocks as they are today.
std::vector<uint8_t> OlderRecord(const std::vector<uint8_t>& current, int32_t version) {
    // Today's attribute block loses bytes 52 and 53, bytes 62 and 63, and all from byte 72 on;
    // what is left is 52 + 8 + 8 = 68 bytes.
    std::vector<uint8_t> old(current.begin(), current.begin() + 52);
    old.insert(old.end(), current.begin() + 54, current.begin() + 62);
    old.insert(old.end(), current.begin() + 64, current.begin() + 72);
    // The identity block is the same in the older layouts and follows the shortened attributes
    // directly.
    old.insert(old.end(), current.begin() + kFrameAttributeBlockSize,
               current.begin() + kFrameAttributeBlockSize + kFrameIdentityBlockSize);
    const auto afterBase = current.begin() + kFrameRecordBaseSize;
    // The outline text is the last block of the base record, so it is found by counting back from
    // the record's end. Version 10 has no such block and goes straight on to the picture's blocks.
    if (version == 11)
        old.insert(old.end(), afterBase - kOutlineTextBlockSize, afterBase);
    old.insert(old.end(), afterBase, current.end());
    return old;
}

TEST_F(PictureFrameTest, OlderDocumentLayoutsReadTheSamePicture) {
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 400, 180}, SamplePng());
    ASSERT_NE(frame, nullptr);
    frame->SetScaleWithBox(false);
    frame->ScalePicture(20, 40);
    const PathRecord path = PathIn("current.bin");
    FileHandle file{};
    ASSERT_EQ(FileCreateAlways(path, FileAccessReadWrite, &file), 0);
    ASSERT_EQ(frame->Write(file, 0), 0);
    int32_t length = 0;
    FileGetLength(file, &length);
    std::vector<uint8_t> current(static_cast<size_t>(length));
    FileSeek(file, SeekFromStart, 0);
    FileRead(file, current.data(), length);
    FileClose(file);
    // Embedded data positions move with the shorter base record.
    for (int32_t version : {10, 11}) {
        std::vector<uint8_t> old = OlderRecord(current, version);
        const int32_t shift = int32_t(current.size()) - int32_t(old.size());
        // Everything after the base record is the same in both layouts, so the state block is as
        // far from the end of the old bytes as from the end of the current ones.
        const size_t stateAt = old.size() - (current.size() - (kFrameRecordBaseSize + kPicturePlacementSize));
        const int32_t displayAt = int32_t(GetLE32(old.data() + stateAt + 76));
        // Offset 76 of the state is the position of the display bitmap, counted from the start of
        // the file. As the base record got shorter by shift bytes, the bitmap lies that much
        // earlier; without this the read would land inside or past the data.
        PutLE32(old.data() + stateAt + 76, uint32_t(displayAt - shift));
        const std::string name = "v" + std::to_string(version) + ".bin";
        WriteFile(QString::fromStdString(folder + "/" + name), std::string(old.begin(), old.end()));
        // The document's version decides which layout Read expects, so it must be set before the
        // read and is put back at the end of the test.
        doc->version = version;
        CPictureFrame copy;
        copy.SetDocument(doc.get());
        FileHandle in{};
        ASSERT_EQ(FileOpenExisting(PathIn(name), FileAccessRead, &in), 0);
        EXPECT_EQ(copy.Read(in, 0), 0) << version;
        FileClose(in);
        EXPECT_EQ(copy.placement.scaleX, 120) << version;
        EXPECT_EQ(copy.placement.scaleY, 140) << version;
        EXPECT_EQ(copy.attr.geometry.x, 300) << version;
        EXPECT_EQ(copy.EnsureBitmap(kBitmapDisplay), 0) << version;
        EXPECT_EQ(DibWidth(copy.CurrentBitmap()), 40) << version;
    }
    doc->version = kDocumentVersionCurrent;
}

TEST_F(PictureFrameTest, TheSwapRecordKeepsThePictureInTheSwapFile) {
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 400, 180}, SamplePng());
    ASSERT_NE(frame, nullptr);
    // Loading has already parked the display bitmap in the swap file and let go of the one in
    // memory, so there is a stored block but no handle.
    EXPECT_EQ(frame->state.displayStored, 1);
    EXPECT_EQ(frame->DisplayBitmap(), nullptr);
    const int32_t at = doc->SwapFile()->AllocBlock(frame->GetRecordSize());
    ASSERT_EQ(frame->WriteToStore(doc->SwapFile()->File(), at), 0);
    CPictureFrame copy;
    copy.SetDocument(doc.get());
    ASSERT_EQ(copy.ReadFromStore(doc->SwapFile()->File(), at), 0);
    // The swap record holds the position of the picture's block, not the picture. The copy
    // therefore points at the very block the original uses, and loads its bitmap from there.
    EXPECT_EQ(copy.state.displayPosition, frame->state.displayPosition);
    EXPECT_EQ(copy.LoadCachedBitmap(kBitmapDisplay), kCachedLoaded);
    EXPECT_EQ(DibWidth(copy.CurrentBitmap()), 40);
    // The picture was never turned, so there is no turned bitmap to load; this has a result of its
    // own.
    EXPECT_EQ(copy.LoadCachedBitmap(kBitmapRotated), kCachedNoRotated);
}

// A document's frames are read back through the store: a damaged scale
// there is refused as it is from a file.
// A damaged document's finite but far scale or picture size keeps the
// picture's box and the next scaling step within reach (the sanitizers
// stop on an out-of-range conversion).
TEST_F(PictureFrameTest, AFarScaleKeepsThePictureBoxWithinReach) {
    constexpr int32_t kFar = (1 << 24) - 1;
    struct Case {
        float scale;
        Rect picture;
        int32_t right;
    };
    // The right edge is the picture's size less one, and the size is held within 2 to the 24th
    // either way. So 100 points at 100 percent end at 99, the far positive scale ends at 16777216
    // - 1 = kFar, and the far negative one at -16777216 - 1 = -kFar - 2. The last picture is wider
    // than a 32-bit integer can tell and is held at the same limit.
    const Case cases[] = {
        {100, Rect{0, 0, 99, 49}, 99},
        {-8.16703e+37f, Rect{0, 0, 99, 49}, -kFar - 2},
        {3e38f, Rect{0, 0, 99, 49}, kFar},
        {100, Rect{INT32_MIN, 0, INT32_MAX, 49}, kFar},
    };
    for (const Case& c : cases) {
        CPictureFrame frame;
        frame.placement.scaleWithBox = 0;
        frame.placement.pictureRect = c.picture;
        frame.placement.scaleX = c.scale;
        EXPECT_EQ(frame.GetPictureRect(false, nullptr).right, c.right) << c.scale;
        // A step of 50 on a scale such as 3e38 must not tip it over into infinity.
        frame.ScalePicture(50, 50);
        EXPECT_TRUE(std::isfinite(frame.placement.scaleX)) << c.scale;
    }
}

TEST_F(PictureFrameTest, ANonFiniteScaleInTheStoreIsRefused) {
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 400, 180}, SamplePng());
    ASSERT_NE(frame, nullptr);
    const int32_t size = frame->GetRecordSize();
    const int32_t at = doc->SwapFile()->AllocBlock(size);
    FileHandle swap = doc->SwapFile()->File();
    ASSERT_EQ(frame->WriteToStore(swap, at), 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    FileSeek(swap, SeekFromStart, at);
    ASSERT_EQ(FileRead(swap, bytes.data(), size), 0);
    // Scales 100 and 100, side by side.
    const uint8_t scales[] = {0, 0, 0xC8, 0x42, 0, 0, 0xC8, 0x42};
    // The pair is searched for instead of being addressed by an offset, so the test does not
    // depend on the layout of the swap record. The bytes 0, 0, 0xC8, 0x42 are the float 100 with
    // its low byte first.
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(scales), std::end(scales));
    ASSERT_NE(found, bytes.end());
    // This is a quiet NaN, low byte first. It goes over the second float only, so the horizontal
    // scale stays valid and the vertical one alone must cause the refusal.
    const uint8_t nan[] = {0, 0, 0xC0, 0x7F};
    std::copy(std::begin(nan), std::end(nan), found + 4);
    FileSeek(swap, SeekFromStart, at);
    ASSERT_EQ(FileWrite(swap, bytes.data(), size), 0);
    CPictureFrame copy;
    copy.SetDocument(doc.get());
    EXPECT_NE(copy.ReadFromStore(swap, at), 0);
    EXPECT_EQ(copy.placement.type, kPictureNone);
    // The NaN must not stay behind in the frame: the scale is back at its default of 100.
    EXPECT_EQ(copy.placement.scaleY, 100);
}

// The contour follows the picture's red square (its middle half), also in
// a frame so large that the picture is traced in a smaller bitmap: there
// it reaches the square's far corner, not the edge of the bitmap.
TEST_F(PictureFrameTest, TheContourFollowsThePictureUnlessItHasABorder) {
    QImage art(40, 40, QImage::Format_RGB32);
    art.fill(Qt::white);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            art.setPixel(x, y, kRed);
    const PathRecord dot = WritePicture("dot.png", EncodeWithQt(art, "PNG"));
    // The tolerance is in points and grows with the picture, since one of its 40 pixels covers 75
    // points in a frame of 3000.
    const struct {
        const char* what;
        int32_t side;
        bool scaleWithBox;
        int32_t tolerance;
        int16_t angle;
    } cases[] = {
        {"at its own size", 40, false, 2, 0},
        {"stretched past the bitmap limit", 3000, true, 20, 0},
        // Grown smoothly before it is turned, as a turned picture is, the
        // square's edges blur outwards by half a pixel of it, 37 points.
        {"turned, too large to be made whole", 3000, false, 45, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPictureFrame* frame = PlacePicture(Rect{300, 120, 300 + c.side, 120 + c.side}, dot);
        ASSERT_NE(frame, nullptr);
        frame->SetScaleWithBox(c.scaleWithBox);
        if (c.angle != 0) {
            // Grown to the frame's size and turned about its middle: the
            // square stays where it was.
            frame->placement.scaleX = frame->placement.scaleY = float(c.side) * 100 / 40;
            frame->placement.angle = c.angle;
            frame->Recalc(true);
            // Makes sure the case really takes the path where the turned bitmap is too large to be
            // kept whole.
            ASSERT_TRUE(frame->TurnedInParts());
        }
        std::vector<Point> contour;
        frame->attr.geometry.penWidth = 0;
        ASSERT_TRUE(frame->AddPictureWrapOutline(contour, kPictureContourPoints, false, true));
        ASSERT_GT(contour.size(), 4u);
        // Pixels 10 to 29 of 40 are the middle half each way, so the square runs from a quarter to
        // three quarters of the frame: for a side of 3000, from 1050 to 2550 across and from 870
        // to 2370 down.
        const Rect square{300 + c.side / 4, 120 + c.side / 4, 300 + c.side * 3 / 4, 120 + c.side * 3 / 4};
        // The loop checks only that no point strays outside the square, which a contour crowded
        // into one corner would pass as well. Keeping the largest x and y shows that the contour
        // also reaches the far corner.
        Point far{0, 0};
        for (const Point& p : contour) {
            EXPECT_GE(p.x, square.left - c.tolerance);
            EXPECT_LE(p.x, square.right + c.tolerance);
            EXPECT_GE(p.y, square.top - c.tolerance);
            EXPECT_LE(p.y, square.bottom + c.tolerance);
            far = Point{std::max(far.x, p.x), std::max(far.y, p.y)};
        }
        EXPECT_GE(far.x, square.right - c.tolerance);
        EXPECT_GE(far.y, square.bottom - c.tolerance);
        frame->attr.geometry.penWidth = 2;
        // With a pen the frame has a border, and the outline is just four corners. The list still
        // holds the contour from the call before, so a size of 4 also shows that this call starts
        // it anew.
        ASSERT_TRUE(frame->AddPictureWrapOutline(contour, kPictureContourPoints, false, true));
        EXPECT_EQ(contour.size(), 4u);
    }
}

// Text runs around a turned picture alike at every zoom: its contour,
// traced from its whole turned bitmap when the page is shown at the
// document's size and from a part made for it when shown larger, is the
// same.
TEST_F(PictureFrameTest, ATurnedPictureHasOneContourAtEveryZoom) {
    QImage art(80, 60, QImage::Format_RGB32);
    art.fill(Qt::white);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x)
            if ((x - 40) * (x - 40) + (y - 30) * (y - 30) < 27 * 27)
                art.setPixel(x, y, kRed);
    const PathRecord disc = WritePicture("disc.png", EncodeWithQt(art, "PNG"));
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 340, 150}, disc);
    ASSERT_NE(frame, nullptr);
    frame->SetScaleWithBox(true);
    frame->attr.geometry.penWidth = 0;
    for (const float angle : {20.0f, 30.0f, 45.0f}) {
        SCOPED_TRACE(angle);
        // The turn comes from the frame this time, with the picture's own angle left at its
        // default; the picture is turned either way.
        frame->attr.geometry.angle = angle;
        std::vector<std::vector<Point>> contours;
        for (const int16_t percent : {100, 400}) {
            doc->CurrPage()->SetZoom(percent, 100, 6, true);
            frame->Recalc(true);
            // At 400 percent the turned bitmap would be too large to keep whole and is made in
            // parts, while at 100 percent it is whole. Without this check both contours might come
            // from the same path and prove nothing.
            ASSERT_EQ(frame->TurnedInParts(), percent > 100);
            contours.emplace_back();
            ASSERT_TRUE(frame->AddPictureWrapOutline(contours.back(), kPictureContourPoints, false, true));
            ASSERT_GT(contours.back().size(), 4u);
        }
        // The contour is in points of the document, so it may not change with the zoom; it is
        // compared point by point, with no tolerance.
        EXPECT_EQ(contours[0], contours[1]);
    }
}

// Counts the pixels that differ. It walks over the size of the first image, so the second must be
// at least as large.
int DiffCount(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// A picture of 2,000 x 900 pixels, each column unlike its neighbours and
// every 97th white: turned by any angle, larger than an off-screen bitmap
// may be.
QImage LargeArt() {
    QImage art(2000, 900, QImage::Format_RGB32);
    // Because neighbouring columns differ, a part that is drawn even one pixel out of place shows
    // up in the comparison. The white columns give the transparent drawings something to let the
    // page through.
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x)
            art.setPixel(
                x, y, x % 97 == 0 ? qRgb(255, 255, 255) : qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 200));
    return art;
}

// A turned picture too large to keep whole is made only in the part that
// shows, at no more pixels than the surface shows and in no swap block,
// and it shows there what a drawing of much more of it at once shows
// there: opaque or letting the page through, at several angles, scales,
// zooms and clips, a part kept from the zoom before not taken for the
// next one's.
TEST_F(PictureFrameTest, ALargeTurnedPictureSeenInPartShowsThePixelsOfTheWhole) {
    auto* frame = Place<CPictureFrame>(kFramePicture, Rect{100, 100, 3700, 3700});
    ASSERT_NE(frame, nullptr);
    DibHandle art = NewDibHandle();
    ASSERT_EQ(ImageToDibHandle(LargeArt(), 24, art), 0);
    ASSERT_EQ(frame->SetBitmap(art, true), 0);
    frame->attr.geometry.penWidth = 0;
    const struct {
        int16_t angle;
        float scaleX;
        float scaleY;
    } turns[] = {{30, 100, 100}, {90, 100, 100}, {180, 150, 80}, {1, 100, 110}, {359, 100, 100}};
    const struct {
        const char* what;
        std::optional<QRect> clip;
    } clips[] = {{"seen whole", std::nullopt},
                 {"cut by the clip", QRect(120, 40, 430, 200)},
                 {"seen through a sliver", QRect(440, 0, 3, 330)}};
    const QSize small(900, 330), large(1300, 600);
    for (const auto& t : turns) {
        frame->placement.angle = t.angle;
        frame->placement.scaleX = t.scaleX;
        frame->placement.scaleY = t.scaleY;
        frame->SetScaleWithBox(false);
        // The picture's middle in the frame's middle, at (1900, 1900).
        bool scaled = false;
        const Rect size = frame->GetPictureRect(false, &scaled);
        // Half the frame's side of 3600 is 1800, so taking half the picture's size from it puts
        // the two middles together; a picture about 2000 wide starts about 800 from the frame's
        // left edge.
        frame->placement.offset = Point{int16_t(1800 - size.right / 2), int16_t(1800 - size.bottom / 2)};
        frame->Recalc(true);
        ASSERT_TRUE(frame->TurnedInParts()) << t.angle;
        // 100 percent comes up again after 25, so that a part kept from the smaller zoom would
        // show if it were taken for the right one.
        for (const int16_t percent : {100, 25, 100, 400}) {
            doc->CurrPage()->SetZoom(percent, 100, 6, true);
            frame->Recalc(true);
            const Rect b = frame->GetPlacement(true).bounds;
            const Point middle{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
            for (const bool transparent : {false, true}) {
                frame->attr.backColor = transparent ? kNoBackground : 0;
                // The surface of the size about the picture's middle.
                auto drawn = [&](const QSize& surface, const std::optional<QRect>& clip) {
                    QImage image(surface, QImage::Format_RGB32);
                    image.fill(kRed);
                    host::DrawContext dc(image);
                    view->PushDrawTarget(dc);
                    // Moves the origin so that the picture's middle falls on the middle of the
                    // surface, whatever its size. That is why the small drawing matches the centre
                    // of the large one.
                    dc.setWindowOrigin(
                        Point{middle.x - surface.width() / 2, middle.y - surface.height() / 2});
                    if (clip) {
                        // The right and bottom of a QRect are its last pixels, while the region
                        // wants the edges after them, hence the + 1.
                        const host::Region region = host::Region::fromRect(
                            clip->left(), clip->top(), clip->right() + 1, clip->bottom() + 1);
                        dc.selectClipRegion(&region);
                    }
                    frame->RenderContent(dc);
                    view->PopDrawTarget();
                    return image;
                };
                const QImage more = drawn(large, std::nullopt);
                // Drops the part made for the large surface; otherwise the small drawing could
                // reuse it and the size check below would say nothing about the part made for the
                // small one.
                frame->FreeBitmaps(false);
                // The area of the small surface within the large one: it starts at (1300 - 900) /
                // 2 = 200 and (600 - 330) / 2 = 135.
                const QRect within((large.width() - small.width()) / 2, (large.height() - small.height()) / 2,
                                   small.width(), small.height());
                for (const auto& c : clips) {
                    SCOPED_TRACE(testing::Message()
                                 << t.angle << " degrees at " << t.scaleX << " x " << t.scaleY << " %, zoom "
                                 << percent << " %, " << (transparent ? "transparent, " : "opaque, ")
                                 << c.what);
                    const QImage part = drawn(small, c.clip);
                    // Pixels outside the clip must still have the red the surface was filled with,
                    // so the expected image is painted red there.
                    QImage expected = more.copy(within);
                    if (c.clip)
                        for (int y = 0; y < small.height(); ++y)
                            for (int x = 0; x < small.width(); ++x)
                                if (!c.clip->contains(x, y))
                                    expected.setPixel(x, y, kRed);
                    // The handle left after drawing is the part that was made. It may be at most
                    // two pixels larger than the surface each way, and it must not have gone to
                    // the swap file.
                    DibHandle held = frame->RotatedBitmapHandle();
                    ASSERT_FALSE(IsBadDibHandle(held));
                    EXPECT_LE(DibWidth(held), small.width() + 2);
                    EXPECT_LE(DibHeight(held), small.height() + 2);
                    EXPECT_EQ(frame->state.rotatedStored, 0);
                    // Two empty drawings would be equal as well, so enough pixels must differ from
                    // the red fill. For the sliver of 3 x 330 that means more than 330, which is
                    // more than one column.
                    int shown = 0;
                    for (int y = 0; y < small.height(); ++y)
                        for (int x = 0; x < small.width(); ++x)
                            shown += part.pixel(x, y) != kRed;
                    EXPECT_EQ(DiffCount(part, expected), 0);
                    EXPECT_GT(shown, c.clip ? c.clip->height() : 1000);
                }
            }
        }
    }
}

class PicturePrintTest : public PictureFrameTest {
protected:
    // The frame printed on a recording device that takes PostScript (mode
    // 3) or not.
    host::DrawRecording Print(CPictureFrame& frame, uint8_t mode, bool postscript) {
        host::DrawRecording recording;
        recording.takesPassThrough = postscript;
        host::DeviceCaps caps;
        caps.printer = true;
        host::DrawContext dc(recording, caps);
        // The first argument switches printing on for the frame and the second is the mode.
        // Printing is switched off again before returning, so that later drawing of the same frame
        // goes to the screen once more.
        frame.SetPrintOffset(1, mode, 0, 0);
        frame.RenderContent(dc);
        frame.SetPrintOffset(0, 0, 0, 0);
        return recording;
    }
};

TEST_F(PicturePrintTest, AnEpsPictureGoesToAPostScriptPrinterAsItIs) {
    const std::string eps =
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n0 0 moveto 100 50 lineto stroke\n";
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 400, 170}, WritePicture("art.eps", eps));
    ASSERT_NE(frame, nullptr);
    frame->attr.geometry.penWidth = 0;
    frame->Recalc(true);
    const host::DrawRecording recording = Print(*frame, 3, true);
    const std::string sent(recording.passThroughBytes.begin(), recording.passThroughBytes.end());
    const size_t prolog = sent.find(GetEpsProlog());
    // The file's text must stand unchanged between the begin and end marks, so the three pieces
    // are searched for as one string.
    const size_t begin = sent.find(std::string(kEpsBeginDocument) + eps + kEpsEndDocument);
    const size_t epilog = sent.find(GetEpsEpilog());
    ASSERT_NE(prolog, std::string::npos);
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(epilog, std::string::npos);
    // Order matters to the printer: the prolog has to come before the document it prepares for,
    // and the epilog after it.
    EXPECT_LT(prolog, begin);
    EXPECT_LT(begin, epilog);
    // Scaled with the box: 100 x 50 points over a box of 100 x 50.
    EXPECT_NE(sent.find(" 1 -1 scale "), std::string::npos) << sent;
    // Clipped to the frame first.
    EXPECT_LT(sent.find(" newpath 300 120 moveto "), sent.find(" scale "));
    // The placeholder bitmap must not be printed on top of the PostScript, and there is nothing to
    // tell the user.
    EXPECT_EQ(recording.count("StretchImage"), 0u);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PicturePrintTest, AMissingEpsFileIsToldAndItsPlaceholderPrinted) {
    const PathRecord path = WritePicture("gone.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n");
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 400, 170}, path);
    ASSERT_NE(frame, nullptr);
    // Deleted only after loading, so that the frame is a proper EPS picture and its file is found
    // missing when it is printed.
    FileDelete(path);
    const host::DrawRecording recording = Print(*frame, 3, true);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Picture file not found. gone.eps ( EPS File ).");
    EXPECT_EQ(recording.count("StretchImage"), 1u);
}

TEST_F(PicturePrintTest, AMetafilePrintsAsVectorsUnlessTurned) {
    EmfWriter emf;
    emf.record(host::emr::Rectangle, {0, 0, 100, 100});
    CPictureFrame* frame =
        PlacePicture(Rect{300, 120, 400, 170}, WritePicture("vector.emf", emf.bytes(2540, 1270)));
    ASSERT_NE(frame, nullptr);
    host::DrawRecording upright = Print(*frame, 0, false);
    // The upright metafile is played record by record, so its Rectangle reaches the printer as
    // such and no bitmap is sent. Once turned by 30 degrees, it goes out as a single stretched
    // bitmap instead, with no Rectangle.
    EXPECT_EQ(upright.count("StretchImage"), 0u);
    EXPECT_GE(upright.count("Rectangle"), 1u);
    frame->placement.angle = 30;
    host::DrawRecording turned = Print(*frame, 0, false);
    EXPECT_EQ(turned.count("StretchImage"), 1u);
    EXPECT_EQ(turned.count("Rectangle"), 0u);
}

// A turned metafile prints from a bitmap of it made at the page's size, of
// which only the part the page shows within its clip is made: a picture
// partly off the clip prints the pixels the whole prints there, and a long
// thin picture with far-off arcs, far larger than the page, prints at the
// cost of what the page shows.
TEST_F(PicturePrintTest, ATurnedMetafilePrintsOnlyWhatThePageShows) {
    constexpr int32_t kFar = 2000000000;
    EmfWriter emf;
    emf.record(host::emr::SetMapMode, {int32_t(host::kMapAnisotropic)});
    emf.record(host::emr::SetWindowExtEx, {100, 50});
    emf.record(host::emr::SetViewportExtEx, {2540, 1270});
    emf.record(host::emr::CreateBrushIndirect, {1, 2, 0x0000FF, 3});  // hatched red
    emf.record(host::emr::SelectObject, {1});
    emf.record(host::emr::Rectangle, {5, 5, 95, 45});
    // The arc's box is 4,000,000,000 units wide and high, more than a 32-bit signed integer can
    // hold, though each coordinate by itself still fits.
    emf.record(host::emr::Arc, {-kFar, -kFar, kFar, kFar, kFar, 0, 0, -kFar});
    emf.record(host::emr::Ellipse, {20, 10, 60, 40});
    CPictureFrame* frame =
        PlacePicture(Rect{300, 120, 400, 170}, WritePicture("far.emf", emf.bytes(2540, 1270, 2)));
    ASSERT_NE(frame, nullptr);
    frame->placement.angle = 30;
    frame->attr.geometry.penWidth = 0;
    frame->Recalc(true);
    // Printed onto a page of the size given, within the clip.
    auto print = [&](QSize size, const std::optional<Rect>& clip) {
        QImage page(size, QImage::Format_RGB32);
        page.fill(Qt::white);
        host::DrawContext dc(page);
        if (clip) {
            const host::Region region =
                host::Region::fromRect(clip->left, clip->top, clip->right, clip->bottom);
            dc.selectClipRegion(&region);
        }
        // Printing is on only while this page is drawn, so GetPlacement further down is asked with
        // it off.
        frame->SetPrintOffset(1, 0, 0, 0);
        frame->RenderContent(dc);
        frame->SetPrintOffset(0, 0, 0, 0);
        return page;
    };
    const QImage whole = print(QSize(900, 330), std::nullopt);
    const PicturePlacementRect place = frame->GetPlacement(true);
    const Rect& b = place.bounds;
    // A piece of the picture's top left quarter: from just inside the corner of the turned bounds
    // to their middle, so that the cut runs through the drawing.
    const Rect cut{b.left + 7, b.top + 3, (b.left + b.right) / 2, (b.top + b.bottom) / 2};
    // Both cases show the same piece, once because a clip ends there and once because the page
    // itself does. Only this piece is compared with the full print.
    const struct {
        const char* what;
        QSize size;
        std::optional<Rect> clip;
    } cases[] = {{"cut by the clip", QSize(900, 330), cut},
                 {"running off the page", QSize(cut.right, cut.bottom), std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage part = print(c.size, c.clip);
        int differ = 0, ink = 0;
        for (int y = cut.top; y < cut.bottom; ++y)
            for (int x = cut.left; x < cut.right; ++x) {
                differ += part.pixel(x, y) != whole.pixel(x, y);
                // Counts the pixels that are not white, so that two blank prints cannot pass for
                // equal ones.
                ink += part.pixel(x, y) != 0xFFFFFFFF;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(ink, 0);
    }

    frame->SetScaleWithBox(true);
    // A frame of 8000 x 100 turned by 30 degrees spans about 6,980 x 4,090 pixels. At three bytes
    // each the whole bitmap would take some 85 MB, well over the 48 MB allowed below, so the
    // limits hold only if just the part on the page is made.
    frame->SetBounds(Rect{100, 300, 100 + 8000, 400});
    frame->attr.geometry.angle = 30;
    frame->placement.angle = 0;
    frame->Recalc(true);
    QImage page;
    // Only the printing is measured; setting up the frame and its metafile is already done.
    const zendrel::test::Cost cost =
        zendrel::test::CostOf([&] { page = print(QSize(850, 1100), std::nullopt); });
    EXPECT_LT(cost.seconds, zendrel::test::SecondsAllowed(1));
    EXPECT_LT(cost.peakGrowthKb, 48 * 1024);
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += page.pixel(x, y) != 0xFFFFFFFF;
    EXPECT_GT(ink, 0);
}

// A large turned picture printed within a clip prints what it prints on
// the whole page there, and keeps no turned part afterwards.
TEST_F(PicturePrintTest, ALargeTurnedPicturePrintsWhatItPrintsOnTheWholePage) {
    auto* frame = Place<CPictureFrame>(kFramePicture, Rect{100, 100, 2600, 2600});
    ASSERT_NE(frame, nullptr);
    DibHandle art = NewDibHandle();
    ASSERT_EQ(ImageToDibHandle(LargeArt(), 24, art), 0);
    ASSERT_EQ(frame->SetBitmap(art, true), 0);
    frame->attr.geometry.penWidth = 0;
    frame->placement.angle = 30;
    frame->placement.offset = Point{250, 800};
    frame->Recalc(true);
    // Confirms that the picture is too large to be turned whole, as the test would otherwise
    // exercise the plain path.
    ASSERT_TRUE(frame->TurnedInParts());
    const QRect clip(900, 700, 800, 700);
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        frame->attr.backColor = transparent ? kNoBackground : 0;
        auto printed = [&](bool clipped) {
            QImage image(2000, 1600, QImage::Format_RGB32);
            image.fill(kGrey);
            host::DrawContext dc(image);
            const host::Region region =
                host::Region::fromRect(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1);
            if (clipped)
                dc.selectClipRegion(&region);
            frame->SetPrintOffset(1, 0, 0, 0);
            frame->RenderContent(dc);
            frame->SetPrintOffset(0, 0, 0, 0);
            // Checked after each print: the part made for the printer is let go at the end and is
            // not parked in the swap file, so the screen cannot pick it up later.
            EXPECT_EQ(frame->RotatedBitmapHandle(), nullptr);
            EXPECT_EQ(frame->state.rotatedStored, 0);
            return image;
        };
        const QImage whole = printed(false);
        const QImage within = printed(true);
        // Only the clip's area is compared, because outside it the clipped print leaves the page
        // grey.
        EXPECT_EQ(DiffCount(within.copy(clip), whole.copy(clip)), 0);
        QImage blank(clip.size(), QImage::Format_RGB32);
        blank.fill(kGrey);
        // The clip covers 800 x 700 = 560,000 pixels, and more than 100,000 of them must differ
        // from the bare page, so the prints compared above are not two empty ones.
        EXPECT_GT(DiffCount(within.copy(clip), blank), 100000);
    }
}

// A pasted metafile in a long thin frame turned by 30 degrees, printed
// the first time, makes its display bitmap but no turned bitmap for the
// screen: that would be near 7,000 x 4,100 pixels, and parked whole.
TEST_F(PicturePrintTest, ALongTurnedMetafilePrintedFirstMakesNoTurnedBitmapForTheScreen) {
    EmfWriter emf;
    emf.record(host::emr::Rectangle, {5, 5, 95, 45});
    const std::string bytes = emf.bytes(2540, 1270);
    auto* frame = Place<CPictureFrame>(kFramePicture, Rect{100, 300, 8100, 400});
    ASSERT_NE(frame, nullptr);
    MemHandle bits = MemHandleNew(uint32_t(bytes.size()));
    std::memcpy(bits->data, bytes.data(), bytes.size());
    // The metafile is handed over in memory and not loaded from a file, so the frame has no file
    // behind it.
    ASSERT_EQ(frame->SetMetafile(bits), 0);
    frame->attr.geometry.angle = 30;
    frame->attr.geometry.penWidth = 0;
    frame->Recalc(true);
    QImage page(850, 1100, QImage::Format_RGB32);
    page.fill(Qt::white);
    host::DrawContext dc(page);
    // Nothing has been drawn on the screen before this, so any bitmap found afterwards was made by
    // printing.
    frame->SetPrintOffset(1, 0, 0, 0);
    frame->RenderContent(dc);
    frame->SetPrintOffset(0, 0, 0, 0);
    EXPECT_EQ(frame->state.displayStored, 1);
    EXPECT_EQ(frame->state.rotatedStored, 0);
    // No position means that no swap block was taken for a turned bitmap, not merely that it is
    // marked as not stored.
    EXPECT_EQ(frame->state.rotatedPosition, -1);
    EXPECT_EQ(frame->RotatedBitmapHandle(), nullptr);
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += page.pixel(x, y) != 0xFFFFFFFF;
    EXPECT_GT(ink, 1000);
}

TEST_F(PictureFrameTest, ACopyHasThePictureOfItsOwn) {
    CPictureFrame* frame = PlacePicture(Rect{300, 120, 400, 170}, SamplePng());
    ASSERT_NE(frame, nullptr);
    frame->SetScaleWithBox(false);
    frame->ScalePicture(50, 50);
    auto* copy = Place<CPictureFrame>(kFramePicture, Rect{100, 20, 150, 60});
    ASSERT_NE(copy, nullptr);
    frame->CopyTo(copy);
    EXPECT_EQ(copy->placement.scaleX, 150);
    EXPECT_EQ(copy->placement.reserved, 0);
    // The copy has a swap block of its own. If both frames shared one, freeing the original's
    // would take the picture from the copy as well.
    EXPECT_NE(copy->state.displayPosition, frame->state.displayPosition);
    // Freeing the original's blocks leaves the copy's picture whole.
    frame->FreeBitmaps(true);
    ASSERT_EQ(copy->EnsureBitmap(kBitmapDisplay), 0);
    EXPECT_EQ(DibWidth(copy->CurrentBitmap()), 40);
}

}  // namespace
