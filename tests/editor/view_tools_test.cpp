// The zoom, hand, preview and picture tools in a shown document.
#include "dialogs/image_browser.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/print_preview_dlg.h"
#include "docmodel/picture_frame.h"
#include "editor/command_ids.h"
#include "editor/ruler.h"
#include "editor/shape_tools.h"
#include "editor/view_tools.h"
#include "support/picture_fixtures.h"
#include "support/tool_session_fixture.h"

#include <QColor>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tests select a tool by number or send a command, feed it clicks and drags, then read the result
// from the document, the view or the frame touched. A zoom is set before the zoom tool is
// selected, and placed frames are settled before the pointer goes to them. The picture tests write
// two plain bitmaps to a temporary folder and answer the image browser with a script, which has to
// be in place before the call that opens it. The preview test answers its dialog in the same way.
class ZoomToolTest : public ToolSessionTest {
protected:
    CZoomTool* Zoom() { return dynamic_cast<CZoomTool*>(doc->Tool(10)); }
    void ZoomTo(int32_t percent) {
        doc->CurrPage()->SetZoom(int16_t(percent), 100, 7, true);
        doc->SelectTool(10, 1);
    }
};

TEST_F(ZoomToolTest, ClicksStepTheZoomWithinItsLimits) {
    struct Case {
        int32_t from;
        bool ctrl;
        int32_t to;
    };
    // A plain click steps up and a Ctrl click steps down: 390 stops at 400 rather than passing it,
    // 100 goes to 125, 20 goes down to 10, and at 400 a further click changes nothing.
    const Case cases[] = {{390, false, 400}, {100, false, 125}, {20, true, 10}, {400, false, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Leaves the zoom tool of the round before, so that ZoomTo selects it anew with the new
        // zoom already set.
        doc->SelectTool(0, 1);
        ZoomTo(c.from);
        Click(Point{100, 100}, Keys{false, c.ctrl, false});
        EXPECT_EQ(doc->GetZoomPercent(), c.to);
    }
}

TEST_F(ZoomToolTest, ARightClickZoomsOutOneStep) {
    ZoomTo(100);
    const QPoint g = view->mapToGlobal(QPoint(200, 100));
    EXPECT_TRUE(Current()->OnContextMenu(g.x(), g.y()));
    EXPECT_EQ(doc->GetZoomPercent(), 75);
    EXPECT_EQ(Current()->GetCursor(Point{1, 1}), 8);
}

TEST_F(ZoomToolTest, ADraggedRectangleFillsTheViewAndIsCentred) {
    view->resize(400, 400);
    ZoomTo(100);
    // The rectangle is 200 wide and 100 high in a view of 400 by 400. The width allows a factor of
    // 2 and the height 4; the smaller one wins, so the whole rectangle fits at 200%.
    Drag(Point{100, 110}, {Point{200, 160}, Point{300, 210}});
    EXPECT_EQ(doc->GetZoomPercent(), 200);
    EXPECT_EQ(Zoom()->ZoomPoint(), (Point{200, 160}));
    // The rectangle's centre lies in the middle of the view.
    Point centre{200, 160};
    // Document to screen applies the new zoom, and the step to device coordinates brings the point
    // into the window, whose middle is 200, 200. One pixel is allowed for rounding.
    doc->DocToScreenPoint(&centre);
    view->PointToDevice(&centre);
    EXPECT_NEAR(centre.x, 200, 1);
    EXPECT_NEAR(centre.y, 200, 1);
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 0);
}

TEST_F(ToolSessionTest, TheHandDragsTheViewsContents) {
    view->resize(300, 200);
    Settle();
    doc->SelectTool(3, 1);
    EXPECT_TRUE(Drag(Point{150, 150}, {Point{140, 140}, Point{110, 130}}));
    // The contents follow the pointer from 150, 150 to 110, 130, so the scroll position grows by
    // 40 and 20. Scrolling leaves nothing to undo.
    EXPECT_EQ(view->ScrollPosition(), (Point{40, 20}));
    EXPECT_EQ(doc->UndoTool(), nullptr);
}

