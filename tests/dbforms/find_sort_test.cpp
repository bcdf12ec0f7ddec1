// Finding, filtering, sorting and categories of a database window, through
// its commands, its modal dialogs (scripted) and its modeless find windows.
#include "db_window_fixture.h"

#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbengine/open_database_table.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_category_dialogs.h"
#include "dbforms/db_defaults_file.h"
#include "dbforms/db_document.h"
#include "dbforms/db_find_dialogs.h"
#include "dbforms/db_sort_dialogs.h"
#include "dbforms/filtered_edit.h"
#include "dbforms/view_browser.h"
#include "dbforms/view_data_entry.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/toolbar_db.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/main_frame.h"
#include "host/command_target.h"
#include "support/test_environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <cstring>
#include <functional>
#include <map>
#include <gtest/gtest.h>

namespace {

using dbformstest::DBWindowTest;
using dbformstest::MakeDatabase;

// Copies the text out of a stack buffer into the returned string, so a result stays valid after
// the document moves to another record.
std::string TextOf(CDBRecord& record, int32_t field) {
    char text[kFieldTextBufferSize];
    record.GetFieldText(field, text);
    return text;
}

// Shared base of the tests here. It builds a database file, opens it in a window and reads rows
// back through the document, and the tests script modal dialogs before sending the command that
// opens them.
class FindSortTest : public DBWindowTest {
protected:
    void TearDown() override {
        // Some scripts hold references to locals of the test body, which are gone by the time
        // TearDown runs. The script is emptied first so that nothing in the base's teardown can
        // call into them.
        SetModalScript({});
        DBWindowTest::TearDown();
    }
    // Without a filler the records are numbered from 0, with last names such as "Name00003" and
    // first names such as "First3", and tests work out their expected rows from that. The check on
    // the frame is an EXPECT because an ASSERT cannot be used in a function that returns a value,
    // so after a failure the caller still gets the null pointer.
    CChFrameDB* Open(int32_t count, const dbformstest::RecordFiller& fill = {},
                     const QString& name = "find.dbl") {
        file = data + "/" + name;
        MakeDatabase(file, count, fill);
        CChFrameDB* frame = OpenDatabase(file);
        EXPECT_NE(frame, nullptr);
        return frame;
    }
    // The last names of the window's rows, top to bottom.
    static std::vector<std::string> RowNames(CChFrameDB* frame) {
        CDBDocument* doc = Document(frame);
        std::vector<std::string> names;
        for (int32_t row = 0; row < List(frame)->RowCount(); ++row) {
            // Reading a name means making that row the current one, so the walk moves the
            // document's position. A test that cares about the selected row has to check it before
            // calling this.
            doc->GoToRow(row, CommitEdits::kNo, FocusEmptyRecord::kNo);
            names.push_back(TextOf(doc->Engine()->CurrentRecord(), FieldLastName));
        }
        return names;
    }
    QString file;
};

TEST_F(FindSortTest, FindOneSearchesTheCurrentDatabaseFromOneWindow) {
    CChFrameDB* frame = Open(6);
    CDBDocument* doc = Document(frame);
    host::SendCommand(cmd::FindOne);
    // A QPointer turns null when its widget is destroyed, so the later EXPECT_FALSE(window) proves
    // that the window is gone and not just hidden.
    QPointer<CDlgFindOne> window = CDlgFindOne::Window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->ActivateButton()->isVisible());
    host::SendCommand(cmd::FindOne);
    // The second command must reuse the open window, so the pointer has to be the same one.
    EXPECT_EQ(CDlgFindOne::Window(), window.data());
    EXPECT_EQ(app->MainFrame()->DatabaseToolBar()->FindCombo()->currentIndex(), 4);

    window->Edit(FieldLastName)->SetText1252("Name00003");
    QTest::mouseClick(window->OkButton(), Qt::LeftButton);
    Flush();
    EXPECT_FALSE(window);
    // Six records named Name00000 to Name00005 are shown in last-name order, so the number in the
    // name is also the row.
    EXPECT_EQ(List(frame)->SelectedRow(), 3);
    EXPECT_EQ(doc->FieldEditOf(FieldLastName)->text(), "Name00003");

