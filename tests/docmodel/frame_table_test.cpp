/*
 * Exercises the frame table end to end: the byte layout of an entry, creating and reloading frames
 * through the swap file, gathering a spread, text chains, and saving. Tests run against a new
 * document whose table they borrow. Many start from StoredFrame, which leaves an entry with no
 * object in memory, so what follows has to come from the stored record. Tests that expect a
 * failure create a RecordingUiSink first and then check both the return value and the message box
 * shown.
 */
#include "docmodel/frame_table.h"

#include "docmodel/story_table.h"
#include "host/error_codes.h"
#include "host/ui_sink.h"
#include "platform/little_endian.h"
#include "support/label_doc_fixture.h"
#include "support/test_environment.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using zendrel::test::MakeLabelDocument;

// Text boxes come with the text engine; for the chain operations a frame
// that answers the text box's kind is enough.
class ChainFrame : public CFrame {
public:
    int16_t GetType() const override { return kFrameText; }
};

class FrameTableTest : public ::testing::Test {
protected:
    // The table pointer is borrowed from the document, which the fixture owns, so it must be
    // fetched anew for each test and is not deleted here.
    void SetUp() override {
        doc = MakeLabelDocument();
        table = doc->FrameTable();
    }

    // EXPECT_TRUE only records a failure and goes on, so a refused entry is reported but the frame
    // is still returned to the test.
    CFrame* AddChainFrame() {
        auto* frame = new ChainFrame;
        EXPECT_TRUE(table->AddEntryFor(frame));
        return frame;
    }

    // Returns a copy, not a view. A later change in the table does not show in it, which is why
    // the tests call this again after each step they check.
    FrameEntry Entry(uint16_t id) {
        FrameEntry e;
        table->GetEntry(id, &e);
        return e;
    }

    // A frame stored in the table, not loaded, on a page at a z-order.
    uint16_t StoredFrame(int32_t pageId, int16_t zOrder, int16_t kind = kFrameRect) {
        // Geometry, z-order and page are set while the object exists, because unloading is what
        // puts the record into the swap file.
        CFrame* frame = table->CreateFrame(kind, true);
        frame->SetGeometry(FrameGeometry{10, 10, 20, 20, 0, 0, 1, 1, 0xFF, {}});
        frame->SetZOrder(zOrder, false);
        table->SetPagePlacement(frame, pageId, kPlacementPage);
        // The id is read before the unload, since afterwards the table has no loaded object for
        // this entry and the pointer must not be used.
        const uint16_t id = frame->ident.frameId;
        EXPECT_EQ(table->UnloadEntry(id), 0);
        return id;
    }

    std::unique_ptr<CLabelsDoc> doc;
    CFrameTable* table = nullptr;
};

// The bytes of each multi-byte value differ from their neighbours, so a swapped byte or a shifted
// field cannot pass unnoticed. Each text position takes 8 bytes, a 16-bit part and, four bytes
// further on, a 32-bit part. Three of them starting at 32 end at 32 + 3 * 8 = 56.
TEST(FrameEntryLayout, FiftySixBytes) {
    FrameEntry e;
    e.head.id = 7;
    e.head.flags = kEntryStored | kFrameRelayout;
    e.pageId = 0x01020304;
    e.placement = 2;
    e.type = 5;
    e.previous = 0x0506;
    e.next = 0x0708;
    e.storyId = 0x090A;
    e.textEnd = TextPosition{0x0B0C, 0x0D0E0F10};
    e.selectionStart = TextPosition{3, 4};
    e.selectionEnd = TextPosition{5, 6};
    uint8_t bytes[kFrameEntrySize];
    WriteFrameEntry(e, bytes);
    EXPECT_EQ(GetLE16(bytes + 4), 7);
    EXPECT_EQ(bytes[16], 0x24);
    EXPECT_EQ(GetLE32(bytes + 20), 0x01020304u);
    EXPECT_EQ(bytes[24], 2);
    EXPECT_EQ(bytes[25], 5);
    EXPECT_EQ(GetLE16(bytes + 26), 0x0506);
    EXPECT_EQ(GetLE16(bytes + 28), 0x0708);
    EXPECT_EQ(GetLE16(bytes + 30), 0x090A);
    EXPECT_EQ(GetLE16(bytes + 32), 0x0B0C);
    EXPECT_EQ(GetLE32(bytes + 36), 0x0D0E0F10u);
    EXPECT_EQ(GetLE16(bytes + 40), 3);
    EXPECT_EQ(GetLE32(bytes + 44), 4u);
    EXPECT_EQ(GetLE16(bytes + 48), 5);
    EXPECT_EQ(GetLE32(bytes + 52), 6u);
    const FrameEntry back = ReadFrameEntry(bytes);
    EXPECT_EQ(back.storyId, e.storyId);
    EXPECT_EQ(back.textEnd, e.textEnd);
}

