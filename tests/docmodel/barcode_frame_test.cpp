/*
 * Checks barcode frames inside a test document: how they size themselves, what they draw, and how
 * they are stored and copied. Most tests place a frame, take a copy of its spec, change the copy
 * and hand it back, then compare the frame's size, rendered pixels or stored bytes. The expected
 * size comes from running the renderer's own bounds calculation on the same spec, so no pixel
 * widths are written down here. Rendering clears the spec's changed mark, so tests of that mark
 * depend on what was called before.
 */
#include "docmodel/barcode_frame.h"

#include "content_frame_fixture.h"
#include "docmodel/barcode_draw.h"
#include "host/draw_recording.h"
#include "platform/state_savers.h"

#include <cstring>
#include <string>

namespace {

using zendrel::test::ContentFrameTest;

// The first byte holds the length and the characters follow without a terminator, so the string is
// built from a pointer and a count.
std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

void SetData(BarcodeSpec* spec, const char* text) {
    // The length must fit in one byte, and the text in the spec's buffer. Bytes left over from a
    // longer earlier text stay behind the new end and don't count.
    spec->data[0] = uint8_t(std::strlen(text));
    std::memcpy(spec->data + 1, text, spec->data[0]);
}

// The face of font id 0, which the test documents lack: Arial.
FontDescriptor Arial() {
    FontDescriptor d;
    d.typeFlags = host::kFontTypeTrueType;
    d.pitchAndFamily = host::kVariablePitch | host::kFamilySwiss;
    std::strcpy(d.face, "Arial");
    return d;
}

class BarcodeFrameTest : public ContentFrameTest {
protected:
    CBarcodeFrame* PlaceBarcode() {
        // The 5 by 5 rectangle only fixes the top left corner, because the frame replaces the size
        // with that of its barcode.
        auto* frame = Place<CBarcodeFrame>(kFrameBarcode, Rect{300, 100, 305, 105});
        if (frame)
            frame->attr.backColor = kNoBackground;
        return frame;
    }

    // The bounds the renderer gives the frame's spec at full size.
    Rect Measured(const CBarcodeFrame& frame) {
        const BarcodeSpec& s = frame.Spec();
        // A copy is needed because the bounds calculation writes its results, such as the bounds
        // and the fitted text size, into the spec it is given.
        BarcodeSpec local = s;
        // The adjustment moves width from the spaces to the bars and leaves their sum alone. With
        // both widths 10 and an adjustment of 2, the bars get 12 * 0.072 = 0.864 and the spaces 8
        // * 0.072 = 0.576.
        local.narrowWidth = (s.narrowWidth + s.barWidthAdjust) * 0.072;
        local.spaceWidth = (s.spaceWidth - s.barWidthAdjust) * 0.072;
        // Only half of the gap's excess over 1 counts, so a charGap of 3 gives two narrow widths.
        // It reads s, since local.narrowWidth is already converted.
        local.charGap = ((s.charGap - 1) * 0.5 + 1) * s.narrowWidth * 0.072;
        host::DrawContext& dc = doc->DrawingContext();
        CFontSaver font(dc);
        const FontDescriptor d = Arial();
        // The font has to be set before the bounds are calculated, because text is measured
        // through this context.
        font.Set(&d, frame.attr.fontSize, 0, 0, 0, kFontSetFace | kFontSetSize | kFontSetStyle);
        Rect r;
        CalcBarcodeBounds(dc, &local, &r, 1, 1);
        return r;
    }
};

TEST_F(BarcodeFrameTest, ANewBarcodeEncodesTheSampleAndSizesItselfToIt) {
    CBarcodeFrame* frame = PlaceBarcode();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Text(frame->Spec().data), "01234567890123");
    EXPECT_EQ(frame->Spec().symbology, kBarcodeUpcA);
    EXPECT_TRUE(frame->ident.barcodeFlag);
    EXPECT_EQ(frame->ident.resizable, 0);
    EXPECT_EQ(frame->ident.handleCount, 4);
    const Rect measured = Measured(*frame);
    EXPECT_EQ(frame->attr.geometry.width, measured.width() + 1);
    EXPECT_EQ(frame->attr.geometry.height, measured.height() + 1);
    EXPECT_GT(frame->attr.geometry.height, 72);

    // Fourteen digits are no UPC-A: the renderer's error box stands in.
    const QImage sample = Render(*frame);
    EXPECT_GT(DarkPixels(sample, frame->Bounds()), 0);

