/*
 * Draws, saves, reflows, turns and prints text frames in a prepared document and checks the
 * pixels, records, line tables and recorded draw calls that result. The tests mostly place a frame
 * with text, set its attributes directly, call Recalc so that its bounds follow, draw it and read
 * the result back. A turned frame is drawn through a bitmap it keeps, so many checks ask whether
 * that bitmap exists, how large it is and for which angle it was made. Print tests bracket their
 * drawing with SetPrintOffset, mode 1 before and mode 0 after, because the mode stays on the frame
 * between calls.
 */
#include "docmodel/text_frame.h"

#include "content_frames_fixture.h"
#include "docmodel/barcode_frame.h"
#include "docmodel/frame_blocks.h"
#include "docmodel/picture_frame.h"
#include "docmodel/print_notices.h"
#include "editor/draw_tool.h"
#include "editor/tracker.h"
#include "host/draw_context.h"
#include "host/draw_recording.h"
#include "host/region.h"
#include "platform/little_endian.h"
#include "support/cost_meter.h"
#include "support/ink_cells.h"
#include "text/wrap_outline.h"

#include <QColor>
#include <cstring>
#include <optional>
#include <string>

namespace {

using zendrel::test::ContentFramesTest;

// Adds what the text tests share to the document and view of the base fixture: placing a frame
// with flowed text, reading its lines back, drawing it and counting dark pixels.
class TextFrameTest : public ContentFramesTest {
protected:
    // Returns null when the frame can't be placed, so callers assert on the result before using
    // it. On return the text is already flowed into lines, and Lines can be called at once.
    CTextFrame* PlaceText(const Rect& box, const std::string& text) {
        auto* frame = Place<CTextFrame>(kFrameText, box);
        if (!frame)
            return nullptr;
        // Ids 0 and 0xFFFF both count as having no story, and a new one is made for the frame.
        // With another id the frame keeps the story it has, and SetText fills that one.
        if (frame->ident.storyId == 0 || frame->ident.storyId == 0xFFFF)
            doc->FrameTable()->NewStoryForFrame(frame, true);
        SetText(*frame, text);
        // The content is marked as changed before the reflow, and the reflow is asked for by frame
        // id rather than by pointer.
        frame->MarkContentChanged(true);
        doc->FrameTable()->ReflowFrame(frame->ident.frameId);
        return frame;
    }

    // Line numbers start at 1, and the first number GetLine refuses ends the list. A frame with no
    // lines gives an empty vector, so tests that call front() need text that has been flowed.
    std::vector<TextLine> Lines(CTextFrame& frame) {
        std::vector<TextLine> out;
        TextLine line;
        for (int32_t i = 1; frame.GetLine(i, &line); ++i)
            out.push_back(line);
        return out;
    }

    // The frame drawn into a white image of the view's size through the view.
    QImage Render(CFrame& frame) {
        QImage image(900, 330, QImage::Format_RGB32);
        image.fill(Qt::white);
        host::DrawContext dc(image);
        // The view has to know the target before the frame draws and must let go of it before dc
        // goes out of scope, so push and pop enclose the Draw call.
        view->PushDrawTarget(dc);
        frame.Draw(dc, false);
        view->PopDrawTarget();
        return image;
    }

