// The sheet preview drawn into an image, its start-cell click, and the
// Label Type dialog driven through its controls.
#include "dbforms/numeric_edits.h"
#include "editor/app_printer.h"
#include "editor/label_type_dlg.h"
#include "editor/label_type_list.h"
#include "editor/sheet_preview.h"
#include "host/draw_context.h"
#include "host/ui_sink.h"
#include "platform/path_record.h"
#include "support/test_environment.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// A built-in label type by item number (the first of that number).
CLabelType BuiltIn(const char* itemNumber) {
    const QString file = zendrel::test::MakeTempFolder() + "/BVLabels.dat";
    PathRecord path = PathOfText(file);
    // CreateFile comes first because it is the call that gives the list its path; writing and
    // loading take none. The type therefore makes a round trip through a real file.
    CLabelTypeList list;
    EXPECT_EQ(list.CreateFile(path), 0);
    EXPECT_EQ(list.WriteBuiltInList(), 0);
    EXPECT_EQ(list.LoadFile(), 0);
    const int32_t index = list.FindByItemNumber(itemNumber);
    EXPECT_GE(index, 0) << itemNumber;
    // Returned by value, since the list holding the item ends with this function.
    return *list.ItemAt(index);
}

constexpr ColorRef kGrey = MakeColorRef(192, 192, 192);
constexpr ColorRef kGreen = MakeColorRef(0, 255, 0);
constexpr ColorRef kBlack = 0;
constexpr ColorRef kWhite = MakeColorRef(255, 255, 255);

// Brings a pixel into the ColorRef form of the constants above, so that a failed comparison is
// between two values of one type.
ColorRef PixelAt(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return MakeColorRef(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

class SheetPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pixel positions in the tests follow from this page size and the 250 x 310 window;
        // changing either means working them out again.
        preview.SetPageMetrics(kNoPrinterPageSize.cx, kNoPrinterPageSize.cy, kNoPrinterPrintable);
        preview.resize(250, 310);
    }
    QImage Render(int w = 250, int h = 310) {
        QImage image(w, h, QImage::Format_RGB32);
        // Magenta is none of the expected colours, so a pixel the preview fails to paint cannot
        // pass for white paper or background.
        image.fill(Qt::magenta);
        host::DrawContext dc(image);
        preview.Render(dc, w, h);
        return image;
    }
    CSheetPreview preview;
};

// At 792 / 280 = 2.83 points to a pixel, the 612 point page is 216 pixels wide. Centred in 250 x
// 310 that gives (250 - 216) / 2 = 17 and (310 - 280) / 2 = 15, and one less each way gives the
// corner (16, 14).
TEST_F(SheetPreviewTest, DrawsPaperBandShadowAndTheGreenGrid) {
    preview.SetLabelTypeOnly(BuiltIn("5160"));
    const QImage image = Render();
    // Scale 792 / 280: a 216 x 280 sheet centred and moved up-left by one.
    EXPECT_EQ(preview.SheetPixels(), (Rect{16, 14, 232, 294}));
    EXPECT_EQ(preview.PrintablePixels(), (Rect{26, 24, 222, 284}));
    EXPECT_EQ(PixelAt(image, 5, 5), kWhite);
    EXPECT_EQ(PixelAt(image, 16, 100), kBlack);   // frame
    EXPECT_EQ(PixelAt(image, 100, 295), kBlack);  // shadow along the bottom
    EXPECT_EQ(PixelAt(image, 233, 100), kBlack);  // and up the right side
    // x = 20 lies between the sheet's edge at 16 and the printable area at 26. The first label's
    // left edge also falls on 20, and grey is still expected there.
    EXPECT_EQ(PixelAt(image, 20, 150), kGrey);    // band
    // The first cell: 0.188 in and 0.5 in from the sheet's corner, 2.625 in
    // by 1 in; the second row follows one label height lower.
    const int x = 16 + int(72 * 0.188 / (792.0 / 280));
    // The first cell starts at x = 16 + 4 = 20 and y = 14 + 12 = 26. A one inch label is 72 / 2.83
    // = 25 pixels high, so the next green line is at y + 25 and y + 12 is the empty middle.
    const int y = 14 + int(36 / (792.0 / 280));
    EXPECT_EQ(PixelAt(image, x + 30, y), kGreen);
    EXPECT_EQ(PixelAt(image, x + 30, y + 25), kGreen);
    EXPECT_EQ(PixelAt(image, x + 30, y + 12), kWhite);
}

