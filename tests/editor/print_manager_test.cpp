/*
 * Prints label documents onto recorded pages and checks what comes out: the number of sheets, the
 * record or cell each starts with, the message boxes, and where poster tiles and text land. A test
 * sets up records and a document as it needs them, prints through Print, or installs its own
 * printDialog when the device has to fail or to report its pages, and then reads the recording.
 * The noMerge switch is shared by the whole program, so a test that sets it puts it back.
 */
#include "editor/command_ids.h"
#include "print_fixture.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "editor/lbl_file.h"
#include "editor/print_progress_dlg.h"
#include "host/command_target.h"
#include "platform/file_functions.h"
#include "platform/little_endian.h"
#include "support/cost_meter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <cstring>
#include <limits>

using namespace zendrel::test;

namespace {

// ---- the print command ----

// Each cell drawn is clipped to its rectangle first.
int32_t CellsDrawn(const host::DrawRecording& page) {
    int32_t n = 0;
    // A call without a region takes the clipping away and starts no cell, so only calls with one
    // are counted.
    for (const host::DrawCall* call : page.named("SelectClipRegion"))
        n += call->region.has_value() ? 1 : 0;
    return n;
}

// answer lists from, to, copies, start column and start row: {0, 0, 2, 2, 1} prints all records
// twice, starting at column 2 of row 1, which leaves one cell blank.
struct PrintCase {
    const char* name;
    int32_t records;  // 0: no database, "Sheet of Active Labels..."
    DialogAnswer answer;
    int32_t pages;  // printer pages of the whole job
    int32_t firstRecordOnLastPage;
};

class PrintCommandTest : public PrintFixture {};

TEST_F(PrintCommandTest, RangeSkipAndCopiesMakeTheSheets) {
    // A sheet has 30 cells. With one skipped the first sheet takes records 1 to 29, so the second
    // starts with 30; two copies double the pages but end on the same sheet. A backwards range is
    // turned round, and one that runs past record 45 stops there, so 40 to 999 fits on one sheet.
    const PrintCase cases[] = {
        {"all of 45, skip 1", 45, {0, 0, 1, 2, 1}, 2, 30},
        {"all of 45, skip 1, two copies", 45, {0, 0, 2, 2, 1}, 4, 30},
        {"1-29, skip 1", 45, {1, 29, 1, 2, 1}, 1, 1},
        {"1-30, skip 0", 45, {1, 30, 1, 0, 0}, 1, 1},
        {"1-30, skip 1", 45, {1, 30, 1, 2, 1}, 2, 30},
        {"backwards 30-1, skip 1", 45, {30, 1, 1, 2, 1}, 2, 30},
        {"past the last record", 45, {40, 999, 1, 0, 0}, 1, 40},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        database = std::make_unique<NumberedDatabase>(c.records);
        MakeDocument();
        host::RecordingPrintDevice* device = Print(c.answer);
        ASSERT_EQ(int32_t(device->pages.size()), c.pages);
        const std::vector<int32_t> last = Records(device->pages.back());
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(last.front(), c.firstRecordOnLastPage);
        EXPECT_TRUE(ui.boxes.empty());
        doc.reset();
        // Must be gone before the next case. The assignment above builds the new database before
        // it destroys the old one, whose destructor would then clear the host the new one has just
        // set.
        database.reset();
    }
}

TEST_F(PrintCommandTest, WithoutADatabaseTheRangeCountsLabelsFromTheStartCell) {
    MakeDocument();
    auto* box = PlaceFrame(*doc, kFrameRect, Rect{5, 5, 50, 50});
    ASSERT_NE(box, nullptr);
    OpenDatabases().noMerge = 1;
    // Cells 5 to 7 inclusive, so three are drawn.
    host::RecordingPrintDevice* device = Print({5, 7, 1, 0, 0});
    ASSERT_EQ(device->pages.size(), 1u);
    EXPECT_EQ(CellsDrawn(device->pages[0]), 3);
    // All: the cells from the start cell to the end of the sheet.
    device = Print({0, 0, 1, 3, 2});
    ASSERT_EQ(device->pages.size(), 1u);
    // Column 3 of row 2 on a sheet three labels across has 3 + 2 = 5 cells before it.
    EXPECT_EQ(CellsDrawn(device->pages[0]), 30 - 5);
    OpenDatabases().noMerge = 0;
}

TEST_F(PrintCommandTest, ARangePastTheRecordsPrintsNothingAndSaysSo) {
    struct Case {
        int32_t records;
        int32_t from;
        int32_t to;
    };
    // Two ways to have nothing to print: a range wholly past the last record, and all the records
    // of an empty database.
    for (const Case c : {Case{45, 50, 60}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.records);
        ui.boxes.clear();
        database = std::make_unique<NumberedDatabase>(c.records);
        MakeDocument();
        host::RecordingPrintDevice* device = Print({c.from, c.to, 1, 0, 0});
        // Not even a StartDoc: the range is found empty before the printer is touched.
        EXPECT_TRUE(device->steps.empty());
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].request.text, "There are no records in this range to print.");
        doc.reset();
        database.reset();
    }
}

