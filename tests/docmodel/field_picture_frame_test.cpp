/*
 * Checks the frames that take their picture from the current record, one kind through a path held
 * in a field and the other from the field's image data. A test places a frame, puts a value in the
 * record, turns on the showing of data and calls EnsureBitmap, then looks at the bitmap's size to
 * see what was loaded. Where no picture can be shown, the tests tell apart a placeholder with text
 * from no bitmap at all, which depends on the kind of frame and on printing or previewing.
 */
#include "docmodel/field_picture_frame.h"

#include "content_frames_fixture.h"
#include "dbengine/field_table.h"
#include "dbengine/return_address.h"
#include "host/data_folder.h"
#include "platform/dib_drawing.h"
#include "support/picture_fixtures.h"

#include <QDir>

namespace {

using zendrel::test::ContentFramesTest;
using zendrel::test::EncodeWithQt;
using zendrel::test::SamplePicture;
using zendrel::test::WriteFile;

// The merge readers give the return-address values while no database is
// current; the tests put the record's values there.
class FieldPictureTest : public ContentFramesTest {
protected:
    // The two pictures differ in width, 40 and 30 pixels, so a bitmap's width tells which file it
    // came from.
    void SetUp() override {
        ContentFramesTest::SetUp();
        programFolder = host::DataFolder();
        QDir().mkpath(programFolder + "/art");
        WriteFile(programFolder + "/beside.png", EncodeWithQt(SamplePicture(40, 20), "PNG"));
        WriteFile(programFolder + "/art/below.png", EncodeWithQt(SamplePicture(30, 10), "PNG"));
    }
    // These values are held outside the document and would carry over into the next test, so they
    // are emptied here.
    void TearDown() override {
        SetRecordValue(FieldImagePath, "");
        SetRecordValue(FieldImage, "");
        ContentFramesTest::TearDown();
    }

    // std::string::copy adds no terminator. Copying at most 255 characters into the zeroed buffer
    // keeps the last byte zero, and longer values are cut.
    static void SetRecordValue(int32_t field, const std::string& value) {
        char buffer[256] = {};
        value.copy(buffer, 255);
        ReturnAddressFieldText(field, true, buffer);
    }

    template <class T>
    T* PlaceField(int16_t kind) {
        return Place<T>(kind, Rect{300, 120, 400, 180});
    }

    QString programFolder;
};

TEST_F(FieldPictureTest, BothKindsComeFromTheFactoryWithTheirFields) {
    struct Case {
        int16_t type;
        int16_t field;
        bool placeholder;
    };
    // Reload succeeds for both kinds without any data, but only the path kind reports a
    // placeholder at that point.
    for (const Case& c :
         {Case{kFrameFieldPicture, FieldImagePath, true}, Case{kFrameRecordPicture, FieldImage, false}}) {
        std::unique_ptr<CFrame> frame = CFrameTable::NewFrameOfType(c.type);
        auto* field = dynamic_cast<CFieldPictureFrame*>(frame.get());
        ASSERT_NE(field, nullptr) << c.type;
        EXPECT_EQ(field->GetType(), c.type);
        EXPECT_EQ(field->attr.fieldId, c.field);
        EXPECT_EQ(field->placement.embed, 0);
        EXPECT_EQ(field->ident.barcodeFlag, 0);
        EXPECT_TRUE(field->Reload());
        EXPECT_EQ(field->ShowingPlaceholder(), c.placeholder);
    }
}

TEST_F(FieldPictureTest, PicturePathsAreFoundBesideTheProgram) {
    const std::string absolute = (programFolder + "/beside.png").toStdString();
    struct Case {
        std::string text;
        int32_t result;
        std::string found;
    };
    // A path is tried as given, then relative to the program folder, then by its bare file name
    // there. So "/nowhere/beside.png", which does not exist, ends as beside.png next to the
    // program. Backslashes count as separators, which lets a Windows path with a drive letter
    // resolve by its last part.
    const Case cases[] = {
        {absolute, 0, absolute},
        {"beside.png", 0, absolute},
        {"art/below.png", 0, (programFolder + "/art/below.png").toStdString()},
        {"/nowhere/beside.png", 0, absolute},
        {"art\\below.png", 0, (programFolder + "/art/below.png").toStdString()},
        {"C:\\Pictures\\beside.png", 0, absolute},
        {"missing.png", 1, ""},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        PathRecord out;
        EXPECT_EQ(CFieldPictureFrame::ResolvePicturePath(c.text.c_str(), &out), c.result) << c.text;
        char joined[256] = {};
        PathToString(out, joined);
        if (c.result == 0) {
            // Both sides are normalised, so a doubled slash or similar spelling difference does
            // not fail the comparison.
            EXPECT_EQ(QDir::cleanPath(joined).toStdString(),
                      QDir::cleanPath(QString::fromStdString(c.found)).toStdString())
                << c.text;
        }
    }
}

TEST_F(FieldPictureTest, WithoutDataTheFieldNameIsShown) {
    auto* frame = PlaceField<CFieldPictureFrame>(kFrameFieldPicture);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPictureName(), "[ImagePath]");
    ASSERT_EQ(frame->EnsureBitmap(kBitmapAutomatic), 0);
    EXPECT_TRUE(frame->ShowingPlaceholder());
    EXPECT_EQ(DibHeight(frame->CurrentBitmap()), 16);
    // Converting to RGB32 makes the count below independent of the bitmap's own colour depth.
    const QImage pixels = DibHandleToImage(frame->CurrentBitmap()).convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            dark += qGray(pixels.pixel(x, y)) < 128;
    // Enough dark pixels show that text was really drawn. The bound is low because the exact
    // number varies with the font.
    EXPECT_GT(dark, 10);
}

