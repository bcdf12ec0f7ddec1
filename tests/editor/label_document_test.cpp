/*
 * Checks how a label document converts between document, screen and page units, how frames move
 * between the shown spread, the pages and the pasteboard, and how its tables come through a file.
 * Frames placed on a spread belong to the current page object; leaving the spread stores them in
 * the frame table, and entering it loads them again. One fixture supplies a two-page document. A
 * second, built on it, writes the page, frame and story tables and reads them into another
 * document, whose swap file needs the same bytes before frames are loaded.
 */
#include "editor/labels_doc.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame_table.h"
#include "docmodel/page_table.h"
#include "docmodel/pasteboard.h"
#include "docmodel/story_table.h"
#include "docmodel/swap_file.h"
#include "host/ui_sink.h"
#include "platform/little_endian.h"
#include "support/label_doc_fixture.h"
#include "support/test_environment.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using zendrel::test::MakeLabelDocument;
using zendrel::test::MakeLabelType;
using zendrel::test::PlaceFrame;

// The page of the document lies at (288, 108)-(576, 216) of the spread.
const Rect kOnPage{300, 120, 340, 150};
// Its right edge, 60, lies left of the page's 288. The vertical range matches kOnPage, so a move
// to the right alone can bring it onto the page.
const Rect kOffPage{20, 120, 60, 150};

TEST(LabelDocumentGeometry, ZoomConversionsTruncateTowardZero) {
    auto doc = MakeLabelDocument();
    // At zoom 1/2, -5 becomes -2.5 and is cut to -2, where rounding down would give -3. The edges
    // 1 and 4 become 0 and 2.
    doc->CurrPage()->SetZoom(1, 2, 2, false);
    EXPECT_EQ(doc->DocToScreen(-5), -2);
    Rect r{1, 1, 4, 4};
    doc->DocToScreenRect(&r);
    EXPECT_EQ(r, (Rect{0, 0, 2, 2}));
    doc->CurrPage()->SetZoom(3, 4, 3, false);
    Point p{3, 3};
    doc->ScreenToDocPoint(&p);
    EXPECT_EQ(p, (Point{4, 4}));
    EXPECT_DOUBLE_EQ(doc->DocToScreenF(10.0), 7.5);
}

TEST(LabelDocumentGeometry, LabelTypeAndSpreadLayout) {
    CLabelsDoc doc;
    // At 72 units to the inch, 4.0 gives 288, while 2.9999 gives 215.99, which is cut to 215 and
    // not rounded to 216.
    doc.ApplyLabelType(MakeLabelType(4.0, 2.9999));
    EXPECT_EQ(doc.viewBlock.labelWidth, 288);
    EXPECT_EQ(doc.viewBlock.labelHeight, 215);
    EXPECT_STREQ(doc.viewBlock.sheetName, "5160  Address");
    // Ten percent of 288 is 28.8 on either side, so the page starts at 28. The extent is 288 +
    // 57.6 = 345.6, cut once to 345; adding two margins already cut would give 344.
    doc.pasteboardWidthPercent = 10;
    doc.LayoutSpread(false);
    EXPECT_EQ(doc.viewBlock.extentWidth, 345);
    EXPECT_EQ(doc.viewBlock.pageLeft, 28);
    EXPECT_EQ(doc.viewBlock.pageRects[1].left, 28 + 288);
}

TEST(LabelDocumentGeometry, ShownPagesAndTheirSlots) {
    host::RecordingUiSink ui;
    auto doc = MakeLabelDocument();
    EXPECT_TRUE(doc->IsLeftPageShown());
    EXPECT_EQ(doc->GetSpreadSlot(1), 0);
    EXPECT_EQ(doc->GetSpreadSlot(2), -1);
    Rect r;
    EXPECT_EQ(doc->GetBoundPG(&r, -1), 1);
    EXPECT_EQ(r, Rect{});
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "GetBoundPG Error -1");
    Point onPage;
    // The page origin (288, 108) is taken off, so (300, 110) becomes (12, 2). A point on no page
    // gives page 0.
    EXPECT_EQ(doc->PointToPage(Point{300, 110}, &onPage), 1);
    EXPECT_EQ(onPage, (Point{12, 2}));
    EXPECT_EQ(doc->PointToPage(Point{10, 10}, &onPage), 0);
}

