/*
 * Checks how a label document is written to disk and read back: the byte layout, round trips,
 * damaged input and saves that fail. A fixture supplies a temporary folder and a two-page
 * document; tests save it, then compare or patch the raw bytes and open the result as a second
 * document. Refusals are judged by the null result and by the message boxes the fixture's sink
 * records. A document keeps hold of the file it last saved or opened, so tests destroy it, or open
 * a copy, before another document may use that path. Save failures are forced through the
 * overrides of a document subclass, not by breaking the real drive.
 */
#include "editor/labels_doc.h"

#include "docmodel/color_table.h"
#include "docmodel/curr_page.h"
#include "docmodel/doc_font_table.h"
#include "docmodel/frame_table.h"
#include "docmodel/page_table.h"
#include "docmodel/picture_frame.h"
#include "docmodel/story_table.h"
#include "docmodel/swap_entry.h"
#include "editor/labels_view.h"
#include "editor/lbl_file.h"
#include "editor/print_manager.h"
#include "host/draw_context.h"
#include "host/metafile_records.h"
#include "host/ui_sink.h"
#include "platform/dib_handle.h"
#include "platform/dib_storage.h"
#include "platform/little_endian.h"
#include "platform/mem_handle.h"
#include "support/cost_meter.h"
#include "support/label_doc_fixture.h"
#include "support/picture_fixtures.h"
#include "support/test_environment.h"
#include "text/text_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

using zendrel::test::MakeLabelType;
using zendrel::test::MakeTempFolder;
using zendrel::test::PlaceFrame;
using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

// The page of these documents lies at (288, 108)-(576, 216) of the spread.
const Rect kOnPage{300, 120, 340, 150};
// Its right edge at 60 is left of the page's 288, so a frame here lies on the pasteboard. Such a
// frame is shown with both pages, and FramesOf lists it twice for a two-page document.
const Rect kOffPage{20, 120, 60, 150};

// The index counts 32-bit little-endian words from the start of the file, so word 5 is read from
// byte 20. There is no bounds check: the string must hold at least 4 * index + 4 bytes.
int32_t Word(const std::string& file, int32_t index) {
    return int32_t(GetLE32(reinterpret_cast<const uint8_t*>(file.data()) + 4 * index));
}

// Overwrites four bytes in place, so the length of the string stays the same and only the stated
// value becomes wrong. Negative values are stored as their two's complement bits.
void PutWord(std::string* file, int32_t index, int32_t value) {
    PutLE32(reinterpret_cast<uint8_t*>(file->data()) + 4 * index, uint32_t(value));
}

// A document whose saves can be made to fail at a step and whose drive
// can be made to look full.
class TestDocument : public CLabelsDoc {
public:
    // Number of the save step that is to fail. Tests put it back to 0 when a save should succeed
    // again.
    int32_t failAtStep = 0;
    // The step begun most recently. After a complete save it holds the number of the last step,
    // which gives a test the range of steps to fail one by one.
    int32_t lastStep = 0;
    // Free space to report, in bytes. A negative value hands the question to the real drive, so 0
    // can still stand for a drive with no room.
    double freeBytes = -1;

protected:
    double DiskFreeBytes(const char* path) const override {
        return freeBytes >= 0 ? freeBytes : CLabelsDoc::DiskFreeBytes(path);
    }
    // The step is recorded before the outcome is chosen, so lastStep also names a step that
    // failed. Any step other than failAtStep returns 0 and lets the save go on; 39 stops it.
    int32_t BeginSaveStep(int32_t step) override {
        lastStep = step;
        return step == failAtStep ? 39 : 0;
    }
};

// CreateNew leaves one page, so only pages - 1 more are inserted. autoDelete is cleared because
// the unique_ptr returned here owns the document, and a document that deleted itself would be
// freed twice.
std::unique_ptr<TestDocument> NewDocument(int16_t pages = 2) {
    auto doc = std::make_unique<TestDocument>();
    doc->autoDelete = false;
    EXPECT_TRUE(doc->CreateNew(MakeLabelType()));
    if (pages > 1)
        doc->PageTable()->InsertPages(1, int16_t(pages - 1), -2, 0);
    doc->GoToPage(1);
    return doc;
}

// What a reader sees of the frames: every page's shown frames in order.
struct FrameView {
    int16_t page;
    int16_t type;
    int32_t x;
    int32_t y;
    int16_t width;
    int16_t height;
    float angle;
    int32_t fillColor;
    uint8_t placement;
    // Compares member by member, the angle included, with no tolerance: a frame must come back
    // with exactly the float that was saved.
    friend bool operator==(const FrameView&, const FrameView&) = default;
};

// Only the current page's frames can be listed, so this walks the document page by page. It leaves
// the document on page 1 whatever page it showed before, so a test that depends on the current
// page must go there again afterwards.
std::vector<FrameView> FramesOf(CLabelsDoc& doc) {
    std::vector<FrameView> all;
    for (int16_t page = 1; page <= doc.GetPageCount(); ++page) {
        doc.GoToPage(page);
        CCurrPage* shown = doc.CurrPage();
        for (int32_t i = 0; i < shown->FrameCount(); ++i) {
            const CFrame* f = shown->FrameAt(i);
            all.push_back(FrameView{page, f->GetType(), f->attr.geometry.x, f->attr.geometry.y,
                                    f->attr.geometry.width, f->attr.geometry.height, f->attr.geometry.angle,
                                    f->attr.fillColor, f->ident.placement});
        }
    }
    doc.GoToPage(1);
    return all;
}

class LabelFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempFolder();
        path = folder + "/doc.lbl";
        doc = NewDocument();
    }

    // A document opened from the path, or null after what it showed.
    std::unique_ptr<TestDocument> Open(const QString& file) {
        // On a refusal the half-opened document is destroyed on return and only the message boxes
        // in ui remain to tell why. On success the caller must drop the result before another
        // document can open the same file.
        auto opened = std::make_unique<TestDocument>();
        opened->autoDelete = false;
        if (!opened->OnOpenDocument(file))
            return nullptr;
        return opened;
    }

    // Opens a copy in a folder of its own: the saving document still holds its file.
    std::unique_ptr<TestDocument> OpenCopy(const QString& file) {
        return Open(WriteFile(MakeTempFolder() + "/check.lbl", ReadFile(file)));
    }

    // An empty string means that no box was shown, so comparing with an empty expected message
    // also checks for silence.
    std::string LastBox() const { return ui.boxes.empty() ? std::string() : ui.boxes.back().request.text; }

    // Files in the folder other than the document.
    QStringList Strays() const {
        // Hidden files are listed too, so a side file cannot escape the check by a leading dot.
        // The two names the tests save under are taken out, and whatever is left was not cleaned
        // up.
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.removeAll("doc.lbl");
        names.removeAll("copy.lbl");
        return names;
    }

    // Records message boxes and file dialogs and supplies the answers to dialogs. It is declared
    // before doc, so it is constructed first and outlives the document.
    host::RecordingUiSink ui;
    // A text box on the page holding "Hello" and "world"; its story id, 0
    // when it could not be made.
    uint16_t PlaceHelloWorld() {
        CFrame* box = PlaceFrame(*doc, kFrameText, kOnPage);
        if (!box)
            return 0;
        // The carriage return separates two paragraphs. The array holds 12 bytes with its
        // terminating zero, and sizeof words - 1 copies the 11 that are text.
        const char words[] = "Hello\rworld";
        MemHandle text = MemHandleNew(sizeof words - 1);
        std::memcpy(text->data, words, sizeof words - 1);
        const uint16_t storyId = doc->FrameTable()->NewStoryForFrame(box, true);
        // ImportText returns 0 on success and is skipped when no story was made. The text handle
        // is freed on either path.
        const bool imported = storyId != 0 && doc->StoryTable()->ImportText(text, storyId) == 0;
        MemHandleFree(&text);
        return imported ? storyId : 0;
    }

    QString folder;
    QString path;
    std::unique_ptr<TestDocument> doc;
};

