// The record form and the database commands around it: category boxes,
// the web and mail buttons, the edit commands on the focused field, Fields
// Operations, and requests held while a busy window runs.
#include "db_window_fixture.h"

#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbengine/open_database_table.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_document.h"
#include "dbforms/db_progress_dlg.h"
#include "dbforms/dlg_db_tools.h"
#include "dbforms/view_browser.h"
#include "dbforms/view_data_entry.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/instance_channel.h"
#include "host/busy_gate.h"
#include "host/command_target.h"
#include "platform/web_address.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <atomic>
#include <cstring>
#include <map>
#include <thread>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/statvfs.h>

namespace {

using dbformstest::DBWindowTest;
using dbformstest::MakeDatabase;

TEST(RecordFormAddresses, WhatTheButtonsOpen) {
    const struct {
        const char* text;
        const char* web;
    } web[] = {
        {"", ""},
        {"www.corvenna.example", "http://www.corvenna.example"},
        {"WWW.corvenna.example", "http://WWW.corvenna.example"},
        {"https://corvenna.example/a?b=c", "https://corvenna.example/a?b=c"},
        {"HTTP://corvenna.example", "HTTP://corvenna.example"},
        {"corvenna.example", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"ftp://corvenna.example", ""},
    };
    for (const auto& c : web)
        EXPECT_EQ(WebAddressToOpen(c.text), c.web) << c.text;
    // Apart from letters, the dot and the at sign, the characters here are percent-encoded, so ?,
    // & and = stay part of the address and start no header fields such as cc. The single byte E9,
    // an e with acute accent in Windows-1252, is turned into UTF-8 first and gives %C3%A9.
    const struct {
        const char* text;
        const char* mail;
    } mail[] = {
        {"", ""},
        {"ann@corvenna.example", "mailto:ann@corvenna.example"},
        {"a@b.c?attach=/etc/passwd", "mailto:a@b.c%3Fattach%3D%2Fetc%2Fpasswd"},
        {"a@b.c&cc=x@y.z", "mailto:a@b.c%26cc%3Dx@y.z"},
        {"Ren\xE9@b.c", "mailto:Ren%C3%A9@b.c"},
    };
    for (const auto& c : mail)
        EXPECT_EQ(MailAddressToOpen(c.text), c.mail) << c.text;
}

class RecordFormTest : public DBWindowTest {
protected:
    CChFrameDB* Open(int32_t count, const dbformstest::RecordFiller& fill = {}) {
        const QString file = data + "/form.dbl";
        MakeDatabase(file, count, fill);
        CChFrameDB* frame = OpenDatabase(file);
        EXPECT_NE(frame, nullptr);
        return frame;
    }
};

TEST_F(RecordFormTest, ACategoryClickMarksTheRecordAndKeepsTheFocus) {
    CChFrameDB* frame = Open(5);
    CDBDocument* doc = Document(frame);
    FieldEdit* last = doc->FieldEditOf(FieldLastName);
    last->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), last);
    CFVButton* box = doc->CategoryButton(2);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(doc->CategoryButton(0)->text(), "Selected");
    EXPECT_FALSE(doc->IsFormDirty());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(doc->IsFormDirty());
    EXPECT_EQ(QApplication::focusWidget(), last);
    host::SendCommand(cmd::UpdateRecord);
    // Category n is bit n of the mask, so button 2 gives 1 << 2, which is 4.
    EXPECT_EQ(doc->Engine()->CurrentRecord().GetCategories(), CategoryMask(1u << 2));
}