TEST(LabelDocumentChecks, AnUnknownPageIdShowsTheCheckAndGoesOn) {
    host::RecordingUiSink ui;
    auto doc = MakeLabelDocument();
    // Starting from 5 shows that the failed lookup itself sets the slot to 0.
    int32_t slot = 5;
    EXPECT_EQ(doc->CurrPage()->GetIndex(99, &slot), 1);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(doc->CurrPage()->GetPageNumber(99), 0);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].request.text, " GetIndex Error .....");
    EXPECT_EQ(ui.boxes[1].request.text, " GetPageNumber Error .....");
}

// Gives a test a fresh document of two pages. page and table are borrowed from doc, so they hold
// just as long as doc does.
class TwoPageDocument : public ::testing::Test {
protected:
    void SetUp() override {
        doc = MakeLabelDocument(2);
        page = doc->CurrPage();
        table = doc->FrameTable();
    }

    CFrame* Place(int16_t kind, const Rect& box) { return PlaceFrame(*doc, kind, box); }

    FrameEntry Entry(uint16_t id) {
        FrameEntry e;
        table->GetEntry(id, &e);
        return e;
    }

    std::unique_ptr<CLabelsDoc> doc;
    CCurrPage* page = nullptr;
    CFrameTable* table = nullptr;
};

TEST_F(TwoPageDocument, FramesStayWithTheirPageWhenSpreadsChange) {
    EXPECT_EQ(doc->GetPageCount(), 2);
    CFrame* rect = Place(kFrameRect, kOnPage);
    CFrame* ellipse = Place(kFrameEllipse, Rect{400, 150, 450, 200});
    // The ids are kept because the frames are unloaded with their spread; after the page change
    // they are looked up by id or index, not through rect and ellipse.
    const uint16_t rectId = rect->ident.frameId;
    const uint16_t ellipseId = ellipse->ident.frameId;
    ASSERT_EQ(page->FrameCount(), 2);

    doc->GoToPage(2);
    EXPECT_EQ(doc->GetCurrentPage(), 2);
    EXPECT_EQ(page->FrameCount(), 0);
    // Stored away, on page 1, in page units.
    EXPECT_EQ(table->GetLoadedFrame(rectId), nullptr);
    EXPECT_EQ(Entry(rectId).pageId, 1);
    EXPECT_EQ(Entry(rectId).placement, kPlacementPage);
    PageRecord first;
    doc->PageTable()->GetRecord(0, &first);
    EXPECT_EQ(first.frameCount, 2);

    // The page starts at 288, so x = 300 is 12 in page units. Entering the spread has to add the
    // 288 again and keep the stacking order, rectangle first.
    doc->GoToPage(1);
    ASSERT_EQ(page->FrameCount(), 2);
    EXPECT_EQ(page->FrameAt(0)->ident.frameId, rectId);
    EXPECT_EQ(page->FrameAt(1)->ident.frameId, ellipseId);
    EXPECT_EQ(page->FrameAt(0)->attr.geometry.x, 300);
    EXPECT_EQ(page->FrameAt(1)->GetType(), kFrameEllipse);
    EXPECT_EQ(page->FrameAtPoint(Point{310, 130}, 0), page->FrameAt(0));
}

