// The content frames together: made by the factory, read from the older
// record layouts, and drawn as one sheet.
#include "content_frame_fixture.h"
#include "docmodel/arc_frame.h"
#include "docmodel/barcode_frame.h"
#include "docmodel/counter_frame.h"
#include "docmodel/curve_frame.h"
#include "docmodel/frame_blocks.h"
#include "docmodel/group_frame.h"
#include "docmodel/line_frame.h"

#include <algorithm>
#include <cstring>

namespace {

using zendrel::test::ContentFrameTest;

class ContentFramesTest : public ContentFrameTest {
protected:
    // One frame of every kind here, each with data of its own.
    std::vector<CFrame*> PlaceEach() {
        std::vector<CFrame*> frames;
        auto* line = Place<CLineFrame>(kFrameLine, Rect{0, 0, 1, 1});
        line->attr.geometry.flags = 0x26;
        line->attr.geometry.penWidth = 3;
        line->SetBounds(Rect{300, 120, 380, 140});
        frames.push_back(line);
        frames.push_back(Place(kFrameArc, Rect{400, 160, 460, 120}));
        frames.push_back(Place(kFrameGroup, Rect{300, 120, 460, 160}));
        auto* barcode = Place<CBarcodeFrame>(kFrameBarcode, Rect{300, 170, 301, 171});
        frames.push_back(barcode);
        auto* counter = Place<CCounterFrame>(kFrameCounter, Rect{600, 120, 601, 121});
        CounterSpec spec;
        std::strcpy(spec.prefix, "No ");
        spec.start = 41;
        counter->SetCounterSpec(spec);
        counter->SetShowData(true);
        frames.push_back(counter);
        auto* curve = Place<CCurveFrame>(kFrameCurve, Rect{600, 200, 601, 201});
        curve->SetPath(NewBezierPath({BezierSegment{{{0, 0}, {30, -30}, {60, 30}, {90, 0}}}}));
        curve->UpdateBoundsFromPath();
        frames.push_back(curve);
        for (CFrame* frame : frames) {
            frame->attr.backColor = kNoBackground;
            frame->attr.alignment = 1;
            frame->Recalc(true);
        }
        return frames;
    }

    std::vector<uint8_t> RecordBytes(CFrame& frame) {
        EXPECT_EQ(frame.WriteToStore(swap.File(), 0), 0);
        std::vector<uint8_t> bytes(size_t(frame.GetRecordSize()));
        EXPECT_EQ(swap.ReadAt(0, int32_t(bytes.size()), bytes.data()), 0);
        return bytes;
    }

    // The record as a document of the version wrote it: the shorter
    // attribute block, and for version 10 no outline text.
    static std::vector<uint8_t> OldLayout(const std::vector<uint8_t>& current, int32_t version) {
        std::vector<uint8_t> old(current.begin(), current.begin() + 52);
        old.insert(old.end(), current.begin() + 54, current.begin() + 62);
        old.insert(old.end(), current.begin() + 64, current.begin() + 72);
        int32_t groups = 0;
        int32_t contour = 0;
        ReadFrameIdentityBlock(current.data() + kFrameAttributeBlockSize, &groups, &contour);
        const auto outlineAt = size_t(kFrameAttributeBlockSize + kFrameIdentityBlockSize + groups + contour);
        old.insert(old.end(), current.begin() + kFrameAttributeBlockSize, current.begin() + long(outlineAt));
        const size_t rest =
            version > kDocumentVersionNoOutline ? outlineAt : outlineAt + kOutlineTextBlockSize;
        old.insert(old.end(), current.begin() + long(rest), current.end());
        return old;
    }
};

TEST_F(ContentFramesTest, TheFactoryMakesEveryKind) {
    const int16_t kinds[] = {kFrameLine, kFrameArc, kFrameGroup, kFrameBarcode, kFrameCounter, kFrameCurve};
    for (int16_t kind : kinds) {
        std::unique_ptr<CFrame> frame = CFrameTable::NewFrameOfType(kind);
        ASSERT_NE(frame, nullptr) << kind;
        EXPECT_EQ(frame->GetType(), kind);
    }
}

TEST_F(ContentFramesTest, RecordsOfTheOlderLayoutsReadTheSame) {
    for (CFrame* frame : PlaceEach()) {
        frame->outlineText = OutlineText{};
        const std::vector<uint8_t> current = RecordBytes(*frame);
        for (int32_t version : {kDocumentVersionNoOutline, kDocumentVersionShortBlock}) {
            const std::vector<uint8_t> old = OldLayout(current, version);
            std::vector<uint8_t> upgraded;
            ASSERT_TRUE(UpgradeFrameRecord(old.data(), int32_t(old.size()), version, &upgraded));
            EXPECT_EQ(upgraded, current) << frame->GetType() << " v" << version;

            // Read straight from a document of that version.
            ASSERT_EQ(swap.WriteAt(0, int32_t(old.size()), old.data()), 0);
            doc->version = version;
            std::unique_ptr<CFrame> back = Blank(frame->GetType());
            EXPECT_EQ(back->Read(swap.File(), 0), 0) << frame->GetType() << " v" << version;
            doc->version = kDocumentVersionCurrent;
            EXPECT_EQ(back->attr, frame->attr) << frame->GetType() << " v" << version;
            EXPECT_EQ(back->GetRecordSize(), frame->GetRecordSize()) << frame->GetType();
            EXPECT_EQ(RecordBytes(*back), current) << frame->GetType() << " v" << version;
        }
    }
}

TEST_F(ContentFramesTest, PastedFramesKeepWhatTheirKindAppends) {
    for (CFrame* frame : PlaceEach()) {
        const std::vector<uint8_t> record = RecordBytes(*frame);
        ASSERT_EQ(FileSeek(swap.File(), SeekFromStart, 0), 0);
        ASSERT_EQ(frame->WriteShifted(swap.File(), Point{300, 100}), 0);
        ASSERT_EQ(FileSeek(swap.File(), SeekFromStart, 0), 0);
        std::unique_ptr<CFrame> pasted = Blank(frame->GetType());
        ASSERT_EQ(pasted->ReadShifted(swap.File(), Point{310, 110}), 0) << frame->GetType();
        EXPECT_EQ(pasted->attr.geometry.x, frame->attr.geometry.x + 10) << frame->GetType();
        const std::vector<uint8_t> copy = RecordBytes(*pasted);
        ASSERT_EQ(copy.size(), record.size()) << frame->GetType();
        const auto kindData = kFrameRecordBaseSize;
        EXPECT_TRUE(std::equal(record.begin() + kindData, record.end(), copy.begin() + kindData))
            << frame->GetType();
    }
}

TEST_F(ContentFramesTest, ASheetOfTheFramesDrawsIntoAnImage) {
    std::vector<CFrame*> frames = PlaceEach();
    QImage image = BlankImage();
    host::DrawContext dc(image);
    doc->CurrPage()->DrawFrames(dc, false);
    for (CFrame* frame : frames) {
        if (frame->GetType() == kFrameGroup)
            continue;
        EXPECT_GT(DarkPixels(image, frame->Bounds()), 0) << frame->GetType();
    }
    // Nothing is drawn away from the frames.
    EXPECT_EQ(DarkPixels(image, Rect{480, 250, 560, 320}), 0);
}

}  // namespace
