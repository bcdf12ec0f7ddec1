// Copying and pasting frames, pictures and foreign text through the system
// clipboard of the offscreen platform.
#include "support/tool_session_fixture.h"

#include "docmodel/picture_frame.h"
#include "docmodel/swap_file.h"
#include "editor/clipboard_wnd.h"
#include "host/input.h"
#include "host/metafile_records.h"
#include "support/picture_fixtures.h"
#include "support/test_environment.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Drives copy, cut and paste through the document's edit commands and the clipboard window, then
// checks the frames, the data on the system clipboard and what the window shows. SetUp creates the
// window and empties the clipboard; TearDown destroys the window before the session goes. Tests
// that play another program put data on the clipboard with Foreign, and those of them that ask the
// window directly call Refresh first. Selected reads back what a paste left selected, which is how
// several tests find the new frames.
class FrameClipboardTest : public ToolSessionTest {
protected:
    void SetUp() override {
        ToolSessionTest::SetUp();
        const QString folder = zendrel::test::MakeTempFolder();
        PathRecord program;
        ASSERT_EQ(PathFromString((folder + "/zendrel").toUtf8().constData(), &program), 0);
        ASSERT_EQ(CreateClipboardWindow(program), 0);
        // The clipboard outlives a test, so data from an earlier one could make Paste available
        // from the start.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        DestroyClipboardWindow();
        ToolSessionTest::TearDown();
    }
    static CClipboardWnd& Clipboard() { return *TheClipboardWnd(); }
    // Data another program put on the clipboard.
    static void Foreign(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }
    // Goes back to tool 0 and drops the old selection before adding the frames, so an empty list
    // leaves nothing selected.
    void Select(std::initializer_list<CFrame*> frames) {
        doc->SelectTool(0, 0);
        Pointer()->DeselectAll(false);
        for (CFrame* f : frames)
            Pointer()->SelectFrameOrGroup(f, false);
    }
    std::vector<CFrame*> Selected() const {
        std::vector<CFrame*> out;
        for (int32_t i = 0; i < Pointer()->SelectionCount(); ++i)
            out.push_back(Pointer()->SelectedAt(i));
        return out;
    }
    // The pointer at a logical point of the view, or off the view.
    void PointerAt(host::ScriptedInput& input, const Point& logical) {
        Point device = logical;
        view->PointToDevice(&device);
        input.setPointer(Global(device));
    }
};

TEST_F(FrameClipboardTest, CopiedFramesPasteAtTheMouseOrTheVisibleCornerKeepingTheirOffsets) {
    CFrame* a = Place(kFrameRect, Rect{300, 120, 340, 150});
    // The ellipse starts 350 - 300 = 50 to the right of the rectangle and 160 - 120 = 40 below it;
    // both pastes must keep these offsets.
    CFrame* b = Place(kFrameEllipse, Rect{350, 160, 380, 200});
    Select({a, b});
    EXPECT_FALSE(doc->CanEdit(kEditPaste));
    ASSERT_TRUE(doc->CanEdit(kEditCopy));
    doc->DoEdit(kEditCopy);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The kind, then the id of the process that made it.
    const auto pid = uint32_t(QCoreApplication::applicationPid());
    // The process id follows lowest byte first: 0x1234 gives 34 12 00 00. The array holds zero
    // bytes, so its length comes from sizeof and not from a terminator.
    const char marker[] = {2, 0, 0, 0, char(pid), char(pid >> 8), char(pid >> 16), char(pid >> 24)};
    EXPECT_EQ(data->data(CClipboardWnd::kFrameFormat), QByteArray(marker, sizeof marker));
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(Clipboard().OwnDataKind(), CClipboardWnd::OwnFrames);
    EXPECT_TRUE(doc->CanEdit(kEditPaste));

    Rect area;
    view->GetLogicalClientRect(&area);
    doc->ScreenToDocRect(&area);
    struct Case {
        const char* where;
        Point mouseDoc;
        bool inside;
    };
    const Case cases[] = {{"inside", Point{area.left + 40, area.top + 30}, true},
                          {"outside", Point{area.right + 500, area.bottom + 500}, false}};
    for (const Case& c : cases) {
        host::ScriptedInput input;
        Point logical = c.mouseDoc;
        doc->DocToScreenPoint(&logical);
        PointerAt(input, logical);
        // The count is taken anew in each round because the pastes pile up: 2 becomes 4, then 4
        // becomes 6.
        const int16_t before = doc->CurrPage()->FrameCount();
        doc->DoEdit(kEditPaste);
        ASSERT_EQ(doc->CurrPage()->FrameCount(), before + 2) << c.where;
        const std::vector<CFrame*> pasted = Selected();
        ASSERT_EQ(pasted.size(), 2u);
        const Point expected = c.inside ? c.mouseDoc : Point{area.left, area.top};
        EXPECT_EQ(pasted[0]->Bounds().left, expected.x) << c.where;
        EXPECT_EQ(pasted[0]->Bounds().top, expected.y) << c.where;
        EXPECT_EQ(pasted[1]->GetType(), kFrameEllipse);
        EXPECT_EQ(pasted[1]->Bounds().left - pasted[0]->Bounds().left, 50) << c.where;
        EXPECT_EQ(pasted[1]->Bounds().top - pasted[0]->Bounds().top, 40) << c.where;
    }

    // Another document takes the same frames.
    auto other = zendrel::test::MakeLabelDocument();
    other->SelectTool(0, 0);
    // Handing the window another document shows that the copied frames are not tied to their
    // source; a return of 0 goes with a paste that worked.
    EXPECT_EQ(Clipboard().Paste(other.get()), 0);
    EXPECT_EQ(other->CurrPage()->FrameCount(), 2);
}

