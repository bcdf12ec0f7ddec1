// The print preview against the printed sheets, its navigation and its
// closing; the First Label and Change Database dialogs of the print dialog.
#include "editor/command_ids.h"
#include "print_fixture.h"

#include "dialogs/modal_dialog.h"
#include "dialogs/print_job_dlgs.h"
#include "dialogs/print_preview_dlg.h"
#include "docmodel/counter_frame.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/app_extension_points.h"
#include "editor/labels_doc.h"
#include "editor/print_dialog.h"
#include "editor/sheet_preview.h"
#include "host/draw_context.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

using namespace zendrel::test;

namespace {

// One record drawn: its cell and where in the cell its text starts, in points.
struct DrawnCell {
    int32_t record;
    int32_t column;
    int32_t row;
    double x;
    double y;
};

// The test label is 288 x 108 points; drawn at `perPoint` units a point.
std::vector<DrawnCell> CellsOf(const host::DrawRecording& page, double perPoint) {
    // Each recorded text is taken back to points by dividing by `perPoint`, then split into a
    // zero-based cell and an offset inside it. Since printed sheets and the preview both end up in
    // points, their results can be compared directly.
    std::vector<DrawnCell> cells;
    for (const host::DrawCall* call : page.named("TextOut")) {
        // Texts that give no record number come back as 0 and are left out, so only merged records
        // count as cells. A call without points has no position to measure.
        const int32_t n = RecordNumber(call->text);
        if (!n || call->points.empty())
            continue;
        const double x = call->points[0].x / perPoint;
        const double y = call->points[0].y / perPoint;
        // The cast drops the fraction: a text at x = 300 points gives 300 / 288 = 1.04, so column
        // 1, and the offset stored below is 300 - 288 = 12.
        const auto column = int32_t(x / 288);
        const auto row = int32_t(y / 108);
        cells.push_back(DrawnCell{n, column, row, x - column * 288, y - row * 108});
    }
    return cells;
}

class PrintPreviewTest : public PrintFixture {
protected:
    void TearDown() override {
        // The installed script holds `this` and, through the test's lambda, references to test
        // locals, so it is removed before the base class tears down.
        SetModalScript(nullptr);
        PrintFixture::TearDown();
    }

    // Runs "Print Preview" from the document's menu with the script.
    void Preview(const std::function<void(CDlgPrintPreview&)>& script) {
        // The script runs when the command opens its dialog and has to end it by clicking a
        // button. Casting to a reference means that any dialog other than the preview throws
        // instead of being scripted by mistake.
        SetModalScript([script, this](QDialog& shown) {
            ++previews;
            script(dynamic_cast<CDlgPrintPreview&>(shown));
        });
        EXPECT_TRUE(doc->OnCommand(cmd::PrintPreview));
    }

    // What the pane shows now, record by record.
    static std::vector<DrawnCell> Shown(CDlgPrintPreview& d) {
        // Renders into a recording at the pane's own size, so the result follows whatever sheet,
        // page or label the dialog is on at that moment.
        host::DrawRecording recording;
        host::DrawContext dc(recording);
        d.Pane()->Render(dc, d.Pane()->width(), d.Pane()->height());
        // The cast to double comes before the division; with integers, a zoom below life size
        // would become 0 and CellsOf would divide by it.
        return CellsOf(recording, double(d.ZoomNumerator()) / d.ZoomDenominator());
    }

    static QString Text(QLabel* label) { return label->text(); }