// ---- layout ----

TEST(ViewBlockLayout, FieldsLieAtTheirOffsets) {
    // The block is checked at fixed byte offsets as well as by reading it back. A round trip alone
    // would still pass if writer and reader shared the same wrong offset, and existing files would
    // then be misread.
    ViewBlock b;
    b.labelWidth = 288;
    b.labelHeight = 108;
    b.nonPrintingMargins[0] = 1;
    b.nonPrintingMargins[3] = 4;
    b.firstPageNumber = 7;
    b.initialPageCount = 3;
    b.flags[1] = 1;
    b.undefined27 = 0x5A;
    b.words[1] = -2;
    b.bytes[1] = 9;
    b.horizontalRulerUnit = 2;
    b.extentWidth = 864;
    b.extentHeight = 324;
    b.pageLeft = 288;
    b.pageTop = 108;
    b.pageRects[1] = Rect{576, 108, 864, 216};
    std::strcpy(b.sheetName, "5160  Address");
    b.across = 3;
    b.down = 10;
    b.verticalGap = 11;
    b.horizontalGap = 12;
    b.leftMargin = 13;
    b.topMargin = 36;
    b.tail[19] = 0x77;
    uint8_t bytes[kViewBlockSize] = {};
    WriteViewBlock(b, bytes);
    const struct {
        // Array elements pin where their arrays begin: nonPrintingMargins[3] at 16 puts element 0
        // at 4, and pageRects[1] at 64 to 79 puts pageRects[0] at 48. The last element of tail at
        // 175 shows that the block fills 176 bytes.
        size_t offset;
        int32_t value;
        int size;
    } cases[] = {
        {0, 288, 2},  {2, 108, 2},   {4, 1, 4},    {16, 4, 4},   {20, 7, 2},   {22, 3, 2},
        {25, 1, 1},   {27, 0x5A, 1}, {30, -2, 2},  {33, 9, 1},   {34, 2, 2},   {36, 864, 2},
        {38, 324, 2}, {40, 288, 4},  {44, 108, 4}, {64, 576, 4}, {76, 216, 4}, {144, 3, 2},
        {146, 10, 2}, {148, 11, 2},  {150, 12, 2}, {152, 13, 2}, {154, 36, 2}, {175, 0x77, 1},
    };
    for (const auto& c : cases) {
        // Two-byte values are cast to int16_t so that the sign survives: words[1] is stored as
        // 0xFFFE and must compare equal to -2, not 65534.
        const int32_t got = c.size == 4   ? int32_t(GetLE32(bytes + c.offset))
                            : c.size == 2 ? int16_t(GetLE16(bytes + c.offset))
                                          : bytes[c.offset];
        EXPECT_EQ(got, c.value) << "offset " << c.offset;
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 80), "5160  Address");
    const ViewBlock back = ReadViewBlock(bytes);
    EXPECT_EQ(back.pageRects[1], b.pageRects[1]);
    EXPECT_EQ(back.topMargin, 36);
    EXPECT_EQ(back.tail[19], 0x77);
}

// Reads the header as an index of the file: words that are the same for any such document are
// compared with constants, and the others are checked against each other, since their values
// depend on the content.
TEST_F(LabelFile, TheHeaderLocatesEverySection) {
    PlaceFrame(*doc, kFrameRect, kOnPage);
    PlaceFrame(*doc, kFrameEllipse, kOffPage);
    doc->StoryTable()->NewEntry(false);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const std::string file = ReadFile(path);

    // The marks are compared as raw text: eight bytes at 4, four more at 12, and one at 100 that
    // begins with a space.
    EXPECT_EQ(file.substr(4, 8), "dlVB2_VB");
    EXPECT_EQ(file.substr(12, 4), "dlVB");
    EXPECT_EQ(file.substr(100, 4), " BID");
    const struct {
        int32_t word;
        int32_t value;
    } fixed[] = {
        {0, 0},    {4, 12},   {5, int32_t(file.size())},
        {6, 2000}, {7, 2048}, {8, 576},
        {9, 2624}, {12, 0},   {16, 0},
        {22, 0},   {24, 0},   {26, 2},
        {27, 2},   {28, 1},   {29, 0},
    };
    for (const auto& c : fixed)
        EXPECT_EQ(Word(file, c.word), c.value) << "word " << c.word;
    // Words 9 to 21 chain positions and lengths. Word 9 plus word 10 gives word 13, and word 13
    // plus word 14 gives word 15, so those sections touch. The comparisons with EXPECT_LE allow a
    // gap before the positions in words 17 and 19 but no overlap.
    EXPECT_EQ(Word(file, 11), Word(file, 13));
    EXPECT_EQ(Word(file, 10), Word(file, 13) - Word(file, 9));
    EXPECT_EQ(Word(file, 15), Word(file, 13) + Word(file, 14));
    EXPECT_LE(Word(file, 15), Word(file, 17));
    EXPECT_LE(Word(file, 17) + Word(file, 18), Word(file, 19));
    EXPECT_EQ(Word(file, 21), Word(file, 19) + Word(file, 20));
    // Without the preview the picture is empty and ends the file.
    EXPECT_EQ(Word(file, 23), Word(file, 5));

    uint8_t prefs[kLabelPrefsSize];
    EncodeLabelPrefs(doc->GetLabelPrefs(), prefs);
    // The blocks follow one another without padding: 148 bytes from 120 end at 268, and the 176
    // bytes of the view block from there end at 444, where the next word is read.
    EXPECT_EQ(file.substr(120, 148), std::string(reinterpret_cast<char*>(prefs), 148));
    uint8_t view[kViewBlockSize];
    WriteViewBlock(doc->viewBlock, view);
    EXPECT_EQ(file.substr(268, 176), std::string(reinterpret_cast<char*>(view), 176));
    EXPECT_EQ(Word(file, 444 / 4), 313);
    // Going through c_str cuts the 16 bytes at the first zero, so only the name itself is compared
    // and not what pads it.
    EXPECT_EQ(file.substr(448, 16).c_str(), std::string("5160"));
    // The 1239 bytes between 761 and the section at 2000 must be written as zeros, so that no
    // leftover memory reaches the file and equal documents give equal bytes.
    EXPECT_EQ(file.substr(761, 2000 - 761), std::string(2000 - 761, '\0'));
}