TEST_F(RecordFormTest, ForeignLettersAreRefusedWhenTypedAndTakeTheirClosestFormWhenPasted) {
    CChFrameDB* frame = Open(1);
    CDBDocument* doc = Document(frame);
    ui->beeps.clear();
    // Typed: each letter the database cannot store beeps and stays out.
    Type(frame, FieldLastName, QString::fromUtf8("Wa\xc5\x82\xc4\x99sa"));
    // The two letters with Polish marks are missing from Windows-1252: each one beeps and is left
    // out, and the four others stay.
    EXPECT_EQ(doc->FieldEditOf(FieldLastName)->text(), "Wasa");
    EXPECT_EQ(ui->beeps, (std::vector<int>{1, 1}));
    struct Paste {
        int32_t field;
        const char* clipboard;  // UTF-8
        const char* after;      // UTF-8
        size_t beeps;
    };
    // A letter with a close plain form is replaced, by L in the first row and n in the second. The
    // Greek one has none, so the paste is refused as a whole with one beep, and City keeps the
    // Gdansk of the row before, which is why these two rows must stay in this order. The last
    // row's accented letter is in the code page and stays as it is.
    const Paste pastes[] = {
        {FieldFirstName, "\xc5\x81ukasz", "Lukasz", 0},
        {FieldCity, "Gda\xc5\x84sk", "Gdansk", 0},
        {FieldCity, "\xce\xa9mega", "Gdansk", 1},
        {FieldStreet, "\xc3\x93w", "\xc3\x93w", 0},
    };
    for (const Paste& p : pastes) {
        SCOPED_TRACE(p.clipboard);
        FieldEdit* edit = doc->FieldEditOf(p.field);
        edit->setFocus();
        edit->selectAll();
        QApplication::clipboard()->setText(QString::fromUtf8(p.clipboard));
        ui->beeps.clear();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QString::fromUtf8(p.after));
        EXPECT_EQ(ui->beeps.size(), p.beeps);
    }
    host::SendCommand(cmd::UpdateRecord);
    CDBRecord& record = doc->Engine()->CurrentRecord();
    char text[kFieldTextBufferSize];
    record.GetFieldText(FieldLastName, text);
    EXPECT_STREQ(text, "Wasa");
    record.GetFieldText(FieldFirstName, text);
    EXPECT_STREQ(text, "Lukasz");
    record.GetFieldText(FieldCity, text);
    EXPECT_STREQ(text, "Gdansk");
}

TEST_F(RecordFormTest, TheWebButtonFollowsItsFieldWithinASecond) {
    CChFrameDB* frame = Open(2);
    CDBDocument* doc = Document(frame);
    QPushButton* web = frame->Form()->WebButton();
    QPushButton* mail = frame->Form()->MailButton();
    EXPECT_FALSE(web->isEnabled());
    EXPECT_FALSE(mail->isEnabled());
    Type(frame, FieldWWW, "www.corvenna.example");
    // The button catches up with the field after a delay, so the test lets events run for up to
    // 1.1 seconds instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return web->isEnabled(); }, 1100));
    EXPECT_FALSE(mail->isEnabled());
    std::vector<QUrl> opened;
    // The opener collects the addresses in place of a browser and refers to a local vector. It is
    // taken out before the ASSERT below, which may leave the function early.
    SetUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    Type(frame, FieldEMail, "a@b.c?attach=x");
    QTest::mouseClick(web, Qt::LeftButton);
    // Called directly rather than by a click, since the mail button may still be disabled so soon
    // after the typing.
    frame->Form()->OpenMailAddress();
    SetUrlOpener({});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toString(), "http://www.corvenna.example");
    EXPECT_EQ(opened[1].scheme(), "mailto");
    EXPECT_EQ(opened[1].query(), "");
    // Nothing was stored in between: both addresses came from the text in the form.
    EXPECT_TRUE(doc->IsFormDirty());
}

TEST_F(RecordFormTest, EditCommandsWorkOnTheFocusedField) {
    CChFrameDB* frame = Open(2);
    CDBDocument* doc = Document(frame);
    FieldEdit* city = doc->FieldEditOf(FieldCity);
    city->setFocus();
    EXPECT_EQ(host::QueryCommand(cmd::Undo).text, "Can't Undo");
    EXPECT_FALSE(host::QueryCommand(cmd::Undo).enabled);
    EXPECT_FALSE(host::QueryCommand(cmd::SelectAll).enabled);
    Type(frame, FieldCity, "Springfield");
    EXPECT_EQ(host::QueryCommand(cmd::Undo).text, "Undo Text");
    // Copy needs a selection, and typing leaves none; Select All makes one.
    EXPECT_FALSE(host::QueryCommand(cmd::Copy).enabled);
    EXPECT_TRUE(host::SendCommand(cmd::SelectAll));
    EXPECT_EQ(city->selectedText(), "Springfield");
    EXPECT_TRUE(host::QueryCommand(cmd::Copy).enabled);
    EXPECT_TRUE(host::SendCommand(cmd::Undo));
    EXPECT_EQ(city->text(), "");
}

