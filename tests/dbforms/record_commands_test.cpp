// Record commands of a database window through its real form: the keys of
// the fields, adding, deleting and clearing records with their undo, fast
// fill, the bulk deletions, and the filter word.
#include "db_window_fixture.h"

#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_document.h"
#include "dbforms/memo_picture.h"
#include "dbforms/memo_text.h"
#include "dbforms/view_browser.h"
#include "dbforms/view_data_entry.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "host/command_target.h"
#include "host/input.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <cstddef>
#include <random>
#include <set>
#include <gtest/gtest.h>

namespace {

using dbformstest::DBWindowTest;
using dbformstest::MakeDatabase;

std::string TextOf(CDBRecord& record, int32_t field) {
    char text[kFieldTextBufferSize];
    record.GetFieldText(field, text);
    return text;
}

// The live records of a closed file, in file order: their positions and
// their LastName and City.
struct Stored {
    int32_t position;
    std::string lastName;
    std::string city;
    CategoryMask categories;
    // Position alone decides, which turns index order into file order.
    bool operator<(const Stored& o) const { return position < o.position; }
};

// Reads the file with an engine of its own, independent of any window, so the window must have
// closed it first. The records come from a walk over a freshly built index and are then sorted by
// position; tests compare the result in that order.
std::vector<Stored> ReadBack(const QString& file) {
    PathRecord path = PathOfText(file);
    CDBEngine engine;
    EXPECT_EQ(engine.Open(path, 0, 2), 0);
    DBHeader header;
    ReadDBHeaderArea(engine.RecordFile(), &header, CreateWhenShort::kNo, ReportDamaged::kNo);
    // A filter kept in the header would leave records out of the rebuilt view. It is cleared in
    // this local copy, before the view is built.
    header.activeFilters = 0;
    engine.SetDataStart(kDefaultDataStart);
    engine.SyncHeaderCounts(true, &header);
    engine.RebuildView(CategoryWordsOf(header), header);
    std::vector<Stored> records;
    DBIndexEntry entry;
    CDBRecord record;
    if (engine.Index().Rewind() == 1) {
        while (engine.Index().Next(&entry) == kIndexFound) {
            engine.ReadRecordImage(entry.record, &record, -1);
            records.push_back({entry.record, TextOf(record, FieldLastName), TextOf(record, FieldCity),
                               record.GetCategories()});
        }
    }
    EXPECT_EQ(int32_t(records.size()), engine.LiveRecordCount());
    std::sort(records.begin(), records.end());
    engine.Close(DiscardIndex::kYes, ShowProgress::kNo);
    return records;
}

class RecordCommandsTest : public DBWindowTest {
protected:
    // Makes the file anew on each call and keeps its path, so that a test can close the window and
    // pass the same path to ReadBack.
    CChFrameDB* Open(int32_t count, const dbformstest::RecordFiller& fill = {}) {
        file = data + "/records.dbl";
        MakeDatabase(file, count, fill);
        CChFrameDB* frame = OpenDatabase(file);
        EXPECT_NE(frame, nullptr);
        return frame;
    }
    void Close() {
        host::SendCommand(cmd::FileClose);
        Flush();
    }
    // Takes the text from the form's edit, not from the engine's record, so edits not yet stored
    // are seen too.
    static QString Shown(CChFrameDB* frame, int32_t field = FieldLastName) {
        return Document(frame)->FieldEditOf(field)->text();
    }
    QString file;
};

TEST_F(RecordCommandsTest, TheFieldKeysMoveThroughTheView) {
    CChFrameDB* frame = Open(30);
    CDBDocument* doc = Document(frame);
    FieldEdit* last = doc->FieldEditOf(FieldLastName);
    last->setFocus();
    const int32_t page = frame->Browser()->GetVisibleRows();
    // With a page of one row, Page Down could not be told from Down.
    ASSERT_GT(page, 1);
    // Rows run from 0 to 29 and the page size depends on the window, so the expected rows are
    // computed. With a page of 20, Page Down reaches 20, then 29 instead of 40, and Page Up goes
    // back to 9.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int32_t row;
    } steps[] = {
        {Qt::Key_Down, {}, 1},
        {Qt::Key_Down, {}, 2},
        {Qt::Key_Up, {}, 1},
        {Qt::Key_End, {}, 29},
        {Qt::Key_Home, {}, 0},
        {Qt::Key_PageDown, {}, std::min(page, 29)},
        {Qt::Key_PageDown, {}, std::min(2 * page, 29)},
        {Qt::Key_PageUp, {}, std::max(0, std::min(2 * page, 29) - page)},
    };
    for (const auto& s : steps) {
        QTest::keyClick(QApplication::focusWidget(), s.key, s.modifiers);
        EXPECT_EQ(List(frame)->SelectedRow(), s.row) << s.key;
        EXPECT_EQ(Shown(frame), QString::asprintf("Name%05d", s.row)) << s.key;
    }