// Frames too large for the picture's bitmap at 100 % are pictured whole
// and smaller: an ellipse keeps its white corners and reaches the
// picture's edges, rather than its blown-up top left filling the picture.
TEST_F(FrameClipboardTest, FramesTooLargeForTheBitmapArePicturedWhole) {
    // 2000 by 1500 pixels at three bytes each would be 9,000,000 bytes, above the 5,000,000
    // checked below; at the same 4:3 shape the picture can be at most about 1490 wide.
    CFrame* ellipse = Place(kFrameEllipse, Rect{300, 120, 2300, 1620});
    ellipse->SetColor(15, kTargetFill);
    Select({ellipse});
    doc->DoEdit(kEditCopy);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    ASSERT_FALSE(picture.isNull());
    const int w = picture.width();
    const int h = picture.height();
    EXPECT_LE(int64_t(w) * h * 3, 5000000);
    EXPECT_NEAR(double(w) / h, 2000.0 / 1500.0, 0.01);
    for (const QPoint corner : {QPoint(2, 2), QPoint(w - 3, 2), QPoint(2, h - 3), QPoint(w - 3, h - 3)})
        EXPECT_EQ(qGray(picture.pixel(corner)), 255) << corner.x() << "," << corner.y();
    // Points 10 pixels from the right and bottom edges, on the middle lines, are dark if the
    // ellipse reaches those edges; the white corners above rule out a picture of its middle or top
    // left alone.
    for (const QPoint inside : {QPoint(w / 2, h / 2), QPoint(w - 10, h / 2), QPoint(w / 2, h - 10)})
        EXPECT_LT(qGray(picture.pixel(inside)), 64) << inside.x() << "," << inside.y();
    // Making the smaller picture must not leave the document at another zoom.
    EXPECT_EQ(doc->GetZoomPercent(), 100);
}

TEST_F(FrameClipboardTest, AFrameWhoseRecordCannotBeReadIsNotLeftBehind) {
    CFrame* a = Place(kFrameRect, Rect{300, 120, 340, 150});
    Select({a});
    doc->DoEdit(kEditCut);
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 0);
    // The records are gone from under the table.
    Clipboard().SwapFile()->ResetAfterError(1);
    doc->DoEdit(kEditPaste);
    // A frame made before its record failed to read must be off the page again and out of the
    // selection as well.
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 0);
    EXPECT_EQ(Pointer()->SelectionCount(), 0);
}