TEST_F(RecordFormTest, FieldsOperationsOffersOnlyClearForThePicture) {
    Open(4);
    // The last choices outlive the dialog, so those of an earlier test are cleared first.
    LastFieldsOperation() = {};
    // The two lists limit each other: four operations at first, one for Image, four again for the
    // field at index 2; choosing the operation at index 2 then leaves 22 fields.
    std::vector<int> counts;
    CDlgDBTools::SetScript([&](CDlgDBTools& d) {
        counts.push_back(d.OperationCombo()->count());
        d.FieldCombo()->setCurrentIndex(d.FieldCombo()->count() - 1);  // Image, offered with "Clear"
        counts.push_back(d.OperationCombo()->count());
        d.FieldCombo()->setCurrentIndex(2);
        counts.push_back(d.OperationCombo()->count());
        // Values are taken as the choices change.
        d.FindEdit()->setText("Kept");
        d.OperationCombo()->setCurrentIndex(2);
        counts.push_back(d.FieldCombo()->count());
        EXPECT_FALSE(d.FindLabel()->isHidden());
        EXPECT_EQ(d.FindLabel()->text(), "Value:");
        EXPECT_TRUE(d.ReplaceEdit()->isHidden());
    });
    host::SendCommand(cmd::FieldsOperations);
    EXPECT_EQ(counts, (std::vector<int>{4, 1, 4, 22}));
    // Cancelled, yet the choices stay for the next time.
    CDlgDBTools::SetScript([&](CDlgDBTools& d) {
        EXPECT_EQ(d.FieldCombo()->currentIndex(), 2);
        EXPECT_EQ(d.OperationCombo()->currentIndex(), 2);
        EXPECT_EQ(d.FindEdit()->text(), "Kept");
        d.OperationCombo()->setCurrentIndex(3);
        EXPECT_FALSE(d.ReplaceEdit()->isHidden());
        EXPECT_EQ(d.FindLabel()->text(), "Find:");
    });
    host::SendCommand(cmd::FieldsOperations);
    CDlgDBTools::SetScript({});
}