TEST_F(FieldPictureTest, MergedPathsLoadOnceAndMissingOnesSayNotFound) {
    auto* frame = PlaceField<CFieldPictureFrame>(kFrameFieldPicture);
    ASSERT_NE(frame, nullptr);
    // Until this is set the frame shows the field's name, whatever the record holds.
    frame->SetShowData(true);
    SetRecordValue(FieldImagePath, "beside.png");
    ASSERT_EQ(frame->EnsureBitmap(kBitmapAutomatic), 0);
    EXPECT_FALSE(frame->ShowingPlaceholder());
    EXPECT_EQ(DibWidth(frame->CurrentBitmap()), 40);
    // The same path on the next record is not loaded again.
    const int32_t stored = frame->state.displayPosition;
    // The result is success, but an unchanged displayPosition shows that no new picture was
    // stored.
    EXPECT_EQ(frame->LoadFromRecord(), 0);
    EXPECT_EQ(frame->state.displayPosition, stored);

    SetRecordValue(FieldImagePath, "art/below.png");
    ASSERT_EQ(frame->EnsureBitmap(kBitmapAutomatic), 0);
    EXPECT_EQ(DibWidth(frame->CurrentBitmap()), 30);

    SetRecordValue(FieldImagePath, "gone.png");
    // A missing file is still a success here, because the placeholder is a bitmap that can be
    // drawn.
    ASSERT_EQ(frame->EnsureBitmap(kBitmapAutomatic), 0);
    EXPECT_TRUE(frame->ShowingPlaceholder());
    EXPECT_EQ(DibHeight(frame->CurrentBitmap()), 16);

    // An unreadable file counts as missing, not as a picture.
    WriteFile(programFolder + "/bad.png", "no picture here");
    SetRecordValue(FieldImagePath, "bad.png");
    // LoadFromRecord reports the failure with 1 even though the frame then has a placeholder to
    // show.
    EXPECT_EQ(frame->LoadFromRecord(), 1);
    EXPECT_TRUE(frame->ShowingPlaceholder());
}

TEST_F(FieldPictureTest, PrintingAMissingPictureLeavesTheCellEmptyButThePreviewShowsIt) {
    auto* frame = PlaceField<CFieldPictureFrame>(kFrameFieldPicture);
    ASSERT_NE(frame, nullptr);
    SetRecordValue(FieldImagePath, "gone.png");
    // The nonzero first argument puts the frame in its printing state, where a missing picture
    // yields 1 and no bitmap, so no notice ends up on paper.
    frame->SetPrintOffset(1, 0, 0, 0);
    EXPECT_EQ(frame->EnsureBitmap(kBitmapAutomatic), 1);
    EXPECT_EQ(frame->CurrentBitmap(), nullptr);
    // The frame is still in its printing state; the preview mark alone brings the placeholder
    // back.
    doc->previewing = 1;
    EXPECT_EQ(frame->EnsureBitmap(kBitmapAutomatic), 0);
    EXPECT_TRUE(frame->ShowingPlaceholder());
    doc->previewing = 0;
    // Takes the frame out of the printing state before the fixture tears the document down.
    frame->SetPrintOffset(0, 0, 0, 0);
}

TEST_F(FieldPictureTest, ARecordPictureThatCannotBeDecodedShowsNothing) {
    auto* frame = PlaceField<CRecordPictureFrame>(kFrameRecordPicture);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPictureName(), "[Image]");
    // Without data shown this kind also draws its field name, in a bitmap 16 pixels high.
    ASSERT_EQ(frame->EnsureBitmap(kBitmapAutomatic), 0);
    EXPECT_EQ(DibHeight(frame->CurrentBitmap()), 16);
    frame->SetShowData(true);
    SetRecordValue(FieldImage, "not an image");
    // Unlike the path kind, which falls back to a notice, this one ends with no bitmap and its
    // picture type set to none.
    EXPECT_EQ(frame->LoadFromRecord(), 1);
    EXPECT_EQ(frame->EnsureBitmap(kBitmapAutomatic), 1);
    EXPECT_EQ(frame->placement.type, kPictureNone);
}

}  // namespace