TEST_F(ToolSessionTest, ThePreviewToolTogglesAFieldFramesData) {
    CFrame* field = Place(kFrameField, Rect{300, 120, 400, 150});
    CFrame* box = Place(kFrameRect, Rect{420, 120, 450, 150});
    Settle();
    doc->SelectTool(11, 1);
    const Rect b = field->Bounds();
    const Point inside{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    EXPECT_EQ(Current()->GetCursor(inside), 21);
    EXPECT_EQ(Current()->GetCursor(Point{430, 130}), 0);
    // The first click turns the data on and the second turns it off again.
    for (uint8_t expected : {1, 0}) {
        EXPECT_TRUE(Click(inside));
        EXPECT_EQ(field->ident.showData, expected);
    }
    Click(Point{430, 130});
    EXPECT_EQ(box->ident.showData, 0);
}

class PictureToolTest : public ToolSessionTest {
protected:
    void SetUp() override {
        ToolSessionTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        first = Write("first.bmp", Qt::red);
        second = Write("second.bmp", Qt::blue);
    }
    void TearDown() override {
        // The script is static and holds a pointer to this fixture, so it must be gone before the
        // fixture is.
        CImageBrowserDlg::SetScript(nullptr);
        ToolSessionTest::TearDown();
    }
    // The image browser chooses the picture, or with none is cancelled.
    void Answer(const QString& path) {
        // The path is captured by value because the script runs after Answer has returned, when a
        // temporary argument no longer exists.
        CImageBrowserDlg::SetScript([this, path](CImageBrowserDlg& d) {
            ++browsed;
            if (path.isEmpty()) {
                d.CancelButton()->click();
                return;
            }
            // The folder is picked first, since the pane's list is then searched for the file name
            // to get the index that Select takes.
            ASSERT_TRUE(d.Tree()->SelectPath(dir.path()));
            const std::vector<QString>& files = d.Pane()->Files();
            const auto at = std::find(files.begin(), files.end(), QFileInfo(path).fileName());
            ASSERT_NE(at, files.end());
            d.Pane()->Select(int32_t(at - files.begin()));
            d.OkButton()->click();
        });
    }
    QString Write(const char* name, Qt::GlobalColor color) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        image.save(path);
        return path;
    }
    // Reads the first pixel in memory, stored blue, green, red; the test bitmaps have one colour,
    // so any pixel would do. Without a record or bits it gives 0, which matches neither red nor
    // blue.
    QRgb Pixel(CPictureFrame* frame) {
        DibRecord* r = GetDibRecord(frame->DisplayBitmap());
        return r && r->bits ? qRgb(r->bits[2], r->bits[1], r->bits[0]) : 0;
    }
    QTemporaryDir dir;
    QString first;
    QString second;
    int browsed = 0;
};

TEST_F(PictureToolTest, CancelInTheBrowserLeavesThePointerCurrent) {
    Answer({});
    // Selecting the tool opens the browser at once, before any drag.
    doc->SelectTool(15, 1);
    EXPECT_EQ(browsed, 1);
    EXPECT_EQ(doc->currentTool, 0);
}

TEST_F(PictureToolTest, ImportGraphicsPlacesTheBrowsersPicture) {
    Answer(first);
    EXPECT_TRUE(doc->OnCommand(cmd::ImportGraphics));
    EXPECT_EQ(browsed, 1);
    ASSERT_EQ(doc->currentTool, 15);
    Drag(Point{300, 120}, {Point{340, 160}});
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 1);
    auto* picture = dynamic_cast<CPictureFrame*>(doc->CurrPage()->FrameAt(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(qRed(Pixel(picture)), 255);
}

TEST_F(PictureToolTest, ImportPictureUndoSwapsBothWays) {
    Answer(first);
    doc->SelectTool(15, 1);
    ASSERT_EQ(doc->currentTool, 15);
    Drag(Point{300, 120}, {Point{340, 160}});
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 1);
    auto* picture = dynamic_cast<CPictureFrame*>(doc->CurrPage()->FrameAt(0));
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(doc->currentTool, 0);
    // The new picture stays selected, and the second import below depends on that.
    ASSERT_EQ(Pointer()->SelectionCount(), 1);
    const QRgb red = Pixel(picture);
    EXPECT_EQ(qRed(red), 255);

    Answer(second);
    // With a picture selected, the chosen file replaces its bitmap in place: no drag is needed and
    // the pointer is current again at once.
    doc->SelectTool(15, 1);
    EXPECT_EQ(doc->currentTool, 0);
    EXPECT_EQ(qBlue(Pixel(picture)), 255);
    EXPECT_EQ(UndoText(), "Undo Import Picture");
    UndoCommand();
    EXPECT_EQ(qRed(Pixel(picture)), 255);
    EXPECT_EQ(UndoText(), "Redo Import Picture");
    // The same command runs both ways: the first call brought red back and turned the entry into
    // Redo, this one restores blue.
    UndoCommand();
    EXPECT_EQ(qBlue(Pixel(picture)), 255);
}

}  // namespace

