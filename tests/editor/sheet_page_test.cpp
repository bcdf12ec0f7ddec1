/*
 * Draws printer pages of a label sheet into a recording and reads back which record landed in
 * which cell. Draw hands a page number, a count of skipped cells, a start cell and a record range
 * to DrawSheetPage, then turns the recorded text calls into Cell values for the tests to compare.
 * The start cell is counted from 1, while a Cell counts its column and row from 0. The last test
 * leaves drawing aside and checks cell rectangles.
 */
#include "print_fixture.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "host/draw_context.h"

using namespace zendrel::test;

namespace {

class SheetPageTest : public PrintFixture {
protected:
    struct Cell {
        int32_t record;
        int32_t column;
        int32_t row;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    // Draws one printer page at 300 dots per inch; each record drawn with
    // the cell it landed in (the test label is 288 x 108 points, no gaps).
    std::vector<Cell> Draw(int16_t page, int32_t skip, int32_t column, int32_t row, int32_t from,
                           int32_t to) {
        host::DrawRecording recording;
        host::DrawContext dc(recording, LetterCaps());
        doc->DrawSheetPage(dc, 300, 300, page, kPrintModePlain, skip, column, row, from, to);
        std::vector<Cell> cells;
        // At 300 dots per inch a label is 288 * 300 / 72 = 1200 dots wide and 450 high, so integer
        // division of the text position gives the cell: x = 1300 is column 1. Text without a
        // record number is dropped.
        for (const host::DrawCall* call : recording.named("TextOut"))
            if (const int32_t n = RecordNumber(call->text); n && !call->points.empty())
                cells.push_back(
                    Cell{n, call->points[0].x / (288 * 300 / 72), call->points[0].y / (108 * 300 / 72)});
        return cells;
    }

    static std::vector<int32_t> Numbers(const std::vector<Cell>& cells) {
        std::vector<int32_t> out;
        for (const Cell& c : cells)
            out.push_back(c.record);
        return out;
    }

    static std::vector<int32_t> Run(int32_t first, int32_t last) {
        std::vector<int32_t> out;
        for (int32_t i = first; i <= last; ++i)
            out.push_back(i);
        return out;
    }
};

// A sheet holds 30 cells in 3 columns. Starting at (2, 2) passes over 3 + 1 = 4 of them and leaves
// 26 for page 1. Page p then begins at record (p - 1) * 30 - 4 + 1, which is 27 on page 2 and 57
// on page 3.
TEST_F(SheetPageTest, LaterSheetsStartAfterTheCellsTheFirstLeftEmpty) {
    database = std::make_unique<NumberedDatabase>(60);
    MakeDocument();
    // Start cell (2, 2): four cells skipped on the first sheet.
    const std::vector<Cell> first = Draw(1, 0, 2, 2, 1, 60);
    EXPECT_EQ(Numbers(first), Run(1, 26));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], (Cell{1, 1, 1}));
    const std::vector<Cell> second = Draw(2, 4, 1, 1, 1, 60);
    EXPECT_EQ(Numbers(second), Run(27, 56));
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[0], (Cell{27, 0, 0}));
    EXPECT_EQ(Numbers(Draw(3, 4, 1, 1, 1, 60)), Run(57, 60));
    EXPECT_TRUE(Draw(4, 4, 1, 1, 1, 60).empty());
}

// With two document pages the printer pages run in pairs: 1 and 2 both carry records 1 to 30, 3
// and 4 both carry 31 to 40.
TEST_F(SheetPageTest, EachDocumentPageTakesItsSheetOfRecords) {
    database = std::make_unique<NumberedDatabase>(40);
    MakeDocument(2);
    EXPECT_EQ(Numbers(Draw(1, 0, 0, 0, 1, 40)), Run(1, 30));
    EXPECT_EQ(Numbers(Draw(2, 0, 0, 0, 1, 40)), Run(1, 30));
    EXPECT_EQ(Numbers(Draw(3, 0, 1, 1, 1, 40)), Run(31, 40));
    EXPECT_EQ(Numbers(Draw(4, 0, 1, 1, 1, 40)), Run(31, 40));
}

// Start cell (3, 2) is column 2, row 1 counted from 0. It ends its row, so record 2 wraps to
// column 0 of row 2.
TEST_F(SheetPageTest, RecordsFillTheCellsFromTheStartCell) {
    database = std::make_unique<NumberedDatabase>(5);
    MakeDocument();
    const std::vector<Cell> cells = Draw(1, 0, 3, 2, 1, 5);
    EXPECT_EQ(cells, (std::vector<Cell>{{1, 2, 1}, {2, 0, 2}, {3, 1, 2}, {4, 2, 2}, {5, 0, 3}}));
}

TEST_F(SheetPageTest, FramesAndPageAreBackInPlaceAfterDrawing) {
    database = std::make_unique<NumberedDatabase>(8);
    MakeDocument(2);
    doc->GoToPage(2);
    CFrame* frame = doc->CurrPage()->FrameAt(0);
    ASSERT_NE(frame, nullptr);
    const Rect before = frame->Bounds();
    Draw(1, 0, 0, 0, 1, 8);
    EXPECT_EQ(doc->GetCurrentPage(), 1);
    EXPECT_EQ(doc->printing, 0);
    doc->GoToPage(2);
    EXPECT_EQ(doc->CurrPage()->FrameAt(0)->Bounds(), before);
}

// The step is label plus gap: 72 + 9 = 81 points across and 36 + 7.2 = 43.2 down.
TEST_F(SheetPageTest, CellRectsStepByLabelAndGap) {
    MakeDocument();
    CLabelType type = MakeLabelType(1.0, 0.5);
    type.leftMargin = 0.25;
    type.topMargin = 0.5;
    type.horizontalGap = 0.125;
    type.verticalGap = 0.1;
    type.horizontalPitch = 9;  // not what the cells use
    doc->ApplyLabelType(type);
    Rect cell;
    doc->GetCellRect(&cell, 2, 3);
    // 2 x 81 + 18 = 180; 3 x 43.2 + 36 = 165.6, cut to 165.
    EXPECT_EQ(cell.left, 180);
    EXPECT_EQ(cell.top, 165);
    EXPECT_EQ(cell.width(), doc->viewBlock.labelWidth);
    EXPECT_EQ(cell.height(), doc->viewBlock.labelHeight);
}

}  // namespace