    int previews = 0;
};

TEST_F(PrintPreviewTest, EverySheetShowsWhatPrintsOnItsPage) {
    // 45 records at 30 a sheet fill one sheet and half of another. With two document pages each,
    // that makes the four printed pages expected below.
    database = std::make_unique<NumberedDatabase>(45);
    MakeDocument(2);
    host::RecordingPrintDevice* device = Print(DialogAnswer{});
    ASSERT_EQ(device->pages.size(), 4u);

    std::vector<std::vector<DrawnCell>> shown;
    Preview([&](CDlgPrintPreview& d) {
        for (int i = 0; i < 4; ++i) {
            shown.push_back(Shown(d));
            // The click after the fourth sheet has nowhere to go: a disabled Qt button ignores
            // click(), so the loop needs no special case for its last turn.
            d.NextButton()->click();
        }
        d.CloseButton()->click();
    });
    ASSERT_EQ(shown.size(), 4u);
    // Texts start within two pane pixels of where they print.
    const double near = 2.0 * 792 / (476 - 30);
    for (size_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(p + 1);
        // The printed page was recorded at 300 units an inch, which is 300 / 72 = 4.17 units a
        // point; a text at 1250 units therefore lies at 300 points.
        const std::vector<DrawnCell> printed = CellsOf(device->pages[p], 300.0 / 72);
        // Both document pages are printed for the first 30 records before the remaining 15 begin,
        // so pages 1 and 2 hold 30 cells and pages 3 and 4 hold 15.
        ASSERT_EQ(printed.size(), p < 2 ? 30u : 15u);
        ASSERT_EQ(shown[p].size(), printed.size());
        // Cells are paired by index, so the preview must also draw the records in the same order
        // as the printer does.
        for (size_t i = 0; i < printed.size(); ++i) {
            EXPECT_EQ(shown[p][i].record, printed[i].record);
            EXPECT_EQ(shown[p][i].column, printed[i].column);
            EXPECT_EQ(shown[p][i].row, printed[i].row);
            // The tolerance works out at 2 * 792 / 446, about 3.55 points, which allows for
            // rounding to whole pixels in the reduced preview.
            EXPECT_NEAR(shown[p][i].x, printed[i].x, near);
            EXPECT_NEAR(shown[p][i].y, printed[i].y, near);
        }
    }
}

TEST_F(PrintPreviewTest, SheetsAndLabelsStepThroughTheRecords) {
    database = std::make_unique<NumberedDatabase>(45);
    MakeDocument();
    Preview([&](CDlgPrintPreview& d) {
        // isVisibleTo asks whether the group would show if the dialog did, so the answer does not
        // depend on the dialog being on screen.
        EXPECT_FALSE(d.PagesGroup()->isVisibleTo(&d));
        EXPECT_TRUE(d.RangeGroup()->isVisibleTo(&d));
        const struct {
            const char* from;
            const char* to;
            bool next;
            bool previous;
        } sheets[] = {{"1", "30", true, false}, {"31", "45", false, true}};
        for (const auto& s : sheets) {
            EXPECT_EQ(Text(d.FromValue()), s.from);
            EXPECT_EQ(Text(d.ToValue()), s.to);
            EXPECT_EQ(d.NextButton()->isEnabled(), s.next);
            EXPECT_EQ(d.PreviousButton()->isEnabled(), s.previous);
            const std::vector<DrawnCell> cells = Shown(d);
            // An ASSERT leaves only this lambda, not the whole test, and it needs the lambda to
            // return void. It stands here because front() and back() must not be called on an
            // empty vector.
            ASSERT_FALSE(cells.empty());
            EXPECT_EQ(QString::number(cells.front().record), s.from);
            EXPECT_EQ(QString::number(cells.back().record), s.to);
            d.NextButton()->click();
        }
        // The loop also clicked Next on the last sheet, where the button is disabled, so the range
        // still starts at 31.
        EXPECT_EQ(Text(d.FromValue()), "31");

        // One label at a time on the second sheet: 15 of them.
        d.ViewButton()->click();
        // The caption names the view that the button leads to, not the one being shown, so it
        // reads "All" while a single label is displayed.
        EXPECT_EQ(Text(d.ViewCaption()), "View All Labels");
        EXPECT_EQ(d.RangeGroup()->title(), "Labels");
        EXPECT_EQ(Text(d.FromLabel()), "N#:");
        EXPECT_EQ(Text(d.ToLabel()), "Of:");
        // In this view the second value is the number of labels on the current sheet, 45 - 30 =
        // 15, and no longer the last record's number.
        EXPECT_EQ(Text(d.ToValue()), "15");
        EXPECT_FALSE(d.PreviousButton()->isEnabled());
        for (int label = 1; label <= 15; ++label) {
            EXPECT_EQ(Text(d.FromValue()), QString::number(label));
            const std::vector<DrawnCell> cells = Shown(d);
            ASSERT_EQ(cells.size(), 1u);
            // Labels are counted from 1 within the sheet: label 1 here is record 31 and label 15
            // is record 45.
            EXPECT_EQ(cells[0].record, 30 + label);
            EXPECT_EQ(d.NextButton()->isEnabled(), label < 15);
            d.NextButton()->click();
        }
        d.ViewButton()->click();
        EXPECT_EQ(Text(d.ViewCaption()), "View One Label");
        EXPECT_EQ(Text(d.FromLabel()), "From:");
        // Back in the view of all labels, Previous moves by a whole sheet again, from 31-45 to
        // 1-30.
        d.PreviousButton()->click();
        EXPECT_EQ(Text(d.FromValue()), "1");
        EXPECT_EQ(Text(d.ToValue()), "30");
        d.CloseButton()->click();
    });
    // The expectations above live in the script, so without this count the test could pass even if
    // no preview had opened.
    EXPECT_EQ(previews, 1);
}

TEST_F(PrintPreviewTest, WithoutADatabaseOnePageHasNowhereToGo) {
    MakeDocument();
    Preview([&](CDlgPrintPreview& d) {
        EXPECT_FALSE(d.Merge());
        EXPECT_FALSE(d.RangeGroup()->isVisibleTo(&d));
        EXPECT_FALSE(d.NextButton()->isEnabled());
        EXPECT_FALSE(d.PreviousButton()->isEnabled());
        // The design in every cell.
        int32_t outlines = 0;
        // Shown() keeps only texts with a record number, so this test records the drawing itself
        // and counts green-penned rectangles, one for each of the 30 cells.
        host::DrawRecording recording;
        host::DrawContext dc(recording);
        d.Pane()->Render(dc, d.Pane()->width(), d.Pane()->height());
        for (const host::DrawCall* call : recording.named("Rectangle"))
            if (call->pen.color == MakeColorRef(0, 255, 0))
                ++outlines;
        EXPECT_EQ(outlines, 30);
        d.CloseButton()->click();
    });
}

TEST_F(PrintPreviewTest, TwoPagesShowTheirNumberAndNextTurnsThePage) {
    MakeDocument(2);
    Preview([&](CDlgPrintPreview& d) {
        EXPECT_TRUE(d.PagesGroup()->isVisibleTo(&d));
        EXPECT_EQ(Text(d.PageValue()), "1");
        EXPECT_EQ(Text(d.PageCountValue()), "2");
        // With no database there is only one sheet, so Next can move only to the second document
        // page, and it is disabled once there.
        d.NextButton()->click();
        EXPECT_EQ(Text(d.PageValue()), "2");
        EXPECT_FALSE(d.NextButton()->isEnabled());
        d.CloseButton()->click();
    });
}

TEST_F(PrintPreviewTest, OneLabelIsShownLifeSizeWhenItFitsElseWithABorder) {
    MakeDocument();
    const struct {
        double width, height;  // inches
        bool lifeSize;
    } cases[] = {{4.0, 1.5, true}, {8.0, 10.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Both cases use the same document, so the second one replaces the first label type.
        doc->ApplyLabelType(MakeLabelType(c.width, c.height));
        Preview([&](CDlgPrintPreview& d) {
            d.ViewButton()->click();
            const Rect label = d.LabelRect();
            if (c.lifeSize) {
                // Equal numerator and denominator mean one pixel a point, so the 4 inch label must
                // be 4 * 72 = 288 pixels wide.
                EXPECT_EQ(d.ZoomNumerator(), d.ZoomDenominator());
                EXPECT_EQ(label.width(), int32_t(c.width * 72));
            } else {
                // A reduced label keeps its proportions, so only the tighter direction touches the
                // 15 pixel border; the other may have more room. The smaller of the two margins is
                // therefore the one compared exactly.
                EXPECT_EQ(std::min(label.left, label.top), 15);
                EXPECT_LE(label.right, d.Pane()->width() - 15);
                EXPECT_LE(label.bottom, d.Pane()->height() - 15);
            }
            d.CloseButton()->click();
        });
    }
}

TEST_F(PrintPreviewTest, CloseLeavesTheDocumentAndRecordAsTheyWereAndPrintPrints) {
    database = std::make_unique<NumberedDatabase>(45);
    MakeDocument();
    auto* counter = dynamic_cast<CCounterFrame*>(PlaceFrame(*doc, kFrameCounter, Rect{0, 0, 0, 0}));
    ASSERT_NE(counter, nullptr);
    counter->SetBounds(Rect{doc->viewBlock.pageLeft + 10, doc->viewBlock.pageTop + 50,
                            doc->viewBlock.pageLeft + 100, doc->viewBlock.pageTop + 80});
    // Bounds are copied by value because the frames themselves are replaced while the preview
    // runs; pointers kept from here could not be used afterwards.
    std::vector<Rect> before;
    for (int16_t i = 0; i < doc->CurrPage()->FrameCount(); ++i)
        before.push_back(doc->CurrPage()->FrameAt(i)->Bounds());
    // Row 4 lies outside the sheet the preview moves to, so finding it again later shows that the
    // position was restored and not merely left untouched.
    ASSERT_TRUE(GoToCurrentDatabaseRow(4));
    int dialogs = 0;
    doc->PrintManager()->printDialog = [&](PrintJobRecord&) {
        ++dialogs;
        return 2;
    };

    Preview([&](CDlgPrintPreview& d) {
        d.NextButton()->click();
        d.ViewButton()->click();
        d.NextButton()->click();
        // The base is the first record of the sheet, 31, and stays there although the last click
        // moved on to the sheet's second label, record 32.
        EXPECT_EQ(d.CounterBase(), 31);
        // The cells are not needed; the call makes the pane draw, so that the checks below cover
        // the state after a real rendering.
        Shown(d);
        d.CloseButton()->click();
    });
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(database->engine.CommittedRow(), 4);
    // The preview leaves and re-enters the spread: the frames are loaded
    // anew, so the counter is looked up again.
    CCounterFrame* reloaded = nullptr;
    for (int16_t i = 0; i < doc->CurrPage()->FrameCount() && !reloaded; ++i)
        reloaded = dynamic_cast<CCounterFrame*>(doc->CurrPage()->FrameAt(i));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->Counter().printIndex, 0);
    EXPECT_EQ(doc->printing, 0);
    EXPECT_EQ(doc->previewing, 0);
    EXPECT_NE(doc->viewDrawing, 0);
    ASSERT_EQ(size_t(doc->CurrPage()->FrameCount()), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(doc->CurrPage()->FrameAt(int32_t(i))->Bounds(), before[i]);

    Preview([&](CDlgPrintPreview& d) {
        // View drawing is off while the preview is open, the counterpart of the check after
        // closing that it is on again.
        EXPECT_EQ(doc->viewDrawing, 0);
        // Print ends the preview by itself, so this script never clicks Close; the stub print
        // dialog must then have been reached exactly once.
        d.PrintButton()->click();
    });
    EXPECT_EQ(dialogs, 1);
}

// ---- the print dialog's cards options ----

class CardsOptionsTest : public PrintFixture {
protected:
    void TearDown() override {
        SetModalScript(nullptr);
        ResetExtensionPoints();
        PrintFixture::TearDown();
    }
};

TEST_F(CardsOptionsTest, SkipCardsTakesTheClickedCellOnlyOnOk) {
    PrintJobRecord job;
    job.noMerge = 1;
    job.labelType = MakeLabelType(2.0, 1.0);  // 144 x 72 points, 3 x 10
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The dialog gets a pointer to the job and writes its results there, so the job is declared
    // first and outlives it.
    CPrintDialog dialog(&job, printer);
    const auto clickCell = [](CDlgFirstLabel& d, int column, int row) {
        CSheetPreview* preview = d.Preview();
        // Laid out for its size as it draws.
        host::DrawRecording recording;
        host::DrawContext dc(recording);
        preview->Render(dc, preview->width(), preview->height());
        // The sheet's rectangle is read only after Render, which lays the sheet out.
        const Rect sheet = preview->SheetPixels();
        // Points for each pixel. For column 2, row 3 the cell's centre is at 144 + 72 = 216 and 2
        // * 72 + 36 = 180 points; on a sheet 306 pixels wide the scale is 2, so the click lands
        // 108 and 90 pixels from the corner.
        const double scale = 612.0 / sheet.width();
        const QPoint at(sheet.left + int((144 * (column - 1) + 72) / scale),
                        sheet.top + int((72 * (row - 1) + 36) / scale));
        QTest::mouseClick(preview, Qt::LeftButton, {}, at);
    };
    // Cancel is tried first, while the job still holds 0 and 0. After OK it would hold 2 and 3,
    // and an unchanged job could not be told from an accepted one.
    for (const bool ok : {false, true}) {
        SetModalScript([&](QDialog& shown) {
            auto& d = dynamic_cast<CDlgFirstLabel&>(shown);
            clickCell(d, 2, 3);
            int32_t column = 0;
            int32_t row = 0;
            // The preview takes the clicked cell at once, whichever button follows; only the job
            // waits for OK.
            d.Preview()->GetStartCell(&column, &row);
            EXPECT_EQ(column, 2);
            EXPECT_EQ(row, 3);
            (ok ? d.OkButton() : d.CancelButton())->click();
        });
        // Controls are found by their number as object name. The script is installed beforehand
        // because this click opens the dialog.
        dialog.findChild<QPushButton*>("1433")->click();
        EXPECT_EQ(job.startColumn, ok ? 2 : 0);
        EXPECT_EQ(job.startRow, ok ? 3 : 0);
    }
}

// Three open databases, each of a few records.
class ThreeDatabases : public DBHost {
public:
    ThreeDatabases() {
        // The host is set before the first engine is created and cleared after the last is closed,
        // so it is in place for all their work.
        SetDatabaseHost(this);
        const QString folder = MakeTempFolder();
        for (int i = 0; i < 3; ++i) {
            PathRecord path;
            const QString file = folder + QStringLiteral("/base%1.dbl").arg(i + 1);
            path = PathOfText(file);
            EXPECT_EQ(engines[i].Create(path), 0);
            // The order of registration gives the ordinals the test relies on: base1 is 1, base2
            // is 2 and base3 is 3.
            EXPECT_GE(RegisterDatabase(Document(i)), 0);
        }
    }
    ~ThreeDatabases() override {
        for (int i = 0; i < 3; ++i) {
            UnregisterDatabase(Document(i));
            engines[i].Close(DiscardIndex::kYes, ShowProgress::kNo);
        }
        SetDatabaseHost(nullptr);
    }
    std::unique_ptr<DBProgress> OpenRecordProgress(const char*, const char*, int32_t, int32_t,
                                                   int32_t) override {
        return nullptr;
    }
    std::unique_ptr<DBProgress> OpenWorking(const char*, int32_t) override { return nullptr; }
    void ShowEngineErrorBox(const char*) override {}
    void ShowIndexErrorBox(const char*) override {}
    CDBEngine* DocumentEngine(CDBDocument* document) override {
        // A document is recognised by its address alone; one that is not among the three gives
        // null.
        for (int i = 0; i < 3; ++i)
            if (document == Document(i))
                return &engines[i];
        return nullptr;
    }
    int32_t DocumentRowCount(CDBDocument*) override { return 0; }
    int32_t DocumentSetSortOrder(CDBDocument*, int32_t, int32_t) override { return 0; }
    int32_t FastFillFieldPos(CDBDocument*, int32_t rank) override { return DefaultFastFillFieldPos(rank); }
    // No real document exists: the address of a token serves as a unique handle and must never be
    // dereferenced as a CDBDocument.
    CDBDocument* Document(int i) { return reinterpret_cast<CDBDocument*>(&tokens_[i]); }

    CDBEngine engines[3];

private:
    int tokens_[3] = {};
};

TEST_F(CardsOptionsTest, ChangeDatabaseListsTheOpenDatabasesAndKeepsTheOrdinal) {
    // Declared before the dialogs so that the databases are registered when a dialog lists them
    // and stay so until the last one is gone.
    ThreeDatabases databases;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const struct {
        // The pick is a combo index from 0 while the ordinal counts from 1, so pick 2 with OK
        // gives ordinal 3. Pick 0 with Cancel must leave ordinal 2.
        int pick;  // -1 leaves the combo alone
        bool ok;
        int16_t ordinal;
        const char* shown;
    } cases[] = {{-1, true, 2, "base2.dbl"}, {2, true, 3, "base3.dbl"}, {0, false, 2, "base2.dbl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pick);
        // Every case starts with a new job and dialog, so an ordinal accepted in one case cannot
        // carry over into the next.
        PrintJobRecord job;
        job.databaseOrdinal = 2;
        CPrintDialog dialog(&job, printer);
        SetModalScript([&](QDialog& shown) {
            auto& d = dynamic_cast<CDlgChangeDatabase&>(shown);
            ASSERT_EQ(d.Combo()->count(), 3);
            EXPECT_EQ(d.Combo()->itemText(0), "base1.dbl");
            EXPECT_EQ(d.Combo()->itemText(2), "base3.dbl");
            EXPECT_EQ(d.Combo()->currentIndex(), 1);
            if (c.pick >= 0)
                d.Combo()->setCurrentIndex(c.pick);
            (c.ok ? d.OkButton() : d.CancelButton())->click();
        });
        dialog.findChild<QPushButton*>("1434")->click();
        EXPECT_EQ(job.databaseOrdinal, c.ordinal);
        // The print dialog's own label must follow the job, showing the new file name after OK and
        // the old one after Cancel.
        EXPECT_EQ(dialog.findChild<QLabel*>("1432")->text(), c.shown);
    }
}

}  // namespace