namespace {

TEST_F(ToolSessionTest, PicturesMoveInsideTheirFramesByAltDragAndByTheHand) {
    auto* picture = dynamic_cast<CPictureFrame*>(Place(kFramePicture, Rect{300, 120, 380, 180}));
    ASSERT_NE(picture, nullptr);
    picture->placement.scaleWithBox = 0;
    Settle();
    Click(Point{340, 150});
    ASSERT_EQ(Pointer()->SelectionCount(), 1);
    // Alt makes the drag move the picture within its frame: the offset becomes 350 - 340 = 10 and
    // 155 - 150 = 5, while the frame stays at x 300.
    EXPECT_TRUE(Drag(Point{340, 150}, {Point{345, 152}, Point{350, 155}}, Keys{false, false, true}));
    EXPECT_EQ(picture->placement.offset, (Point{10, 5}));
    EXPECT_EQ(picture->attr.geometry.x, 300);
    EXPECT_EQ(UndoText(), "Undo Move Picture");
    UndoCommand();
    EXPECT_EQ(picture->placement.offset, (Point{0, 0}));

    doc->SelectTool(3, 1);
    EXPECT_EQ(Current()->GetCursor(Point{340, 150}), 1);
    // Begun over a picture, the hand's drag shifts that picture by -10 and leaves the view
    // unscrolled.
    EXPECT_TRUE(Drag(Point{340, 150}, {Point{330, 150}}));
    EXPECT_EQ(picture->placement.offset, (Point{-10, 0}));
    EXPECT_EQ(UndoText(), "Undo Move Picture");
    EXPECT_EQ(view->ScrollPosition(), (Point{0, 0}));
}

}  // namespace

namespace {

TEST_F(ToolSessionTest, ThePreviewDrawsInItsPaneAndTheViewComesBackAsItWas) {
    Place(kFrameRect, Rect{300, 120, 380, 180});
    Settle();
    const int32_t zoom = doc->GetZoomPercent();
    const int32_t depth = view->DrawTargetDepth();
    const QImage before = Image();
    bool green = false;
    // Runs while the command below is still showing the dialog, so it must end by closing it for
    // the command to return.
    SetModalScript([&](QDialog& shown) {
        auto& d = dynamic_cast<CDlgPrintPreview&>(shown);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        // The pane is drawn now, so that the surface copied next holds the finished preview.
        d.Pane()->invalidateAll();
        d.Pane()->updateNow();
        const QImage pane = d.Pane()->surface();
        for (int y = 0; y < pane.height() && !green; ++y)
            for (int x = 0; x < pane.width() && !green; ++x)
                green = pane.pixel(x, y) == qRgb(0, 255, 0);
        // Checked with the dialog still open: drawing the pane must already have given the view
        // its own draw target back.
        EXPECT_EQ(doc->viewDrawing, 0);
        EXPECT_EQ(view->DrawTargetDepth(), depth);
        d.CloseButton()->click();
    });
    EXPECT_TRUE(doc->OnCommand(cmd::PrintPreview));
    SetModalScript(nullptr);
    EXPECT_TRUE(green);
    EXPECT_EQ(doc->GetZoomPercent(), zoom);
    Settle();
    EXPECT_EQ(Image(), before);
}

}  // namespace
