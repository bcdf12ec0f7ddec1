// A label of content frames printed: into a bitmap and into a PDF file
// through the printer device.
#include "content_frames_fixture.h"
#include "dbengine/field_table.h"
#include "dbengine/return_address.h"
#include "docmodel/field_picture_frame.h"
#include "docmodel/picture_frame.h"
#include "docmodel/print_notices.h"
#include "docmodel/text_frame.h"
#include "host/draw_context.h"
#include "support/picture_fixtures.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>

namespace {

using zendrel::test::ContentFramesTest;
using zendrel::test::EncodeWithQt;
using zendrel::test::SamplePicture;
using zendrel::test::WriteFile;

constexpr int32_t kPageLeft = 288;
constexpr int32_t kPageTop = 108;

class PrintedSheetTest : public ContentFramesTest {
protected:
    void SetUp() override {
        ContentFramesTest::SetUp();
        const QString png = QString::fromStdString(folder + "/sample.png");
        WriteFile(png, EncodeWithQt(SamplePicture(40, 20), "PNG"));
        text = Place<CTextFrame>(kFrameText, Rect{300, 115, 400, 150});
        ASSERT_NE(text, nullptr);
        doc->FrameTable()->NewStoryForFrame(text, true);
        SetText(*text, "Printed label text");
        text->MarkContentChanged(true);
        doc->FrameTable()->ReflowFrame(text->ident.frameId);
        turned = Place<CTextFrame>(kFrameText, Rect{450, 200, 490, 285});
        ASSERT_NE(turned, nullptr);
        doc->FrameTable()->NewStoryForFrame(turned, true);
        SetText(*turned, "Sideways");
        turned->attr.geometry.angle = 90;
        turned->Recalc(true);
        doc->FrameTable()->ReflowFrame(turned->ident.frameId);
        picture = Place<CPictureFrame>(kFramePicture, Rect{300, 160, 380, 200});
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->LoadFile(PathIn("sample.png"), true), kPictureLoaded);
        picture->attr.backColor = 0;
        field = Place<CFieldPictureFrame>(kFrameFieldPicture, Rect{400, 160, 440, 200});
        ASSERT_NE(field, nullptr);
        char name[256] = {};
        std::string(folder + "/sample.png").copy(name, 255);
        ReturnAddressFieldText(FieldImagePath, true, name);
    }
    void TearDown() override {
        char empty[256] = {};
        ReturnAddressFieldText(FieldImagePath, true, empty);
        ContentFramesTest::TearDown();
    }

    // Every frame moved to the label cell and drawn, as the print loop does.
    void PrintCell(host::DrawContext& dc) {
        BeginPrintJobNotices();
        view->PushDrawTarget(dc);
        for (CFrame* frame : std::initializer_list<CFrame*>{picture, field, text, turned}) {
            frame->SetPrintOffset(1, 0, kPageLeft, kPageTop);
            frame->Draw(dc, false);
            frame->SetPrintOffset(0, 0, kPageLeft, kPageTop);
        }
        view->PopDrawTarget();
    }

    CTextFrame* text = nullptr;
    CTextFrame* turned = nullptr;
    CPictureFrame* picture = nullptr;
    CFieldPictureFrame* field = nullptr;
};

TEST_F(PrintedSheetTest, TheCellIsDrawnIntoABitmap) {
    QImage sheet(300, 120, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    host::DrawContext dc(sheet);
    PrintCell(dc);
    // The picture stretched into its frame: red left, blue right.
    EXPECT_EQ(sheet.pixel(12 + 10, 52 + 30), 0xFFFF0000u);
    EXPECT_EQ(sheet.pixel(12 + 70, 52 + 30), 0xFF0000FFu);
    // The field picture shows the record's picture, not its placeholder.
    EXPECT_EQ(sheet.pixel(112 + 30, 52 + 30), 0xFF0000FFu);
    EXPECT_FALSE(field->ShowingPlaceholder());
    // Text was printed in both text boxes, the turned one lying on its side.
    auto dark = [&](QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(sheet.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(dark(QRect(12, 7, 100, 35)), 20);
    EXPECT_GT(dark(QRect(163, 53, 83, 38)), 20);
    // Printing leaves the frames where they were.
    EXPECT_EQ(picture->attr.geometry.x, 300);
    EXPECT_EQ(text->attr.geometry.y, 115);
}

TEST_F(PrintedSheetTest, TheCellIsPrintedIntoAPdfFile) {
    const QString path = QString::fromStdString(folder + "/sheet.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(300);
    {
        QPainter painter(&printer);
        ASSERT_TRUE(painter.isActive());
        host::DrawContext dc(printer, painter);
        EXPECT_TRUE(dc.isPrinter());
        PrintCell(dc);
    }
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The pictures and the turned text went out as images.
    EXPECT_GE(bytes.count("/Subtype /Image"), 2);
    EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
