/*
 * Draws stories into an image and checks where the dark pixels fall against the lines that layout
 * reported. Tests set a story, then its face and alignment, and call Draw, which lays the frame
 * out, clears the page and repaints. The zoom is fixed so that one pixel is one document point,
 * which lets layout numbers be compared directly with image rows and columns. Comparisons mostly
 * allow a few pixels, since a glyph's ink does not fill the width set aside for it.
 */
#include "support/text_test_support.h"

#include "docmodel/doc_font_table.h"
#include "editor/labels_view.h"
#include "host/draw_context.h"

#include <QImage>
#include <QPainter>
#include <cstring>

namespace {

using zendrel::test::CTestTextFrame;
using zendrel::test::TextEngineTest;

// The box holding every dark pixel of a part of an image; empty when none.
struct Ink {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int32_t CentreX() const { return (left + right) / 2; }
};

Ink InkIn(const QImage& image, const QRect& area) {
    // Starts inside out, so the first dark pixel sets all four sides and an area without one
    // leaves right below left, which is what Empty tests.
    Ink ink{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    // Cut to the image, because asking a QImage for a pixel outside it is not valid.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// Text in Liberation Sans drawn into an image through the view's drawing
// target at 100 %, so device pixels are document points.
class TextDrawTest : public TextEngineTest {
protected:
    void SetUp() override {
        TextEngineTest::SetUp();
        view = std::make_unique<CLabelsView>();
        view->AttachDocument(doc.get());
        view->resize(400, 300);
        view->OnInitialUpdate();
        doc->CurrPage()->SetZoom(1, 1, 0, false);
        // The pixel checks below rest on this scale, so the fixture stops here if it does not
        // hold.
        ASSERT_EQ(doc->DocToScreen(100), 100);
        FontDescriptor face;
        face.typeFlags = 4;
        std::strcpy(face.face, "Liberation Sans");
        fontId = int16_t(doc->FontTable()->Add(&face));
        page = QImage(400, 300, QImage::Format_RGB32);
        page.fill(Qt::white);
        target = std::make_unique<host::DrawContext>(page);
        // From here on the view draws into page; TearDown takes the target off again before
        // destroying it.
        ASSERT_TRUE(view->PushDrawTarget(*target));
    }

    void TearDown() override {
        view->PopDrawTarget();
        target.reset();
        view.reset();
    }

    // Every paragraph in the face at the size.
    void SetFace(int16_t size) {
        for (int32_t p = 0; p < engine->Count(); ++p) {
            ASSERT_FALSE(engine->LoadParagraph(p));
            // The values stand in the order of the slots, font before size, to match the two flags
            // passed with them.
            const uint16_t values[] = {uint16_t(fontId), uint16_t(size)};
            ASSERT_TRUE(engine->SetRunAttributes(0, engine->TextLength(), RunFont | RunSize, values, true));
        }
    }

    void Align(int16_t alignment) {
        for (int32_t p = 0; p < engine->Count(); ++p) {
            ASSERT_FALSE(engine->LoadParagraph(p));
            ParagraphOverrides o;
            // The mask names the alignment alone, so the override's other fields are not meant to
            // apply.
            o.mask = OverrideAlignment;
            o.alignment = alignment;
            engine->SetOverrides(o);
        }
    }

    void Draw(const Rect& box) {
        // Layout comes first, since the repaint draws the lines held in the frame. Face or
        // alignment changes therefore show after the next Draw, and clearing the page keeps ink of
        // an earlier one out of the measurements.
        LayOut(frame, box);
        page.fill(Qt::white);
        engine->SetFrameRect(box);
        engine->RepaintFrame(&frame, true);
    }

    // The ink of one line, between its top and its depth.
    Ink LineInk(const TextLine& line, const Rect& box) {
        // A line's y is its baseline. A QRect made from two points includes both, hence the - 1 at
        // the right and at the bottom.
        return InkIn(page, QRect(QPoint(box.left, line.y - line.height),
                                 QPoint(box.right - 1, line.y + line.depth - 1)));
    }

    std::unique_ptr<CLabelsView> view;
    std::unique_ptr<host::DrawContext> target;
    QImage page;
    int16_t fontId = 0;
    CTestTextFrame frame;
};

TEST_F(TextDrawTest, GlyphsStandOnTheBaselineFromTheLinesLeftEnd) {
    SetStory({"HHHH", "HH"});
    SetFace(24);
    const Rect box{20, 20, 380, 200};
    Draw(box);
    const std::vector<TextLine> lines = Lines(frame);
    ASSERT_EQ(lines.size(), 2u);
    // The first baseline lies one text size below the top of the box: 20 + 24 = 44.
    EXPECT_EQ(lines[0].y, 20 + 24);
    for (const TextLine& line : lines) {
        const Ink ink = LineInk(line, box);
        ASSERT_FALSE(ink.Empty());
        // The H has no part below the baseline, so its lowest row is the one just above it.
        EXPECT_NEAR(ink.bottom, line.y - 1, 1);
        // Capitals of Liberation Sans are about 0.73 of the size high.
        EXPECT_NEAR(line.y - ink.top, 17, 2);
        EXPECT_NEAR(ink.left, line.left + 2, 2);
        EXPECT_NEAR(ink.right, line.left + line.width - 2, 3);
    }
    // Nothing is drawn outside the lines.
    EXPECT_TRUE(InkIn(page, QRect(QPoint(0, lines[1].y + lines[1].depth), QPoint(399, 299))).Empty());
}

TEST_F(TextDrawTest, CentredAndRightAlignedLinesMoveTheirInk) {
    const Rect box{20, 20, 380, 200};
    SetStory({"HHH"});
    SetFace(24);
    Align(kAlignCenter);
    Draw(box);
    TextLine line = Lines(frame)[0];
    // The middle of the box is (20 + 380) / 2 = 200. An odd pixel of side space can move the ink a
    // little.
    EXPECT_NEAR(LineInk(line, box).CentreX(), (box.left + box.right) / 2, 2);
    Align(kAlignRight);
    Draw(box);
    line = Lines(frame)[0];
    EXPECT_NEAR(LineInk(line, box).right, box.right - 2, 3);
}

TEST_F(TextDrawTest, JustifiedLinesReachTheRightEndButTheLastOneOnlyWhenForced) {
    const Rect box{20, 20, 380, 280};
    SetStory({"HHH HH HHHH HHH HH HHHHH HH HHH HHHH HH HHH"});
    SetFace(24);
    Align(kAlignJustify);
    for (const int32_t mode : {kJustifyButLastLine, kForceJustify}) {
        // Set before Draw, so that the layout is made anew under this mode.
        doc->textPreferences.justifyMode = mode;
        Draw(box);
        const std::vector<TextLine> lines = Lines(frame);
        ASSERT_GE(lines.size(), 2u);
        // A line that is not the last fills the width in both modes; the modes differ in the last
        // line, which is stretched when forced and otherwise ends at its own width.
        EXPECT_NEAR(LineInk(lines.front(), box).right, box.right - 2, 3) << mode;
        const Ink last = LineInk(lines.back(), box);
        if (mode == kForceJustify)
            EXPECT_NEAR(last.right, box.right - 2, 3);
        else
            EXPECT_NEAR(last.right, lines.back().left + lines.back().width - 2, 3);
    }
}

TEST_F(TextDrawTest, AHyphenatedLineEndsWithAHyphen) {
    doc->textPreferences.hyphenation = 1;
    doc->textPreferences.textWrap = 0;
    const Rect box{20, 20, 160, 200};
    SetStory({"xx hyphenation"});
    SetFace(24);
    Draw(box);
    const std::vector<TextLine> lines = Lines(frame);
    ASSERT_GE(lines.size(), 2u);
    ASSERT_EQ(lines[0].hyphenated, 1);
    // The hyphen: ink past the text, at about a third of the size above the baseline.
    const int32_t end = lines[0].left + lines[0].width;
    // Looks at 12 pixels past the line's reported width, where the text itself leaves no ink. A
    // third of 24 is 8 above the baseline, which lies between the bounds of 12 and 4 checked
    // below.
    const Ink hyphen = InkIn(page, QRect(QPoint(end, lines[0].y - 24), QPoint(end + 12, lines[0].y - 1)));
    ASSERT_FALSE(hyphen.Empty());
    EXPECT_GT(hyphen.top, lines[0].y - 12);
    EXPECT_LT(hyphen.bottom, lines[0].y - 4);
}

TEST_F(TextDrawTest, TextThatDoesNotFitShowsTheOverflowMarkUnlessTheFrameIsTurned) {
    const Rect box{20, 20, 200, 60};
    SetStory({"HH", "HH", "HH", "HH"});
    SetFace(24);
    // A square 12 to 5 pixels in from the lower right corner of the box, here (188, 48) to (195,
    // 55).
    const QRect mark(QPoint(box.right - 12, box.bottom - 12), QPoint(box.right - 5, box.bottom - 5));
    Draw(box);
    ASSERT_LT(Lines(frame).size(), 4u);
    const Ink dot = InkIn(page, mark);
    ASSERT_FALSE(dot.Empty());
    EXPECT_LE(dot.right - dot.left, 8);
    frame.attr.geometry.angle = 90;
    page.fill(Qt::white);
    // Repainted without a new layout: the lines still overflow, so the angle alone takes the mark
    // away.
    engine->RepaintFrame(&frame, true);
    EXPECT_TRUE(InkIn(page, mark).Empty());
    // All the text fits: no mark.
    frame.attr.geometry.angle = 0;
    Draw(Rect{20, 20, 200, 200});
    EXPECT_TRUE(InkIn(page, QRect(QPoint(188, 188), QPoint(195, 195))).Empty());

    // Too low for even one line: the mark says the text is there, unless
    // there is none.
    const Rect low{20, 20, 200, 30};
    // This box is 10 high and the text size 24, so no line fits and the mark is the one sign of
    // the text.
    const QRect lowMark(QPoint(low.right - 12, low.bottom - 12), QPoint(low.right - 5, low.bottom - 5));
    for (bool empty : {false, true}) {
        SetStory({empty ? "" : "HH"});
        // An empty paragraph has no characters to put a run on.
        if (!empty)
            SetFace(24);
        Draw(low);
        ASSERT_TRUE(Lines(frame).empty()) << empty;
        EXPECT_EQ(InkIn(page, lowMark).Empty(), empty) << empty;
    }
}

TEST_F(TextDrawTest, ATurnedFrameDrawsUprightIntoItsBitmapWhichIsTurnedOntoThePage) {
    // The frame at (150, 150), turned 90 degrees counter-clockwise: its
    // lines run upward on the page from its origin.
    const Rect box{150, 150, 330, 210};
    SetStory({"HHHH"});
    SetFace(24);
    frame.attr.geometry.angle = 90;
    LayOut(frame, box);
    const TextLine line = Lines(frame)[0];

    QImage upright(box.width(), box.height(), QImage::Format_RGB32);
    upright.fill(Qt::white);
    host::DrawContext bitmap(upright);
    // Pushed on top of the page's target, so drawing goes to the bitmap until it is popped.
    ASSERT_TRUE(view->PushDrawTarget(bitmap));
    // Moves the document point (150, 150) to the bitmap's pixel (0, 0), so the frame is drawn at
    // its usual place in the document and still lands in the bitmap.
    bitmap.setViewportOrigin(Point{-box.left, -box.top});
    engine->SetFrameRect(box);
    engine->RepaintFrame(&frame, false);
    view->PopDrawTarget();

    // Upright, the line's ink lies where the layout put it in the frame.
    const Ink inFrame = InkIn(upright, upright.rect());
    ASSERT_FALSE(inFrame.Empty());
    EXPECT_NEAR(inFrame.bottom, line.y - box.top - 1, 1);
    EXPECT_NEAR(inFrame.left, line.left - box.left + 2, 2);

    page.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has finished with the page before the
        // pixels are read.
        QPainter painter(&page);
        painter.translate(box.left, box.top);
        // Qt turns clockwise for positive angles, so -90 is a quarter turn counter-clockwise about
        // the frame's origin.
        painter.rotate(-90);
        painter.drawImage(0, 0, upright);
    }
    // On the page, a frame point (dx, dy) from the origin lands at
    // (origin x + dy, origin y - dx).
    const Ink onPage = InkIn(page, page.rect());
    ASSERT_FALSE(onPage.Empty());
    // Distance down the frame becomes distance to the right: a baseline 24 below the frame's top
    // has its last ink at about 150 + 24 - 1 = 173.
    EXPECT_NEAR(onPage.right, box.left + (line.y - box.top) - 1, 2);
    EXPECT_NEAR(onPage.bottom, box.top - (line.left - box.left) - 2, 3);
    // The start of the line is lowest on the page and its end highest, so the line's width is
    // measured upward from the origin.
    EXPECT_NEAR(onPage.top, box.top - (line.left - box.left + line.width) + 2, 4);
}

}  // namespace