TEST_F(PrintCommandTest, TheDialogCancelledPrintsNothing) {
    database = std::make_unique<NumberedDatabase>(5);
    MakeDocument();
    host::RecordingPrintDevice* device = Print({0, 0, 1, 0, 0, false});
    EXPECT_TRUE(device->steps.empty());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(doc->GetCurrentPage(), 1);
}

TEST_F(PrintCommandTest, TheRecordShownBeforePrintingIsShownAfterIt) {
    database = std::make_unique<NumberedDatabase>(12);
    MakeDocument();
    // Row 4 is neither the first nor the last of the twelve, so a position left behind by the
    // merge would show.
    ASSERT_TRUE(GoToCurrentDatabaseRow(4));
    Print({0, 0, 1, 0, 0});
    EXPECT_EQ(database->engine.CommittedRow(), 4);
}

TEST_F(PrintCommandTest, LoopResultsAreReported) {
    database = std::make_unique<NumberedDatabase>(45);
    MakeDocument();
    struct Case {
        bool failStart;
        int32_t failPage;
        int32_t error;
        const char* text;
    };
    // A job that cannot start reports -1. When ending a page fails, the box shows the device's own
    // error number, here 112, or 1 if the device gives none.
    const Case cases[] = {
        {true, 0, 0, "Error while printing. [-1]"},
        {false, 1, 0, "Error while printing. [1]"},
        {false, 2, 112, "Error while printing. [112]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The document and the recorded boxes are shared by all the cases, so the count below has
        // to start from zero.
        ui.boxes.clear();
        auto device = std::make_unique<host::RecordingPrintDevice>(LetterCaps());
        device->failStartDoc = c.failStart;
        device->failEndPage = c.failPage;
        device->failError = c.error;
        host::RecordingPrintDevice* raw = device.get();
        // Holds the local device by reference, so it may run only during this pass; the next pass
        // replaces it before printing.
        doc->PrintManager()->printDialog = [&](PrintJobRecord& job) {
            job.from = job.to = 0;
            job.copies = 1;
            job.printerDC = std::make_unique<ForwardingDevice>(*device);
            return 1;
        };
        doc->PrintLabels();
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].request.text, c.text);
        EXPECT_EQ(ui.boxes[0].request.icon, host::BoxIcon::Error);
        (void)raw;
    }
}

TEST_F(PrintCommandTest, DatabaseCommandsWaitForADatabase) {
    MakeDocument();
    struct Case {
        int id;
        bool withoutDatabase;
    };
    // The two merging commands are disabled until a database is there, while active and return
    // address labels work without one. With a database all four are enabled.
    for (const Case c : {Case{cmd::LabelFromDatabase, false}, Case{cmd::BulkMailLabels, false},
                         Case{cmd::SheetOfActiveLabels, true}, Case{cmd::ReturnAddressLabels, true}}) {
        SCOPED_TRACE(c.id);
        host::CommandState state;
        ASSERT_TRUE(doc->OnUpdatePrintCommand(c.id, state));
        EXPECT_EQ(state.enabled, c.withoutDatabase);
        database = std::make_unique<NumberedDatabase>(1);
        // A fresh state, so that a flag left by the first query cannot satisfy this check.
        host::CommandState withDatabase;
        doc->OnUpdatePrintCommand(c.id, withDatabase);
        EXPECT_TRUE(withDatabase.enabled);
        database.reset();
    }
}

// ---- the loop ----

