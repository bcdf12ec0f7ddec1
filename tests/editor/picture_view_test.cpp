// A picture placed with the picture tool as a user places it: chosen in
// the image browser, dragged to size in the view, then seen in the view
// and in the print preview.
#include "dialogs/image_browser.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/print_preview_dlg.h"
#include "docmodel/picture_frame.h"
#include "editor/command_ids.h"
#include "host/draw_context.h"
#include "support/picture_fixtures.h"
#include "support/test_environment.h"
#include "support/tool_session_fixture.h"

#include <QColor>
#include <QPushButton>
#include <QTest>

namespace {

using zendrel::test::EncodeWithQt;
using zendrel::test::MakeTempFolder;
using zendrel::test::WriteFile;

constexpr int kPictureTool = 15;

// Near the colour: JPEG does not keep it exactly.
bool Near(QRgb pixel, QColor want) {
    const QColor c(pixel);
    return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
           std::abs(c.blue() - want.blue()) < 40;
}

int CountNear(const QImage& image, QColor want) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += Near(image.pixel(x, y), want) ? 1 : 0;
    return n;
}

class PictureViewTest : public ToolSessionTest {
protected:
    void TearDown() override {
        CImageBrowserDlg::SetScript(nullptr);
        SetModalScript(nullptr);
        ToolSessionTest::TearDown();
    }

    // A point of the label, in points from its top-left, where the view
    // shows it.
    Point OnLabel(int32_t x, int32_t y) const {
        Point p{doc->viewBlock.pageLeft + x, doc->viewBlock.pageTop + y};
        doc->DocToScreenPoint(&p);
        return p;
    }

    // Picks the file in the image browser that the picture tool opens, then
    // drags the frame from `from` to `to`.
    CPictureFrame* PlaceWithTool(const QString& file, const Point& from, const Point& to) {
        CImageBrowserDlg::SetScript([&](CImageBrowserDlg& d) {
            EXPECT_TRUE(d.Tree()->SelectPath(QFileInfo(file).absolutePath()));
            const auto& names = d.Pane()->Files();
            const auto at = std::find(names.begin(), names.end(), QFileInfo(file).fileName());
            ASSERT_NE(at, names.end());
            const Rect cell = CThumbnailPane::CellRect(int32_t(at - names.begin()), d.Pane()->Columns());
            QTest::mouseDClick(d.Pane(), Qt::LeftButton, {},
                               QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        });
        doc->SelectTool(kPictureTool, 1);
        EXPECT_EQ(doc->currentTool, kPictureTool);
        const int16_t before = doc->CurrPage()->FrameCount();
        EXPECT_TRUE(Drag(from, {Point{(from.x + to.x) / 2, (from.y + to.y) / 2}, to}));
        if (doc->CurrPage()->FrameCount() != before + 1)
            return nullptr;
        return dynamic_cast<CPictureFrame*>(doc->CurrPage()->FrameAt(before));
    }

    // The middle of the frame on the view's surface.
    QPoint Middle(const CFrame& frame) const {
        const Rect b = frame.Bounds();
        Point p{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        view->PointToDevice(&p);
        return QPoint(p.x, p.y);
    }

    QString folder = MakeTempFolder();
};

TEST_F(PictureViewTest, APictureFromThePictureToolIsDrawnInTheView) {
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(QColor(Qt::red));
    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(QColor(Qt::blue));
    const struct {
        const char* name;
        QImage picture;
        const char* format;
        QColor colour;
        Point from;
        Point to;
    } cases[] = {
        {"red.png", red, "PNG", QColor(Qt::red), OnLabel(20, 20), OnLabel(80, 70)},
        {"blue.jpg", blue, "JPEG", QColor(Qt::blue), OnLabel(120, 20), OnLabel(180, 70)},
    };
    std::vector<std::pair<CPictureFrame*, QColor>> placed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = WriteFile(folder + "/" + c.name, EncodeWithQt(c.picture, c.format));
        CPictureFrame* frame = PlaceWithTool(file, c.from, c.to);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->placement.type, kPictureRaster);
        // Selected, then deselected: both show the picture.
        view->UpdateNow();
        EXPECT_TRUE(Near(Image().pixel(Middle(*frame)), c.colour));
        Pointer()->DeselectAll(true);
        Settle();
        EXPECT_TRUE(Near(Image().pixel(Middle(*frame)), c.colour));
        placed.emplace_back(frame, c.colour);
    }
    // A full redraw draws the same.
    view->InvalidateAll();
    view->UpdateNow();
    for (const auto& [frame, colour] : placed)
        EXPECT_TRUE(Near(Image().pixel(Middle(*frame)), colour));
    // Scrolled, the pictures move with the page and still show.
    view->SetScrollExtent(3000, 3000);
    ASSERT_TRUE(view->ScrollTo(70, 60));
    view->InvalidateAll();
    view->UpdateNow();
    for (const auto& [frame, colour] : placed) {
        ASSERT_TRUE(Image().rect().contains(Middle(*frame)));
        EXPECT_TRUE(Near(Image().pixel(Middle(*frame)), colour));
    }
}

TEST_F(PictureViewTest, ThePreviewShowsThePictureOnTheSheetAndAlone) {
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(QColor(Qt::red));
    const QString file = WriteFile(folder + "/red.png", EncodeWithQt(red, "PNG"));
    ASSERT_NE(PlaceWithTool(file, OnLabel(20, 20), OnLabel(80, 70)), nullptr);
    Pointer()->DeselectAll(true);
    Settle();
    std::vector<int> seen;
    std::vector<double> zoom;
    SetModalScript([&](QDialog& shown) {
        auto& d = dynamic_cast<CDlgPrintPreview&>(shown);
        const auto render = [&] {
            zoom.push_back(double(d.ZoomNumerator()) / d.ZoomDenominator());
            QImage image(d.Pane()->width(), d.Pane()->height(), QImage::Format_RGB32);
            image.fill(Qt::white);
            host::DrawContext dc(image);
            d.Pane()->Render(dc, image.width(), image.height());
            seen.push_back(CountNear(image, QColor(Qt::red)));
        };
        render();
        d.ViewButton()->click();
        EXPECT_TRUE(d.OneLabelView());
        render();
        d.CloseButton()->click();
    });
    EXPECT_TRUE(doc->OnCommand(cmd::PrintPreview));
    // The 60 x 50 point picture, whole, in each of the sheet's 30 labels,
    // then once in the one-label view.
    ASSERT_EQ(seen.size(), 2u);
    const double picture = 60 * 50;
    EXPECT_GT(seen[0], 30 * 0.6 * picture * zoom[0] * zoom[0]);
    EXPECT_GT(seen[1], 0.6 * picture * zoom[1] * zoom[1]);
}

}  // namespace
