/*
 * Checks numbered label text first as plain values and then inside a placed frame. The value tests
 * pass a CounterSpec to FormatCounterValue, or through WriteCounterSpec and ReadCounterSpec, with
 * no document involved. The frame tests give the same kind of spec to a CCounterFrame and follow
 * its print index, which moves on when a label is drawn in print mode and stays put while the
 * placeholder is returned. Because that index is state kept in the frame, the order of draws,
 * index resets and mode switches decides which number comes next.
 */
#include "docmodel/counter_frame.h"

#include "content_frame_fixture.h"
#include "host/draw_recording.h"
#include "host/error_codes.h"

#include <cstring>
#include <string>

namespace {

using zendrel::test::ContentFrameTest;

// Prefix, suffix and print index keep the defaults of CounterSpec. In the cases below, a padding
// of 0 ignores the width, 1 fills with zeros and 2 fills with spaces.
CounterSpec Spec(double start, double step, int32_t perStep, int32_t padding, int32_t width) {
    CounterSpec spec;
    spec.start = start;
    spec.step = step;
    spec.labelsPerStep = perStep;
    spec.padding = padding;
    spec.width = width;
    return spec;
}

// The first byte holds the length and the characters follow without a terminator, so the string is
// built from p + 1 with p[0] as its size.
std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

TEST(CounterValueTest, NumbersPerLabel) {
    struct Case {
        CounterSpec spec;
        double index;
        std::string text;
    };
    // The value is start + step * index / labelsPerStep, cut to a whole number. Start 1, step 1,
    // two labels per step and index 3 give 1 + 1.5 = 2.5, shown as 2. With padding on, the width
    // is exact: 987 in width 2 keeps its last digits, 87, and -5 in width 4 puts the sign before
    // the zeros, -005.
    const Case cases[] = {
        {Spec(1, 1, 1, 0, 3), 0, "1"},
        {Spec(1, 1, 1, 0, 3), 2, "3"},
        // Two labels per step: 1, 1.5, 2, 2.5 cut to whole numbers.
        {Spec(1, 1, 2, 0, 3), 1, "1"},
        {Spec(1, 1, 2, 0, 3), 2, "2"},
        {Spec(1, 1, 2, 0, 3), 3, "2"},
        {Spec(10, 5, 1, 0, 3), 3, "25"},
        {Spec(7, 1, 1, 1, 3), 0, "007"},
        {Spec(987, 1, 1, 1, 2), 0, "87"},
        {Spec(42, 1, 1, 2, 4), 0, "  42"},
        {Spec(-5, 1, 1, 1, 4), 0, "-005"},
        {Spec(-5, 1, 1, 2, 4), 0, "  -5"},
        // Cut toward zero on both sides.
        {Spec(-2.5, 1, 1, 0, 3), 0, "-2"},
        {Spec(2.5, 1, 1, 0, 3), 0, "2"},
        // A width of 0 with padding leaves no number.
        {Spec(5, 1, 1, 1, 0), 0, ""},
        // No labels per step counts every label instead of dividing by zero.
        {Spec(1, 1, 0, 0, 3), 4, "5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatCounterValue(c.spec, c.index), c.text)
            << c.spec.start << " step " << c.spec.step << " per " << c.spec.labelsPerStep << " index "
            << c.index;
}

TEST(CounterValueTest, PrefixNumberAndSuffixStayWithinOneString) {
    CounterSpec spec = Spec(12, 1, 1, 0, 3);
    std::strcpy(spec.prefix, "No. ");
    std::strcpy(spec.suffix, " of 99");
    EXPECT_EQ(FormatCounterValue(spec, 0), "No. 12 of 99");

    // Full prefix and suffix, and a width far past the text's room.
    std::memset(spec.prefix, 'p', 255);
    std::memset(spec.suffix, 's', 255);
    spec.padding = 1;
    spec.width = 100000;
    const std::string text = FormatCounterValue(spec, 0);
    // 255 is the largest length a one-byte count can hold. The text is filled from the front, so a
    // full prefix leaves no room for the number or the suffix.
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text, std::string(255, 'p'));

    // Fields without a terminator are read to their end only.
    std::memset(spec.prefix, 'p', 256);
    std::memset(spec.suffix, 's', 256);
    spec.width = 3;
    EXPECT_EQ(FormatCounterValue(spec, 0).size(), 255u);
}

TEST(CounterValueTest, StoredLayout) {
    CounterSpec spec = Spec(3.5, -1, 4, 2, 6);
    // Four different bytes make the byte order visible: stored low byte first, 0x11223344 begins
    // with 0x44.
    spec.reserved = 0x11223344;
    std::strcpy(spec.prefix, "A");
    std::strcpy(spec.suffix, "Z");
    spec.advance = 1;
    spec.printIndex = 9;
    uint8_t bytes[kCounterSpecSize];
    // The filler shows which bytes the writer sets. Bytes 545 and 559 can be 0 afterwards only
    // because they were written.
    std::memset(bytes, 0xEE, sizeof bytes);
    WriteCounterSpec(spec, bytes);
    EXPECT_EQ(bytes[0], 0x44);
    // The prefix starts at 4 and takes 256 bytes, so the suffix starts at 260 and the start value
    // at 260 + 256 = 516. The step follows at 524 and the labels per step at 532.
    EXPECT_EQ(bytes[4], 'A');
    EXPECT_EQ(bytes[260], 'Z');
    EXPECT_EQ(bytes[532], 4);
    EXPECT_EQ(bytes[536], 2);
    EXPECT_EQ(bytes[540], 6);
    EXPECT_EQ(bytes[544], 1);
    EXPECT_EQ(bytes[545], 0);
    EXPECT_EQ(bytes[559], 0);
    // 3.5 as a little-endian double: 0x400C000000000000.
    EXPECT_EQ(bytes[516 + 6], 0x0C);
    EXPECT_EQ(bytes[516 + 7], 0x40);
    CounterSpec back;
    ReadCounterSpec(bytes, &back);
    EXPECT_EQ(back.start, 3.5);
    EXPECT_EQ(back.step, -1);
    EXPECT_EQ(back.labelsPerStep, 4);
    EXPECT_EQ(back.printIndex, 9);
    EXPECT_STREQ(back.suffix, "Z");
}

class CounterFrameTest : public ContentFrameTest {};

TEST_F(CounterFrameTest, ShowsAPlaceholderUntilPrintedAndCountsOnePerPrintedLabel) {
    auto* counter = Place<CCounterFrame>(kFrameCounter, Rect{300, 120, 305, 125});
    ASSERT_NE(counter, nullptr);
    EXPECT_FALSE(counter->ident.barcodeFlag);
    PString data;
    counter->GetBarcodeData(data);
    EXPECT_EQ(Text(data), "[Counter]");
    EXPECT_EQ(counter->Counter().printIndex, 0);

    CounterSpec spec = Spec(1, 1, 1, 1, 3);
    std::strcpy(spec.prefix, "#");
    counter->SetCounterSpec(spec);
    counter->SetCounterIndex(0);
    counter->SetPrintOffset(1, 0, 0, 0);
    // Entering print mode measures the frame without counting.
    EXPECT_EQ(counter->Counter().printIndex, 0);
    std::vector<std::string> labels;
    // Each draw must take exactly one number. Index 0 gives 1 + 0, padded to 001, and after three
    // draws the index is 3; a second request for the value within one draw would skip a label.
    for (int i = 0; i < 3; ++i) {
        host::DrawRecording recording;
        host::DrawContext dc(recording);
        counter->Draw(dc, false);
        for (const host::DrawCall* call : recording.named("TextOut"))
            labels.push_back(call->text);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"#001", "#002", "#003"}));
    EXPECT_EQ(counter->Counter().printIndex, 3);
    // Rendering in print mode counts like any other draw and takes the index from 3 to 4. Going
    // back to the placeholder afterwards leaves it at 4.
    const QImage image = Render(*counter);
    EXPECT_GT(DarkPixels(image, counter->Bounds()), 0);
    counter->SetPrintOffset(0, 0, 0, 0);
    counter->GetBarcodeData(data);
    EXPECT_EQ(Text(data), "[Counter]");
    EXPECT_EQ(counter->Counter().printIndex, 4);