    BarcodeSpec spec = frame->Spec();
    SetData(&spec, "03600029145");
    // Handing the spec back also resizes the frame, so the next line can compare widths without a
    // Recalc.
    frame->SetBarcodeSpec(spec);
    EXPECT_EQ(frame->attr.geometry.width, Measured(*frame).width() + 1);
    const QImage image = Render(*frame);
    // Bars alternate with spaces along a row through the middle.
    int changes = 0;
    const int y = frame->Bounds().top + 30;
    for (int x = frame->Bounds().left; x + 1 < frame->Bounds().right; ++x)
        changes += Dark(image, x, y) != Dark(image, x + 1, y) ? 1 : 0;
    // A UPC-A code has 30 bars and so 59 edges from the first bar to the last. The limit of 40
    // leaves room for edges lost when narrow bars fall between pixels.
    EXPECT_GT(changes, 40);
}

// Measures a damaged document can hold make bounds that span the whole
// range; the frame's size and its content inside a pen width taken from
// them do not overflow (found by fuzzing the label document and frame
// records).
TEST_F(BarcodeFrameTest, BoundsSpanningTheRangeDoNotOverflowTheSize) {
    CBarcodeFrame* frame = PlaceBarcode();
    ASSERT_NE(frame, nullptr);
    for (double width : {1e12, -1e12, 1e300}) {
        BarcodeSpec spec = frame->Spec();
        spec.narrowWidth = width;
        spec.spaceWidth = width;
        spec.barHeight = width;
        frame->SetBarcodeSpec(spec);
        // A pen width a damaged record holds widens the bounds past the range.
        for (int16_t pen : {int16_t(1), int16_t(-256), int16_t(32767)}) {
            frame->attr.geometry.penWidth = pen;
            // The pen width was written straight into the attributes, so the size has to be
            // recalculated by hand.
            frame->Recalc(true);
            Rect content;
            frame->GetContentRect(&content);
            // Bounds made of a negative width run backwards, and stay so.
            EXPECT_EQ(content.left <= content.right, width > 0) << width << " " << pen;
            Render(*frame);
        }
    }
}

TEST_F(BarcodeFrameTest, DrawsTheDataItHolds) {
    CBarcodeFrame* frame = PlaceBarcode();
    BarcodeSpec spec = frame->Spec();
    // Code 39 takes letters, which the default UPC-A would refuse.
    spec.symbology = kBarcodeCode39;
    SetData(&spec, "AB12");
    frame->SetBarcodeSpec(spec);
    const QImage code39 = Render(*frame);
    SetData(&spec, "ZZ99");
    frame->SetBarcodeSpec(spec);
    EXPECT_NE(Render(*frame), code39);
    EXPECT_EQ(frame->Spec().changed, 0);
    // Drawn at the frame's place, in points.
    EXPECT_EQ(frame->Spec().x, 300);
    EXPECT_EQ(frame->Spec().y, 100);
}