// Saves a long document and then a short one to the same path. Overwriting from the start without
// cutting the file would leave the end of the longer one behind, and the length in word 5 would
// disagree with the size on disk.
TEST_F(LabelFile, AShorterDocumentLeavesNoTail) {
    for (int i = 0; i < 20; ++i)
        PlaceFrame(*doc, kFrameRect, Rect{300 + i, 120, 340, 150});
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const auto longer = QFileInfo(path).size();
    // Deletes index 0 until the list is empty, because the remaining frames move down after each
    // deletion.
    while (doc->CurrPage()->FrameCount() > 0)
        doc->DeleteFrame(doc->CurrPage()->FrameAt(0));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const std::string file = ReadFile(path);
    EXPECT_LT(qint64(file.size()), longer);
    EXPECT_EQ(Word(file, 5), int32_t(file.size()));
}

TEST_F(LabelFile, ThePreviewPictureIsTheFirstPageAtFullSize) {
    CLabelsView view;
    view.AttachDocument(doc.get());
    view.resize(900, 330);
    view.OnInitialUpdate();
    // The document is put at half zoom here and on page 2 below, so a preview taken from the
    // current display would have the wrong size and lack the frame. The save has to switch to page
    // 1 at full size and back again.
    doc->CurrPage()->SetZoom(1, 2, 2, true);
    PlaceFrame(*doc, kFrameRect, Rect{300, 120, 340, 150})->SetColor(15, kTargetFill);
    doc->GoToPage(2);
    LabelPrefs prefs = doc->GetLabelPrefs();
    prefs.savePreview = 1;
    doc->SetLabelPrefs(prefs);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    // The document is back on the page and zoom it showed.
    EXPECT_EQ(doc->GetCurrentPage(), 2);
    EXPECT_EQ(doc->CurrPage()->Zoom().denominator, 2);

    const std::string file = ReadFile(path);
    EXPECT_GT(Word(file, kLblPreviewLength), 4);
    // The picture is the last section, so its position plus its length must be exactly the stated
    // file length.
    EXPECT_EQ(Word(file, kLblPreview) + Word(file, kLblPreviewLength), Word(file, kLblFileLength));
    FileHandle handle = kInvalidFileHandle;
    PathRecord split = PathOfText(path);
    // The document still holds the file it saved, so it has to go before the file can be opened
    // directly.
    doc.reset();
    ASSERT_EQ(FileOpenExisting(split, FileAccessRead, &handle), 0);
    ASSERT_EQ(FileSeek(handle, SeekFromStart, Word(file, kLblPreview)), 0);
    DibHandle dib = NewDibHandle();
    EXPECT_EQ(ReadDibFromFile(handle, dib), 0);
    FileClose(handle);
    // At full size one point is one pixel, so the picture measures the same 288 by 108 as the
    // label.
    EXPECT_EQ(DibWidth(dib), 288);
    EXPECT_EQ(DibHeight(dib), 108);
    // The page's white, and the frame 12 points in from its corner.
    EXPECT_EQ(GetDibPixel(dib, 2, 2), 0xFFFFFFu);
    // The frame starts at 300 - 288 = 12 across and 120 - 108 = 12 down and measures 40 by 30, so
    // adding 20 and 15 samples its centre.
    EXPECT_NE(GetDibPixel(dib, 12 + 20, 12 + 15), 0xFFFFFFu);
    FreeDibHandle(&dib);
}

// A page too large for the preview's bitmap at full size is pictured whole
// and smaller: an ellipse filling it keeps its white corners and reaches
// the picture's edges, rather than a blown-up part of it filling the picture.
TEST_F(LabelFile, APreviewTooLargeForItsBitmapPicturesTheWholePage) {
    // Replaces the fixture's document with one whose single label is 2160 by 1800 points. At full
    // size and three bytes a pixel that would take 11,664,000 bytes, more than twice the limit
    // checked below.
    doc = std::make_unique<TestDocument>();
    doc->autoDelete = false;
    CLabelType type = MakeLabelType(30, 25);
    type.across = type.down = 1;
    ASSERT_TRUE(doc->CreateNew(type));
    doc->GoToPage(1);
    CLabelsView view;
    view.AttachDocument(doc.get());
    view.resize(900, 330);
    view.OnInitialUpdate();
    const int32_t x = doc->viewBlock.pageLeft;
    const int32_t y = doc->viewBlock.pageTop;
    PlaceFrame(*doc, kFrameEllipse, Rect{x, y, x + 2160, y + 1800})->SetColor(15, kTargetFill);
    LabelPrefs prefs = doc->GetLabelPrefs();
    prefs.savePreview = 1;
    doc->SetLabelPrefs(prefs);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    // Drawing the smaller picture needs a different zoom; the document must be back at its own
    // afterwards.
    EXPECT_EQ(doc->GetZoomPercent(), 100);

    const std::string file = ReadFile(path);
    doc.reset();
    FileHandle handle = kInvalidFileHandle;
    ASSERT_EQ(FileOpenExisting(PathOfText(path), FileAccessRead, &handle), 0);
    ASSERT_EQ(FileSeek(handle, SeekFromStart, Word(file, kLblPreview)), 0);
    DibHandle dib = NewDibHandle();
    EXPECT_EQ(ReadDibFromFile(handle, dib), 0);
    FileClose(handle);
    const int32_t w = DibWidth(dib);
    const int32_t h = DibHeight(dib);
    // The product is taken in 64 bits so that an oversized picture cannot wrap round and pass. To
    // fit, both sides must shrink to about 0.65 of full size or less; the next check makes sure
    // they shrink together, keeping the ratio of 1.2.
    EXPECT_LE(int64_t(w) * h * 3, 5000000);
    EXPECT_NEAR(double(w) / h, 2160.0 / 1800.0, 0.01);
    // The ellipse touches the page's edges only at their middles, so the four corners stay white
    // when the whole page is pictured. An enlarged part of the page would be likely to fill them.
    for (const Point corner : {Point{2, 2}, Point{w - 3, 2}, Point{2, h - 3}, Point{w - 3, h - 3}})
        EXPECT_EQ(GetDibPixel(dib, corner.x, corner.y), 0xFFFFFFu) << corner.x << "," << corner.y;
    // Ten pixels in from the right and bottom middles is still inside the ellipse, so a page drawn
    // too small within the picture fails here.
    for (const Point inside : {Point{w / 2, h / 2}, Point{w - 10, h / 2}, Point{w / 2, h - 10}})
        EXPECT_NE(GetDibPixel(dib, inside.x, inside.y), 0xFFFFFFu) << inside.x << "," << inside.y;
    FreeDibHandle(&dib);
}

// ---- round trips ----