TEST_F(TwoPageDocument, FramesOffThePageLieOnThePasteboardOfEverySpread) {
    CFrame* loose = Place(kFrameRect, kOffPage);
    const uint16_t id = loose->ident.frameId;
    doc->GoToPage(2);
    EXPECT_EQ(Entry(id).placement, kPlacementPasteboard);
    EXPECT_EQ(doc->Pasteboard()->FrameCount(), 1);
    // Shown with page 2 too, below the page's own frames.
    Place(kFrameEllipse, kOnPage);
    ASSERT_EQ(page->FrameCount(), 2);
    EXPECT_EQ(page->FrameAt(0)->ident.frameId, id);
    doc->GoToPage(1);
    ASSERT_EQ(page->FrameCount(), 1);
    CFrame* again = page->FrameAt(0);
    EXPECT_EQ(again->ident.frameId, id);
    EXPECT_EQ(again->attr.geometry.x, kOffPage.left);

    // Moved onto page 1, it belongs to that page from then on.
    again->Offset(Point{300, 0}, 0, false);
    doc->GoToPage(2);
    EXPECT_EQ(Entry(id).placement, kPlacementPage);
    EXPECT_EQ(Entry(id).pageId, 1);
    EXPECT_EQ(doc->Pasteboard()->FrameCount(), 0);
    EXPECT_EQ(page->FrameCount(), 1);
}

TEST_F(TwoPageDocument, APasteboardFrameOverThePageMovesBesideIt) {
    CFrame* loose = Place(kFrameRect, Rect{250, 120, 270, 150});
    doc->CommitToolEdits();
    ASSERT_EQ(doc->Pasteboard()->FrameAt(0), loose);
    // Lying over the page when its spread is entered.
    loose->Offset(Point{100, 0}, 0, true);
    // The move left the frame at 350 to 370, over the page. Entering the spread again puts it to
    // the left: the page edge 288 less the width 20 gives x = 268, so the two just touch.
    doc->SetCurrentPage(1, true);
    EXPECT_EQ(loose, page->FrameAt(0));
    EXPECT_EQ(loose->attr.geometry.x, 288 - 20);
}

TEST_F(TwoPageDocument, TheSpreadListsAtMost449FramesAndWarnsOncePerSpread) {
    host::RecordingUiSink ui;
    for (int i = 0; i < 449; ++i)
        ASSERT_NE(Place(kFrameRect, kOnPage), nullptr) << i;
    // The 449th frame still fits without a message. The next two are refused with null, share one
    // message box and leave no entry in the table.
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(doc->CreateFrame(kFrameRect), nullptr);
    EXPECT_EQ(doc->CreateFrame(kFrameRect), nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text,
              "Out of limit frames on current page.\nNew frame is not displayed on current page.");
    EXPECT_EQ(table->Count(), 449);

    // Another spread arms the warning again.
    doc->GoToPage(2);
    for (int i = 0; i < 449; ++i)
        ASSERT_NE(Place(kFrameRect, kOnPage), nullptr);
    EXPECT_EQ(doc->CreateFrame(kFrameRect), nullptr);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST_F(TwoPageDocument, APageShowsAtMost150FramesAndKeepsTheRest) {
    for (int i = 0; i < 160; ++i)
        Place(kFrameRect, kOnPage);
    // All 160 fit while being placed, as the spread's own limit is 449. Leaving stores them all;
    // coming back loads 150, and the table still counts the other 10.
    doc->GoToPage(2);
    doc->GoToPage(1);
    EXPECT_EQ(page->FrameCount(), 150);
    EXPECT_EQ(table->Count(), 160);
}

TEST_F(TwoPageDocument, ThePasteboardKeepsAtMost299Frames) {
    host::RecordingUiSink ui;
    // 300 frames stay below the spread's limit of 449, so the one message comes from the
    // pasteboard, which has no room for the last of them.
    for (int i = 0; i < 300; ++i)
        Place(kFrameRect, kOffPage);
    doc->GoToPage(2);
    EXPECT_EQ(doc->Pasteboard()->FrameCount(), 299);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text,
              "Out of limit frames on current page.\nNew frame is not displayed on current page.");
    // The refused frame stays in the document, on the pasteboard.
    EXPECT_EQ(table->Count(), 300);
}