    // Enter stores the edit; Shift+Enter adds an empty record after it.
    const int32_t row = List(frame)->SelectedRow();
    Type(frame, FieldCity, "Paris");
    QTest::keyClick(doc->FieldEditOf(FieldCity), Qt::Key_Return);
    EXPECT_FALSE(doc->IsFormDirty());
    EXPECT_EQ(TextOf(doc->Engine()->CommittedRecord(), FieldCity), "Paris");
    QTest::keyClick(doc->FieldEditOf(FieldCity), Qt::Key_Return, Qt::ShiftModifier);
    // The empty last name sorts before Name00000, so the new record takes row 0 and the edited one
    // moves from row to row + 1.
    EXPECT_EQ(List(frame)->RowCount(), 31);
    EXPECT_EQ(Shown(frame), "");
    doc->GoToRow(row + 1, CommitEdits::kYes, FocusEmptyRecord::kYes);
    EXPECT_EQ(Shown(frame, FieldCity), "Paris");
}

TEST_F(RecordCommandsTest, TheFieldsFilterAndTabFollowsTheEntryOrder) {
    CChFrameDB* frame = Open(3);
    CDBDocument* doc = Document(frame);
    ui->beeps.clear();
    Type(frame, FieldDate, "12a31");
    // The letter is refused with the one beep, and the slash is put in by the field: 1, 2, 3 and 1
    // become 12/31.
    EXPECT_EQ(Shown(frame, FieldDate), "12/31");
    EXPECT_EQ(ui->beeps.size(), 1u);
    Type(frame, FieldState, "ar");
    EXPECT_EQ(Shown(frame, FieldState), "AR");

    // The entry order (of the fields shown) with its second field skipped;
    // the notes and picture windows take their turns too.
    DBHeader& header = doc->MutableHeader();
    const auto window = [doc](int32_t f) -> QWidget* {
        if (f == FieldNotes)
            return doc->NotesWindow();
        if (f == FieldImage)
            return doc->PictureWindow();
        return doc->FieldEditOf(f);
    };
    // formOrder holds a place for each field, so the list is built by looking for each place in
    // turn. A field already skipped has a negative place, matches no order and is left out.
    std::vector<int32_t> shown;
    for (int32_t order = 1; order <= FieldListCount(FieldListOrder); ++order) {
        for (int32_t f = 1; f <= kFieldCount; ++f) {
            if (header.formOrder[f - 1] == order && window(f))
                shown.push_back(f);
        }
    }
    ASSERT_GE(shown.size(), 4u);
    // A negative place skips the field. The list was built before this, so it still has shown[1],
    // and Tab from shown[0] has to land on shown[2].
    header.formOrder[shown[1] - 1] = -header.formOrder[shown[1] - 1];
    FieldEdit* firstEdit = doc->FieldEditOf(shown[0]);
    firstEdit->setFocus();
    QTest::keyClick(firstEdit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), doc->FieldEditOf(shown[2]));
    EXPECT_EQ(doc->FieldEditOf(shown[2])->selectedText(), doc->FieldEditOf(shown[2])->text());
    // Backwards from the first wraps to the last; forwards back again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), firstEdit);
    QTest::keyClick(firstEdit, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), window(shown.back()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), firstEdit);
    EXPECT_FALSE(firstEdit->text().contains('\t'));
    // From the notes, Tab goes on in the entry order and types no tab.
    const auto notesAt = std::find(shown.begin(), shown.end(), FieldNotes);
    ASSERT_NE(notesAt, shown.end());
    const int32_t after = notesAt + 1 == shown.end() ? shown.front() : *(notesAt + 1);
    doc->NotesWindow()->setFocus();
    QTest::keyClick(doc->NotesWindow(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window(after));
    EXPECT_FALSE(doc->NotesWindow()->toPlainText().contains('\t'));
}