TEST_F(LabelFile, ADocumentComesBackAsItWasSaved) {
    CFrame* rect = PlaceFrame(*doc, kFrameRect, kOnPage);
    rect->SetColor(4, kTargetFill);
    PlaceFrame(*doc, kFrameRoundRect, Rect{350, 150, 420, 200})->Rotate(30, Point{350, 150}, 0);
    PlaceFrame(*doc, kFrameEllipse, kOffPage);
    // Guides are not frames and do not appear in FramesOf, so one is set here and compared
    // separately after opening.
    doc->CurrPage()->Guides(0)[2] = GuideEntry{25, kGuideHorizontal, 0};
    doc->GoToPage(2);
    PlaceFrame(*doc, kFrameEllipse, Rect{400, 130, 430, 160})->SetColor(6, kTargetFill);
    PlaceFrame(*doc, kFrameRect, Rect{290, 110, 300, 120});
    doc->GoToPage(1);
    ColorEntry colour;
    colour.rgb = 0x123456;
    std::strcpy(colour.name, "Sea");
    doc->ColorTable()->SetEntry(15, colour);
    FontDescriptor font;
    font.typeFlags = 4;
    std::strcpy(font.face, "Liberation Sans");
    const int32_t fontId = doc->FontTable()->Add(&font);
    LabelPrefs prefs = doc->GetLabelPrefs();
    prefs.tabWidth = 44;
    prefs.smartQuotes = 1;
    doc->SetLabelPrefs(prefs);
    // A byte of the reserved field is set to show that the print settings are carried through the
    // file whole, not rebuilt with zeros.
    doc->PrintManager()->settings.reserved26[40 - 26] = 0x5C;
    const uint16_t story = doc->StoryTable()->NewEntry(false);
    const std::vector<FrameView> saved = FramesOf(*doc);
    // Page 1 shows its two frames and the ellipse on the pasteboard, and page 2 shows its own two
    // and the same ellipse: 3 + 3.
    ASSERT_EQ(saved.size(), 6u);  // the pasteboard frame shows with both pages

    // Sets the flag explicitly so that the check after the save proves the save cleared it.
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_FALSE(doc->IsModified());
    // Releases the file; with the first document alive the open below would be refused as a
    // sharing error.
    doc.reset();

    auto read = Open(path);
    ASSERT_TRUE(read) << LastBox();
    EXPECT_EQ(read->lifecycleState, 2);
    EXPECT_EQ(read->version, 12);
    EXPECT_EQ(FramesOf(*read), saved);
    EXPECT_EQ(read->CurrPage()->Guides(0)[2], (GuideEntry{25, kGuideHorizontal, 0}));
    EXPECT_EQ(read->ColorTable()->Entry(15).rgb, 0x123456u);
    EXPECT_STREQ(read->ColorTable()->Entry(15).name, "Sea");
    // The font must be found under the same id as before, not merely be present.
    EXPECT_EQ(read->FontTable()->FindId(&font, true), fontId);
    EXPECT_EQ(read->GetLabelPrefs(), prefs);
    EXPECT_EQ(read->textPreferences.tabWidth, 44);
    EXPECT_EQ(read->PrintManager()->settings.reserved26[40 - 26], 0x5C);
    EXPECT_TRUE(read->LabelType().Equals(MakeLabelType()));
    EXPECT_STREQ(read->viewBlock.sheetName, "5160  Address");
    EXPECT_EQ(read->GetPageCount(), 2);
    ASSERT_EQ(read->StoryTable()->LoadEntry(story, 0), 0);
    // A story that was created without text still has one paragraph after loading.
    EXPECT_EQ(read->StoryTable()->Paragraphs()->Count(), 1);
    EXPECT_TRUE(ui.boxes.empty()) << LastBox();

    // Saved again unchanged, everything up to the frames is the same byte
    // for byte (the frame table renumbers its stacking order as it saves).
    const std::string first = ReadFile(path);
    ASSERT_TRUE(read->OnSaveDocument(path));
    const std::string second = ReadFile(path);
    EXPECT_EQ(second.size(), first.size());
    const auto framesAt = size_t(Word(first, kLblFrames));
    // Compares inside EXPECT_TRUE, so a difference is reported without printing both binary files.
    EXPECT_TRUE(second.substr(0, framesAt) == first.substr(0, framesAt));
}

TEST_F(LabelFile, OlderMagicsAreReadAndReplacedOnTheNextSave) {
    PlaceFrame(*doc, kFrameRect, kOnPage);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    std::string file = ReadFile(path);
    // The twelve bytes from 4 cover both marks, the eight-byte one and the four-byte one at 12, so
    // the whole set is exchanged for the older one. The file keeps its length and its positions
    // stay valid.
    file.replace(4, 12, "dlRK2_RKdlRK");
    WriteFile(path, file);
    doc.reset();

    auto read = Open(path);
    ASSERT_TRUE(read) << LastBox();
    EXPECT_EQ(FramesOf(*read).size(), 1u);
    read->SetModifiedFlag(true);
    ASSERT_TRUE(read->OnSaveDocument(path));
    // Opening accepts the older marks, but a save writes the current ones whatever the file had.
    EXPECT_EQ(ReadFile(path).substr(4, 12), "dlVB2_VBdlVB");
}

TEST_F(LabelFile, MagicsVersionsAndTheDamagedFlag) {
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc.reset();
    const std::string good = ReadFile(path);
    const std::string notOurs = "File is not the application data file.\nCan't read this file.";
    const std::string oldVersion = "Previous version document.\nCan't read this file.";
    const struct {
        // Versions 10 to 12 open; 9 and 13, just outside that range, get the same message. The two
        // halves of the mark must belong together: an older half beside a current one is refused.
        // The damaged flag alone only warns, so that case both opens and shows a box.
        const char* what;
        const char* magics;
        int32_t version;
        int32_t damaged;
        bool opens;
        std::string message;
    } cases[] = {
        {"version 10", "dlVB2_VB", 10, 0, true, {}},
        {"version 11", "dlVB2_VB", 11, 0, true, {}},
        {"version 9", "dlVB2_VB", 9, 0, false, oldVersion},
        {"version 13", "dlVB2_VB", 13, 0, false, oldVersion},
        {"mixed magics", "dlVB2_RK", 12, 0, false, notOurs},
        {"older first magic alone", "dlRK2_VB", 12, 0, false, notOurs},
        {"another file", "PK\x03\x04....", 12, 0, false, notOurs},
        {"damaged flag", "dlVB2_VB", 12, 1, true, "Document is damaged.\nLoading faled.  "},
    };
    for (const auto& c : cases) {
        std::string file = good;
        // Each replacement is eight characters long, so nothing after it moves and the words
        // patched next stay where they were.
        file.replace(4, 8, c.magics);
        PutWord(&file, kLblVersionWord, c.version);
        PutWord(&file, kLblDamaged, c.damaged);
        WriteFile(path, file);
        ui.boxes.clear();
        auto read = Open(path);
        EXPECT_EQ(read != nullptr, c.opens) << c.what;
        if (read) {
            // An opened document keeps the version its file states; opening version 10 does not
            // turn it into 12.
            EXPECT_EQ(read->version, c.version) << c.what;
        }
        EXPECT_EQ(LastBox(), c.message) << c.what;
        EXPECT_LE(ui.boxes.size(), 1u) << c.what;
    }
}