// Also checks that creation fills the entry: its type matches the object and it is flagged as
// loaded.
TEST_F(FrameTableTest, TheFactoryMakesTheShapeClassesAndRefusesOtherKinds) {
    host::RecordingUiSink ui;
    for (int16_t kind : {kFramePlain, kFrameRect, kFrameRoundRect, kFrameEllipse}) {
        CFrame* frame = table->CreateFrame(kind, true);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetType(), kind);
        EXPECT_EQ(frame->Document(), doc.get());
        EXPECT_EQ(Entry(frame->ident.frameId).type, kind);
        EXPECT_TRUE(Entry(frame->ident.frameId).head.Has(kEntryLoaded));
    }
    // The four known kinds showed no message, so the single box counted below must come from kind
    // 8.
    EXPECT_TRUE(ui.boxes.empty());
    // An unknown kind gives null plus a message box, not an object of the base class. The text
    // speaks of memory although the kind is what was refused.
    EXPECT_EQ(table->CreateFrame(8, true), nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Not enough memory to complete allocate memory for Frame table.");
}

// Follows the entry flags through unload, load, and a second unload with and without a change.
TEST_F(FrameTableTest, FramesLoadAsNewObjectsOfTheirKind) {
    const uint16_t id = StoredFrame(1, 0, kFrameEllipse);
    EXPECT_EQ(table->GetLoadedFrame(id), nullptr);
    // Masks out the other flags: after the unload, of these three only the stored one is left.
    EXPECT_EQ(Entry(id).head.flags & (kEntryLoaded | kEntryModified | kEntryStored), kEntryStored);
    CFrame* frame = table->LoadFrame(id, kEntryHeld);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetType(), kFrameEllipse);
    EXPECT_EQ(frame->attr.geometry.width, 20);
    // The flag passed to LoadFrame is added to the entry. The whole flag value is compared, so a
    // load that marked the frame as modified would fail here.
    EXPECT_EQ(Entry(id).head.flags, kEntryLoaded | kEntryStored | kEntryHeld);
    // Unchanged: unloading writes nothing. Changed: the record is stored again.
    ASSERT_EQ(table->UnloadEntry(id), 0);
    frame = table->LoadFrame(id, 0);
    // Index 2 is the width, so the stored 20 becomes 44. The next load can return 44 only if the
    // unload wrote the record again.
    frame->SetGeometryValue(2, 44);
    ASSERT_EQ(table->UnloadEntry(id), 0);
    EXPECT_EQ(table->LoadFrame(id, 0)->attr.geometry.width, 44);
}

TEST_F(FrameTableTest, ChecksAndMissingFrames) {
    host::RecordingUiSink ui;
    CFrame* frame = table->CreateFrame(kFrameRect, true);
    // Shares the id of a table frame but is another object. The lookup goes by id and still
    // returns the entry's index, but complains about the mismatch.
    CFrame impostor;
    impostor.ident.frameId = frame->ident.frameId;
    EXPECT_EQ(table->FindFrame(&impostor), table->FindFrame(frame));
    // Two lookups ran above and only one box appeared, so the genuine frame passes silently.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, " Error FindFrame inFrame != FAFRAME");

    CFrame stranger;
    stranger.ident.frameId = 999;
    EXPECT_FALSE(table->DeleteFrame(&stranger));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].request.text, "Frame not found in FRAMES. [-12345]");
    // Deleting null counts as success, unlike deleting a frame whose id is not in the table.
    EXPECT_TRUE(table->DeleteFrame(nullptr));
}