TEST_F(RecordCommandsTest, NewRecordReusesTheEmptyRecord) {
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending);
        file = data + (descending ? "/down.dbl" : "/up.dbl");
        MakeDatabase(file, 4);
        if (descending) {
            std::string bytes = zendrel::test::ReadFile(file);
            // The number is stored high byte first, so a 1 goes into its fourth byte. This patch
            // of the closed file relies on the header lying at its start with the same offsets as
            // DBHeader.
            bytes[offsetof(DBHeader, descending) + 3] = 1;
            zendrel::test::WriteFile(file, bytes);
        }
        CChFrameDB* frame = OpenDatabase(file);
        ASSERT_NE(frame, nullptr);
        host::SendCommand(cmd::NewRecord);
        EXPECT_EQ(List(frame)->RowCount(), 5);
        // An empty last name sorts before the four names, so it is row 0 going up and row 4 going
        // down.
        const int32_t emptyRow = descending ? 4 : 0;
        EXPECT_EQ(List(frame)->SelectedRow(), emptyRow);
        // Leaves the empty record without filling it; the second New Record must return to it, not
        // add a sixth row.
        Document(frame)->GoToRow(2, CommitEdits::kYes, FocusEmptyRecord::kYes);
        host::SendCommand(cmd::NewRecord);
        EXPECT_EQ(List(frame)->RowCount(), 5);
        EXPECT_EQ(List(frame)->SelectedRow(), emptyRow);
        EXPECT_EQ(Shown(frame), "");
        Close();
    }
}