TEST_F(TwoPageDocument, EveryShownPageIsStoredEvenWhenOneRecordIsMissing) {
    host::RecordingUiSink ui;
    doc->CommitToolEdits();
    ASSERT_TRUE(page->SetSpread(1, 2));
    page->EnterSpread(true);
    page->Guides(1)[0] = GuideEntry{40, kGuideVertical, 0};
    // Page 1 goes while its spread is shown.
    doc->PageTable()->RemovePages(1, 1);
    // Page 1 has no record left to store into, which is reported once. Storing must still go on to
    // page 2, shown in slot 1, or its guide would be lost. With page 1 removed, page 2's record is
    // at index 0.
    page->LeaveSpread();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Not Found Page .[CurrPage2Page]");
    PageRecord second;
    doc->PageTable()->GetRecord(0, &second);
    EXPECT_EQ(second.pageId, 2);
    EXPECT_EQ(second.guides[0], (GuideEntry{40, kGuideVertical, 0}));
}

// The sections of a document written into a file and read by a new
// document whose swap file starts as a copy of that file.
class DocumentSections : public TwoPageDocument {
protected:
    struct Offsets {
        int32_t pages = 0;
        int32_t frames = 0;
        int32_t framesLength = 0;
        int32_t stories = 0;
        int32_t storiesLength = 0;
    };

    void SetUp() override {
        TwoPageDocument::SetUp();
        path = PathOfText(zendrel::test::MakeTempFolder() + "/doc.lbl");
    }
    void TearDown() override {
        if (file != kInvalidFileHandle)
            FileClose(file);
    }

    // Commits the edits first, so the tables hold what is on the spread, then writes header,
    // pages, frames and stories in a row. A length is the file position after the section less the
    // table's position, so nothing may be written before that FileTell. The file stays open for
    // Open.
    Offsets Save() {
        Offsets o;
        doc->CommitToolEdits();
        EXPECT_EQ(FileCreateAlways(path, FileAccessReadWrite, &file), 0);
        EXPECT_EQ(FileWrite(file, "header", 6), 0);
        FileTell(file, &o.pages);
        EXPECT_EQ(doc->PageTable()->Write(file, -1), 0);
        EXPECT_EQ(table->SaveFrames(file, -1), 0);
        o.frames = table->TableEntry().position;
        int32_t end = 0;
        FileTell(file, &end);
        o.framesLength = end - o.frames;
        EXPECT_EQ(doc->StoryTable()->WriteStories(file, -1), 0);
        o.stories = doc->StoryTable()->TableEntry().position;
        FileTell(file, &end);
        o.storiesLength = end - o.stories;
        return o;
    }

    // Builds a second document from the file Save left open. The page size comes from the first
    // document's view block, as it is not read here. Pasteboard frames are registered after the
    // frame table is read and before page 1 is shown, so that they appear with it.
    std::unique_ptr<CLabelsDoc> Open(const Offsets& o, int32_t version = 12) {
        auto read = std::make_unique<CLabelsDoc>();
        read->autoDelete = false;
        read->version = version;
        read->viewBlock = doc->viewBlock;
        read->LayoutSpread(false);
        PathRecord folder = PathOfText(zendrel::test::MakeTempFolder() + "/");
        EXPECT_EQ(read->CreateSwapFile(folder), 0);
        int32_t length = 0;
        FileGetLength(file, &length);
        // Save leaves the position at the end, so the copy has to go back to the start. Copying
        // from byte 0 keeps file positions in the tables true for the swap file.
        EXPECT_EQ(FileSeek(file, SeekFromStart, 0), 0);
        EXPECT_EQ(FileCopyData(file, length, read->SwapFile()->File(), 50), 0);
        EXPECT_EQ(read->PageTable()->Read(file, o.pages), 0);
        EXPECT_EQ(read->FrameTable()->ReadTableBlock(file, o.frames, o.framesLength), 0);
        EXPECT_EQ(read->StoryTable()->ReadTableBlock(file, o.stories, o.storiesLength), 0);
        read->FrameTable()->RegisterPasteboardFrames();
        read->GoToPage(1);
        return read;
    }

    PathRecord path;
    FileHandle file = kInvalidFileHandle;
};