TEST_F(PrintCommandTest, CancelOnPageThreeAbortsTheJob) {
    // 200 records at 30 to a sheet need seven pages (6 * 30 = 180, then 20 more), so page 3 lies
    // well inside the job.
    database = std::make_unique<NumberedDatabase>(200);
    MakeDocument();
    auto device = std::make_unique<host::RecordingPrintDevice>(LetterCaps());
    host::RecordingPrintDevice* raw = device.get();
    QStringList pageTexts;
    // PrintLabels does not return until the job is over, so the progress window can be reached
    // only from inside it. The device's start of page hook looks for it among the visible
    // top-level windows.
    raw->onStartPage = [&](int32_t page) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = dynamic_cast<CPrintProgressDlg*>(w); progress && progress->isVisible()) {
                pageTexts << progress->PageLabel()->text();
                if (page == 3)
                    progress->CancelButton()->click();
            }
    };
    doc->PrintManager()->printDialog = [&](PrintJobRecord& job) {
        job.from = job.to = 0;
        job.copies = 1;
        job.printerDC = std::make_unique<ForwardingDevice>(*device);
        return 1;
    };
    doc->PrintLabels();
    // Page 3 had already started when the button was clicked, so it is recorded, but no page 4
    // follows and the job ends with AbortDoc in place of EndDoc.
    EXPECT_EQ(raw->pages.size(), 3u);
    EXPECT_EQ(raw->steps.back(), "AbortDoc");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Printing canceled by user.");
    EXPECT_EQ(ui.boxes[0].request.icon, host::BoxIcon::Information);
    ASSERT_EQ(pageTexts.size(), 3);
    EXPECT_EQ(pageTexts[2], QStringLiteral("Now printing page: 3 of 7"));
}

TEST_F(PrintCommandTest, TwoCopiesShowTheirPagesAndNumberCountersAlike) {
    database = std::make_unique<NumberedDatabase>(40);
    // Records 1 to 30 fill one sheet, and the document's two pages make that two sheets for each
    // copy, four in all.
    MakeDocument(2);
    QStringList pageTexts;
    auto device = std::make_unique<host::RecordingPrintDevice>(LetterCaps());
    host::RecordingPrintDevice* raw = device.get();
    raw->onStartPage = [&](int32_t) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = dynamic_cast<CPrintProgressDlg*>(w); progress && progress->isVisible())
                pageTexts << progress->PageLabel()->text();
    };
    doc->PrintManager()->printDialog = [&](PrintJobRecord& job) {
        job.from = 1;
        job.to = 30;
        job.copies = 2;
        job.printerDC = std::make_unique<ForwardingDevice>(*device);
        return 1;
    };
    doc->PrintLabels();
    // The page number starts again with the second copy, while the total counts the sheets of
    // both.
    EXPECT_EQ(pageTexts, (QStringList{"Now printing page: 1 of 4", "Now printing page: 2 of 4",
                                      "Now printing page: 1 of 4", "Now printing page: 2 of 4"}));
    ASSERT_EQ(raw->pages.size(), 4u);
    // Copies come out one whole set after the other, so sheet 0 of the first set matches sheet 2,
    // the first of the second set.
    EXPECT_EQ(Records(raw->pages[0]), Records(raw->pages[2]));
    // A search that may match only at position 0 is a prefix test, so whatever follows StartDoc in
    // the step is left open.
    EXPECT_EQ(raw->steps.front().rfind("StartDoc", 0), 0u);
    EXPECT_EQ(raw->steps.back(), "EndDoc");
}

// ---- tiles ----