// Render still wipes the window to white, which replaces the magenta of the fixture, but no frame,
// band or grid appears.
TEST_F(SheetPreviewTest, ATinyWindowDrawsNothing) {
    preview.SetLabelTypeOnly(BuiltIn("5160"));
    const QImage image = Render(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(PixelAt(image, x, y), kWhite) << x << "," << y;
}

TEST_F(SheetPreviewTest, HugeGridsStopAtTheSheetsEdge) {
    CLabelType type = BuiltIn("5160");
    // 32767 by 32767 is over a billion cells. Drawing has to stop at the sheet's edge and not at
    // the counts, or the time limit at the end is missed.
    type.across = 32767;
    type.down = 32767;
    QElapsedTimer timer;
    timer.start();
    preview.SetLabelTypeOnly(type);
    Render();
    // Cells far smaller than a pixel, and a pitch that does not advance.
    type.width = 0.0001;
    type.height = 0.0001;
    preview.SetLabelTypeOnly(type);
    Render();
    // A gap of minus the label size makes the step from cell to cell zero, so a loop that waits
    // for the position to pass the sheet's edge would not end.
    type.horizontalGap = -type.width;
    type.verticalGap = -type.height;
    preview.SetLabelTypeOnly(type);
    Render();
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(SheetPreviewTest, AClickPicksTheStartCellAndGreysTheCellsBefore) {
    // Unlike SetLabelTypeOnly, this call turns on the start-cell display, here with no cell chosen
    // yet (0, 0).
    preview.SetLabelType(BuiltIn("5160"), 0, 0);
    preview.show();
    Render();
    const double scale = 792.0 / 280;
    const int x0 = 16 + int(72 * 0.188 / scale);
    const int y0 = 14 + int(36 / scale);
    // Takes a column and row counted from 0. Columns step by 2.75 inches, the 2.625 inch label and
    // its gap; 33 and 12 pixels are about half a label. Cell (2, 1) gives x = 20 + 140 + 33 = 193
    // and y = 26 + 25 + 12 = 63.
    auto cellCentre = [&](int column, int row) {
        return QPoint(x0 + int(column * 72 * 2.75 / scale) + 33, y0 + int(row * 72 / scale) + 12);
    };
    QTest::mouseClick(&preview, Qt::LeftButton, {}, cellCentre(2, 1));
    int32_t column = 0;
    int32_t row = 0;
    preview.GetStartCell(&column, &row);
    // The start cell is reported counting from 1, so the click in cell (2, 1) reads back as column
    // 3, row 2.
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 2);
    const QImage image = Render();
    // The cells before the start are the whole first row and two of the second, 3 + 2 = 5 in
    // reading order. The clicked cell and those after it stay white.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(PixelAt(image, cellCentre(c, 0).x(), cellCentre(c, 0).y()), kGrey) << c;
    EXPECT_EQ(PixelAt(image, cellCentre(0, 1).x(), cellCentre(0, 1).y()), kGrey);
    EXPECT_EQ(PixelAt(image, cellCentre(1, 1).x(), cellCentre(1, 1).y()), kGrey);
    EXPECT_EQ(PixelAt(image, cellCentre(2, 1).x(), cellCentre(2, 1).y()), kWhite);
    EXPECT_EQ(PixelAt(image, cellCentre(0, 2).x(), cellCentre(0, 2).y()), kWhite);

    // Without the start-cell display a click changes nothing.
    CSheetPreview plain;
    plain.SetPageMetrics(612, 792, kNoPrinterPrintable);
    plain.resize(250, 310);
    plain.SetLabelTypeOnly(BuiltIn("5160"));
    plain.show();
    QTest::mouseClick(&plain, Qt::LeftButton, {}, cellCentre(2, 1));
    // column and row still hold 3 and 2 from the first preview, so the zeros below must have been
    // written by this call.
    plain.GetStartCell(&column, &row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
}

// The printable area is given by its edges and not by its size: margins of 36 and 18 points on a
// 612 x 792 page put the right edge at 612 - 36 = 576 and the bottom at 792 - 18 = 774.
TEST(PrinterMetrics, PageAndPrintableAreaInPoints) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(36, 18, 36, 18), QPageLayout::Point);
    Size page;
    Rect printable;
    int32_t xRes = 0;
    int32_t yRes = 0;
    PageMetricsOf(printer, &page, &printable, &xRes, &yRes);
    EXPECT_EQ(page, (Size{612, 792}));
    EXPECT_EQ(printable, (Rect{36, 18, 576, 774}));
    EXPECT_EQ(xRes, printer.resolution());
    EXPECT_EQ(yRes, printer.resolution());
}