    // Counts pixels with a grey value below 100 of 255. QRect's bottom() and right() are the last
    // row and column inside the area, hence the <= in both loops. The area must lie inside the
    // image, since pixel() takes no coordinates beyond it.
    static int DarkPixels(const QImage& image, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    ++n;
        return n;
    }
};

TEST_F(TextFrameTest, TheFactoryMakesATextBoxWithItsOwnDefaults) {
    std::unique_ptr<CFrame> frame = CFrameTable::NewFrameOfType(kFrameText);
    // The factory returns a base class pointer, so the cast is what shows that the concrete class
    // was made and not just an object reporting the right type.
    ASSERT_NE(dynamic_cast<CTextFrame*>(frame.get()), nullptr);
    EXPECT_EQ(frame->GetType(), kFrameText);
    EXPECT_EQ(frame->attr.geometry.penWidth, 0);
    EXPECT_EQ(frame->ident.runaroundMode, 0);
    EXPECT_EQ(frame->ident.textInset, 3);
    EXPECT_EQ(frame->GetRecordSize(), kFrameRecordBaseSize);
    EXPECT_NE(LineTableOf(frame.get()), nullptr);
}

TEST_F(TextFrameTest, TheRecordIsTheBaseRecordAndReadsBackEqual) {
    CTextFrame* frame = PlaceText(Rect{300, 120, 420, 170}, "Hello there");
    ASSERT_NE(frame, nullptr);
    frame->attr.geometry.angle = 30;
    frame->ident.runaroundMargin = 7;
    // Four points, the last equal to the first, so the outline is closed. The repeated point has
    // to come back too, which the comparison of the whole list at the end checks.
    frame->SetRunaroundContour(NewWrapOutlineBlock({Point{1, 2}, Point{3, 4}, Point{5, 6}, Point{1, 2}}));
    CTextFrame copy;
    ASSERT_EQ(RoundTrip(*frame, copy), 0);
    EXPECT_EQ(copy.attr, frame->attr);
    EXPECT_EQ(copy.ident.storyId, frame->ident.storyId);
    EXPECT_EQ(copy.ident.runaroundMargin, 7);
    EXPECT_EQ(copy.ident.textInset, 3);
    std::vector<Point> points;
    ASSERT_TRUE(ReadWrapOutlineBlock(copy.RunaroundContour(), &points));
    EXPECT_EQ(points, (std::vector<Point>{Point{1, 2}, Point{3, 4}, Point{5, 6}, Point{1, 2}}));
}

TEST_F(TextFrameTest, AContourWhoseCountPassesItsBlockIsDroppedWhenRead) {
    CTextFrame* frame = PlaceText(Rect{300, 120, 420, 170}, "Hello there");
    ASSERT_NE(frame, nullptr);
    MemHandle contour = NewWrapOutlineBlock({Point{1, 2}, Point{3, 4}});
    // The block begins with its point count as a 16-bit little-endian number. The count becomes 40
    // while two points are stored: 40 points of 8 bytes after a 4-byte header would take 324
    // bytes, and the block has 20.
    PutLE16(static_cast<uint8_t*>(contour->data), 40);
    frame->SetRunaroundContour(contour);
    CTextFrame copy;
    ASSERT_EQ(RoundTrip(*frame, copy), 0);
    // Only the contour is given up. The read still returns 0, the attributes match and no message
    // box appears, so one bad block doesn't cost the user the frame.
    EXPECT_EQ(copy.RunaroundContour(), nullptr);
    EXPECT_EQ(copy.attr, frame->attr);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(TextFrameTest, TheTextAreaIsInsetByTheInsetAndTheBorder) {
    struct Case {
        int16_t inset;
        int16_t pen;
        uint8_t sides;
        Rect box;
        Rect want;
    };
    // In the second case inset 3 and pen 2 add up to 5 on each side: 100 + 5 = 105 and 200 - 5 =
    // 195. In the last case the box is 10 wide, so the inset of 20 becomes 5, left and right meet
    // at 105, and the same 5 is used for top and bottom although the height of 50 had room for 20.
    const Case cases[] = {
        {3, 0, 0xFF, Rect{100, 100, 200, 150}, Rect{103, 103, 197, 147}},
        {3, 2, 0xFF, Rect{100, 100, 200, 150}, Rect{105, 105, 195, 145}},
        // Only the flagged sides move, by the whole pen width.
        {0, 4, kSideTop | kSideLeft, Rect{100, 100, 200, 150}, Rect{104, 104, 200, 150}},
        // An inset larger than the box is limited to half of it.
        {20, 0, 0xFF, Rect{100, 100, 110, 150}, Rect{105, 105, 105, 145}},
    };
    for (const Case& c : cases) {
        // A new frame for each case, so no inset or pen carries over. It belongs to no document,
        // which GetTextRect doesn't need.
        CTextFrame frame;
        frame.ident.textInset = c.inset;
        frame.SetBounds(c.box);
        frame.attr.geometry.penWidth = c.pen;
        // The side bits are stored in the geometry's flags. 0xFF sets them all, so the pen counts
        // on four sides.
        frame.attr.geometry.flags = c.sides;
        Rect r;
        frame.GetTextRect(&r);
        EXPECT_EQ(r, c.want) << c.inset << " " << c.pen;
    }
}

TEST_F(TextFrameTest, TransparencyFollowsTheFillAndBackground) {
    struct Case {
        uint8_t pattern;
        uint8_t back;
        bool transparent;
    };
    // Pattern 0 is opaque even with background 255. Pattern 1 is transparent with background 255
    // and opaque with background 0. Pattern 3 is transparent although its background is 0, so the
    // background alone doesn't decide.
    for (const Case& c : {Case{0, 255, false}, Case{1, 0, false}, Case{1, 255, true}, Case{3, 0, true}}) {
        CTextFrame frame;
        frame.attr.fillPattern = c.pattern;
        frame.attr.backColor = c.back;
        EXPECT_EQ(frame.IsTransparentFill(), c.transparent) << int(c.pattern) << " " << int(c.back);
    }
}

// Two frames of one chain, the second on the second page: the story flows
// on from where the first frame ends, neither can be turned, and copying
// the second copies only the text it shows onward.
class TextChainTest : public TextFrameTest {
protected:
    void SetUp() override {
        // Set ahead of the base SetUp, so that the document it prepares has the second page these
        // tests go to.
        pages = 2;
        TextFrameTest::SetUp();
    }
};

TEST_F(TextChainTest, AStoryFlowsIntoTheNextFrameOnTheNextPage) {
    // The \r characters split the text into paragraphs 0, 1 and 2. The box is only 60 by 40, too
    // small for the whole story, so something is left over for the second frame.
    CTextFrame* first = PlaceText(Rect{300, 120, 360, 160}, "one two three four\rfive six\rseven");
    ASSERT_NE(first, nullptr);
    const uint16_t firstId = first->ident.frameId;
    CFrameTable* frames = doc->FrameTable();
    // Pinned before the page changes, since the test goes on reading the frame through its pointer
    // while page 2 is current. The second frame is pinned for the same use.
    doc->FrameTable()->SetPinned(first, true);
    ASSERT_EQ(doc->GoToPage(2), 0);
    auto* second = Place<CTextFrame>(kFrameText, Rect{300, 120, 420, 200});
    ASSERT_NE(second, nullptr);
    frames->SetPinned(second, true);
    EXPECT_NE(second->ident.pageId, first->ident.pageId);
    // Linking gives the second frame the story of the first, as the next check shows. It moves on
    // from whatever story it had when it was placed.
    frames->LinkAfter(firstId, second);
    EXPECT_EQ(second->ident.storyId, first->ident.storyId);
    // Reflowed in chain order: where the second frame starts depends on where the first one ends,
    // so the first has to be settled before it.
    frames->ReflowFrame(firstId);
    frames->ReflowFrame(second->ident.frameId);

    const std::vector<TextLine> head = Lines(*first);
    const std::vector<TextLine> tail = Lines(*second);
    ASSERT_FALSE(head.empty());
    ASSERT_FALSE(tail.empty());
    FrameEntry entry;
    frames->GetEntry(firstId, &entry);
    // Paragraph and offset are packed into one number so that a single comparison covers both.
    // textEnd names the last character shown, and the next frame starts one after it: an end at
    // offset 7 of paragraph 0 is 7, and the tail must start at 8. The packing holds while offsets
    // stay below 1000.
    EXPECT_EQ(tail.front().paragraph * 1000 + tail.front().start,
              entry.textEnd.paragraph * 1000 + entry.textEnd.offset + 1);
    EXPECT_EQ(tail.back().paragraph, 2);

    EXPECT_FALSE(first->IsRotatable());
    EXPECT_FALSE(second->IsRotatable());
    // The counterpart to the two linked frames: a text frame outside the chain, which can be
    // turned. It then serves as the target of the copy.
    auto* alone = Place<CTextFrame>(kFrameText, Rect{300, 220, 360, 260});
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(alone->IsRotatable());

    second->CopyTo(alone);
    // The copy must have a story of its own. If it shared the id, the paragraph count below would
    // be that of the whole chain.
    ASSERT_NE(alone->ident.storyId, second->ident.storyId);
    CStoryTable* stories = doc->StoryTable();
    // The story's entry is loaded and held before its text manager is read, so that the manager
    // shows this story.
    ASSERT_EQ(stories->LoadEntry(alone->ident.storyId, kEntryHeld), 0);
    // Paragraphs before the tail's first one are left out. If the tail starts in paragraph 1, the
    // copy holds 3 - 1 = 2 paragraphs; if it starts inside paragraph 0, it holds all 3.
    EXPECT_EQ(stories->TextManager()->Count(), 3 - tail.front().paragraph);
}

TEST_F(TextFrameTest, TextRunsAroundAPictureAbove) {
    CTextFrame* text =
        PlaceText(Rect{300, 120, 560, 220},
                  "aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll mmm nnn ooo ppp qqq rrr sss ttt");
    ASSERT_NE(text, nullptr);
    // Taken while the box is still free of the picture, to compare with the count after the text
    // has been pushed aside.
    const std::vector<TextLine> before = Lines(*text);
    auto* picture = Place<CPictureFrame>(kFramePicture, Rect{380, 130, 460, 180});
    ASSERT_NE(picture, nullptr);
    picture->ident.runaroundMode = 1;
    picture->ident.runaroundMargin = 2;
    // The picture's runaround values are set directly, so the text is marked as changed and
    // reflowed by hand. That reflow gives the text frame the contour checked next.
    text->MarkContentChanged(true);
    doc->FrameTable()->ReflowFrame(text->ident.frameId);
    ASSERT_NE(text->RunaroundContour(), nullptr);
    const std::vector<TextLine> after = Lines(*text);
    // The same words have less width beside the picture, so they must take more lines than before.
    ASSERT_GT(after.size(), before.size());
    int beside = 0;
    for (const TextLine& line : after) {
        // A line's band runs from y - height down to y. The picture with its margin of 2 covers
        // 378 to 462 across and 128 to 182 down, and lines wholly above or below that are skipped.
        const int32_t top = line.y - line.height;
        if (line.y < 128 || top > 182)
            continue;
        ++beside;
        // Each line band next to the picture lies left or right of it.
        EXPECT_TRUE(line.right <= 378 || line.left >= 462)
            << line.left << ".." << line.right << " at " << line.y;
    }
    // Without this the test would pass when no line came near the picture and the loop checked
    // nothing.
    EXPECT_GT(beside, 0);
}

TEST_F(TextFrameTest, ARotatedBoxIsDrawnFromItsTurnedBitmap) {
    CTextFrame* frame = PlaceText(Rect{350, 130, 470, 170}, "MMMMMMMMMM MMMMMMMMMM");
    ASSERT_NE(frame, nullptr);
    frame->attr.geometry.angle = 37.8f;
    // The angle was written straight into the attributes. Recalc brings the bounds up to date, and
    // the pixel areas below are taken from them.
    frame->Recalc(true);
    const QImage image = Render(*frame);
    // The cached angle is a whole number of degrees with the fraction cut off: 37.8 gives 37, not
    // 38.
    EXPECT_EQ(frame->CachedAngle(), 37);
    ASSERT_NE(frame->RotatedBitmap(), nullptr);
    const Rect& b = frame->Bounds();
    EXPECT_GT(DibWidth(frame->RotatedBitmap()), 120);
    EXPECT_GT(DibHeight(frame->RotatedBitmap()), 40);
    EXPECT_GT(DarkPixels(image, QRect(b.left, b.top, b.width(), b.height())), 50);
    // Nothing is drawn outside the turned frame.
    EXPECT_EQ(DarkPixels(image, QRect(0, 0, 900, b.top - 1)), 0);
}

TEST_F(TextFrameTest, ATransparentRotatedBoxLetsThePageShowThrough) {
    CTextFrame* frame = PlaceText(Rect{350, 130, 470, 170}, "MM");
    ASSERT_NE(frame, nullptr);
    frame->attr.geometry.angle = 90;
    frame->attr.fillPattern = 1;
    frame->attr.backColor = kNoBackground;
    frame->Recalc(true);
    QImage image(900, 330, QImage::Format_RGB32);
    // The page is red because on a white one, white wrongly painted by the turned bitmap couldn't
    // be told from paper showing through.
    image.fill(QColor(255, 0, 0));
    host::DrawContext dc(image);
    view->PushDrawTarget(dc);
    frame->Draw(dc, false);
    view->PopDrawTarget();
    const Rect& b = frame->Bounds();
    int red = 0, dark = 0, white = 0;
    // One pixel is left out along each edge of the bounds, so the outermost rows and columns don't
    // affect the counts.
    for (int y = b.top + 1; y < b.bottom - 1; ++y)
        for (int x = b.left + 1; x < b.right - 1; ++x) {
            // Exact red is tested first. Its grey value is 87, between the limits of 60 for dark
            // and 250 for white, so an untouched page pixel falls into neither of those. Mixed
            // tones at the edges of letters aren't counted.
            const QRgb p = image.pixel(x, y);
            if (p == qRgb(255, 0, 0))
                ++red;
            else if (qGray(p) < 60)
                ++dark;
            else if (qGray(p) > 250)
                ++white;
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(dark, 0);
    EXPECT_EQ(white, 0);
}

TEST_F(TextFrameTest, RotatedTextPrintsAtThePrintersResolution) {
    CTextFrame* frame = PlaceText(Rect{350, 130, 470, 170}, "Printed sideways");
    ASSERT_NE(frame, nullptr);
    frame->attr.geometry.angle = 90;
    frame->Recalc(true);
    host::DrawRecording recording;
    // The caps describe a 300 dpi printer, and the context writes its calls to a recording instead
    // of painting, so sizes can be read from the call's values.
    host::DeviceCaps caps;
    caps.printer = true;
    caps.logPixelsX = caps.logPixelsY = 300;
    host::DrawContext dc(recording, caps);
    // Mode 1 puts the frame into print mode before its content is rendered. The matching call with
    // mode 0 takes it out again.
    frame->SetPrintOffset(1, 0, 0, 0);
    frame->RenderContent(dc);
    frame->SetPrintOffset(0, 0, 0, 0);
    // The last StretchImage call is the one examined, so earlier calls of that name don't matter.
    // The list must not be empty, because back() needs an element.
    const auto blits = recording.named("StretchImage");
    ASSERT_FALSE(blits.empty());
    const host::DrawCall& blit = *blits.back();
    // The source bitmap holds the turned box (40 x 120 points) at 300 dpi.
    EXPECT_GE(blit.values[5], 120 * 300 / 72 - 4);
    // The quarter turn swaps the sides: the 120-point width becomes the bitmap's height, 120 * 300
    // / 72 = 500, and the 40-point height its width, 166 in whole numbers. Four pixels less are
    // allowed on each. At screen resolution the sizes would be far below these limits.
    EXPECT_GE(blit.values[4], 40 * 300 / 72 - 4);
    EXPECT_LT(blit.values[2], 200);
}

// An angle that moves no corner by a visible amount (a damaged record's
// 4e-37, or a full turn) draws the box's text as an upright box's, on
// screen and on paper, without a turned bitmap; the quick-address block
// draws the same. (Angles this small leave the box's corners where they
// were, so its outline is the upright one too.)
TEST_F(TextFrameTest, ABoxTurnedByNothingVisibleIsDrawnUpright) {
    CTextFrame* text = PlaceText(Rect{350, 130, 470, 170}, "MMMM MMMM");
    ASSERT_NE(text, nullptr);
    text->attr.fillPattern = 1;
    text->attr.backColor = kNoBackground;
    auto* address = Place<CTextFrame>(kFrameAddress, Rect{100, 100, 300, 200});
    ASSERT_NE(address, nullptr);
    // The barcode turns itself, without a bitmap.
    address->ident.barcodeFlag = 0;
    for (CTextFrame* frame : {text, address}) {
        // The upright picture comes from the same frame at angle 0, so afterwards a differing
        // pixel can only come from the angle.
        frame->attr.geometry.angle = 0;
        frame->Recalc(true);
        const QImage upright = Render(*frame);
        // These values aren't equal to 0, so a plain comparison with 0 would take them for real
        // turns. At 1e-7 degrees the far end of a 200-point side moves by about 3.5e-7 points, and
        // 360 brings each corner back to its place.
        for (float angle : {4e-37f, -4e-37f, 1e-7f, 360.0f}) {
            SCOPED_TRACE(testing::Message() << "type " << frame->GetType() << " at " << angle);
            frame->attr.geometry.angle = angle;
            frame->Recalc(true);
            EXPECT_EQ(Render(*frame), upright);
            EXPECT_EQ(frame->RotatedBitmap(), nullptr);
            host::DrawRecording recording;
            host::DeviceCaps caps;
            caps.printer = true;
            caps.logPixelsX = caps.logPixelsY = 300;
            host::DrawContext dc(recording, caps);
            frame->SetPrintOffset(1, 0, 0, 0);
            frame->RenderContent(dc);
            frame->SetPrintOffset(0, 0, 0, 0);
            // On paper a turned box arrives as a StretchImage call, as in the printing test above.
            // None may be recorded here, so the text went out by the upright way.
            EXPECT_TRUE(recording.named("StretchImage").empty());
        }
    }
}

// A small angle that does move the corners is still drawn from the turned
// bitmap, as every real angle is.
TEST_F(TextFrameTest, ARealSmallAngleStillDrawsTurned) {
    CTextFrame* frame = PlaceText(Rect{350, 130, 470, 170}, "MMMM MMMM");
    ASSERT_NE(frame, nullptr);
    // Drawn while the angle is still 0, for the comparison in the loop.
    const QImage upright = Render(*frame);
    for (float angle : {0.001f, 1.0f, -1.0f}) {
        SCOPED_TRACE(angle);
        frame->attr.geometry.angle = angle;
        frame->Recalc(true);
        const QImage turned = Render(*frame);
        EXPECT_NE(frame->RotatedBitmap(), nullptr);
        // Cutting off the fraction gives 0 for 0.001 and -1 for -1.0. A cached angle of 0
        // therefore doesn't mean that there is no turned bitmap, which is why the pointer is
        // checked on its own.
        EXPECT_EQ(frame->CachedAngle(), int16_t(angle));
        // At 0.001 degrees the end of the 120-point side moves by about 0.002 points, so the
        // picture may equal the upright one. Only the larger angles must show a difference.
        if (angle != 0.001f) {
            EXPECT_NE(turned, upright);
        }
    }
}

// Only the part of a turned box that can be seen is rendered and turned,
// and it shows exactly the pixels the whole bitmap shows there: for a box
// cut by the clip and for one running off the surface, opaque or letting
// the page through.
TEST_F(TextFrameTest, ATurnedBoxSeenInPartShowsThePixelsOfTheWhole) {
    // Turned about its top-left corner, the box lies within 300-564 x 23-265.
    CTextFrame* frame = PlaceText(Rect{300, 170, 540, 290}, "MMMM MMMM MMMM MMMM MMMM MMMM MMMM MMMM MMMM");
    ASSERT_NE(frame, nullptr);
    frame->attr.geometry.angle = 37.8f;
    frame->attr.fillColor = 7;  // cyan, lightened
    frame->attr.fillShade = 40;
    for (bool transparent : {false, true}) {
        frame->attr.fillPattern = transparent ? 1 : 0;
        frame->attr.backColor = kNoBackground;
        frame->Recalc(true);
        // Draws the frame on a red surface of the given size, clipped when a clip is given. Red
        // marks what the frame left alone, for the transparent round and for the count of shown
        // pixels.
        auto render = [&](QSize size, const std::optional<Rect>& clip) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(QColor(255, 0, 0));
            host::DrawContext dc(image);
            if (clip) {
                const host::Region region =
                    host::Region::fromRect(clip->left, clip->top, clip->right, clip->bottom);
                dc.selectClipRegion(&region);
            }
            view->PushDrawTarget(dc);
            frame->Draw(dc, false);
            view->PopDrawTarget();
            return image;
        };
        const QImage whole = render(QSize(900, 330), std::nullopt);
        ASSERT_NE(frame->RotatedBitmap(), nullptr);
        // Taken right after the unclipped drawing, because the later drawings replace the frame's
        // bitmap with one for their own part. The product is formed in 64 bits.
        const int64_t wholePixels =
            int64_t(DibWidth(frame->RotatedBitmap())) * DibHeight(frame->RotatedBitmap());
        const Rect& b = frame->Bounds();
        const struct {
            const char* what;
            QSize size;
            std::optional<Rect> clip;
        } cases[] = {
            {"cut by the clip", QSize(900, 330), Rect{0, 0, 450, 150}},
            {"running off the surface", QSize(420, 180), std::nullopt},
            {"seen through a sliver", QSize(900, 330), Rect{500, 100, 503, 330}},
            {"seen whole", QSize(900, 330), Rect{0, 0, 900, 330}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (transparent ? ", transparent" : ", opaque"));
            const QImage part = render(c.size, c.clip);
            ASSERT_NE(frame->RotatedBitmap(), nullptr);
            const int64_t pixels =
                int64_t(DibWidth(frame->RotatedBitmap())) * DibHeight(frame->RotatedBitmap());
            // The case seen whole is recognised by its clip reaching 900. Another case whose clip
            // ends there would be held to the full bitmap size too.
            if (c.clip && c.clip->right == 900) {
                EXPECT_EQ(pixels, wholePixels);
            } else {
                // For the first clip about 150 by 127 pixels of the 264 by 242 bounds can be seen,
                // less than a third. Rendering the whole box and clipping it afterwards would fail
                // here.
                EXPECT_LT(pixels, wholePixels / 2);
            }
            // The compared area is the surface cut down to the clip. Beyond it the partial picture
            // is bare red, or has no pixels at all, and would differ for no good reason.
            QRect seen(0, 0, c.size.width(), c.size.height());
            if (c.clip)
                seen &= QRect(c.clip->left, c.clip->top, c.clip->width(), c.clip->height());
            int differ = 0, shown = 0;
            for (int y = seen.top(); y <= seen.bottom(); ++y)
                for (int x = seen.left(); x <= seen.right(); ++x) {
                    differ += part.pixel(x, y) != whole.pixel(x, y);
                    // Counts pixels inside the frame's bounds that are no longer red, which shows
                    // that something was drawn and the comparison wasn't between two empty
                    // pictures.
                    shown += x >= b.left && x <= b.right && y >= b.top && y <= b.bottom &&
                             part.pixel(x, y) != qRgb(255, 0, 0);
                }
            EXPECT_EQ(differ, 0);
            // The sliver is 3 pixels wide and may show nothing but page through a transparent box,
            // so drawn pixels are asked for only in the wider cases.
            if (seen.width() > 100) {
                EXPECT_GT(shown, 0);
            }
        }
    }
}

// A barcode's ghost is drawn from its turned bitmap too, its bars hatched:
// the hatching of a part keeps the phase it has on the whole.
TEST_F(TextFrameTest, AGhostsHatchedBarsSeenInPartAreThoseOfTheWhole) {
    // The 5 by 5 box is just a start. The part drawn below begins 13 by 17 inside the bounds and
    // ends at their middle, so it relies on the bounds having grown with the barcode's data by the
    // time Recalc has run.
    auto* frame = Place<CBarcodeFrame>(kFrameBarcode, Rect{300, 180, 305, 185});
    ASSERT_NE(frame, nullptr);
    BarcodeSpec spec = frame->Spec();
    const char data[] = "03600029145";
    // The data is stored with its length in the first byte and the characters after it, without an
    // end mark. sizeof counts the closing zero of the literal, so 12 - 1 = 11 goes into the
    // length.
    spec.data[0] = uint8_t(sizeof data - 1);
    std::memcpy(spec.data + 1, data, sizeof data - 1);
    frame->SetBarcodeSpec(spec);
    frame->attr.contentPattern = 4;  // a diagonal hatch
    frame->attr.backColor = kNoBackground;
    frame->attr.geometry.angle = 37.8f;
    frame->Recalc(true);
    auto render = [&](const Rect& clip) {
        // A ghost at another angle, seen nowhere, drops the bitmap the ghost
        // would keep.
        frame->SetGhost(true);
        frame->attr.geometry.angle += 1;
        QImage nowhere(1, 1, QImage::Format_RGB32);
        host::DrawContext off(nowhere);
        frame->RenderContent(off);
        frame->attr.geometry.angle -= 1;
        // With the old bitmap gone, the drawing below must make one for its own clip. Otherwise
        // the second call could reuse the whole picture's bitmap and the comparison would prove
        // nothing.
        EXPECT_EQ(frame->RotatedBitmap(), nullptr);
        QImage image(900, 330, QImage::Format_RGB32);
        image.fill(Qt::white);
        host::DrawContext dc(image);
        const host::Region region = host::Region::fromRect(clip.left, clip.top, clip.right, clip.bottom);
        dc.selectClipRegion(&region);
        view->PushDrawTarget(dc);
        frame->RenderContent(dc);
        view->PopDrawTarget();
        frame->SetGhost(false);
        return image;
    };
    const QImage whole = render(Rect{0, 0, 900, 330});
    const Rect& b = frame->Bounds();
    // Neither 13 nor 17 is a multiple of a short repeat such as 4 or 8, so a hatch that started
    // afresh at the part's corner would be out of step with the whole and show as differing
    // pixels.
    const Rect part{b.left + 13, b.top + 17, (b.left + b.right) / 2, (b.top + b.bottom) / 2};
    const QImage seen = render(part);
    int differ = 0, dark = 0;
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x) {
            differ += seen.pixel(x, y) != whole.pixel(x, y);
            dark += qGray(seen.pixel(x, y)) < 100;
        }
    EXPECT_EQ(differ, 0);
    // Bars must really appear in the part, since two blank areas would agree as well.
    EXPECT_GT(dark, 0);
}

// The largest box a geometry holds, turned by 4e-37 degrees with a
// transparent fill, is drawn as cheaply as an upright one; turned by a
// real angle, only what the surface shows of it is rendered.
TEST_F(TextFrameTest, TheLargestBoxCostsWhatTheSurfaceShowsOfIt) {
    // 32767 is the largest value a signed 16-bit number holds. A full bitmap of this box would
    // have over a thousand million pixels, so an attempt to make one would break the limits below
    // at once.
    CTextFrame* frame = PlaceText(Rect{0, 0, 32767, 32767}, "MMMM MMMM MMMM");
    ASSERT_NE(frame, nullptr);
    frame->attr.fillPattern = 1;
    frame->attr.backColor = kNoBackground;
    for (float angle : {4e-37f, 30.0f}) {
        SCOPED_TRACE(angle);
        frame->attr.geometry.angle = angle;
        frame->Recalc(true);
        QImage image(200, 160, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Only the drawing is measured. The image is made and filled beforehand, so its memory
        // isn't counted as growth.
        const zendrel::test::Cost cost = zendrel::test::CostOf([&] {
            host::DrawContext dc(image);
            view->PushDrawTarget(dc);
            frame->Draw(dc, false);
            view->PopDrawTarget();
        });
        EXPECT_LT(cost.seconds, zendrel::test::SecondsAllowed(0.5));
        // The growth is in kilobytes, so the limit is 32 MB.
        EXPECT_LT(cost.peakGrowthKb, 32 * 1024);
        if (angle == 30.0f) {
            ASSERT_NE(frame->RotatedBitmap(), nullptr);
            // The bitmap may have no more pixels than the surface, 200 * 160 = 32000, however
            // large the box is.
            EXPECT_LE(int64_t(DibWidth(frame->RotatedBitmap())) * DibHeight(frame->RotatedBitmap()),
                      200 * 160);
        } else {
            EXPECT_EQ(frame->RotatedBitmap(), nullptr);
            // The upright text begins near the box's top left corner, which is on the surface, so
            // letters must be seen. This keeps an empty drawing from passing as a cheap one.
            EXPECT_GT(DarkPixels(image, QRect(0, 0, 200, 160)), 20);
        }
    }
}

// At 400 %, where its bitmap would pass five million bytes and is made
// smaller, a turned box, a turned quick-address block and their ghosts
// show their lines where they show at 100 %, not a few lines of the top
// left blown up over the frame.
TEST_F(TextFrameTest, TurnedBoxesOverTheBitmapLimitAndTheirGhostsShowAllTheirLines) {
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += "Line " + std::to_string(i) + " of the turned box, long enough to show\r";
    CTextFrame* box = PlaceText(Rect{40, 300, 600, 700}, text);
    ASSERT_NE(box, nullptr);
    auto* address = Place<CTextFrame>(kFrameAddress, Rect{40, 300, 100, 350});
    ASSERT_NE(address, nullptr);
    address->ident.barcodeFlag = 0;
    // The block is placed at 60 by 50, which at four times the size needs only 144000 bytes. It
    // has to grow with the large font to get past the limit asserted in the loop.
    address->SetFontSize(60);
    using zendrel::test::InkCells;
    for (CTextFrame* frame : {box, address}) {
        SCOPED_TRACE(frame == box ? "text box" : "quick-address block");
        frame->attr.geometry.angle = 30;
        frame->Recalc(true);
        const FrameGeometry& g = frame->attr.geometry;
        // Checks that the case really goes over the limit. The text box of 560 by 400 becomes 2240
        // by 1600 at 400 %, and with 3 bytes a pixel that is 10752000 bytes.
        ASSERT_GT(int64_t(g.width * 4) * (g.height * 4) * 3, 5000000);
        // The middle half of the frame's bounds each way, drawn alone at the zoom.
        const Rect& bounds = frame->Bounds();
        // Worked out once at the first zoom and kept as separate numbers, so both zooms draw the
        // same part of the frame.
        const QRect b(bounds.left + bounds.width() / 4, bounds.top + bounds.height() / 4, bounds.width() / 2,
                      bounds.height() / 2);
        auto render = [&](int16_t percent, bool ghost) {
            doc->CurrPage()->SetZoom(percent, 100, 6, true);
            frame->Recalc(true);
            // A whole-number factor, 1 for 100 and 4 for 400. Percentages between full hundreds
            // would be cut down and no longer fit the image size.
            const int z = percent / 100;
            // A drawing outside ghost mode drops the bitmap a ghost would keep.
            QImage nowhere(1, 1, QImage::Format_RGB32);
            host::DrawContext off(nowhere);
            frame->RenderContent(off);
            QImage image(b.width() * z, b.height() * z, QImage::Format_RGB32);
            image.fill(Qt::white);
            host::DrawContext dc(image);
            view->PushDrawTarget(dc);
            // Moves the part's top left corner, in zoomed units, to the image's origin, so the
            // image needs to be only as large as the part.
            dc.setWindowOrigin(Point{b.left() * z, b.top() * z});
            frame->SetGhost(ghost);
            frame->RenderContent(dc);
            frame->SetGhost(false);
            view->PopDrawTarget();
            return image;
        };
        for (const bool ghost : {false, true}) {
            SCOPED_TRACE(ghost ? "ghost" : "drawn");
            // Cells of 5 pixels at 100 % and of 20 at 400 % cover the same piece of the frame, so
            // both lists have the same layout and can be compared cell by cell.
            const std::vector<bool> expected =
                InkCells(render(100, ghost), QRect(0, 0, b.width(), b.height()), 5);
            const std::vector<bool> shown =
                InkCells(render(400, ghost), QRect(0, 0, b.width() * 4, b.height() * 4), 20);
            // Enough cells must hold ink, or the agreement would be measured on nearly blank
            // pictures. The limit of 0.7 leaves room for letters that come out slightly
            // differently at another size.
            EXPECT_GT(zendrel::test::InkedCount(expected), 200);
            EXPECT_GT(zendrel::test::InkAgreement(expected, shown), 0.7);
        }
        // The zoom goes back before the next frame's turn, whose bounds and sizes are again read
        // at the normal zoom.
        doc->CurrPage()->SetZoom(1, 1, 4, true);
        frame->Recalc(true);
    }
}

TEST_F(TextFrameTest, SuspendingRotationForEditingGivesTheAngleBack) {
    CTextFrame* frame = PlaceText(Rect{350, 130, 470, 170}, "edit me");
    ASSERT_NE(frame, nullptr);
    frame->attr.geometry.angle = 45;
    frame->ident.runaroundMode = 2;
    frame->Recalc(true);
    frame->SuspendRotation();
    EXPECT_EQ(frame->attr.geometry.angle, 0);
    EXPECT_EQ(frame->SavedAngle(), 45);
    // Changed while the rotation is suspended. That it comes back as 2 shows that the runaround
    // mode is saved and restored together with the angle.
    frame->ident.runaroundMode = 0;
    frame->RestoreRotation();
    EXPECT_EQ(frame->attr.geometry.angle, 45);
    EXPECT_EQ(frame->ident.runaroundMode, 2);
    // Restoring empties the saved angle, so an angle already given back isn't kept for later.
    EXPECT_EQ(frame->SavedAngle(), 0);
    // Nothing to give back on an upright frame.
    frame->attr.geometry.angle = 0;
    frame->SuspendRotation();
    frame->RestoreRotation();
    EXPECT_EQ(frame->attr.geometry.angle, 0);
}

TEST_F(TextFrameTest, AFrameTheTextToolEditsIsDrawnUprightOnWhite) {
    CTextFrame* frame = PlaceText(Rect{350, 130, 470, 170}, "MMMM MMMM");
    ASSERT_NE(frame, nullptr);
    frame->attr.geometry.angle = 90;
    frame->attr.fillColor = 1;
    frame->Recalc(true);
    doc->InstallTool(1, std::make_unique<CDrawTool>(doc.get()));
    doc->Tool(1)->SetFrame(frame);
    // The frame counts as being edited once the tool is installed, holds the frame and is the
    // current one. Setting currentTool to 0 further down is enough to end that.
    doc->currentTool = 1;
    const QImage edited = Render(*frame);
    // The angle is still 90 in the attributes. No bitmap is made, because the drawing leaves the
    // turn aside while the frame is edited.
    EXPECT_EQ(frame->RotatedBitmap(), nullptr);
    // Upright: the text lies along the frame's top edge.
    EXPECT_GT(DarkPixels(edited, QRect(353, 130, 114, 20)), 20);
    doc->currentTool = 0;
    Render(*frame);
    EXPECT_NE(frame->RotatedBitmap(), nullptr);
    // A new tracker makes the turned bitmap stale.
    EXPECT_EQ(frame->CachedAngle(), 90);
    auto tracker = frame->CreateTracker(doc->Tool(1), 3);
    EXPECT_NE(tracker, nullptr);
    // The new tracker sets the cached angle back to 0 while the frame's own angle stays 90. The
    // two no longer match, which marks the bitmap as out of date.
    EXPECT_EQ(frame->CachedAngle(), 0);
}

TEST_F(TextFrameTest, MovingWithRememberTakesTheEarlierOffsetBackFirst) {
    CTextFrame* frame = PlaceText(Rect{300, 120, 420, 170}, "move me");
    ASSERT_NE(frame, nullptr);
    const std::vector<TextLine> start = Lines(*frame);
    ASSERT_FALSE(start.empty());
    frame->SetOrigin(Point{10, 20}, true, true);
    // The remembered move by (10, 20) is undone before this one is made, so the frame ends at 300
    // - 5 = 295 and 120 + 7 = 127, not at 305 and 147.
    frame->SetOrigin(Point{-5, 7}, true, true);
    EXPECT_EQ(frame->attr.geometry.x, 295);
    EXPECT_EQ(frame->attr.geometry.y, 127);
    // The lines move with the frame without a reflow in between: their positions shift by the same
    // -5 and 7.
    EXPECT_EQ(Lines(*frame).front().left, start.front().left - 5);
    EXPECT_EQ(Lines(*frame).front().y, start.front().y + 7);
    // With false the move is taken back. The frame returns to 300 and the remembered offset to
    // zero, so a later move starts clean.
    frame->SetOrigin(Point{-5, 7}, false, true);
    EXPECT_EQ(frame->attr.geometry.x, 300);
    EXPECT_EQ(frame->ident.originOffset, (Point{0, 0}));
    EXPECT_EQ(Lines(*frame).front().y, start.front().y);
}

// A contour block whose count disagrees with its size: two points stored,
// room for three.
MemHandle DamagedContour() {
    // Room for a 4-byte header and three points of 8 bytes, 28 bytes in all, while the count
    // written next says two, which would need 20.
    MemHandle block = MemHandleNewClear(4 + 3 * 8);
    PutLE16(static_cast<uint8_t*>(block->data), 2);
    return block;
}

TEST_F(TextFrameTest, ADamagedContourIsRepairedAndToldOncePerPrintJob) {
    CTextFrame* frame = PlaceText(Rect{300, 120, 420, 170}, "cells");
    ASSERT_NE(frame, nullptr);
    frame->SetRunaroundContour(DamagedContour());
    // Moving the frame has to move the contour's points too, and that is where the mismatch is
    // noticed and reported.
    frame->SetOrigin(Point{1, 1}, true, false);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The text gives both views of the block: (28 - 4) / 8 = 3 points by its size against the
    // stored count of 2, and 28 bytes against the 4 + 2 * 8 = 20 that the count accounts for.
    EXPECT_EQ(ui.boxes[0].request.text, "n=3, num=2, size=28, summ=20");
    // The repair believes the block's size and raises the count to 3, so no stored point is lost.
    EXPECT_EQ(GetLE16(static_cast<uint8_t*>(frame->RunaroundContour()->data)), 3);

    // Printing: every cell moves the frame; a damaged contour is told once.
    BeginPrintJobNotices();
    frame->SetPrintOffset(1, 0, 0, 0);
    for (int cell = 0; cell < 6; ++cell) {
        // Damaged anew for each cell, since the first move of the cell before has already repaired
        // the last one. Six damaged contours still give one more message, from 1 box to 2.
        frame->SetRunaroundContour(DamagedContour());
        frame->SetOrigin(Point{10, 0}, true, false);
        frame->SetOrigin(Point{10, 0}, false, false);
    }
    frame->SetPrintOffset(0, 0, 0, 0);
    EXPECT_EQ(ui.boxes.size(), 2u);
    // The next job tells it again.
    BeginPrintJobNotices();
    frame->SetPrintOffset(1, 0, 0, 0);
    frame->SetRunaroundContour(DamagedContour());
    frame->SetOrigin(Point{10, 0}, true, false);
    frame->SetPrintOffset(0, 0, 0, 0);
    EXPECT_EQ(ui.boxes.size(), 3u);
}

TEST_F(TextFrameTest, PrintModeMovesTheLinesWithTheFrame) {
    CTextFrame* frame = PlaceText(Rect{300, 120, 420, 170}, "lines");
    ASSERT_NE(frame, nullptr);
    const TextLine before = Lines(*frame).front();
    frame->SetPrintOffset(1, 0, 288, 108);
    // The print offset is subtracted from the line positions, so the frame's place on the page
    // becomes its place on the sheet.
    EXPECT_EQ(Lines(*frame).front().left, before.left - 288);
    EXPECT_EQ(Lines(*frame).front().y, before.y - 108);
    // Leaving print mode is given the same 288 and 108 and moves the lines back by them. The last
    // check compares the whole line, so its other values must be unchanged as well.
    frame->SetPrintOffset(0, 0, 288, 108);
    EXPECT_EQ(Lines(*frame).front(), before);
}

}  // namespace