TEST_F(LabelFile, DamagedFilesAreRefusedWithTheFileError) {
    PlaceFrame(*doc, kFrameRect, kOnPage);
    doc->StoryTable()->NewEntry(false);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc.reset();
    const std::string good = ReadFile(path);
    const int32_t length = int32_t(good.size());
    struct Case {
        std::string what;
        std::string file;
    };
    std::vector<Case> cases;
    // The cuts sit at and around boundaries: 119 is one byte short of the 120-byte header, 1999
    // ends just before the section at 2000, and length - 1 loses only the last byte, which leaves
    // the stated length one too large.
    for (int32_t cut : {0, 60, 119, 500, 1999, 2100, length - 1})
        cases.push_back({"cut at " + std::to_string(cut), good.substr(0, size_t(cut))});
    // One header word is damaged at a time. The values cover positions inside the header, past the
    // end and below zero, and lengths that do not suit the section. 0x7FFFFFF0 is within range for
    // a signed word, but adding even the 20 bytes of one story entry passes 0x7FFFFFFF, so a check
    // that adds in 32 bits would overflow.
    const struct {
        int32_t word;
        int32_t value;
    } patches[] = {
        {kLblFileLength, length + 1}, {kLblFileLength, 100},       {kLblPrintSettings, length - 10},
        {kLblPrintSettings, 0},       {kLblColorTable, length},    {kLblColorTable, -5},
        {kLblColorTableLength, 20},   {kLblFontTable, length + 4}, {kLblFontTableLength, 1},
        {kLblPageTable, 2},           {kLblPageTableLength, 0},    {kLblPageTableLength, length},
        {kLblFrames, length + 100},   {kLblFramesLength, 30},      {kLblFramesLength, -1},
        {kLblStories, 0x7FFFFFF0},    {kLblStoriesLength, 3},      {kLblPreview, length + 1},
        {kLblPreviewLength, 1},
    };
    for (const auto& p : patches) {
        std::string file = good;
        PutWord(&file, p.word, p.value);
        cases.push_back({"word " + std::to_string(p.word) + " = " + std::to_string(p.value), file});
    }
    for (const auto& c : cases) {
        WriteFile(path, c.file);
        ui.boxes.clear();
        EXPECT_EQ(Open(path), nullptr) << c.what;
        // A refusal must also tell the user something, so a null result without a box is a
        // failure. Asserting this first keeps the message check meaningful.
        ASSERT_FALSE(ui.boxes.empty()) << c.what;
        // rfind with position 0 can match only at the very start, so this is a prefix test; the
        // number that follows the text may differ between cases.
        EXPECT_EQ(LastBox().rfind("I/O File error.", 0), 0u) << c.what << ": " << LastBox();
    }
}