// A frame takes the slot of its z-order when that is free. Here a gets slot 3; b wants 3 too and
// falls back to slot 0; late asks for 200, beyond the 150 slots, and gets slot 1. The second page
// fills its own side, so other can take slot 0 there.
TEST_F(FrameTableTest, GatheringFillsThePageSlotsByZOrder) {
    const uint16_t a = StoredFrame(1, 3);
    const uint16_t b = StoredFrame(1, 3);
    const uint16_t late = StoredFrame(1, 200);
    const uint16_t other = StoredFrame(2, 0);
    const int32_t ids[2] = {1, 2};
    const Point offsets[2] = {Point{100, 0}, Point{400, 0}};
    table->CollectSpread(ids, offsets, kPlacementPage, true);
    EXPECT_EQ(table->SideSlot(0, 3)->ident.frameId, a);
    EXPECT_EQ(table->SideSlot(0, 0)->ident.frameId, b);
    EXPECT_EQ(table->SideSlot(0, 1)->ident.frameId, late);
    EXPECT_EQ(table->SideSlot(1, 0)->ident.frameId, other);
    EXPECT_EQ(table->SideCount(0), 3);
    // Moved to their place in the spread, and held.
    EXPECT_EQ(table->GetLoadedFrame(other)->attr.geometry.x, 410);
    EXPECT_TRUE(Entry(a).head.Has(kEntryHeld));

    table->CompactSpreadSlots();
    CFrame* list[kSpreadCapacity];
    // The list runs through side 0 in slot order and then side 1, so b and late come before a
    // although a was stored first.
    ASSERT_EQ(table->FillZOrderList(list, kSpreadCapacity, false), 4);
    EXPECT_EQ(list[0]->ident.frameId, b);
    EXPECT_EQ(list[1]->ident.frameId, late);
    EXPECT_EQ(list[2]->ident.frameId, a);
    EXPECT_EQ(list[3]->ident.frameId, other);
}

TEST_F(FrameTableTest, ThePageHoldsAtMost150Frames) {
    for (int16_t i = 0; i < 151; ++i)
        StoredFrame(1, i);
    // No stored frame is on page -1, so the second side stays out of the count.
    const int32_t ids[2] = {1, -1};
    const Point offsets[2] = {};
    table->CollectSpread(ids, offsets, kPlacementPage, true);
    EXPECT_EQ(table->SideCount(0), 150);
    // The z-orders run from 0 to 150. The last slot still holds 149, so the frame with 150 did not
    // push it out.
    EXPECT_EQ(table->SideSlot(0, 149)->ident.zOrder, 149);
}

// Builds the chain a, b, c on one story, then takes b out and puts it back, checking the links on
// both sides at each step.
TEST_F(FrameTableTest, ChainsLinkUnlinkAndKeepTheirTextEnds) {
    CFrame* a = AddChainFrame();
    CFrame* b = AddChainFrame();
    CFrame* c = AddChainFrame();
    const uint16_t story = table->NewStoryForFrame(a, false);
    ASSERT_NE(story, 0);
    EXPECT_EQ(a->ident.storyId, story);
    table->LinkAfter(a->ident.frameId, b);
    table->LinkAfter(b->ident.frameId, c);
    EXPECT_EQ(Entry(a->ident.frameId).next, b->ident.frameId);
    EXPECT_EQ(Entry(c->ident.frameId).previous, b->ident.frameId);
    // c was linked after b, not after a, so the story id is handed on along the chain.
    EXPECT_EQ(c->ident.storyId, story);
    EXPECT_EQ(table->NextInChain(true, a->ident.frameId, 0), b->ident.frameId);
    EXPECT_EQ(table->FirstChainFrame(c->ident.frameId, false, 0), a->ident.frameId);

    TextPosition start, end;
    table->GetChainRange(a->ident.frameId, &start, &end);
    EXPECT_EQ(start, (TextPosition{0, 0}));
    // A box starts where the one before it ends, so ending a at {2, 5} moves the start of b there.
    // The return value tells whether the end changed.
    ASSERT_TRUE(table->SetTextEnd(a->ident.frameId, TextPosition{2, 5}));
    table->GetChainRange(b->ident.frameId, &start, &end);
    EXPECT_EQ(start, (TextPosition{2, 5}));
    table->SetTextEnd(b->ident.frameId, TextPosition{3, 0});
    FrameEntry bEntry = Entry(b->ident.frameId);
    EXPECT_FALSE(bEntry.head.flags & kFrameRelayout);
    // The same end again is no change: the call returns false and b is not marked for a new
    // layout.
    EXPECT_FALSE(table->SetTextEnd(a->ident.frameId, TextPosition{2, 5}));
    EXPECT_FALSE(Entry(b->ident.frameId).head.flags & kFrameRelayout);

    // Taking b out joins a and c directly. Text may now start elsewhere in c, so c is marked for a
    // new layout.
    table->Unlink(b);
    EXPECT_EQ(Entry(a->ident.frameId).next, c->ident.frameId);
    EXPECT_EQ(Entry(c->ident.frameId).previous, a->ident.frameId);
    EXPECT_TRUE(Entry(c->ident.frameId).head.flags & kFrameRelayout);
    EXPECT_FALSE(table->IsChained(b));

    // Put in front of c: the text flows from it into c.
    table->LinkTo(b, c->ident.frameId);
    EXPECT_EQ(Entry(a->ident.frameId).next, b->ident.frameId);
    EXPECT_EQ(Entry(b->ident.frameId).next, c->ident.frameId);
    EXPECT_EQ(Entry(c->ident.frameId).previous, b->ident.frameId);
}