    // The index is set back before the next print run.
    counter->SetCounterIndex(10);
    counter->SetShowData(true);
    EXPECT_EQ(Text(counter->Spec().data), "#011");
}

TEST_F(CounterFrameTest, SizeFollowsTheShownText) {
    auto* counter = Place<CCounterFrame>(kFrameCounter, Rect{300, 120, 305, 125});
    const int16_t placeholder = counter->attr.geometry.width;
    // Twelve padded digits are longer than the nine characters of "[Counter]", so the frame has to
    // widen once data is shown.
    CounterSpec spec = Spec(1, 1, 1, 1, 12);
    counter->SetCounterSpec(spec);
    counter->SetShowData(true);
    EXPECT_GT(counter->attr.geometry.width, placeholder);
    counter->SetBarcodeFlag(true);
    EXPECT_TRUE(counter->ident.barcodeFlag);
    EXPECT_EQ(Text(counter->Spec().data), "000000000001");
}

TEST_F(CounterFrameTest, RecordRoundTripAndDamagedRecords) {
    auto* counter = Place<CCounterFrame>(kFrameCounter, Rect{300, 120, 305, 125});
    CounterSpec spec = Spec(100, 2, 3, 2, 5);
    std::strcpy(spec.prefix, "Lot ");
    std::strcpy(spec.suffix, "/A");
    counter->SetCounterSpec(spec);
    EXPECT_EQ(counter->GetRecordSize(), kFrameRecordBaseSize + kBarcodeSpecSize + kCounterSpecSize);
    std::unique_ptr<CFrame> back = RoundTrip(*counter);
    ASSERT_NE(back, nullptr);
    auto* read = dynamic_cast<CCounterFrame*>(back.get());
    ASSERT_NE(read, nullptr);
    uint8_t want[kCounterSpecSize];
    uint8_t got[kCounterSpecSize];
    // Comparing the stored forms covers the whole written block at once, not just a few chosen
    // fields.
    WriteCounterSpec(counter->Counter(), want);
    WriteCounterSpec(read->Counter(), got);
    EXPECT_EQ(std::memcmp(want, got, sizeof want), 0);
    EXPECT_EQ(read->attr, counter->attr);

    // Cut inside the counter block: refused, and the frame keeps its spec.
    ASSERT_EQ(FileSetLength(swap.File(), counter->GetRecordSize() - 10), 0);
    CCounterFrame damaged;
    EXPECT_NE(damaged.ReadFromStore(swap.File(), 0), 0);
    // The record holds a start of 100, so finding the default 1.0 shows that nothing of the cut
    // block was taken over.
    EXPECT_EQ(damaged.Counter().start, 1.0);
}

}  // namespace