TEST_F(RecordCommandsTest, UndoAndRedoOfEachRecordCommand) {
    // All cases start from five records with the third one, Name00002, shown. Deleting it brings
    // Name00003 into its row; AddAsNewRecord ends with two rows more, and one undo takes both
    // away.
    const struct {
        int command;
        const char* name;
        int32_t rowsAfter;
        const char* lastNameAfter;
        const char* lastNameUndone;  // null: whichever record the view reaches
    } cases[] = {
        {cmd::DeleteRecord, "Delete Record", 4, "Name00003", "Name00002"},
        {cmd::DuplicateRecord, "Duplicate Record", 6, "Name00002", nullptr},
        {cmd::NewRecord, "Add Record", 6, "", nullptr},
        {cmd::AddAsNewRecord, "Add Record", 7, "", nullptr},
        {cmd::ClearAllFields, "Clear All Fields", 5, "", "Name00002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CChFrameDB* frame = Open(5);
        CDBDocument* doc = Document(frame);
        doc->GoToRow(2, CommitEdits::kYes, FocusEmptyRecord::kYes);
        EXPECT_EQ(host::QueryCommand(cmd::Undo).text, "Can't Undo");
        host::SendCommand(c.command);
        EXPECT_EQ(List(frame)->RowCount(), c.rowsAfter);
        EXPECT_EQ(Shown(frame), c.lastNameAfter);
        EXPECT_EQ(host::QueryCommand(cmd::Undo).text, QString("Undo ") + c.name);
        host::SendCommand(cmd::Undo);
        EXPECT_EQ(List(frame)->RowCount(), 5);
        if (c.lastNameUndone) {
            EXPECT_EQ(Shown(frame), c.lastNameUndone);
        }
        EXPECT_EQ(host::QueryCommand(cmd::Undo).text, QString("Redo ") + c.name);
        host::SendCommand(cmd::Undo);
        EXPECT_EQ(List(frame)->RowCount(), c.rowsAfter);
        EXPECT_EQ(host::QueryCommand(cmd::Undo).text, QString("Undo ") + c.name);
        host::SendCommand(cmd::UpdateRecord);
        Close();
        // The closed file has to agree with the view after the redo, empty records included: four
        // records after a delete, six after New Record.
        EXPECT_EQ(int32_t(ReadBack(file).size()), c.rowsAfter);
    }
}

TEST_F(RecordCommandsTest, FastFillCompletesAndStoresIntoTheFoundRecord) {
    const char* names[] = {"Jones", "Smith", "Smithers", "Brown"};
    CChFrameDB* frame = Open(4, [&](int32_t i, CDBRecord& r) {
        r.SetFieldText(FieldLastName, names[i]);
        r.SetFieldText(FieldFirstName, "Ann");
    });
    CDBDocument* doc = Document(frame);
    doc->MutableHeader().alwaysFastFill = 1;
    host::SendCommand(cmd::NewRecord);
    // -1 means that no fast fill is running. With alwaysFastFill set, New Record starts one, and
    // storing with Enter ends it.
    ASSERT_NE(doc->FastFillStartRow(), -1);
    Type(frame, FieldLastName, "Sm");
    FieldEdit* last = doc->FieldEditOf(FieldLastName);
    EXPECT_EQ(last->text(), "Sm");
    // The typed text stays Sm while the whole found name is held apart; Tab then makes it the text
    // of the field.
    EXPECT_EQ(last->Completion(), "Smith");
    EXPECT_TRUE(last->CompletionShown());
    EXPECT_EQ(List(frame)->SelectedRow(), 3);  // the new record, Brown, Jones, Smith
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_EQ(last->text(), "Smith");
    Type(frame, FieldCity, "Paris");
    QTest::keyClick(doc->FieldEditOf(FieldCity), Qt::Key_Return);
    EXPECT_EQ(doc->FastFillStartRow(), -1);
    Close();
    const std::vector<Stored> stored = ReadBack(file);
    ASSERT_EQ(stored.size(), 5u);  // with the empty record
    // Storing went into the Smith that was found. Smithers, which also begins with Sm, and the
    // empty new record keep an empty city.
    for (const Stored& s : stored)
        EXPECT_EQ(s.city, s.lastName == "Smith" ? "Paris" : "") << s.lastName;
}

TEST_F(RecordCommandsTest, CommitAndDeleteActOnTheShownRecordAfterPrintingMovedTheEngine) {
    CChFrameDB* frame = Open(5);
    CDBDocument* doc = Document(frame);
    doc->GoToRow(2, CommitEdits::kYes, FocusEmptyRecord::kYes);
    Type(frame, FieldCity, "Paris");
    // Printing makes each printed row the engine's current record.
    doc->Engine()->GoToRow(4, SeekIndex::kNo, KeepCurrent::kYes);
    // The form shows row 2 while the engine stands on row 4. The city has to go to the shown
    // record; written to the engine's current one, it would turn up in Name00004 after the close.
    host::SendCommand(cmd::UpdateRecord);
    doc->Engine()->GoToRow(0, SeekIndex::kNo, KeepCurrent::kYes);
    EXPECT_EQ(Shown(frame), "Name00002");
    host::SendCommand(cmd::DeleteRecord);
    Close();
    const std::vector<Stored> stored = ReadBack(file);
    std::vector<std::string> names;
    for (const Stored& s : stored) {
        names.push_back(s.lastName);
        EXPECT_EQ(s.city, "");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Name00000", "Name00001", "Name00003", "Name00004"}));
}

TEST_F(RecordCommandsTest, DeleteDuplicatesKeepsTheFirstOfEachSetInOnePass) {
    // Few values, so that many records repeat, and last names that differ
    // only in case, so that runs of one last name interleave in the index.
    std::mt19937 random(7);
    const char* lastNames[] = {"", "Smith", "smith", "Brown"};
    const char* cities[] = {"", "Paris", "Rome"};
    constexpr int32_t kCount = 600;
    // Drawn before the database is made, so a pair belongs to its record number whatever order the
    // filler is called in. Braces evaluate from left to right, so the last name is drawn first,
    // and the fixed seed gives the same 600 pairs in each run.
    std::vector<std::pair<int, int>> values(kCount);
    for (auto& v : values)
        v = {int(random() % 4), int(random() % 3)};
    CChFrameDB* frame = Open(kCount, [&](int32_t i, CDBRecord& r) {
        r.SetFieldText(FieldLastName, lastNames[values[size_t(i)].first]);
        r.SetFieldText(FieldCity, cities[values[size_t(i)].second]);
        r.SetCategories(CategoryMask(i));  // not compared: they tell the records apart
    });
    CDBDocument* doc = Document(frame);
    CDBEngine* engine = doc->Engine();

    // The reference: from each head, the walk over the rest of its last name.
    std::vector<Stored> view;
    DBIndexEntry entry;
    CDBRecord record;
    ASSERT_EQ(engine->Index().Rewind(), 1);
    while (engine->Index().Next(&entry) == kIndexFound) {
        engine->ReadRecordImage(entry.record, &record, -1);
        view.push_back(
            {entry.record, TextOf(record, FieldLastName), TextOf(record, FieldCity), record.GetCategories()});
    }
    std::vector<bool> gone(view.size());
    for (size_t head = 0; head < view.size(); ++head) {
        if (gone[head])
            continue;
        // The walk ends at the first other last name, and case counts in the comparison. For
        // Smith, smith, Smith, all with Paris, the walk from the first record stops at the second
        // and the walk from the second stops at the third, so all three stay.
        for (size_t j = head + 1; j < view.size() && view[j].lastName == view[head].lastName; ++j) {
            if (!gone[j] && view[j].city == view[head].city)
                gone[j] = true;
        }
    }
    std::vector<CategoryMask> expected;
    for (size_t i = 0; i < view.size(); ++i) {
        if (!gone[i])
            expected.push_back(view[i].categories);
    }
    std::sort(expected.begin(), expected.end());

    // The deletion walks by LastName, then the view's own order comes back.
    doc->SetSortOrder(1, FieldCity);
    const int64_t readsBefore = engine->Counters().recordReads;
    host::SendCommand(cmd::DeleteDuplicates);
    // Fewer than four reads a record, 2400 for the 600, holds the command to a bounded number of
    // passes over the view.
    EXPECT_LT(engine->Counters().recordReads - readsBefore, 4 * kCount);
    EXPECT_EQ(List(frame)->RowCount(), int32_t(expected.size()));
    EXPECT_EQ(engine->SortField(0), FieldCity);
    Close();
    // The file is packed at the close: the records are told apart by id.
    std::vector<CategoryMask> kept;
    for (const Stored& s : ReadBack(file))
        kept.push_back(s.categories);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, expected);
}

TEST_F(RecordCommandsTest, DeleteAllStoppedByEscapeLeavesViewCountersAndFileAgreeing) {
    CChFrameDB* frame = Open(600);
    CDBDocument* doc = Document(frame);
    {
        // The scripted input lives for the first deletion alone; the second one below has to run
        // to its end without an Escape.
        host::ScriptedInput input;
        // Two empty waits come before the Escape, so that some records are gone when it is seen:
        // the count must lie strictly between 0 and 600.
        input.wait(0).wait(0).press(host::vk::Escape);
        host::SendCommand(cmd::DeleteAllRecords);
    }
    const int32_t left = List(frame)->RowCount();
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 600);
    // The list, the live count and the total less the deleted have to agree even when the deletion
    // stops halfway.
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), left);
    EXPECT_EQ(doc->Engine()->TotalRecordCount() - doc->Engine()->DeletedRecordCount(), left);

    // All of them; what is typed then is a new record, not a deleted one.
    host::SendCommand(cmd::DeleteAllRecords);
    EXPECT_EQ(List(frame)->RowCount(), 0);
    Type(frame, FieldLastName, "Fresh");
    QTest::keyClick(doc->FieldEditOf(FieldLastName), Qt::Key_Return);
    EXPECT_EQ(List(frame)->RowCount(), 1);
    Close();
    const std::vector<Stored> stored = ReadBack(file);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].lastName, "Fresh");
}