    // Ctrl+] and Ctrl+[ in a field step through the matches.
    std::strcpy(doc->MutableHeader().findOneTexts[FieldLastName - 1], "Name0000");
    // The key press goes to the record's own field, with no find window open, and the search text
    // comes from the header. "Name0000" starts all six names, so each step moves exactly one row:
    // 3 to 4 here, then back over 3 to 2.
    QTest::keyClick(doc->FieldEditOf(FieldLastName), Qt::Key_BracketRight, Qt::ControlModifier);
    EXPECT_EQ(List(frame)->SelectedRow(), 4);
    QTest::keyClick(doc->FieldEditOf(FieldLastName), Qt::Key_BracketLeft, Qt::ControlModifier);
    QTest::keyClick(doc->FieldEditOf(FieldLastName), Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(List(frame)->SelectedRow(), 2);

    // Texts are stored cut to 39 characters; a search that finds nothing
    // beeps and the window stays.
    host::SendCommand(cmd::FindOne);
    window = CDlgFindOne::Window();
    ASSERT_TRUE(window);
    // The reopened window is filled from the header, so it shows the text written there directly
    // above.
    EXPECT_EQ(window->Edit(FieldLastName)->text(), "Name0000");
    window->Edit(FieldCompany)->SetText1252(std::string(45, 'x'));
    ui->beeps.clear();
    QTest::mouseClick(window->NextButton(), Qt::LeftButton);
    EXPECT_EQ(ui->beeps.size(), 1u);
    EXPECT_TRUE(window);
    // Field numbers start at 1 and the header's text arrays at 0, hence the - 1. The 45 characters
    // typed are cut to 39 even though the search itself failed.
    EXPECT_EQ(std::strlen(doc->Header().findOneTexts[FieldCompany - 1]), 39u);

    // Stepping is refused in bulk-mail order.
    window->Edit(FieldCompany)->SetText1252("");
    // Setting the level in the header is enough for the refusal, with no real bulk-mail sort
    // behind it. The company text was emptied first, so the beep cannot come from a search that
    // finds nothing: "Name0000" alone would match the next row.
    doc->MutableHeader().bulkMailLevel = 1;
    ui->beeps.clear();
    host::SendCommand(cmd::FindNext);
    EXPECT_EQ(ui->beeps.size(), 1u);
    EXPECT_EQ(List(frame)->SelectedRow(), 2);
    // Put back so that the close below runs on an ordinary view.
    doc->MutableHeader().bulkMailLevel = 0;

    // Without a database the window goes; one made then only beeps.
    host::SendCommand(cmd::FileClose);
    Flush();
    EXPECT_FALSE(window);
    std::array<std::string, 28> texts;
    // Built directly and not through the command, since no database is open any more. The texts
    // are declared before the dialog and so outlive it.
    CDlgFindOne returnAddress(CDlgFindOne::ReturnAddressMode, texts, nullptr, 0);
    EXPECT_FALSE(returnAddress.ActivateButton()->isEnabled());
}

// The user's road: the main window is shown and active, the find window
// takes the activation while the user types into it.
class FindWindowOnScreenTest : public FindSortTest {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so the tests of this fixture
    // can use the frame without checking it for null.
    void SetUp() override {
        FindSortTest::SetUp();
        frame = Open(6);
        ASSERT_NE(frame, nullptr);
        CMainFrame* main = app->MainFrame();
        main->show();
        main->activateWindow();
        // Activation is granted by the window system some time after the request, so it has to be
        // waited for before a find window can take it over.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }
    // Shown, active and typed into as the user does.
    void TypeInto(QWidget* window, QWidget* edit, const QString& text) {
        // The text is added to what the edit already holds, so a caller that wants to replace it
        // clears the edit first. A failed ASSERT here leaves this helper alone and the calling
        // test goes on.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    CChFrameDB* frame = nullptr;
};

TEST_F(FindWindowOnScreenTest, TheModelessFindWindowsStayInFrontOfTheMainWindow) {
    CMainFrame* main = app->MainFrame();
    struct Case {
        int command;
        // The two getters return different class pointers, so each is wrapped to give a QDialog.
        // They are called after the command, because the window does not exist before it.
        std::function<QDialog*()> window;
    };
    const Case cases[] = {{cmd::FindOne, [] { return static_cast<QDialog*>(CDlgFindOne::Window()); }},
                          {cmd::SearchAll, [] { return static_cast<QDialog*>(CDlgSearchAll::Window()); }}};
    for (const Case& c : cases) {
        host::SendCommand(c.command);
        QPointer<QDialog> window = c.window();
        ASSERT_TRUE(window) << c.command;
        Flush();
        // The main window's own window: the window manager keeps it above.
        EXPECT_TRUE(window->isWindow()) << c.command;
        EXPECT_EQ(window->parentWidget(), main) << c.command;
        // A widget has a native window handle once it has been created on screen. The check is
        // fatal because the next line goes through that pointer.
        ASSERT_NE(window->windowHandle(), nullptr) << c.command;
        // The Qt parent alone does not set the stacking; the transient parent of the native window
        // is what the window manager goes by.
        EXPECT_EQ(window->windowHandle()->transientParent(), main->windowHandle()) << c.command;
        window->reject();
        Flush();
    }
}

TEST_F(FindWindowOnScreenTest, FindGoesToTheFirstMatchAndNextToTheFollowingOne) {
    CDBDocument* doc = Document(frame);
    ASSERT_EQ(List(frame)->SelectedRow(), 0);
    host::SendCommand(cmd::FindOne);
    QPointer<CDlgFindOne> window = CDlgFindOne::Window();
    ASSERT_TRUE(window);
    TypeInto(window, window->Edit(FieldLastName), "Name00004");
    QTest::mouseClick(window->OkButton(), Qt::LeftButton);
    Flush();
    EXPECT_FALSE(window);
    EXPECT_EQ(List(frame)->SelectedRow(), 4);
    EXPECT_EQ(doc->FieldEditOf(FieldLastName)->text(), "Name00004");

    // Next goes on from the current record and keeps the window.
    host::SendCommand(cmd::FindOne);
    window = CDlgFindOne::Window();
    ASSERT_TRUE(window);
    // Key clicks are inserted into the existing text, so a search text left over from the Find
    // above would mix with the new one.
    window->Edit(FieldLastName)->clear();
    TypeInto(window, window->Edit(FieldLastName), "Name0000");
    QTest::mouseClick(window->NextButton(), Qt::LeftButton);
    Flush();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // "Name0000" matches all six records, so the row shows where the search began: on from row 4
    // gives 5, while a search from the top would give 0.
    EXPECT_EQ(List(frame)->SelectedRow(), 5);
    EXPECT_EQ(doc->FieldEditOf(FieldLastName)->text(), "Name00005");

    // Find starts again from the first record, whatever the current one.
    QTest::mouseClick(window->OkButton(), Qt::LeftButton);
    Flush();
    EXPECT_FALSE(window);
    // The same text as for Next, but from row 5 it lands on row 0, and this button also closes the
    // window.
    EXPECT_EQ(List(frame)->SelectedRow(), 0);
    EXPECT_EQ(doc->FieldEditOf(FieldLastName)->text(), "Name00000");
}

TEST_F(FindSortTest, OneSearchAllFieldsWindowOutlivesNoDatabase) {
    Open(3, {}, "first.dbl");
    host::SendCommand(cmd::SearchAll);
    QPointer<CDlgSearchAll> window = CDlgSearchAll::Window();
    ASSERT_TRUE(window);
    // A second database keeps the one window.
    MakeDatabase(data + "/second.dbl", 3);
    ASSERT_NE(OpenDatabase(data + "/second.dbl"), nullptr);
    host::SendCommand(cmd::SearchAll);
    EXPECT_EQ(CDlgSearchAll::Window(), window.data());
    window->TextEdit()->setText("Name00001");
    QTest::mouseClick(window->SearchButton(), Qt::LeftButton);
    // The window was opened over first.dbl, but the search runs in the frame that is active now,
    // which belongs to second.dbl.
    EXPECT_EQ(List(ActiveFrame())->SelectedRow(), 1);
    host::SendCommand(cmd::FileClose);
    Flush();
    // One database is still open after the first close, so the window must survive; it goes with
    // the second close.
    EXPECT_TRUE(window);
    host::SendCommand(cmd::FileClose);
    Flush();
    EXPECT_EQ(OpenDatabaseCount(), 0);
    EXPECT_FALSE(window);

    CDlgSearchAll orphan("Name");
    ui->beeps.clear();
    // With no database open each of the two buttons beeps once, which makes the two beeps counted
    // below.
    QTest::mouseClick(orphan.SearchButton(), Qt::LeftButton);
    QTest::mouseClick(orphan.SearchAllButton(), Qt::LeftButton);
    EXPECT_EQ(ui->beeps.size(), 2u);
}

TEST_F(FindSortTest, FiltersCombineAndTheToolbarShowsTheLatest) {
    // Odd records are Smith (1, 3, 5, 7, 9, 11) and every third one is in Paris (0, 3, 6, 9). The
    // Smiths outside Paris are therefore 1, 5, 7 and 11, the four rows expected once both filters
    // apply.
    CChFrameDB* frame = Open(12, [](int32_t i, CDBRecord& r) {
        r.SetFieldText(FieldLastName, i % 2 ? "Smith" : "Jones");
        if (i % 3 == 0)
            r.SetFieldText(FieldCity, "Paris");
    });
    CDBDocument* doc = Document(frame);
    QComboBox* findBox = app->MainFrame()->DatabaseToolBar()->FindCombo();
    SetModalScript([](QDialog& d) {
        auto& find = dynamic_cast<CDlgFindOne&>(d);
        EXPECT_FALSE(find.NextButton()->isVisible());
        find.Edit(FieldLastName)->SetText1252("Smith");
        find.accept();
    });
    host::SendCommand(cmd::FindAll);
    EXPECT_EQ(List(frame)->RowCount(), 6);
    EXPECT_EQ(findBox->currentIndex(), 1);
    SetModalScript([](QDialog& d) {
        auto& query = dynamic_cast<CDlgQuery&>(d);
        const struct {
            int op;
            bool text;
        } operators[] = {{10, false}, {11, false}, {2, true}, {10, false}};
        // Goes back and forth between operators that take no text and one that does, to see the
        // edit switched each time. The list ends on 10, so that is the operator accepted with the
        // dialog.
        for (const auto& o : operators) {
            query.OperatorCombo()->setCurrentIndex(o.op);
            EXPECT_EQ(query.TextEdit()->isEnabled(), o.text) << o.op;
        }
        // The list position counts from 1 and the combo box from 0.
        query.FieldCombo()->setCurrentIndex(FieldListPos(FieldCity, FieldListForm) - 1);
        query.accept();
    });
    host::SendCommand(cmd::Query);
    // The active filters are kept as decimal digits with the latest in front: find-all is 1, and
    // the query added after it is 3, which gives 31. The toolbar's find box shows the leading
    // digit as its index.
    EXPECT_EQ(doc->Header().activeFilters, 31);
    EXPECT_EQ(doc->Header().queryOperator, 10);
    EXPECT_EQ(List(frame)->RowCount(), 4);  // Smiths without a city
    EXPECT_EQ(findBox->currentIndex(), 3);
    SetModalScript([](QDialog& d) { dynamic_cast<CDlgFindOne&>(d).accept(); });
    host::SendCommand(cmd::FindAll);
    // Running find-all again moves its digit to the front and does not add a second one: 31
    // becomes 13, not 131.
    EXPECT_EQ(doc->Header().activeFilters, 13);
    EXPECT_EQ(findBox->currentIndex(), 1);
    // The toolbar's "Show All Records".
    findBox->setCurrentIndex(4);
    // QComboBox sends activated for a user's choice but not for setCurrentIndex, so the signal is
    // emitted by hand to reach the toolbar's handler.
    emit findBox->activated(4);
    EXPECT_EQ(doc->Header().activeFilters, 0);
    EXPECT_EQ(List(frame)->RowCount(), 12);
}

TEST_F(FindSortTest, TheFindBoxSearchesAsTyped) {
    CChFrameDB* frame = Open(8);
    QComboBox* findBox = app->MainFrame()->DatabaseToolBar()->FindCombo();
    ASSERT_TRUE(findBox->isEnabled());
    ui->beeps.clear();
    // With the whole text selected, the first key replaces what the box shows; otherwise the name
    // would be added to it.
    findBox->lineEdit()->selectAll();
    QTest::keyClicks(findBox->lineEdit(), "Name00005");
    EXPECT_EQ(List(frame)->SelectedRow(), 5);
    EXPECT_STREQ(Document(frame)->Header().keySearchText, "Name00005");
    EXPECT_EQ(findBox->lineEdit()->text(), "Name00005");
    // A key no record has: the place it would stand, without a beep.
    QTest::keyClicks(findBox->lineEdit(), "x");
    // "Name00005x" sorts after Name00005 and before Name00006, so the place it would stand is row
    // 6.
    EXPECT_EQ(List(frame)->SelectedRow(), 6);
    EXPECT_TRUE(ui->beeps.empty());
}

// Where the find box's edit starts drawing a text, after drawing it once
// with the caret at its end (an edit too narrow scrolls its start away).
int DrawnStart(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->end(false);
    // QLineEdit works out its horizontal scroll while painting, so the text must be drawn once
    // with the caret at the end. Moving the caret home does not repaint at once, so the rectangle
    // read next still carries that scroll and lies further left when the text was too wide.
    edit->grab();
    edit->home(false);
    return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
}

TEST_F(FindSortTest, TheFindBoxShowsEachFindModeWhole) {
    Open(2);
    app->MainFrame()->show();
    QComboBox* findBox = app->MainFrame()->DatabaseToolBar()->FindCombo();
    QLineEdit* edit = findBox->lineEdit();
    // An empty text cannot scroll, so its start is the measure for every entry of the box.
    const int unscrolled = DrawnStart(edit, QString());
    for (int i = 0; i < findBox->count(); ++i)
        EXPECT_EQ(DrawnStart(edit, findBox->itemText(i)), unscrolled) << findBox->itemText(i).toStdString();
}

TEST_F(FindSortTest, SortByNoneGivesFileOrder) {
    CChFrameDB* frame = Open(4, [](int32_t i, CDBRecord& r) {
        const char* names[] = {"Delta", "Alpha", "Charlie", "Bravo"};
        r.SetFieldText(FieldLastName, names[i]);
    });
    CDBDocument* doc = Document(frame);
    // The database opens sorted by last name, so the second record of the file comes first.
    EXPECT_EQ(doc->FieldEditOf(FieldLastName)->text(), "Alpha");
    QComboBox* sortBox = app->MainFrame()->DatabaseToolBar()->SortCombo();
    EXPECT_EQ(sortBox->currentIndex(), FieldComboIndex(FieldLastName, 2, FieldListSort));
    sortBox->setCurrentIndex(0);
    // Emitted by hand because setting the index does not send activated. Entry 0 of the sort box
    // is the one for no sorting.
    emit sortBox->activated(0);
    EXPECT_EQ(doc->Engine()->SortField(0), -1);
    std::vector<std::string> rows;
    for (int32_t row = 0; row < 4; ++row) {
        doc->GoToRow(row, CommitEdits::kNo, FocusEmptyRecord::kNo);
        rows.push_back(TextOf(doc->Engine()->CurrentRecord(), FieldLastName));
    }
    // The order in which the filler wrote the names, which shows that the rows follow the file and
    // are not left in the previous sort.
    EXPECT_EQ(rows, (std::vector<std::string>{"Delta", "Alpha", "Charlie", "Bravo"}));
    EXPECT_EQ(sortBox->currentIndex(), 0);
}

TEST_F(FindSortTest, BulkMailSortNeedsEnoughRecords) {
    // Each level is tried at its smallest accepted count and one below: 200 and 199 records for
    // level 2, 500 and 499 for level 1.
    const struct {
        int32_t records;
        int32_t level;
        bool sorted;
    } cases[] = {{200, 2, true}, {199, 2, false}, {500, 1, true}, {499, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        CChFrameDB* frame = Open(c.records);
        CDBDocument* doc = Document(frame);
        SetModalScript([&](QDialog& d) {
            auto& bulk = dynamic_cast<CDlgBulkMailSort&>(d);
            (c.level == 1 ? bulk.FirstClass() : bulk.Standard())->setChecked(true);
            bulk.accept();
        });
        ui->boxes.clear();
        // A first argument of 2 asks for the bulk-mail order and brings up the scripted dialog.
        // The result is 0 when the sort was made and 1 when it was refused.
        EXPECT_EQ(doc->SetSortOrder(2, 0), c.sorted ? 0 : 1);
        EXPECT_EQ(doc->IsBulkMail(), c.sorted);
        EXPECT_EQ(doc->Engine()->BulkMailLevel(), c.sorted ? c.level : 0);
        if (!c.sorted) {
            ASSERT_EQ(ui->boxes.size(), 1u);
            EXPECT_EQ(ui->boxes[0].request.text, c.level == 1 ? "The number of records is less then 500."
                                                              : "The number of records is less then 200.");
        }
        // All cases use the same default file name, so the database is closed before the next case
        // builds its own.
        host::SendCommand(cmd::FileClose);
        Flush();
    }
}

TEST_F(FindSortTest, ARefusedBulkMailSortLeavesNoBulkMailView) {
    CChFrameDB* frame = Open(200);
    CDBDocument* doc = Document(frame);
    // Captured by reference, so the one script chooses Standard for the first sort and, after the
    // change to 1 below, First Class for the second.
    int level = 2;
    SetModalScript([&](QDialog& d) {
        auto& bulk = dynamic_cast<CDlgBulkMailSort&>(d);
        (level == 1 ? bulk.FirstClass() : bulk.Standard())->setChecked(true);
        bulk.accept();
    });
    ASSERT_EQ(doc->SetSortOrder(2, 0), 0);
    ASSERT_EQ(doc->Engine()->BulkMailLevel(), 2);
    level = 1;
    // 200 records are enough for level 2 but not for the 500 of level 1. The refusal does not fall
    // back to the earlier level 2: the level ends at 0.
    EXPECT_EQ(doc->SetSortOrder(2, 0), 1);
    EXPECT_FALSE(doc->IsBulkMail());
    EXPECT_EQ(doc->Engine()->BulkMailLevel(), 0);
    // The view is an ordinary one again: an edit is stored.
    ui->boxes.clear();
    Type(frame, FieldCity, "Paris");
    host::SendCommand(cmd::UpdateRecord);
    EXPECT_TRUE(ui->boxes.empty());
    // Reads the committed record and not the edit field, so the text must really have been stored.
    EXPECT_EQ(TextOf(doc->Engine()->CommittedRecord(), FieldCity), "Paris");
}

// Defaults that ask for a bulk-mail order, as a "BVLDBPref" written
// elsewhere may: a new database has too few records for it, so it starts
// in the defaults' ordinary order and keeps what is typed into it.
TEST_F(FindSortTest, ANewDatabaseOnBulkMailDefaultsShowsItsRecordsWhenReopened) {
    for (const int32_t level : {1, 2}) {
        SCOPED_TRACE(level);
        LoadDefaultDBHeader();
        DefaultDBHeader().bulkMailLevel = level;
        ASSERT_EQ(SaveDefaultDBHeader(), 0);
        // Drops the copy in memory so that the defaults are read from the saved file again, as
        // they would be in a new session.
        ForgetDefaultDBHeader();
        file = data + QStringLiteral("/new%1.dbl").arg(level);
        CChFrameDB* frame = NewDatabase(file);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(DefaultDBHeader().bulkMailLevel, level);
        ui->boxes.clear();
        // Each name is typed, stored with UpdateRecord and followed by a fresh record. The last
        // NewRecord leaves an empty one behind at the close, and the three rows found on reopening
        // show that it was not kept.
        for (const char* name : {"Oak", "Elm", "Ash"}) {
            Type(frame, FieldLastName, name);
            host::SendCommand(cmd::UpdateRecord);
            host::SendCommand(cmd::NewRecord);
        }
        EXPECT_FALSE(Document(frame)->IsBulkMail());
        host::SendCommand(cmd::FileClose);
        Flush();
        frame = OpenDatabase(file);
        ASSERT_NE(frame, nullptr);
        // Typed as Oak, Elm, Ash and shown in last-name order, so the ordinary sort is in force.
        EXPECT_EQ(RowNames(frame), (std::vector<std::string>{"Ash", "Elm", "Oak"}));
        // The streamed message is evaluated on failure alone, so front() is not called on an empty
        // list.
        EXPECT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text;
        host::SendCommand(cmd::FileClose);
        Flush();
    }
}

// A stored bulk-mail level over too few records: told once, and the level
// goes as the sort command drops it; every record shows and can be edited.
TEST_F(FindSortTest, AStoredBulkMailLevelOverTooFewRecordsOpensWithEveryRecord) {
    const struct {
        int32_t level;
        int32_t records;
        const char* told;
    } cases[] = {
        {1, 499, "The number of records is less then 500."},
        {2, 199, "The number of records is less then 200."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        file = data + QStringLiteral("/stored%1.dbl").arg(c.level);
        MakeDatabase(file, c.records);
        std::string bytes = zendrel::test::ReadFile(file);
        // The number is stored with its high byte first, so the byte at offset 3 is the lowest of
        // the field. The others are 0 in a newly made database, and the field then reads as 1 or
        // 2.
        bytes[offsetof(DBHeader, bulkMailLevel) + 3] = char(c.level);
        zendrel::test::WriteFile(file, bytes);
        ui->boxes.clear();
        CChFrameDB* frame = OpenDatabase(file);
        ASSERT_NE(frame, nullptr);
        CDBDocument* doc = Document(frame);
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].request.text, c.told);
        // One record short of the limit, the sort cannot be made, yet no row may be missing
        // because of it.
        EXPECT_EQ(List(frame)->RowCount(), c.records);
        EXPECT_EQ(doc->FieldEditOf(FieldLastName)->text(), "Name00000");
        EXPECT_FALSE(doc->IsBulkMail());
        Type(frame, FieldCity, "Paris");
        host::SendCommand(cmd::UpdateRecord);
        EXPECT_EQ(TextOf(doc->Engine()->CommittedRecord(), FieldCity), "Paris");
        host::SendCommand(cmd::FileClose);
        Flush();
        // The level dropped is not stored again.
        ui->boxes.clear();
        frame = OpenDatabase(file);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(List(frame)->RowCount(), c.records);
        EXPECT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text;
        host::SendCommand(cmd::FileClose);
        Flush();
    }
}

TEST_F(FindSortTest, CategoriesChangeOnlyTheViewsRecords) {
    // Records 0 to 3 are Smith and 4 to 7 are Jones; the odd ones of both groups start in category
    // 2, which is bit 2 of the mask.
    CChFrameDB* frame = Open(8, [](int32_t i, CDBRecord& r) {
        r.SetFieldText(FieldLastName, i < 4 ? "Smith" : "Jones");
        r.SetCategories(CategoryMask(i % 2 ? 1u << 2 : 0));
    });
    CDBDocument* doc = Document(frame);
    DBHeader& header = doc->MutableHeader();
    // Sets up by hand what the find-all command does: the text goes into the header first, then
    // the filter is added and the view rebuilt from both.
    std::strcpy(header.findAllTexts[FieldLastName - 1], "Smith");
    doc->AddActiveFilter(1);
    doc->RebuildView(1);
    ASSERT_EQ(List(frame)->RowCount(), 4);
    // Ticks the given boxes in the dialog of one category command. The script refers to the box
    // list of this call, so the command is sent before the call returns.
    const auto change = [&](int command, std::initializer_list<int> boxes) {
        SetModalScript([&](QDialog& d) {
            auto& dialog = dynamic_cast<CDlgCategories&>(d);
            for (int b : boxes)
                dialog.Box(b)->setChecked(true);
            dialog.accept();
        });
        host::SendCommand(command);
    };
    // Traced on the Smiths, whose masks are 0 or 4: setting 1 and 2 makes both 6, inverting 2 and
    // 3 makes that 10, and resetting 1 leaves 8, which is bit 3.
    change(cmd::SetCategories, {1, 2});
    change(cmd::InverseCategories, {2, 3});
    change(cmd::ResetCategories, {1});
    // The commands ran on the filtered view. All eight rows are needed now to see that the Jones
    // records outside it kept their masks.
    doc->ShowAllRecords();
    ASSERT_EQ(List(frame)->RowCount(), 8);
    std::map<std::string, std::vector<CategoryMask>> masks;
    for (int32_t row = 0; row < 8; ++row) {
        doc->GoToRow(row, CommitEdits::kNo, FocusEmptyRecord::kNo);
        CDBRecord& r = doc->Engine()->CurrentRecord();
        masks[TextOf(r, FieldLastName)].push_back(r.GetCategories());
    }
    // Set 1,2; invert 2,3; reset 1: every Smith ends with category 3 only.
    for (CategoryMask m : masks["Smith"])
        EXPECT_EQ(m, CategoryMask(1u << 3));
    std::vector<CategoryMask> jones = masks["Jones"];
    // Rows with equal last names have no order the test relies on, so the masks are sorted before
    // comparing: records 4 and 6 have 0, records 5 and 7 have bit 2.
    std::sort(jones.begin(), jones.end());
    EXPECT_EQ(jones, (std::vector<CategoryMask>{0, 0, 1u << 2, 1u << 2}));

    // "View All Categories" disables the boxes at once; Cancel keeps the view.
    SetModalScript([](QDialog& d) {
        auto& dialog = dynamic_cast<CDlgCategories&>(d);
        ASSERT_TRUE(dialog.ViewAllBox());
        EXPECT_TRUE(dialog.ViewAllBox()->isChecked());
        EXPECT_FALSE(dialog.Box(0)->isEnabled());
        // A check box reacts to clicks on its mark and label, not across its whole width. The
        // click is therefore placed near the left edge, since the default point in the middle
        // could miss.
        QTest::mouseClick(dialog.ViewAllBox(), Qt::LeftButton, {},
                          QPoint(6, dialog.ViewAllBox()->height() / 2));
        EXPECT_TRUE(dialog.Box(0)->isEnabled());
        // Ticked while the boxes are enabled. The second click turns "View All" on again, which
        // disables this box but must keep its tick.
        dialog.Box(3)->setChecked(true);
        QTest::mouseClick(dialog.ViewAllBox(), Qt::LeftButton, {},
                          QPoint(6, dialog.ViewAllBox()->height() / 2));
        EXPECT_FALSE(dialog.Box(3)->isEnabled());
        EXPECT_TRUE(dialog.Box(3)->isChecked());
        dialog.reject();
    });
    host::SendCommand(cmd::ViewCategories);
    EXPECT_EQ(doc->Header().showAll, 1);
    EXPECT_EQ(List(frame)->RowCount(), 8);

    // Names are cut to 31 and reach the form's boxes.
    SetModalScript([](QDialog& d) {
        auto& names = dynamic_cast<CDlgNames&>(d);
        names.Edit(0)->setText(QString(40, 'N'));
        names.accept();
    });
    host::SendCommand(cmd::CreateUserCategories);
    EXPECT_EQ(std::string(doc->Header().categoryNames[0]), std::string(31, 'N'));
    EXPECT_EQ(doc->CategoryButton(0)->text(), QString(31, 'N'));
    SetModalScript([](QDialog& d) {
        auto& names = dynamic_cast<CDlgNames&>(d);
        names.Edit(0)->setText(QString(40, 'U'));
        names.accept();
    });
    // The same dialog class serves both commands; which names it edits depends on the command, so
    // the first edit now stands for the first user field.
    host::SendCommand(cmd::CreateUserFields);
    EXPECT_EQ(std::string(doc->Header().userFieldNames[FieldUserField1 - 1]), std::string(31, 'U'));
    EXPECT_EQ(doc->UserCaption(FieldUserField1)->text(), QString(31, 'U'));
}

TEST_F(FindSortTest, FiltersSortAndAnEditOnTheFullFile) {
    CChFrameDB* frame = Open(32000, {}, "full.dbl");
    CDBDocument* doc = Document(frame);
    SetModalScript([](QDialog& d) {
        auto& find = dynamic_cast<CDlgFindOne&>(d);
        find.Edit(FieldLastName)->SetText1252("Name3199");
        find.accept();
    });
    host::SendCommand(cmd::FindAll);
    // Last names have five digits, so "Name3199" matches Name31990 to Name31999, ten records.
    EXPECT_EQ(List(frame)->RowCount(), 10);
    // Removes the find filter, so that the query below is counted over the whole file and not over
    // these ten rows.
    doc->ShowAllRecords();
    SetModalScript([](QDialog& d) {
        auto& query = dynamic_cast<CDlgQuery&>(d);
        query.FieldCombo()->setCurrentIndex(FieldListPos(FieldFirstName, FieldListForm) - 1);
        query.OperatorCombo()->setCurrentIndex(1);  // "Ends With"
        query.TextEdit()->setText("999");
        query.accept();
    });
    host::SendCommand(cmd::Query);
    // One number in each thousand ends in 999, and 32000 records hold 32 such thousands.
    EXPECT_EQ(List(frame)->RowCount(), 32);  // First999, First1999, ... First31999
    doc->ShowAllRecords();
    EXPECT_EQ(doc->SetSortOrder(1, FieldFirstName), 0);
    ASSERT_EQ(List(frame)->RowCount(), 32000);
    ASSERT_TRUE(doc->GoToRow(31999, CommitEdits::kYes, FocusEmptyRecord::kYes));
    // First names carry no leading zeros and sort as text, so the last row is not First31999.
    // "First9999" comes after "First999" and "First9998", and no higher number in the file starts
    // with a 9.
    EXPECT_EQ(doc->FieldEditOf(FieldFirstName)->text(), "First9999");
    Type(frame, FieldCity, "Paris");
    host::SendCommand(cmd::UpdateRecord);
    EXPECT_EQ(TextOf(doc->Engine()->CommittedRecord(), FieldCity), "Paris");
    // The same record seen through its padded last name: number 9999 is Name09999, so the edit
    // reached the record shown on the last sorted row and not the one at that place in the file.
    EXPECT_EQ(TextOf(doc->Engine()->CommittedRecord(), FieldLastName), "Name09999");
}

}  // namespace