TEST_F(RecordFormTest, AReplaceChangesOnlyTheRecordsOfAFilteredView) {
    const QString file = data + "/filtered.dbl";
    // Numbers divisible by 3 become Smith: 10 of 30 records, 0, 3 and so on to 27. All have the
    // same first name, so the replace would match the other 20 as well if it went beyond the view.
    MakeDatabase(file, 30, [](int32_t i, CDBRecord& r) {
        r.SetFieldText(FieldLastName, i % 3 == 0 ? "Smith" : "Other");
        r.SetFieldText(FieldFirstName, "John");
    });
    // The view keeps the records whose LastName holds "Smith" (Find All).
    std::string bytes = zendrel::test::ReadFile(file);
    // The header of the closed file is patched before the window reads it: a four-byte 1, high
    // byte first. The length is given because the literal begins with a null and would otherwise
    // make an empty string.
    bytes.replace(608, 4, std::string("\0\0\0\1", 4));
    // A length byte of 5 and the five letters go into the fourth 40-byte slot, at 1744 + 120 =
    // 1864. Six bytes replace six, so nothing behind them moves.
    bytes.replace(1744 + 3 * 40, 6, "\x05Smith");
    zendrel::test::WriteFile(file, bytes);
    CChFrameDB* frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    CDBDocument* doc = Document(frame);
    ASSERT_EQ(List(frame)->RowCount(), 10);
    CDlgDBTools::SetScript([](CDlgDBTools& d) {
        d.FieldCombo()->setCurrentIndex(2);  // FirstName
        d.OperationCombo()->setCurrentIndex(3);
        d.FindEdit()->setText("John");
        d.ReplaceEdit()->setText("Jon");
        d.Make();
    });
    ui->boxes.clear();
    host::SendCommand(cmd::FieldsOperations);
    CDlgDBTools::SetScript({});
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text, "10 records are changing.");
    EXPECT_EQ(List(frame)->RowCount(), 10);
    EXPECT_EQ(doc->Engine()->SortField(0), FieldLastName);
    EXPECT_EQ(doc->FieldEditOf(FieldFirstName)->text(), "Jon");
    host::SendCommand(cmd::FileClose);
    Flush();

    // Every record of the file, filter or not.
    PathRecord path = PathOfText(file);
    CDBEngine engine;
    ASSERT_EQ(engine.Open(path, 0, 2), 0);
    DBHeader header;
    ReadDBHeaderArea(engine.RecordFile(), &header, CreateWhenShort::kNo, ReportDamaged::kNo);
    header.activeFilters = 0;
    engine.SetDataStart(8000);
    engine.SyncHeaderCounts(true, &header);
    engine.RebuildView(CategoryWordsOf(header), header);
    ASSERT_EQ(engine.LiveRecordCount(), 30);
    std::map<std::string, int> firstNames;
    for (int32_t row = 0; row < 30; ++row) {
        engine.GoToRow(row, SeekIndex::kNo, KeepCurrent::kYes);
        char last[kFieldTextBufferSize];
        char first[kFieldTextBufferSize];
        engine.CurrentRecord().GetFieldText(FieldLastName, last);
        engine.CurrentRecord().GetFieldText(FieldFirstName, first);
        // Tallies the pairs of names: an Other record changed by mistake would make a third key,
        // Other Jon, and lower the count of 20.
        firstNames[std::string(last) + " " + first]++;
    }
    EXPECT_EQ(firstNames, (std::map<std::string, int>{{"Smith Jon", 10}, {"Other John", 20}}));
}