// ---- the Label Type dialog ----

class LabelTypeDlgTest : public ::testing::Test {
protected:
    // The script belongs to the class and outlives a dialog, so it is taken away before another
    // test opens one.
    void TearDown() override { CLabelTypeDlg::SetScript(nullptr); }
    // Sets up a dialog and runs it to its end. The script acts as the user while DoModal is
    // running and has to close the dialog, by OK or Cancel, for Run to return. The label type is
    // read back either way into edited.
    int Run(const CLabelType& type, int mode, const CLabelTypeDlg::Script& script) {
        CLabelTypeDlg::SetScript(script);
        CLabelTypeDlg dialog;
        dialog.SetLabelType(type);
        dialog.SetMode(mode);
        dialog.SetPageMetrics(612, 792, kNoPrinterPrintable);
        const int result = dialog.DoModal();
        edited = dialog.GetLabelType();
        return result;
    }
    host::RecordingUiSink ui;
    CLabelType edited;
};

// A change of unit converts the figures shown: 2.625 inches * 72 = 189 points. The stored type
// follows when OK is clicked, measures and unit together.
TEST_F(LabelTypeDlgTest, PointsShowTheInchMeasuresAndOkStoresPoints) {
    const int result = Run(BuiltIn("5160"), CLabelTypeDlg::EditDocument, [](CLabelTypeDlg& d) {
        EXPECT_EQ(d.Measure(0)->text(), QStringLiteral("2.625"));
        EXPECT_EQ(d.UnitsCombo()->currentText(), QStringLiteral("Inch"));
        d.UnitsCombo()->setCurrentIndex(UnitPoints);
        EXPECT_EQ(d.Measure(0)->text(), QStringLiteral("189.000"));
        // The label type keeps its own unit until OK.
        EXPECT_EQ(d.GetLabelType().unit, UnitInches);
        d.OkButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(edited.unit, UnitPoints);
    EXPECT_NEAR(edited.width, 189.0, 1e-9);
    EXPECT_NEAR(edited.height, 72.0, 1e-9);
    EXPECT_STREQ(edited.itemNumber, "5160");
}

TEST_F(LabelTypeDlgTest, SpinsStepInsideTheRangeAndUpdateThePreview) {
    CLabelType type = BuiltIn("5160");
    type.across = 100;
    Run(type, CLabelTypeDlg::EditDocument, [](CLabelTypeDlg& d) {
        // The spin buttons are numbered with the measures first, so index kMeasures is the one for
        // the labels across. 100 is the top of its range and the click leaves it there.
        d.SpinUp(CLabelTypeDlg::kMeasures)->click();
        EXPECT_EQ(d.Across()->text(), QStringLiteral("100"));
        EXPECT_EQ(d.GetLabelType().across, 100);
        d.SpinDown(CLabelTypeDlg::kMeasures)->click();
        EXPECT_EQ(d.Across()->text(), QStringLiteral("99"));
        EXPECT_EQ(d.GetLabelType().across, 99);
        d.SpinUp(0)->click();
        EXPECT_EQ(d.Measure(0)->text(), QStringLiteral("2.630"));
        // Counts and measures reach the label type as they are changed, without waiting for OK as
        // the unit does.
        EXPECT_NEAR(d.GetLabelType().width, 2.63, 1e-9);
        EXPECT_EQ(d.Preview()->LabelType().across, 99);
        d.OkButton()->click();
    });
    EXPECT_EQ(edited.across, 99);
}

TEST_F(LabelTypeDlgTest, AnEmptyItemNumberKeepsTheDialogOpen) {
    CLabelType blank;
    blank.Clear();
    const int result = Run(blank, CLabelTypeDlg::NewType, [this](CLabelTypeDlg& d) {
        // The first OK is refused with a message and the dialog stays up. The second finds a
        // number, is accepted, and the blanks around it are cut off.
        EXPECT_TRUE(d.ItemNumberEdit()->text().isEmpty());
        d.OkButton()->click();
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].request.text, "Please assign new an item number to the new label.");
        d.ItemNumberEdit()->setText(QStringLiteral("  N-1 "));
        d.OkButton()->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // An all-zero start comes out as a label type the editor can lay out.
    EXPECT_STREQ(edited.itemNumber, "N-1");
    EXPECT_STREQ(edited.category, "Custom");
    EXPECT_TRUE(edited.MeasuresFit());
    EXPECT_EQ(edited.across, 1);
    EXPECT_EQ(edited.width, 1.0);
}

// Out-of-range entries are pulled to the nearest limit when OK is clicked: 10000 inches becomes
// 455.097 and 0.01 becomes 0.014. The lower limit is one point, 1 / 72 = 0.0139 inch, shown to
// three places.
TEST_F(LabelTypeDlgTest, MeasuresStayWithinWhatTheEditorCanLayOut) {
    CLabelType type = BuiltIn("5160");
    const int result = Run(type, CLabelTypeDlg::EditDocument, [](CLabelTypeDlg& d) {
        EXPECT_NEAR(d.Measure(0)->Maximum(), 455.097, 1e-9);
        EXPECT_NEAR(d.Measure(0)->Minimum(), 0.014, 1e-9);
        // Corners as round as a stored label type may hold.
        EXPECT_NEAR(d.Measure(2)->Maximum(), 455.097, 1e-9);
        d.UnitsCombo()->setCurrentIndex(UnitPoints);
        EXPECT_EQ(d.Measure(0)->Maximum(), 10000.0);
        EXPECT_EQ(d.Measure(0)->Minimum(), 1.0);
        d.UnitsCombo()->setCurrentIndex(UnitInches);
        // Selecting all first makes the typed digits replace the old figure; otherwise they would
        // be added to it.
        d.Measure(0)->selectAll();
        QTest::keyClicks(d.Measure(0), "10000");
        d.Measure(1)->selectAll();
        QTest::keyClicks(d.Measure(1), "0.01");
        d.OkButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_NEAR(edited.width, 455.097, 1e-9);
    EXPECT_NEAR(edited.height, 0.014, 1e-9);
    EXPECT_TRUE(edited.MeasuresFit());
}

TEST_F(LabelTypeDlgTest, InPlaceEditingLocksTheNamesOfBuiltInTypes) {
    Run(BuiltIn("5160"), CLabelTypeDlg::EditInPlace, [](CLabelTypeDlg& d) {
        EXPECT_FALSE(d.ItemNumberEdit()->isEnabled());
        EXPECT_FALSE(d.NameEdit()->isEnabled());
        d.CancelButton()->click();
    });
    CLabelType custom = BuiltIn("5160");
    // The category decides whether the names are locked: the same type under "Custom" can be
    // renamed.
    std::strcpy(custom.category, "Custom");
    Run(custom, CLabelTypeDlg::EditInPlace, [](CLabelTypeDlg& d) {
        EXPECT_TRUE(d.NameEdit()->isEnabled());
        d.NameEdit()->clear();
        QTest::keyClicks(d.NameEdit(), "x");
        EXPECT_TRUE(d.OkButton()->isEnabled());
        // Deleting the one letter leaves the name empty, and OK goes grey with it.
        QTest::keyClick(d.NameEdit(), Qt::Key_Backspace);
        EXPECT_FALSE(d.OkButton()->isEnabled());
        d.CancelButton()->click();
    });
}

}  // namespace