// A text box's first paragraph record damaged in the file: records that
// cannot be a paragraph table refuse the document when it opens; what the
// record says of memory is ignored, so the document draws and saves.
TEST_F(LabelFile, ADamagedParagraphRecordIsRefusedAtOpenOrDrawsAndSaves) {
    const uint16_t storyId = PlaceHelloWorld();
    ASSERT_NE(storyId, 0);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc.reset();
    const std::string good = ReadFile(path);
    // The story table block holds the one story; its entry locates the
    // paragraph table, whose first record is damaged.
    ASSERT_EQ(Word(good, kLblStoriesLength), 20);
    const auto* story = reinterpret_cast<const uint8_t*>(good.data()) + Word(good, kLblStories);
    // Bytes 8 and 12 of the story entry give the length and position of its paragraph table. Two
    // paragraphs need two 20-byte records, hence at least 40, and the check on record + 40 keeps
    // later reads within the file.
    ASSERT_GE(int32_t(GetLE32(story + 8)), 40);
    const size_t record = GetLE32(story + 12);
    ASSERT_LE(record + 40, good.size());
    struct Case {
        const char* what;
        // Within a record the id is at 4, the block's size at 8, its position at 12 and the flags
        // at 16. Values are little-endian, so setting bytes 14 and 15 to 0x7F puts the position
        // above two thousand million, and 0xFF in 10 and 11 makes the size negative. Offsets 24
        // and 25 read the id of the second record.
        std::vector<std::pair<size_t, uint8_t>> bytes;  // offset in the record, value
        bool opens;
    };
    // Kept so that a case can add the loaded flag to what the file really had instead of replacing
    // everything else.
    const uint8_t flags = uint8_t(good[record + 16]);
    const Case cases[] = {
        {"marked loaded", {{16, uint8_t(flags | kEntryLoaded)}}, true},
        {"loaded with a data key", {{0, 7}, {16, uint8_t(flags | kEntryLoaded)}}, true},
        {"loaded, modified and not stored", {{16, uint8_t(kEntryLoaded | kEntryModified)}}, true},
        {"every flag of the swap", {{16, 0x1F}}, true},
        {"no id", {{4, 0}, {5, 0}}, false},
        {"the id of the next paragraph",
         {{4, uint8_t(good[record + 24])}, {5, uint8_t(good[record + 25])}},
         false},
        {"a block beyond the file", {{14, 0x7F}, {15, 0x7F}}, false},
        {"a negative size", {{10, 0xFF}, {11, 0xFF}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = good;
        for (const auto& [offset, value] : c.bytes)
            file[record + offset] = char(value);
        WriteFile(path, file);
        ui.boxes.clear();
        auto opened = Open(path);
        if (!c.opens) {
            EXPECT_EQ(opened, nullptr);
            EXPECT_EQ(LastBox().rfind("I/O File error.", 0), 0u) << LastBox();
            EXPECT_NE(LastBox().find("13"), std::string::npos) << LastBox();
            continue;
        }
        ASSERT_TRUE(opened) << LastBox();
        // Opening alone would not show that a stale flag or data key was ignored. Drawing makes
        // the document fetch the paragraph, and the save below has to write it.
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            host::DrawContext dc(image);
            opened->CurrPage()->DrawFrames(dc, false);
        }
        const QString again = folder + "/copy.lbl";
        ASSERT_TRUE(opened->OnSaveDocument(again));
        // After saving elsewhere the document holds the copy, so it must be destroyed before the
        // copy can be opened.
        opened.reset();
        EXPECT_TRUE(Open(again)) << LastBox();
    }
}

// The flags of a paragraph record say which optional blocks its block
// holds. Flags claiming blocks the block lacks, or denying ones it has,
// refuse the document when it opens, rather than letting it open and then
// fail every save.
TEST_F(LabelFile, ParagraphFlagsThatDisagreeWithTheBlockRefuseTheDocumentAtOpen) {
    const uint16_t storyId = PlaceHelloWorld();
    ASSERT_NE(storyId, 0);
    // "Hello" gets tab stops and a bold run.
    ASSERT_EQ(doc->StoryTable()->LoadEntry(storyId, 0), 0);
    CTextManager* engine = doc->StoryTable()->TextManager();
    // LoadParagraph reports success with zero, unlike AddTabBlock and SetRunAttributes, which
    // return true. The paragraph has to be loaded before the two calls that change it.
    ASSERT_FALSE(engine->LoadParagraph(1));
    ASSERT_TRUE(engine->AddTabBlock());
    const uint16_t bold[] = {1};
    ASSERT_TRUE(engine->SetRunAttributes(1, 3, RunStyle, bold, false));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc.reset();
    const std::string good = ReadFile(path);
    // The flags bytes of the records whose blocks hold the two texts.
    const auto* bytes = reinterpret_cast<const uint8_t*>(good.data());
    const uint8_t* story = bytes + Word(good, kLblStories);
    const size_t table = GetLE32(story + 12), records = GetLE32(story + 8) / 20;
    ASSERT_LE(table + 20 * records, good.size());
    // Finds the text in the file and then the record whose block, from its position up to position
    // plus size, contains that place. The result is the file offset of that record's flags byte. 0
    // stands for not found; the file begins with its header, so no record can be there.
    const auto flagsOf = [&](const std::string& text) {
        const size_t at = good.find(text);
        for (size_t i = 0; i < records && at != std::string::npos; ++i) {
            const uint8_t* record = bytes + table + 20 * i;
            if (GetLE32(record + 12) <= at && at < GetLE32(record + 12) + GetLE32(record + 8))
                return table + 20 * i + 16;
        }
        return size_t(0);
    };
    // Stored paragraphs end in a carriage return, also the last one, whose imported text had none.
    // Searching with it ties the match to a whole paragraph's end.
    const size_t plain = flagsOf("world\r"), decorated = flagsOf("Hello\r");
    ASSERT_NE(plain, 0u);
    ASSERT_NE(decorated, 0u);
    // These two checks fix the starting point: one paragraph with none of the optional blocks, the
    // other with exactly two. Without them a case could write the flags that were already there
    // and test nothing.
    ASSERT_EQ(good[plain] & kEntryOwnFlags, 0);
    ASSERT_EQ(good[decorated] & kEntryOwnFlags, kParagraphHasTabs | kParagraphHasRuns);
    // The unpatched file must open, so the refusals below come from the changed flags alone.
    ASSERT_TRUE(OpenCopy(path)) << LastBox();
    struct Case {
        const char* what;
        size_t at;
        uint8_t ownFlags;
    };
    const Case cases[] = {
        {"runs claimed", plain, kParagraphHasRuns},
        {"overrides claimed", plain, kParagraphHasOverrides},
        {"tab stops claimed", plain, kParagraphHasTabs},
        {"every block claimed", plain, kEntryOwnFlags},
        {"tab stops denied", decorated, kParagraphHasRuns},
        {"runs denied", decorated, kParagraphHasTabs},
        {"overrides in place of tab stops", decorated, kParagraphHasOverrides | kParagraphHasRuns},
        {"overrides beside the others", decorated, kEntryOwnFlags},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = good;
        // Only the bits that describe the block are replaced; the remaining flags of the entry
        // keep their stored values, so the disagreement with the block is the only damage.
        file[c.at] = char((uint8_t(good[c.at]) & ~kEntryOwnFlags) | c.ownFlags);
        WriteFile(path, file);
        ui.boxes.clear();
        EXPECT_EQ(Open(path), nullptr);
        EXPECT_EQ(LastBox().rfind("I/O File error.", 0), 0u) << LastBox();
        EXPECT_NE(LastBox().find("13"), std::string::npos) << LastBox();
        // Refusing a document must not alter it on disk.
        EXPECT_EQ(ReadFile(path), file);
    }
}

// A frame record's angle as a hostile file holds it: the non-finite ones
// keep the frame off the page, the finite ones come back less than a turn.
TEST_F(LabelFile, FrameAnglesOfADamagedDocumentAreCheckedBeforeUse) {
    CFrame* frame = PlaceFrame(*doc, kFrameRect, kOnPage);
    ASSERT_NE(frame, nullptr);
    // 123 serves as a mark that can be searched for. The second search below requires that its
    // four bytes occur once, so the patch cannot hit some other field.
    frame->attr.geometry.angle = 123;
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc.reset();
    const std::string good = ReadFile(path);
    uint8_t marker[4];
    PutLEFloat(marker, 123.0f);
    const size_t at = good.find(std::string(reinterpret_cast<const char*>(marker), 4));
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(good.find(std::string(reinterpret_cast<const char*>(marker), 4), at + 1), std::string::npos);
    const struct {
        // 1e19 and -3.7e19 are finite but beyond the range of a 64-bit integer, about 9.22e18, so
        // reducing them to a turn by way of an integer conversion would fail.
        float angle;
        bool shown;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), false},
        {std::numeric_limits<float>::infinity(), false},
        {-std::numeric_limits<float>::infinity(), false},
        {1e19f, true},
        {-3.7e19f, true},
    };
    for (const auto& c : cases) {
        std::string file = good;
        PutLEFloat(reinterpret_cast<uint8_t*>(file.data() + at), c.angle);
        WriteFile(path, file);
        auto opened = Open(path);
        ASSERT_TRUE(opened) << c.angle << ": " << LastBox();
        const std::vector<FrameView> frames = FramesOf(*opened);
        // A non-finite angle drops the frame and not the document: the open succeeds and the page
        // is empty.
        ASSERT_EQ(frames.size(), c.shown ? 1u : 0u) << c.angle;
        if (c.shown) {
            // fmod keeps the sign of its first argument, so a negative angle comes back between
            // -360 and 0 and is not moved into the positive range.
            EXPECT_FLOAT_EQ(frames[0].angle, std::fmod(c.angle, 360.0f)) << c.angle;
            CFrame* shown = opened->CurrPage()->FrameAt(0);
            // The frame is 40 by 30 with a diagonal of 50, so turning it about a point within
            // itself cannot move its left edge by 100. A larger shift means the angle spoiled the
            // bounds.
            EXPECT_LT(std::abs(shown->Bounds().left - kOnPage.left), 100) << c.angle;
        }
    }
}

// The length a document states for a picture's embedded metafile is held to
// what the document holds: a damaged one costs a save nothing.
TEST_F(LabelFile, AHugeStoredPictureLengthCostsItsSavesNothing) {
    auto* frame = dynamic_cast<CPictureFrame*>(PlaceFrame(*doc, kFramePicture, kOnPage));
    ASSERT_NE(frame, nullptr);
    zendrel::test::EmfWriter emf;
    emf.record(host::emr::Rectangle, {0, 0, 10, 10});
    const std::string bits = emf.bytes(2540, 1270);
    MemHandle handle = MemHandleNew(uint32_t(bits.size()));
    std::memcpy(handle->data, bits.data(), bits.size());
    ASSERT_EQ(frame->SetMetafile(handle), 0);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc.reset();
    std::string file = ReadFile(path);
    // The state block names the metafile by its position and length.
    std::string named(8, '\0');
    PutLE32(reinterpret_cast<uint8_t*>(named.data()), uint32_t(file.find(bits)));
    PutLE32(reinterpret_cast<uint8_t*>(named.data() + 4), uint32_t(bits.size()));
    const size_t at = file.find(named);
    ASSERT_NE(at, std::string::npos);
    // The new length is 1,879,048,192, positive even as a signed number and far beyond the size of
    // the file, so a check for negative values does not catch it.
    PutLE32(reinterpret_cast<uint8_t*>(file.data() + at + 4), 0x70000000);
    WriteFile(path, file);
    auto opened = Open(path);
    ASSERT_TRUE(opened) << LastBox();
    // The second save starts from the file the first one wrote, so the bad length must not be
    // carried on or grow more costly there.
    for (int save = 0; save < 2; ++save) {
        const zendrel::test::Cost cost =
            zendrel::test::CostOf([&] { EXPECT_TRUE(opened->OnSaveDocument(path)); });
        EXPECT_LT(cost.seconds, zendrel::test::SecondsAllowed(0.5));
        // The limit is 8 MB of growth. Reserving memory for the stated length would exceed it more
        // than two hundred times.
        EXPECT_LT(cost.peakReservedGrowthKb, 8 * 1024);
    }
    opened.reset();
    EXPECT_TRUE(Open(path)) << LastBox();
}