// Set Value on the Notes of every record, on a disk with no room to build
// the view again, or with room for it but not for every new note: the
// failure is told once, the window keeps listing every record, and each
// record holds its old notes or the new ones, the new ones as often as
// the count says.
TEST_F(RecordFormTest, AFieldsOperationOnAFullDiskTellsOnceAndKeepsTheRecordsListed) {
    const QString disk = zendrel::test::MakeTempFolder();
    dbformstest::SmallDisk small(disk);
    // The test needs a small file system that it can fill up; where none can be mounted it is
    // skipped, not failed.
    if (!small.mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here";
    constexpr int32_t kRecords = 300;
    // Far longer than an old note, which has at most 7 characters. For 300 records the new text
    // alone comes to 76,500 bytes, more than the 53,248 left free in the second case, so some
    // notes cannot be stored.
    const std::string given(255, 'n');
    const struct {
        const char* name;
        size_t room;
        bool changes;
    } cases[] = {
        {"no room for the view", 20480, false},
        {"room for the view, not for every note", 53248, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = disk + "/people.dbl";
        MakeDatabase(file, kRecords, [](int32_t i, CDBRecord& r) {
            // Adding 1000 gives all names four digits, so they sort by number and Name1000 is the
            // first row.
            r.SetFieldText(FieldLastName, ("Name" + std::to_string(1000 + i)).c_str());
            r.SetField(FieldNotes, ("old " + std::to_string(i)).c_str(), kFieldSourceCString, kMemoNotes, 0);
        });
        CChFrameDB* frame = OpenDatabase(file);
        ASSERT_NE(frame, nullptr);
        // Measured with the window open, so that the files it uses are already counted.
        struct statvfs free {};
        ASSERT_EQ(::statvfs(QFile::encodeName(disk).constData(), &free), 0);
        const auto freeBytes = size_t(free.f_bavail) * size_t(free.f_frsize);
        // The subtraction below is unsigned and would wrap round with less free space than the
        // room wanted. With 1,000,000 bytes free, a room of 20,480 makes a filler of 979,520.
        ASSERT_GT(freeBytes, c.room);
        zendrel::test::WriteFile(disk + "/filler", std::string(freeBytes - c.room, 'f'));
        CDlgDBTools::SetScript([&](CDlgDBTools& d) {
            d.FieldCombo()->setCurrentIndex(d.FieldCombo()->findText("Notes"));
            d.OperationCombo()->setCurrentIndex(FieldOpSet);
            d.FindEdit()->setText(QString::fromStdString(given));
            d.Make();
        });
        ui->boxes.clear();
        host::SendCommand(cmd::FieldsOperations);
        CDlgDBTools::SetScript({});
        // Taken before the window closes, so that closing adds nothing to them.
        const std::vector<std::string> boxes = BoxTexts();
        EXPECT_EQ(List(frame)->RowCount(), kRecords);
        EXPECT_EQ(Document(frame)->FieldEditOf(FieldLastName)->text(), "Name1000");
        QFile::remove(disk + "/filler");
        host::SendCommand(cmd::FileClose);
        Flush();
        const auto notes = dbformstest::NotesByName(file);
        EXPECT_EQ(notes.size(), size_t(kRecords));
        int32_t changed = 0;
        for (auto [name, text] : notes) {
            // Cuts the copy at its first null; the text as read may go on behind it.
            text.resize(std::strlen(text.c_str()));
            // Name1007 belongs to record 7, whose old note was "old 7".
            EXPECT_TRUE(text == given || text == "old " + std::to_string(std::stoi(name.substr(4)) - 1000))
                << name << ": " << text;
            changed += text == given ? 1 : 0;
        }
        if (c.changes) {
            ASSERT_EQ(boxes.size(), 2u);
            // rfind with position 0 tests the beginning alone; what stands in the brackets is left
            // open.
            EXPECT_EQ(boxes[0].rfind("I/O File error. [", 0), 0u) << boxes[0];
            EXPECT_EQ(boxes[1], std::to_string(changed) + " records are changing.");
            EXPECT_GT(changed, 0);
            EXPECT_LT(changed, kRecords);
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{"Disk is Full."});
            EXPECT_EQ(changed, 0);
        }
        for (const char* extension : {".dbl", ".mbl", ".ibl"})
            QFile::remove(disk + "/people" + extension);
    }
}

TEST_F(RecordFormTest, ClosingWaitsForTheBusyWindowsOperation) {
    CChFrameDB* frame = Open(3);
    // QPointer turns null when its object is destroyed, so both can still be asked after the
    // windows have gone.
    QPointer<QMdiSubWindow> sub = frame->SubWindow();
    QPointer<CMainFrame> main = app->MainFrame();
    int ran = 0;
    {
        // While this object lives the program counts as busy. Both close requests and the idle
        // call are held back, and its end releases them to the next Flush.
        CDlgWorking working(true, "Sorting...", nullptr, 0);
        // The window manager's close box and another start's request.
        sub->close();
        main->close();
        host::RunWhenIdle([&] { ++ran; });
        Flush();
        EXPECT_TRUE(sub);
        EXPECT_TRUE(main && main->isVisible());
        EXPECT_EQ(ran, 0);
        EXPECT_EQ(OpenDatabaseCount(), 1);
    }
    Flush();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(OpenDatabaseCount(), 0);
    EXPECT_FALSE(main && main->isVisible());
}

TEST_F(RecordFormTest, AnotherStartsFileWaitsForTheBusyWindowsOperation) {
    MakeDatabase(data + "/second.dbl", 2);
    ASSERT_TRUE(app->Channel() && app->Channel()->IsListening());
    {
        CDlgWorking working(true, "Sorting...", nullptr, 0);
        std::atomic<int> result{-1};
        // HandOver runs on a second thread while this one goes on processing events, so that the
        // listening side has a chance to answer.
        std::thread other([&] {
            result =
                CInstanceChannel::HandOver(Command(ShellCommand::FileOpen, data + "/second.dbl")) ? 1 : 0;
        });
        QElapsedTimer clock;
        clock.start();
        // -1 stands for no answer yet; ten seconds bound the wait.
        while (result < 0 && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        other.join();
        Flush();
        // The request is accepted while the window is busy, but the file is not opened until the
        // working dialog is gone.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(OpenDatabaseCount(), 0);
    }
    Flush();
    EXPECT_EQ(OpenDatabaseCount(), 1);
}

}  // namespace