TEST_F(DocumentSections, FramesStoriesAndPagesComeBack) {
    host::RecordingUiSink ui;
    CFrame* rect = Place(kFrameRect, kOnPage);
    rect->SetColor(4, kTargetFill);
    rect->PushGroupId(12);
    Place(kFrameRoundRect, Rect{350, 150, 420, 200})->Rotate(30, Point{350, 150}, 0);
    Place(kFrameEllipse, kOffPage);
    page->Guides(0)[3] = GuideEntry{25, kGuideHorizontal, 0};
    doc->GoToPage(2);
    Place(kFrameEllipse, Rect{400, 130, 430, 160});
    const uint16_t story = doc->StoryTable()->NewEntry(false);
    ASSERT_NE(story, 0);

    const Offsets o = Save();
    auto read = Open(o);
    CCurrPage* shown = read->CurrPage();
    ASSERT_EQ(shown->FrameCount(), 3);
    // The pasteboard frame first, then page 1 in its stacking order.
    EXPECT_EQ(shown->FrameAt(0)->GetType(), kFrameEllipse);
    EXPECT_EQ(shown->FrameAt(0)->ident.placement, kPlacementPasteboard);
    CFrame* back = shown->FrameAt(1);
    EXPECT_EQ(back->GetType(), kFrameRect);
    EXPECT_EQ(back->attr.geometry.x, kOnPage.left);
    EXPECT_EQ(back->attr.fillColor, 4);
    EXPECT_EQ(back->GetGroupId(-1), 12);
    EXPECT_EQ(shown->FrameAt(2)->attr.geometry.angle, 30);
    EXPECT_EQ(shown->Guides(0)[3], (GuideEntry{25, kGuideHorizontal, 0}));
    read->GoToPage(2);
    ASSERT_EQ(shown->FrameCount(), 2);
    EXPECT_EQ(shown->FrameAt(1)->attr.geometry.x, 400);
    ASSERT_EQ(read->StoryTable()->LoadEntry(story, 0), 0);
    EXPECT_EQ(read->StoryTable()->Paragraphs()->Count(), 1);

    // The two messages below come from leaving page 1 in the writing document and again in the
    // reading one: its rectangle carries group id 12, and no group frame was made. Page 2 holds no
    // grouped frame, so this commit adds none.
    read->CommitToolEdits();
    EXPECT_EQ(read->FrameTable()->Count(), 4);
    // A frame of a group whose group frame is not on the spread: message
    // 473, once per spread left.
    ASSERT_EQ(ui.boxes.size(), 2u);
    for (const auto& box : ui.boxes)
        EXPECT_EQ(box.request.text, "Error get group frame in current page.");
}

TEST_F(DocumentSections, DamagedFramesSectionsAreRefused) {
    Place(kFrameRect, kOnPage);
    const Offsets o = Save();
    auto read = std::make_unique<CLabelsDoc>();
    read->autoDelete = false;
    PathRecord folder = PathOfText(zendrel::test::MakeTempFolder() + "/");
    ASSERT_EQ(read->CreateSwapFile(folder), 0);
    ASSERT_EQ(FileSeek(file, SeekFromStart, 0), 0);
    ASSERT_EQ(FileCopyData(file, -1, read->SwapFile()->File(), 50), 0);
    // The stories follow directly behind the frames, so 56 more bytes would run past the end of
    // the frame table. Neither refused read may leave entries behind.
    EXPECT_NE(read->FrameTable()->ReadTableBlock(file, o.frames, o.framesLength + 56), 0);
    EXPECT_NE(read->FrameTable()->ReadTableBlock(file, o.frames, 30), 0);
    EXPECT_EQ(read->FrameTable()->Count(), 0);
}