// A label wider than the 16-bit spread can hold at the default pasteboard
// (three label widths) opens on a narrower pasteboard; one that cannot fit
// at all refuses the document.
TEST_F(LabelFile, ALabelTooWideForTheSpreadShrinksThePasteboardOrRefusesTheDocument) {
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc.reset();
    const std::string good = ReadFile(path);
    // The view block follows the header and the preferences, and the label width is its first
    // field: 120 + 148 = 268. The next line confirms the place by finding the known width of 288.
    const size_t widthAt = size_t(kLblHeaderSize + kLabelPrefsSize);
    ASSERT_EQ(GetLE16(reinterpret_cast<const uint8_t*>(good.data() + widthAt)), 288);
    // Three widths of 10922 make 32766, which still fits in a signed 16-bit value; 10923 makes
    // 32769 and does not. 20000 fits once but not three times, and a negative width fits in no
    // way.
    for (int16_t width : {int16_t(10922), int16_t(10923), int16_t(20000), int16_t(-32768)}) {
        std::string file = good;
        PutLE16(reinterpret_cast<uint8_t*>(file.data() + widthAt), uint16_t(width));
        WriteFile(path, file);
        ui.boxes.clear();
        auto opened = Open(path);
        if (width < 0) {
            EXPECT_EQ(opened, nullptr) << width;
            EXPECT_EQ(LastBox().rfind("I/O File error.", 0), 0u) << width << ": " << LastBox();
            continue;
        }
        ASSERT_TRUE(opened) << width << ": " << LastBox();
        const ViewBlock& block = opened->viewBlock;
        if (width == 10922) {
            EXPECT_EQ(block.extentWidth, 32766);
        }
        EXPECT_GE(block.extentWidth, width);
        EXPECT_GE(block.pageLeft, 0);
        // The page must lie wholly within the spread, however far the pasteboard was narrowed. The
        // sum is taken in 32 bits because it could pass the 16-bit range.
        EXPECT_LE(int32_t(block.pageLeft) + width, int32_t(block.extentWidth));
    }
}

// ---- saving safely ----