TEST_F(PrintCommandTest, TilesCoverTheWholeLabel) {
    struct Case {
        double width;  // inches
        double height;
        int32_t offset;  // points on each side
        int16_t tileFlag;
        int32_t pages;
        Point lastOrigin;  // in points
    };
    // Tiles overlap by 25 points. A 16 x 12 inch label is 1152 x 864 points; on a full 612 x 792
    // page the step is 587 x 767, and 587 + 612 = 1199 covers the width with two tiles, so 2 x 2
    // pages. A label that fits on one page, or one printed with the flag off, is not tiled, and
    // its origin is simply the printer's offset.
    const Case cases[] = {
        {2, 3.5, 0, 1, 1, {0, 0}},
        {2, 3.5, 18, 1, 1, {18, 18}},
        {16, 12, 0, 1, 4, {587, 767}},
        // The right 62 points used to fall between the tiles.
        {16, 12, 18, 1, 6, {2 * 551, 731}},
        {16, 12, 18, 0, 1, {18, 18}},
        {8.5, 11, 0, 1, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " offset " << c.offset);
        doc = std::make_unique<CLabelsDoc>();
        // The test owns the document through the unique_ptr, so the document must not delete
        // itself.
        doc->autoDelete = false;
        CLabelType type = MakeLabelType(c.width, c.height);
        // One label to the sheet, so that each printed page is one tile.
        type.across = 1;
        type.down = 1;
        ASSERT_TRUE(doc->CreateNew(type));
        doc->GoToPage(1);
        PlaceFrame(*doc, kFrameRect, Rect{0, 0, 20, 20});
        doc->PrintManager()->settings.tileFlag = c.tileFlag;
        OpenDatabases().noMerge = 1;
        host::RecordingPrintDevice* device = Print({0, 0, 1, 0, 0}, LetterCaps(c.offset));
        OpenDatabases().noMerge = 0;
        ASSERT_EQ(int32_t(device->pages.size()), c.pages);
        const Point last = device->pageOrigins.back();
        // The same integer division as for the device's offsets: 587 points become 587 * 300 / 72
        // = 2445 dots.
        EXPECT_EQ(last.x, c.lastOrigin.x * 300 / 72);
        EXPECT_EQ(last.y, c.lastOrigin.y * 300 / 72);
        const int32_t across = doc->PrintManager()->TilesAcross();
        const int32_t printable = 612 - 2 * c.offset;
        if (doc->PrintManager()->TileMode()) {
            // Each tile but the last adds its size less the overlap, and the last adds its full
            // size: with an offset of 18, 2 * 551 + 576 = 1678 points cover the 1152.
            EXPECT_GE((across - 1) * (printable - 25) + printable, int32_t(c.width * 72));
        }
        doc.reset();
    }
}

// A document whose stored overlap is damaged prints its tiles as with a
// usable one: not a number gives the default, others are held to 0 - 720
// points, and no tile steps on by less than half the printable size.
TEST_F(PrintCommandTest, ADamagedStoredOverlapPrintsAFewTilesAtOnce) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double stored;
        double read;
        int32_t pages;  // the printable area is 576 x 756 points
    };
    // The label is 1152 x 864 points. An overlap of 575 would leave a step of 1 point, so half the
    // printable width, 288, is used: 576 + 2 * 288 = 1152 takes three tiles across, and two down
    // make six. The same limit applies to 720. With 0 two tiles of 576 fit exactly, which gives
    // four pages. With 100 the step is 476, and 576 + 476 = 1052 falls short, so a third column is
    // needed.
    const Case cases[] = {
        {"not a number", nan, 25, 6},
        {"infinite", inf, 25, 6},
        {"huge", 1e300, 720, 6},
        {"-2^31", -2147483648.0, 0, 4},
        {"just under the printable width", 575, 575, 6},
        {"usable", 100, 100, 6},
    };
    const QString file = zendrel::test::MakeTempFolder() + "/poster.lbl";
    {
        doc = std::make_unique<CLabelsDoc>();
        doc->autoDelete = false;
        CLabelType type = MakeLabelType(16, 12);
        type.across = 1;
        type.down = 1;
        ASSERT_TRUE(doc->CreateNew(type));
        doc->GoToPage(1);
        PlaceFrame(*doc, kFrameRect, Rect{0, 0, 20, 20});
        // Saved once with usable settings; each case then changes only the overlap in a copy of
        // these bytes.
        ASSERT_TRUE(doc->OnSaveDocument(file));
        doc.reset();
    }
    const std::string saved = zendrel::test::ReadFile(file);
    ASSERT_GE(saved.size(), size_t(kLblHeaderSize));
    // Where the file keeps the eight bytes of tileOverlap: the start of the print settings, taken
    // from the header, plus 16.
    const int32_t at =
        DecodeLblHeader(reinterpret_cast<const uint8_t*>(saved.data()))[kLblPrintSettings] + 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = saved;
        // Copied bit for bit and written low half first, so that infinity and not-a-number reach
        // the file as they are.
        const auto bits = std::bit_cast<uint64_t>(c.stored);
        PutLE32(reinterpret_cast<uint8_t*>(bytes.data() + at), uint32_t(bits));
        PutLE32(reinterpret_cast<uint8_t*>(bytes.data() + at + 4), uint32_t(bits >> 32));
        zendrel::test::WriteFile(file, bytes);
        doc = std::make_unique<CLabelsDoc>();
        doc->autoDelete = false;
        ASSERT_TRUE(doc->OnOpenDocument(file));
        EXPECT_EQ(doc->PrintManager()->settings.tileOverlap, c.read);
        OpenDatabases().noMerge = 1;
        host::RecordingPrintDevice* device = nullptr;
        // The time is checked as well as the pages: steps of 1 point would take 577 columns to
        // cross the label.
        const zendrel::test::Cost cost = zendrel::test::CostOf([&] {
            device = Print({0, 0, 1, 0, 0}, LetterCaps(18));
        });
        OpenDatabases().noMerge = 0;
        EXPECT_LT(cost.seconds, zendrel::test::SecondsAllowed(0.5));
        EXPECT_EQ(int32_t(device->pages.size()), c.pages);
        // The tiles still reach the label's far corner.
        const Point last = device->pageOrigins.back();
        // The last origin is turned from dots back into points, and one printable area from there
        // has to reach the full 1152 x 864.
        EXPECT_GE(last.x * 72 / 300 + 576, 1152);
        EXPECT_GE(last.y * 72 / 300 + 756, 864);
        doc.reset();
        // Frees the recordings of this case, and with them the device pointer, so it comes after
        // the last use.
        devices.clear();
    }
}