TEST_F(BarcodeFrameTest, AsTextTheFrameShowsOneLineAndTakesItsExtent) {
    CBarcodeFrame* frame = PlaceBarcode();
    const int16_t barWidth = frame->attr.geometry.width;
    frame->SetBarcodeFlag(false);
    // From here the frame is as large as its line of text, not as its bars.
    EXPECT_NE(frame->attr.geometry.width, barWidth);
    const int16_t upright = frame->attr.geometry.width;
    EXPECT_LT(frame->attr.geometry.height, 30);

    // The recording outlives the context that draws into it; the inner scope ends that context
    // before the calls are read.
    host::DrawRecording recording;
    {
        host::DrawContext dc(recording);
        frame->Draw(dc, false);
    }
    const auto texts = recording.named("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "01234567890123");

    // Italic text is measured wider by one descent.
    frame->SetFontStyle(kStyleItalic);
    host::DrawContext& dc = doc->DrawingContext();
    CFontSaver font(dc);
    const FontDescriptor d = Arial();
    font.Set(&d, 12, 0, 0, 0, kFontSetFace | kFontSetSize | kFontSetStyle);
    // This width was taken before the style changed: the text's extent, one descent and 1.
    EXPECT_EQ(upright, dc.textExtent("01234567890123", 14).cx + dc.textMetrics().descent + 1);
    // Only the style flag is passed, so the face and size set above stay in force.
    font.Set(&d, 12, kStyleItalic, 0, 0, kFontSetStyle);
    EXPECT_EQ(frame->attr.geometry.width,
              dc.textExtent("01234567890123", 14).cx + 2 * dc.textMetrics().descent + 1);

    const int16_t small = frame->attr.geometry.height;
    frame->SetFontSize(24);
    EXPECT_GT(frame->attr.geometry.height, small);
    EXPECT_EQ(frame->Spec().changed, 1);
}

// A data frame: its barcode encodes what the frame reads, not its spec's data.
class CMergedBarcode : public CBarcodeFrame {
public:
    // Writes the same length-prefixed form that Text reads. The array's size includes the closing
    // zero, hence the - 1, which leaves 11 digits.
    void GetBarcodeData(unsigned char* out) override {
        static const char kMerged[] = "98765432109";
        out[0] = sizeof kMerged - 1;
        std::memcpy(out + 1, kMerged, sizeof kMerged - 1);
    }
};

TEST_F(BarcodeFrameTest, DataFramesEncodeTheirOwnData) {
    // This frame isn't made by Place, so the test itself gives it a document, a background and
    // bounds.
    CMergedBarcode merged;
    merged.SetDocument(doc.get());
    merged.attr.backColor = kNoBackground;
    merged.SetBounds(Rect{300, 100, 301, 101});
    CBarcodeFrame* plain = PlaceBarcode();
    const QImage mergedImage = Render(merged);
    EXPECT_EQ(Text(merged.Spec().data), "98765432109");
    EXPECT_NE(mergedImage, Render(*plain));
    EXPECT_GT(DarkPixels(mergedImage, merged.Bounds()), 400);
}

TEST_F(BarcodeFrameTest, ContentColourMarksTheSpecChanged) {
    CBarcodeFrame* frame = PlaceBarcode();
    // Drawing clears the changed mark, which gives the colour changes below a known start.
    Render(*frame);
    EXPECT_EQ(frame->Spec().changed, 0);
    frame->SetColor(3, kTargetLine);
    EXPECT_EQ(frame->Spec().changed, 0);
    frame->SetColor(3, kTargetContent);
    EXPECT_EQ(frame->Spec().changed, 1);
    EXPECT_EQ(frame->attr.contentColor, 3);
}

TEST_F(BarcodeFrameTest, RecordRoundTripAndAShortBlock) {
    CBarcodeFrame* frame = PlaceBarcode();
    BarcodeSpec spec = frame->Spec();
    spec.symbology = kBarcodeCode128;
    spec.barHeight = 40;
    SetData(&spec, "Label 7");
    frame->SetBarcodeSpec(spec);
    EXPECT_EQ(frame->GetRecordSize(), kFrameRecordBaseSize + kBarcodeSpecSize);
    std::unique_ptr<CFrame> back = RoundTrip(*frame);
    ASSERT_NE(back, nullptr);
    const auto* read = dynamic_cast<CBarcodeFrame*>(back.get());
    unsigned char want[kBarcodeSpecSize];
    unsigned char got[kBarcodeSpecSize];
    // Both specs are compared in their stored form, so only what the record holds has to match.
    WriteBarcodeSpec(frame->Spec(), want);
    WriteBarcodeSpec(read->Spec(), got);
    EXPECT_EQ(std::memcmp(want, got, sizeof want), 0);
    EXPECT_EQ(read->attr, frame->attr);

    // Cuts the record that RoundTrip left in the swap file 100 bytes into the barcode block. The
    // read has to report an error and leave the new frame's sample data in place.
    ASSERT_EQ(FileSetLength(swap.File(), kFrameRecordBaseSize + 100), 0);
    CBarcodeFrame damaged;
    EXPECT_NE(damaged.ReadFromStore(swap.File(), 0), 0);
    EXPECT_EQ(Text(damaged.Spec().data), "01234567890123");
}

TEST_F(BarcodeFrameTest, CopiesTakeTheBarcode) {
    CBarcodeFrame* frame = PlaceBarcode();
    BarcodeSpec spec = frame->Spec();
    SetData(&spec, "036000291452");
    frame->SetBarcodeSpec(spec);
    // The second frame starts with the sample data, so the text found after the copy can only come
    // from the first.
    CBarcodeFrame* copy = PlaceBarcode();
    frame->CopyTo(copy);
    EXPECT_EQ(Text(copy->Spec().data), "036000291452");
}

}  // namespace