// A version-11 document: its frame records use the 68-byte attribute
// block; they are brought into the current layout as the table is read.
TEST_F(DocumentSections, OlderRecordsAreConvertedOnceAsTheyAreRead) {
    // The file is put together by hand: the page table at 0, one frame record, then a table of one
    // entry that points back to the record through recordAt.
    doc->CommitToolEdits();
    ASSERT_EQ(FileCreateAlways(path, FileAccessReadWrite, &file), 0);
    Offsets o;
    ASSERT_EQ(doc->PageTable()->Write(file, 0), 0);
    int32_t recordAt = 0;
    FileTell(file, &recordAt);
    {
        uint8_t current[kFrameAttributeBlockSize];
        FrameAttributeBlock a;
        a.geometry = FrameGeometry{20, 30, 40, 50, 0, 0, 2, 1, 0xFF, {}};
        a.fillColor = 6;
        a.hAnchorId = 0;
        WriteFrameAttributeBlock(a, current);
        // The old attribute block is the first 68 bytes of the current one. The identity and
        // outline blocks follow it, and the entry's size covers all three.
        std::vector<uint8_t> record(current, current + kFrameAttributeBlockSizeV11);
        PutLE16(record.data() + 52, 0);
        FrameIdentity d;
        d.frameId = 1;
        d.pageId = 1;
        d.storyId = 0;
        uint8_t identity[kFrameIdentityBlockSize];
        WriteFrameIdentityBlock(d, 0, 0, identity);
        record.insert(record.end(), identity, identity + kFrameIdentityBlockSize);
        OutlineText t;
        uint8_t outline[kOutlineTextBlockSize];
        WriteOutlineTextBlock(t, outline);
        record.insert(record.end(), outline, outline + kOutlineTextBlockSize);
        ASSERT_EQ(FileWrite(file, record.data(), int32_t(record.size())), 0);
        FrameEntry e;
        e.head.id = 1;
        e.head.size = int32_t(record.size());
        e.head.position = recordAt;
        e.head.flags = kEntryStored;
        e.pageId = 1;
        e.type = kFrameRect;
        uint8_t entry[kFrameEntrySize];
        WriteFrameEntry(e, entry);
        FileTell(file, &o.frames);
        o.framesLength = kFrameEntrySize;
        ASSERT_EQ(FileWrite(file, entry, kFrameEntrySize), 0);
    }
    auto read = std::make_unique<CLabelsDoc>();
    read->autoDelete = false;
    // The version has to be set before the frame table is read, since the records are converted
    // during that read.
    read->version = 11;
    read->viewBlock = doc->viewBlock;
    read->LayoutSpread(false);
    PathRecord folder = PathOfText(zendrel::test::MakeTempFolder() + "/");
    ASSERT_EQ(read->CreateSwapFile(folder), 0);
    ASSERT_EQ(FileSeek(file, SeekFromStart, 0), 0);
    ASSERT_EQ(FileCopyData(file, -1, read->SwapFile()->File(), 50), 0);
    ASSERT_EQ(read->PageTable()->Read(file, 0), 0);
    ASSERT_EQ(read->FrameTable()->ReadTableBlock(file, o.frames, o.framesLength), 0);
    FrameEntry converted;
    read->FrameTable()->GetEntry(1, &converted);
    EXPECT_EQ(converted.head.size, kFrameRecordBaseSize);
    read->GoToPage(1);
    ASSERT_EQ(read->CurrPage()->FrameCount(), 1);
    CFrame* frame = read->CurrPage()->FrameAt(0);
    EXPECT_EQ(frame->attr.alignment, 1);
    EXPECT_EQ(frame->attr.fillColor, 6);
    EXPECT_EQ(frame->attr.geometry.width, 50);
    // Changed and stored again, it reads the same way: one layout in the swap file.
    frame->SetColor(7, kTargetFill);
    // Leaving the page stores the changed frame in the current layout. Loading it must not convert
    // it a second time, so the width stays 50 beside the new colour.
    read->GoToPage(2);
    read->GoToPage(1);
    EXPECT_EQ(read->CurrPage()->FrameAt(0)->attr.fillColor, 7);
    EXPECT_EQ(read->CurrPage()->FrameAt(0)->attr.geometry.width, 50);
}

}  // namespace
