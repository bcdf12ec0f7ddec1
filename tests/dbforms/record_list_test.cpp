// The record list: scroll arithmetic, selection, prefetching around the
// visible rows, painting that leaves the engine where it was, drag
// auto-scroll and the browse field.
#include "db_window_fixture.h"

#include "dbengine/db_engine.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_document.h"
#include "dbforms/db_progress_dlg.h"
#include "dbforms/view_browser.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "host/command_target.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using dbformstest::DBWindowTest;
using dbformstest::MakeDatabase;

// Each row of the table is one call with the top row it should give. A page is one row less than
// the visible rows, so paging down from 30 with 10 visible gives 39. The highest top is count -
// visible + partial, never below 0: paging down from 85 of 100 would give 94 and stops at 90,
// while 8 rows in a list of 10 stay at 0.
TEST(RecordListScroll, TopRowOfEachScroll) {
    const struct {
        int32_t code, top, visible, count, partial, thumb, expected;
    } cases[] = {
        {ListLineUp, 5, 10, 100, 0, 0, 4},       {ListLineUp, 0, 10, 100, 0, 0, 0},
        {ListLineDown, 5, 10, 100, 0, 0, 6},     {ListLineDown, 90, 10, 100, 0, 0, 90},
        {ListLineDown, 90, 10, 100, 1, 0, 91},   {ListLineDown, 0, 10, 5, 0, 0, 0},
        {ListPageUp, 30, 10, 100, 0, 0, 21},     {ListPageUp, 5, 10, 100, 0, 0, 0},
        {ListPageDown, 30, 10, 100, 0, 0, 39},   {ListPageDown, 85, 10, 100, 0, 0, 90},
        {ListPageDown, 0, 10, 8, 0, 0, 0},       {ListTop, 50, 10, 100, 0, 0, 0},
        {ListBottom, 0, 10, 100, 0, 0, 90},      {ListBottom, 0, 10, 4, 0, 0, 0},
        {ListThumbTrack, 3, 10, 100, 0, 42, 42}, {ListThumbPosition, 3, 10, 100, 0, 7, 7},
        {ListEndScroll, 3, 10, 100, 0, 7, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrolledTopRow(c.code, c.top, c.visible, c.count, c.partial, c.thumb), c.expected)
            << c.code << " top " << c.top << " count " << c.count;
}

class RecordListTest : public DBWindowTest {
protected:
    // The row count is part of the file name, so a test that opens two sizes gets two separate
    // databases. A null frame is only reported here, because a fatal gtest assertion cannot be
    // used in a function that returns a value.
    CChFrameDB* Open(int32_t count, const dbformstest::RecordFiller& fill = {}) {
        const QString file = data + QString("/list%1.dbl").arg(count);
        MakeDatabase(file, count, fill);
        CChFrameDB* frame = OpenDatabase(file);
        EXPECT_NE(frame, nullptr);
        return frame;
    }
    // Delivers the event before it returns, so the expectations can follow at once. The buttons
    // argument is the state after the event: the left button while pressing and dragging, none on
    // release.
    static void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(RecordListTest, SelectionIsClampedAndForgottenBeyondTheEnd) {
    CBrsListBox* list = List(Open(20));
    // A row outside the list selects the nearest end but returns -2. A row inside it returns the
    // row selected before, which is why the later SelectRow(3) gives 19.
    EXPECT_EQ(list->SelectRow(-5), -2);
    EXPECT_EQ(list->SelectedRow(), 0);
    EXPECT_EQ(list->SelectRow(99), -2);
    EXPECT_EQ(list->SelectedRow(), 19);
    EXPECT_EQ(list->SelectRow(3), 19);
    // Row 3 no longer exists among two rows. The selection is dropped to -1, not moved to the new
    // last row.
    list->SetRowCount(2, true);
    EXPECT_EQ(list->SelectedRow(), -1);
    // The list shows whole rows only.
    EXPECT_EQ(list->viewport()->height() % list->RowHeight(), 0);
}

TEST_F(RecordListTest, PrefetchStartsAboveFortySixRows) {
    // These two counts lie on either side of the threshold: with 46 rows the cache stays empty
    // after a full redraw, with 47 it reaches 43.
    for (int32_t count : {46, 47}) {
        CBrsListBox* list = List(Open(count));
        list->RedrawAll();
        EXPECT_EQ(list->CacheLastRow(), count == 46 ? 0 : 43) << count;
        list->Scroll(ListBottom);
        if (count == 47) {
            // Leaving past the window's end re-centres it on the bottom rows,
            // whatever the window's height.
            const int32_t first = std::max(0, list->TopRow() + list->VisibleRows() - 23);
            // With whole rows only, the bottom rows of 47 end at 47, so the window starts at 47 -
            // 23 = 24. Its end would be 24 + 43 = 67 and is cut to the row count, 47.
            EXPECT_EQ(list->CacheFirstRow(), first);
            EXPECT_EQ(list->CacheLastRow(), std::min(47, first + 43));
        }
    }
}

TEST_F(RecordListTest, PaintingLeavesTheEnginesRecordAsItWas) {
    CChFrameDB* frame = Open(300);
    CDBDocument* doc = Document(frame);
    doc->GoToRow(120, CommitEdits::kNo, FocusEmptyRecord::kYes);
    CDBEngine* engine = doc->Engine();
    // Copies the record's bytes by length, so zero bytes inside the image are compared too and the
    // earlier copy does not change when the engine reads another record.
    const auto image = [&] {
        CDBRecord& r = engine->CurrentRecord();
        return std::string(reinterpret_cast<const char*>(r.Image()), size_t(r.ImageLength()));
    };
    const std::string before = image();
    const int32_t row = engine->WorkingRow();
    const int32_t position = engine->WorkingPosition();
    CBrsListBox* list = List(frame);
    // These scrolls reach both ends of 300 rows, far from row 120, so the list has to show records
    // other than the form's.
    for (int32_t code : {ListTop, ListPageDown, ListLineDown, ListBottom, ListLineUp})
        list->Scroll(code);
    list->RedrawAll();
    EXPECT_EQ(image(), before);
    EXPECT_EQ(engine->WorkingRow(), row);
    EXPECT_EQ(engine->WorkingPosition(), position);
    EXPECT_EQ(doc->FieldEditOf(FieldLastName)->text(), "Name00120");
}

TEST_F(RecordListTest, TheToolbarArrowsStepThroughTheView) {
    CChFrameDB* frame = Open(5);
    CDBDocument* doc = Document(frame);
    CBrsListBox* list = List(frame);
    // The steps build on each other, starting from row 0, so their order matters. The last one
    // repeats NextRecord to show that First and Previous are enabled again after being disabled at
    // the top.
    const struct {
        int command;
        int32_t row;           // selected afterwards
        bool previousEnabled;  // First and Previous
        bool nextEnabled;      // Next and Last
    } steps[] = {
        {cmd::NextRecord, 1, true, true},     {cmd::LastRecord, 4, true, false},
        {cmd::PreviousRecord, 3, true, true}, {cmd::FirstRecord, 0, false, true},
        {cmd::NextRecord, 1, true, true},
    };
    EXPECT_FALSE(host::QueryCommand(cmd::FirstRecord).enabled);
    for (const auto& s : steps) {
        EXPECT_TRUE(host::SendCommand(s.command)) << s.command;
        EXPECT_EQ(list->SelectedRow(), s.row) << s.command;
        EXPECT_EQ(doc->FieldEditOf(FieldLastName)->text(), QString("Name%1").arg(s.row, 5, 10, QChar('0')));
        // Rows count from 0 and the counter from 1: after the first step, row 1 shows "Name00001"
        // and the counter reads 2.
        EXPECT_EQ(frame->Browser()->Counter(CViewBrowser::kCurrentCounter)->text(),
                  QString::number(s.row + 1));
        for (int id : {cmd::FirstRecord, cmd::PreviousRecord})
            EXPECT_EQ(host::QueryCommand(id).enabled, s.previousEnabled) << s.command << " " << id;
        for (int id : {cmd::NextRecord, cmd::LastRecord})
            EXPECT_EQ(host::QueryCommand(id).enabled, s.nextEnabled) << s.command << " " << id;
    }
}

TEST_F(RecordListTest, DraggingBeyondTheEdgeScrollsSlowThenFast) {
    CChFrameDB* frame = Open(200);
    CBrsListBox* list = List(frame);
    QWidget* port = list->viewport();
    const int h = port->height();
    Send(port, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(list->SelectedRow(), 0);
    // The distance past the edge sets the pace: up to 30 pixels gives an interval of 40, from 31
    // on it is 5, the same above and below. Back inside the list, both interval and direction
    // return to 0.
    const struct {
        int y;
        int interval;
        int direction;
    } moves[] = {{h + 10, 40, 1}, {h + 30, 40, 1}, {h + 31, 5, 1},
                 {h / 2, 0, 0},   {-10, 40, -1},   {-31, 5, -1}};
    for (const auto& m : moves) {
        Send(port, QEvent::MouseMove, {5, m.y}, Qt::LeftButton);
        EXPECT_EQ(list->DragTimerInterval(), m.interval) << m.y;
        EXPECT_EQ(list->DragDirection(), m.direction) << m.y;
    }
    // The last move in the table pointed upwards, so the pointer goes below the bottom edge again
    // before the top row is noted.
    Send(port, QEvent::MouseMove, {5, h + 31}, Qt::LeftButton);
    const int32_t top = list->TopRow();
    // The wait runs the event loop, which the drag timer needs in order to fire.
    QTest::qWait(60);
    EXPECT_GT(list->TopRow(), top);
    // While scrolling down, the selection stays on the lowest visible row.
    EXPECT_EQ(list->SelectedRow(), list->TopRow() + list->VisibleRows() - 1);
    // The form follows the selection.
    EXPECT_EQ(Document(frame)->FieldEditOf(FieldLastName)->text(),
              QString("Name%1").arg(list->SelectedRow(), 5, 10, QChar('0')));
    Send(port, QEvent::MouseButtonRelease, {5, h + 31}, Qt::NoButton);
    EXPECT_EQ(list->DragTimerInterval(), 0);
}

TEST_F(RecordListTest, TheDragStopsAtTheLastRow) {
    CBrsListBox* list = List(Open(30));
    QWidget* port = list->viewport();
    Send(port, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    Send(port, QEvent::MouseMove, {5, port->height() + 50}, Qt::LeftButton);
    // Long enough at the fast interval: 29 steps of 5 ms take about 145 ms.
    QTest::qWait(400);
    EXPECT_EQ(list->SelectedRow(), 29);
    // Checked before the button is released, so it is reaching row 29 that stops the timer, not
    // the release.
    EXPECT_EQ(list->DragTimerInterval(), 0);
    Send(port, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
}

TEST_F(RecordListTest, BrowseFieldsDateAndAccentedNames) {
    CChFrameDB* frame = Open(3, [](int32_t i, CDBRecord& r) {
        // The names are stored as single-byte characters, whereas the expected texts below are
        // UTF-8.
        const char* names[] = {"Zo\xEB", "M\xFCller", "\xC5ngstr\xF6m"};
        r.SetFieldText(FieldLastName, names[i]);
        r.SetFieldText(FieldDate, "20240315");
    });
    CBrsListBox* list = List(frame);
    QStringList names;
    for (int32_t row = 0; row < 3; ++row)
        names << list->RowText(row);
    // The rows come sorted, not in the order they were made. The name beginning with byte C5
    // follows "Z", whose byte value is lower.
    EXPECT_EQ(names, QStringList({QString::fromUtf8("M\xC3\xBCller"), QString::fromUtf8("Zo\xC3\xAB"),
                                  QString::fromUtf8("\xC3\x85ngstr\xC3\xB6m")}));
    // The browse-field menu: LastName checked; choosing Date shows dates.
    QMenu* menu = list->BrowseMenu();
    // Emitting the signal brings the check marks up to date without opening the menu on screen, so
    // it is repeated after the choice below.
    emit menu->aboutToShow();
    // Must be fatal, since the lines below index into the actions.
    ASSERT_GT(menu->actions().size(), 4);
    EXPECT_TRUE(menu->actions()[3]->isChecked());
    menu->actions()[0]->trigger();
    EXPECT_EQ(Document(frame)->Header().browseField, FieldDate);
    EXPECT_EQ(list->RowText(0), "03/15/2024");
    emit menu->aboutToShow();
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_FALSE(menu->actions()[3]->isChecked());
}

TEST_F(RecordListTest, WhileABusyWindowRunsTheListKeepsItsPicture) {
    CChFrameDB* frame = Open(100);
    CBrsListBox* list = List(frame);
    list->RedrawAll();
    const QImage shown = list->Picture();
    CDBEngine* engine = Document(frame)->Engine();
    // The read count and working position are noted after the first full redraw, so any change
    // found later comes from the scroll or repaint in the busy block.
    const int64_t reads = engine->Counters().recordReads;
    const int32_t position = engine->WorkingPosition();
    {
        // The busy state lasts as long as this object, so the block's closing brace ends it before
        // the final redraw.
        CDlgWorking working(true, "Sorting...", nullptr, 0);
        list->Scroll(ListPageDown);
        list->viewport()->repaint();
        EXPECT_EQ(engine->Counters().recordReads, reads);
        EXPECT_EQ(engine->WorkingPosition(), position);
        EXPECT_EQ(list->Picture(), shown);
    }
    list->RedrawAll();
    // The page scrolled meanwhile appears only now, so the picture differs from the one kept.
    EXPECT_NE(list->Picture(), shown);
}

}  // namespace