TEST(DatabaseFilterWord, EachKindOnceAndTheLatestLast) {
    // The word is a decimal number with one digit for each active kind, the latest at the left.
    // Adding a kind takes its old digit out and puts it in front: 321 plus 1 loses the 1, leaving
    // 32, and becomes 132; 321 plus 3 stays as it is.
    const struct {
        int32_t before;
        int32_t kind;
        int32_t after;
    } cases[] = {
        {0, 1, 1}, {1, 3, 31}, {31, 1, 13}, {321, 1, 132}, {321, 3, 321}, {21, 1, 12}, {12, 3, 312},
    };
    CDBDocument doc;
    for (const auto& c : cases) {
        doc.MutableHeader().activeFilters = c.before;
        doc.AddActiveFilter(c.kind);
        EXPECT_EQ(doc.Header().activeFilters, c.after) << c.before << " + " << c.kind;
        // Asked for 0, IsFilterActive gives the latest kind; asked for a kind, it gives that kind
        // when active and 0 otherwise.
        EXPECT_EQ(doc.IsFilterActive(0), c.kind);
        EXPECT_EQ(doc.IsFilterActive(c.kind), c.kind);
    }
    doc.MutableHeader().activeFilters = 13;
    EXPECT_EQ(doc.IsFilterActive(2), 0);
}

}  // namespace