TEST_F(LabelFile, ASaveInterruptedAtAnyStepLeavesTheOldFile) {
    PlaceFrame(*doc, kFrameRect, kOnPage);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const std::string before = ReadFile(path);
    PlaceFrame(*doc, kFrameEllipse, Rect{310, 130, 330, 140});
    PlaceFrame(*doc, kFrameRoundRect, kOffPage);
    const std::vector<FrameView> changed = FramesOf(*doc);
    doc->SetModifiedFlag(true);

    // A complete save to another name counts the steps, and the saves that fail below then use
    // each number from 1 to that count.
    ASSERT_TRUE(doc->OnSaveDocument(folder + "/copy.lbl"));
    const int32_t steps = doc->lastStep;
    // Guards the loop below: with no steps counted it would not run, and the test would pass
    // without having interrupted anything.
    ASSERT_GT(steps, 10);
    doc->SetModifiedFlag(true);
    // This save succeeds and takes the document back to its own path. It shows that finishing
    // would change the file, so finding the old bytes later means something; the old content is
    // then put back.
    ASSERT_TRUE(doc->OnSaveDocument(path));
    ASSERT_TRUE(ReadFile(path) != before);
    WriteFile(path, before);

    for (int32_t step = 1; step <= steps; ++step) {
        doc->failAtStep = step;
        doc->SetModifiedFlag(true);
        ui.boxes.clear();
        EXPECT_FALSE(doc->OnSaveDocument(path)) << "step " << step;
        EXPECT_EQ(LastBox(), "Error write document.") << "step " << step;
        // A failed save leaves the changes unsaved, so the flag must stay set or closing could
        // lose them without a question.
        EXPECT_TRUE(doc->IsModified()) << "step " << step;
        EXPECT_TRUE(ReadFile(path) == before) << "step " << step;
        // The partly written side file has to be removed after a failure at any of the steps, not
        // only after the last.
        EXPECT_TRUE(Strays().isEmpty()) << "step " << step << ": " << Strays().join(",").toStdString();
    }
    doc->failAtStep = 0;
    auto old = OpenCopy(path);
    ASSERT_TRUE(old) << LastBox();
    EXPECT_EQ(FramesOf(*old).size(), 1u);
    // After all the failures the same document must still save in full, which shows that none of
    // them damaged its state or its hold on the file.
    ASSERT_TRUE(doc->OnSaveDocument(path));
    auto saved = OpenCopy(path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(FramesOf(*saved), changed);
}

TEST_F(LabelFile, ADriveWithoutRoomFailsTheSaveBeforeAnythingIsWritten) {
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const std::string before = ReadFile(path);
    PlaceFrame(*doc, kFrameRect, kOnPage);
    // Pending edits are settled before the swap file is measured. The limit below is worked out
    // from its size, and a later change of that size would move it.
    doc->CommitToolEdits();
    doc->GoToPage(1);
    // The room required is the swap file's size less that of the file being replaced, plus 10000
    // bytes. One byte less must fail and exactly this much must do, so both sides of the limit are
    // tested.
    const double needed = double(doc->SwapFile()->GetSize()) - double(before.size()) + 10000;
    doc->freeBytes = needed - 1;
    EXPECT_FALSE(doc->OnSaveDocument(path));
    EXPECT_EQ(LastBox(), "Disk is full");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(ReadFile(path) == before);
    doc->freeBytes = needed;
    EXPECT_TRUE(doc->OnSaveDocument(path));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(LabelFile, SaveAsKeepsTheOldFileUntilTheNewOneIsWritten) {
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->SetPathName(path, false);
    // The handle shows which file the document holds. It must be the same after a failed save
    // under another name and a different one after a successful one.
    const FileHandle held = doc->OpenFile();
    const QString other = folder + "/copy.lbl";
    PlaceFrame(*doc, kFrameRect, kOnPage);

    doc->failAtStep = 3;
    // The failed save must leave nothing under the new name and must not have given up the old
    // file on the way.
    EXPECT_FALSE(doc->OnSaveDocument(other));
    EXPECT_EQ(doc->OpenFile(), held);
    EXPECT_FALSE(QFileInfo::exists(other));
    // The old file is still the document's: no one else may open it.
    ui.boxes.clear();
    EXPECT_EQ(Open(path), nullptr);
    EXPECT_EQ(LastBox(), "I/O File error. [32]");

    doc->failAtStep = 0;
    ASSERT_TRUE(doc->OnSaveDocument(other));
    EXPECT_NE(doc->OpenFile(), held);
    // With the save complete the old path is free again and the new one is held in its place; the
    // open after this checks the second half.
    EXPECT_TRUE(Open(path));
    ui.boxes.clear();
    EXPECT_EQ(Open(other), nullptr);
    EXPECT_EQ(LastBox(), "I/O File error. [32]");
}

TEST_F(LabelFile, ALinkedDocumentStaysALink) {
    const QString real = MakeTempFolder() + "/real.lbl";
    ASSERT_TRUE(doc->OnSaveDocument(real));
    doc.reset();
    // The path becomes a link to a file in another folder. Replacing the name itself would turn
    // the link into an ordinary file and leave the real document out of date.
    ASSERT_TRUE(QFile::link(real, path));
    auto read = Open(path);
    ASSERT_TRUE(read);
    PlaceFrame(*read, kFrameRect, kOnPage);
    ASSERT_TRUE(read->OnSaveDocument(path));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    read.reset();
    // Opening the target directly shows that the new content went through the link and not beside
    // it.
    auto again = Open(real);
    ASSERT_TRUE(again);
    EXPECT_EQ(FramesOf(*again).size(), 1u);
}

// Side files left by saves that were killed midway go with the next save.
TEST_F(LabelFile, StaleSideFilesOfAnInterruptedSaveAreRemoved) {
    ASSERT_TRUE(doc->OnSaveDocument(path));
    // The leftovers are planted after the first save, which would otherwise be the one to remove
    // them. Strays counts both, as neither carries a name it leaves out.
    for (const char* stale : {"/doc.lbl.~save0", "/doc.lbl.~save1"})
        WriteFile(folder + stale, "half a document");
    PlaceFrame(*doc, kFrameRect, kOnPage);
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_TRUE(Strays().isEmpty()) << Strays().join(",").toStdString();
    auto saved = OpenCopy(path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(FramesOf(*saved).size(), 1u);
}

TEST_F(LabelFile, AFileAnotherDocumentHoldsIsNotSavedOver) {
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const std::string before = ReadFile(path);
    auto second = NewDocument(1);
    PlaceFrame(*second, kFrameRect, kOnPage);
    // The first document still holds the path after its save, so a second one may not replace the
    // file, though the permissions would allow it.
    EXPECT_FALSE(second->OnSaveDocument(path));
    EXPECT_EQ(LastBox(), "I/O File error. [32]");
    EXPECT_TRUE(ReadFile(path) == before);
}

// Takes away the right to write files one does not own the mode for, even
// from the superuser; given back at the end.
class WithoutFileOverride {
public:
    // For an ordinary user permissions apply already, so nothing is changed and nothing will be
    // restored. If reading or setting the capabilities fails, active_ stays false and the caller
    // is expected to skip its test.
    WithoutFileOverride() {
        if (::geteuid() != 0) {
            active_ = true;
            return;
        }
        // Version 3 of the interface describes capabilities in two 32-bit halves, which is why the
        // arrays have two elements. The zero pid of the header means the calling thread.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // Both capabilities have numbers below 32, so their bits are in the first element. Only
        // the effective set is reduced; the permitted set keeps them, and that is what allows the
        // destructor to raise them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_FOWNER));
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
        restore_ = active_;
    }
    ~WithoutFileOverride() {
        if (restore_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    // A copy would restore the capabilities at its own end, while the original still counts on
    // their absence.
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;
    bool active() const { return active_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
    // Set only when the capabilities were really reduced, so the destructor does nothing for an
    // ordinary user or after a failed call.
    bool restore_ = false;
};

TEST_F(LabelFile, AReadOnlyFileOpensForReadingAndIsSavedElsewhere) {
    PlaceFrame(*doc, kFrameRect, kOnPage);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc.reset();
    const std::string before = ReadFile(path);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // Declared before the documents opened below, so they are destroyed while the permissions
    // still apply.
    WithoutFileOverride noOverride;
    if (!noOverride.active())
        GTEST_SKIP() << "file permissions cannot be made to apply";

    auto read = Open(path);
    ASSERT_TRUE(read) << LastBox();
    read->SetPathName(path, false);
    EXPECT_TRUE(read->OpenedReadOnly());
    EXPECT_EQ(FramesOf(*read).size(), 1u);
    PlaceFrame(*read, kFrameEllipse, kOffPage);

    // Its own name is refused; Save asks for another one.
    ui.boxes.clear();
    EXPECT_FALSE(read->OnSaveDocument(path));
    EXPECT_EQ(LastBox(), "Access is denied. [5]");
    const QString elsewhere = folder + "/copy.lbl";
    // The answer is queued before the save, because DoFileSave asks for a name and takes it from
    // the sink within the call.
    ui.fileAnswers.push_back(elsewhere);
    EXPECT_TRUE(read->DoFileSave());
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_TRUE(ui.fileDialogs[0].save);
    EXPECT_EQ(read->GetPathName(), elsewhere);
    // Once saved under a writable name the document is no longer read-only, while the original
    // must be untouched.
    EXPECT_FALSE(read->OpenedReadOnly());
    EXPECT_TRUE(ReadFile(path) == before);
    read.reset();
    auto copy = Open(elsewhere);
    ASSERT_TRUE(copy);
    // The pasteboard frame shows with both pages.
    EXPECT_EQ(FramesOf(*copy).size(), 3u);
}

// WithoutFileOverride is left out on purpose of the check: the read-only mode must be respected
// even when the system would let the superuser write.
TEST_F(LabelFile, SavingOverAReadOnlyFileIsRefusedWhoeverSaves) {
    WriteFile(path, "older");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    ui.boxes.clear();
    EXPECT_FALSE(doc->OnSaveDocument(path));
    EXPECT_EQ(LastBox(), "Access is denied. [5]");
    EXPECT_EQ(ReadFile(path), "older");
}

TEST_F(LabelFile, ADocumentInAFolderThatTakesNoFileIsReadOnly) {
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc.reset();
    const std::string before = ReadFile(path);
    // Kept so that the folder can be made writable again on both ways out, the skip and the normal
    // end.
    const QFileDevice::Permissions open = QFileInfo(folder).permissions();
    // The folder can be listed and entered but takes no new file. The document's own mode is
    // unchanged, so the refusal comes from the folder alone.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        WithoutFileOverride noOverride;
        if (!noOverride.active()) {
            // GTEST_SKIP returns from the test at once and would pass over the restoring line at
            // the end.
            QFile::setPermissions(folder, open);
            GTEST_SKIP() << "file permissions cannot be made to apply";
        }
        auto read = Open(path);
        ASSERT_TRUE(read) << LastBox();
        // The open succeeds but gives its warning straight away, so the user hears of it before
        // editing and not first at the save.
        EXPECT_EQ(ui.boxes.front().request.text, "Drive is locked.");
        EXPECT_TRUE(read->OpenedReadOnly());
        ui.boxes.clear();
        read->SetModifiedFlag(true);
        EXPECT_FALSE(read->OnSaveDocument(path));
        EXPECT_EQ(LastBox(), "Drive is locked.");
        EXPECT_TRUE(read->IsModified());
    }
    // The inner scope has ended by now, so the document is closed and the capabilities are back
    // before the folder is opened up again.
    QFile::setPermissions(folder, open);
    EXPECT_TRUE(ReadFile(path) == before);
}

}  // namespace