TEST_F(FrameTableTest, DeletingAnUnchainedTextBoxDeletesItsStory) {
    CFrame* box = AddChainFrame();
    const uint16_t story = table->NewStoryForFrame(box, false);
    // FindById gives an index, and a negative one means the story does not exist.
    ASSERT_GE(doc->StoryTable()->FindById(story), 0);
    EXPECT_TRUE(table->DeleteFrame(box));
    EXPECT_LT(doc->StoryTable()->FindById(story), 0);
    EXPECT_EQ(table->Count(), 0);
}

TEST_F(FrameTableTest, AfterSavingEveryEntryRefersToItsSwapCopyAgain) {
    const uint16_t stored = StoredFrame(1, 0);
    CFrame* loaded = table->CreateFrame(kFrameEllipse, true);
    loaded->SetBounds(Rect{1, 2, 30, 40});
    // FindById moves the table's cursor and Cursor reads the entry there, so the two calls belong
    // together. The copy keeps the swap position to compare after the save.
    const SwapEntry before = [&] {
        table->FindById(stored);
        return table->Cursor();
    }();
    PathRecord path = PathOfText(zendrel::test::MakeTempFolder() + "/frames");
    FileHandle file = kInvalidFileHandle;
    ASSERT_EQ(FileCreateAlways(path, FileAccessReadWrite, &file), 0);
    // Four bytes ahead of the frames make document positions differ from zero, so the first record
    // must land at 4.
    ASSERT_EQ(FileWrite(file, "head", 4), 0);
    ASSERT_EQ(table->SaveFrames(file, -1), 0);
    const SwapEntry block = table->TableEntry();
    EXPECT_EQ(block.size, 2 * kFrameEntrySize);
    // The entry block comes after the records: 4 bytes of head, the stored frame's record, then
    // the loaded frame's.
    EXPECT_EQ(block.position, 4 + before.size + loaded->GetRecordSize());
    table->FindById(stored);
    EXPECT_EQ(table->Cursor().position, before.position);
    EXPECT_EQ(table->Cursor().size, before.size);
    // In the document the entries point at the records written there.
    uint8_t record[kFrameEntrySize];
    ASSERT_EQ(FileSeek(file, SeekFromStart, block.position), 0);
    ASSERT_EQ(FileRead(file, record, kFrameEntrySize), 0);
    EXPECT_EQ(ReadFrameEntry(record).head.position, 4);
    EXPECT_EQ(ReadFrameEntry(record).head.data, 0u);
    FileClose(file);
}

TEST_F(FrameTableTest, AFrameThatCannotBeWrittenFailsTheSave) {
    host::RecordingUiSink ui;
    const uint16_t id = StoredFrame(1, 0);
    // Its record lost from the swap file.
    FrameEntry entry = Entry(id);
    // A position 100 bytes past the end of the swap file makes the record impossible to read back
    // for the save.
    entry.head.position = doc->SwapFile()->GetSize() + 100;
    table->SetEntry(id, entry);
    PathRecord path = PathOfText(zendrel::test::MakeTempFolder() + "/frames");
    FileHandle file = kInvalidFileHandle;
    ASSERT_EQ(FileCreateAlways(path, FileAccessReadWrite, &file), 0);
    EXPECT_NE(table->SaveFrames(file, 0), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Error save frame on document file.");
    FileClose(file);
}

}  // namespace