TEST_F(PrintCommandTest, PageRectsComeFromTheDeviceOrTheFixedPage) {
    MakeDocument();
    CPrintManager& pm = *doc->PrintManager();
    Rect page, printable;
    int32_t h = 0, v = 0;
    // The job has no printer yet, so the fixed page is given.
    pm.GetPageRects(&page, &printable, &h, &v);
    EXPECT_EQ(page, (Rect{-31, -30, 582, 761}));
    EXPECT_EQ(printable, (Rect{0, 0, 552, 730}));
    EXPECT_EQ(h, 300);
    // 600 dots per inch, a printable area 100 and 50 dots in from the corner.
    const host::DeviceCaps fine = host::PrinterCaps(600, 5100, 6600, 100, 50, 4900, 6500);
    pm.job.printerDC = std::make_unique<host::RecordingPrintDevice>(fine);
    pm.GetPageRects(&page, &printable, &h, &v);
    // Coordinates count from the printable corner, so the paper begins at minus the margins: 100 *
    // 72 / 600 = 12 points across and 50 * 72 / 600 = 6 down.
    EXPECT_EQ(page, (Rect{-12, -6, 612 - 12, 792 - 6}));
    EXPECT_EQ(printable, (Rect{0, 0, 588, 780}));
    // 600 x 300 dots per inch measure the same paper.
    host::DeviceCaps wide = host::PrinterCaps(600, 5100, 3300, 0, 0, 5100, 3300);
    // The two directions must be converted separately: 3300 dots at 300 to the inch are 11 inches,
    // but at 600 they would be only 5.5.
    wide.logPixelsY = 300;
    pm.job.printerDC = std::make_unique<host::RecordingPrintDevice>(wide);
    pm.GetPageRects(&page, &printable, &h, &v);
    EXPECT_EQ(page, (Rect{0, 0, 612, 792}));
    EXPECT_EQ(h, 600);
    EXPECT_EQ(v, 300);
    EXPECT_EQ(pm.QueryPostScriptMode(), kPrintModePlain);
    // The second argument makes a device that takes pass-through data, and the mode follows from
    // that alone.
    pm.job.printerDC = std::make_unique<host::RecordingPrintDevice>(LetterCaps(), true);
    EXPECT_EQ(pm.QueryPostScriptMode(), kPrintModePassThrough);
    pm.job.printerDC.reset();
}

// ---- settings ----

TEST(PrintSettingsTest, DefaultsAndEveryWordSurviveARoundTrip) {
    uint8_t bytes[kPrintSettingsBytes] = {};
    PrintSettings().Encode(bytes);
    // Label files store these bytes, so the layout itself is compared. A change made alike in
    // Encode and Decode would still pass the round trip below.
    const uint8_t expected[kPrintSettingsBytes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0, 2,
                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0x39, 0x40, 1, 0};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
    uint8_t stored[kPrintSettingsBytes];
    // The values 3, 10, 17 and so on differ from byte to byte, so a swapped or dropped byte shows.
    for (int32_t i = 0; i < kPrintSettingsBytes; ++i)
        stored[i] = uint8_t(i * 7 + 3);
    const PrintSettings read = PrintSettings::Decode(stored);
    uint8_t written[kPrintSettingsBytes] = {};
    read.Encode(written);
    EXPECT_EQ(0, std::memcmp(stored, written, sizeof stored));
}