TEST_F(FrameClipboardTest, AnotherCopysMarkerIsNotTakenForOurOwnData) {
    CFrame* a = Place(kFrameRect, Rect{300, 120, 340, 150});
    Select({a});
    doc->DoEdit(kEditCopy);
    // The same marker, put there by another running copy beside its text.
    auto* data = new QMimeData();
    // Four bytes carry the kind but no process id, so they cannot equal the eight this process
    // writes; the length is given because the bytes contain zeros.
    data->setData(CClipboardWnd::kFrameFormat, QByteArray("\x02\0\0\0", 4));
    data->setText(QStringLiteral("theirs"));
    Foreign(data);
    Clipboard().Refresh();
    EXPECT_EQ(Clipboard().OwnDataKind(), CClipboardWnd::OwnNone);
    EXPECT_EQ(Clipboard().ForeignFormat(), CClipboardWnd::FormatText);
    Pointer()->DeselectAll(false);
    doc->DoEdit(kEditPaste);
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 2);
    EXPECT_EQ(doc->CurrPage()->FrameAt(1)->GetType(), kFrameText);
}

TEST_F(FrameClipboardTest, ForeignTextBecomesATextBoxOneLineHighPerLine) {
    struct Case {
        const char* text;
        int32_t lines;
    };
    // The expected count is one more than the lines of text, and \r\n, \n and \r each end a line
    // once. The last text has three breaks, so four lines with the empty one at the end; one more
    // gives 5, and 5 * 12 = 60 is the height.
    const Case cases[] = {{"one", 2}, {"one\r\ntwo\r\nthree", 4}, {"one\ntwo\rthree\n", 5}};
    for (const Case& c : cases) {
        auto* data = new QMimeData();
        data->setText(QString::fromLatin1(c.text));
        Foreign(data);
        Select({});
        ASSERT_TRUE(doc->CanEdit(kEditPaste));
        doc->DoEdit(kEditPaste);
        const std::vector<CFrame*> pasted = Selected();
        ASSERT_EQ(pasted.size(), 1u) << c.text;
        EXPECT_EQ(pasted[0]->GetType(), kFrameText);
        const Rect& r = pasted[0]->Bounds();
        EXPECT_EQ(r.bottom - r.top, 12 * c.lines) << c.text;
    }
}

TEST_F(FrameClipboardTest, ForeignPicturesBecomeOrReplaceAPictureFrame) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    auto* data = new QMimeData();
    data->setImageData(image);
    Foreign(data);
    Select({});
    ASSERT_TRUE(doc->CanEdit(kEditPaste));
    doc->DoEdit(kEditPaste);
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 1);
    auto* picture = dynamic_cast<CPictureFrame*>(doc->CurrPage()->FrameAt(0));
    ASSERT_NE(picture, nullptr);
    Rect area;
    view->GetLogicalClientRect(&area);
    doc->ScreenToDocRect(&area);
    EXPECT_EQ(picture->Bounds().left, area.left);
    EXPECT_EQ(picture->Bounds().right - picture->Bounds().left, 40);
    EXPECT_EQ(picture->Bounds().bottom - picture->Bounds().top, 30);
    // The picture's rectangle names the last pixel, not the one past it, so 40 by 30 gives 39 and
    // 29.
    EXPECT_EQ(picture->placement.pictureRect, (Rect{0, 0, 39, 29}));

    // With that one picture frame selected a new picture replaces its own.
    picture->SetBounds(Rect{300, 120, 400, 200});
    Select({picture});
    zendrel::test::EmfWriter emf;
    emf.record(host::emr::Rectangle, {0, 0, 10, 10});
    // The frame size of a metafile is in hundredths of a millimetre: 2540 is 25.4 mm, one inch or
    // 72 points, and 1270 gives 36, the size expected at the end.
    const std::string bits = emf.bytes(2540, 1270);
    auto* drawing = new QMimeData();
    drawing->setData(CClipboardWnd::kEmfFormat, QByteArray(bits.data(), qsizetype(bits.size())));
    Foreign(drawing);
    doc->DoEdit(kEditPaste);
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 1);
    // Replacing keeps the frame's bounds, although the drawing has another size and shape.
    EXPECT_EQ(picture->Bounds(), (Rect{300, 120, 400, 200}));
    EXPECT_EQ(picture->placement.type, kPictureMetafile);

    // Not selected, the metafile comes at its size in points.
    Select({});
    doc->DoEdit(kEditPaste);
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 2);
    const Rect& r = doc->CurrPage()->FrameAt(1)->Bounds();
    EXPECT_EQ(r.right - r.left, 72);
    EXPECT_EQ(r.bottom - r.top, 36);
}