// Merge printing a list where many records share a last name (the view's
// key) puts every record in its own cell, in the order of the view.
TEST_F(PrintCommandTest, SharedLastNamesPrintEveryRecordInItsCellInViewOrder) {
    constexpr int32_t kRecords = 3000;
    // Ten families keep the names to one digit, so their text order is their number order;
    // "Family10" would sort before "Family2".
    constexpr int32_t kFamilies = 10;
    database = std::make_unique<NumberedDatabase>(kRecords, kFamilies);
    // The frame shows the first name, because with families that is where the record number is.
    MakeDocument(1, FieldFirstName);
    host::RecordingPrintDevice* device = Print({0, 0, 1, 0, 0});
    ASSERT_EQ(device->pages.size(), size_t(kRecords / 30));
    std::vector<int32_t> printed;
    std::optional<Point> placeInCell;
    for (const host::DrawRecording& page : device->pages) {
        // Empty again on each page, so a text drawn before the page's first clip fails here and is
        // not measured against the last cell of the page before.
        std::optional<Rect> cell;
        int32_t cells = 0;
        for (const host::DrawCall& call : page.calls) {
            if (call.op == "SelectClipRegion" && call.region) {
                cell = call.region->bounds();
                ++cells;
            } else if (call.op == "TextOut" && RecordNumber(call.text) != 0) {
                ASSERT_TRUE(cell.has_value());
                printed.push_back(RecordNumber(call.text));
                // The same place in every cell: each record stands in the cell clipped for it.
                const Point place{call.points[0].x - cell->left, call.points[0].y - cell->top};
                if (!placeInCell)
                    placeInCell = place;
                EXPECT_EQ(place, *placeInCell) << "record " << printed.back();
            }
        }
        // 3000 records fill exactly 100 sheets, so the last one has no empty cells either.
        EXPECT_EQ(cells, 30);
    }
    // By family first and by number within it: 1, 11, 21 up to 2991, then 2, 12 and so on, since
    // record n is in family (n - 1) % 10.
    std::vector<int32_t> expected;
    for (int32_t family = 0; family < kFamilies; ++family)
        for (int32_t n = family + 1; n <= kRecords; n += kFamilies)
            expected.push_back(n);
    EXPECT_EQ(printed, expected);
    EXPECT_TRUE(ui.boxes.empty());
}

// Text of 10 points prints 10 points high whatever the printer's
// resolution: its height in dots is rounded, not truncated (41 dots at 300
// dots an inch were 2 % small).
TEST_F(PrintCommandTest, FontHeightsRoundToTheNearestDot) {
    for (const int16_t kind : {kFrameAddress, kFrameField}) {
        for (const int32_t dpi : {300, 600}) {
            SCOPED_TRACE(testing::Message() << "frame " << kind << " at " << dpi);
            database = std::make_unique<NumberedDatabase>(3);
            doc = MakeLabelDocument(1);
            doc->screenAids = 0;
            const int32_t x = doc->viewBlock.pageLeft;
            const int32_t y = doc->viewBlock.pageTop;
            CFrame* frame = PlaceFrame(*doc, kind, Rect{x + 10, y + 10, x + 180, y + 60});
            ASSERT_NE(frame, nullptr);
            if (auto* field = dynamic_cast<CDBFieldFrame*>(frame))
                field->SetFieldId(FieldLastName);
            frame->SetFontSize(10);
            // Letter paper at either resolution; dpi * 17 / 2 is 8.5 inches in whole numbers, 2550
            // dots at 300.
            const host::DeviceCaps caps =
                host::PrinterCaps(dpi, dpi * 17 / 2, dpi * 11, 0, 0, dpi * 17 / 2, dpi * 11);
            host::RecordingPrintDevice* device = Print({0, 0, 1, 0, 0}, caps);
            ASSERT_EQ(device->pages.size(), 1u);
            const auto texts = device->pages[0].named("TextOut");
            ASSERT_FALSE(texts.empty());
            // Heights are recorded as negative numbers, hence the minus sign. 10 * 300 / 72 =
            // 41.67 must give 42 and 10 * 600 / 72 = 83.33 must give 83, so the two resolutions
            // test rounding up and down.
            for (const host::DrawCall* call : texts)
                EXPECT_EQ(-call->font.height, std::lround(10.0 * dpi / 72)) << call->text;
            doc.reset();
            database.reset();
        }
    }
}

}  // namespace