TEST_F(FrameClipboardTest, PastedTextSaysWhetherAnythingWasPasted) {
    // Tool 2 draws rectangles and takes no text.
    const struct {
        int16_t tool;
        bool text;
        int32_t result;
        int32_t frames;
    } cases[] = {{0, true, 0, 1}, {0, false, 1, 0}, {2, true, 1, 0}};
    // PasteText gives 0 when it made a text box and 1 when it did nothing, either for lack of text
    // or because the tool takes none.
    for (const auto& c : cases) {
        Select({});
        // Deleting the first frame until none is left lets the count below stand for this round's
        // paste alone.
        while (doc->CurrPage()->FrameCount() > 0)
            doc->DeleteFrame(doc->CurrPage()->FrameAt(0));
        auto* data = new QMimeData();
        if (c.text)
            data->setText(QStringLiteral("one"));
        else
            data->setImageData(QImage(4, 4, QImage::Format_RGB32));
        Foreign(data);
        Clipboard().Refresh();
        doc->SelectTool(c.tool, 0);
        EXPECT_EQ(Clipboard().PasteText(doc.get()), c.result) << c.tool << c.text;
        EXPECT_EQ(doc->CurrPage()->FrameCount(), c.frames) << c.tool << c.text;
    }
}

// Shown, the clipboard window plays another program's drawing, also when a
// picture of it lies beside it; a picture alone is shown as it is.
TEST_F(FrameClipboardTest, TheClipboardWindowPlaysAForeignDrawingBeforeItsPicture) {
    zendrel::test::EmfWriter emf;
    emf.record(host::emr::Rectangle, {0, 0, 2540, 1270});
    const std::string bits = emf.bytes(2540, 1270);
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    const struct {
        const char* what;
        bool drawing;
        bool picture;
        CClipboardWnd::Format shown;
    } cases[] = {
        {"drawing alone", true, false, CClipboardWnd::FormatEmf},
        {"drawing and picture", true, true, CClipboardWnd::FormatEmf},
        {"picture alone", false, true, CClipboardWnd::FormatDib},
    };
    // The window is shown for the length of the loop; the second call at the end hides it again.
    Clipboard().ToggleShown();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* data = new QMimeData();
        if (c.drawing)
            data->setData(CClipboardWnd::kEmfFormat, QByteArray(bits.data(), qsizetype(bits.size())));
        if (c.picture)
            data->setImageData(red);
        Foreign(data);
        Clipboard().Refresh();
        EXPECT_EQ(Clipboard().ShownFormat(), c.shown);
        const QImage shot = Clipboard().grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The drawing's rectangle runs along the window's edges; the picture
        // sits in its top-left corner; the message would stand in the middle.
        const int middle = shot.height() / 2;
        EXPECT_EQ(qGray(shot.pixel(0, middle)) < 128, c.drawing);
        EXPECT_EQ(shot.pixel(20, 20) == QColor(Qt::red).rgb(), !c.drawing);
        int dark = 0;
        // Scans the middle half of the middle row. Pure red has a qGray of 255 * 11 / 32 = 87 and
        // would count as dark, so the test needs a window large enough for the image to stay clear
        // of this stretch.
        for (int x = shot.width() / 4; x < shot.width() * 3 / 4; ++x)
            dark += qGray(shot.pixel(x, middle)) < 128 ? 1 : 0;
        EXPECT_EQ(dark, 0);
    }
    Clipboard().ToggleShown();
}

}  // namespace
