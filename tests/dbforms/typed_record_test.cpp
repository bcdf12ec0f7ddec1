// What was typed into the record form is stored before any command shows
// the record again from the database, so no command drops it unasked, and
// before labels print from the records, so they print what the form shows.
#include "db_window_fixture.h"

#include "dbengine/db_engine.h"
#include "dbengine/open_database_table.h"
#include "dbforms/db_category_dialogs.h"
#include "dbforms/db_document.h"
#include "dbforms/db_sort_dialogs.h"
#include "dbforms/filtered_edit.h"
#include "dbforms/ps_data_entry.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/print_preview_dlg.h"
#include "docmodel/data_field_frame.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/print_fixture.h"
#include "host/command_target.h"
#include "host/cp1252.h"
#include "host/doc_manager.h"
#include "host/draw_context.h"
#include "host/mdi_frame.h"
#include "host/print_device.h"
#include "platform/dates.h"
#include "support/file_faults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using dbformstest::DBWindowTest;
using dbformstest::MakeDatabase;

// One entry of the typed record: the field and its text as UTF-8 bytes. The tests type from this
// table and ExpectTypedShown compares against it, so a new entry is both entered and checked.
struct Typed {
    int32_t field;
    const char* utf8;
};
// The street literal is split after \x9F because the "e" that follows is a hex digit and would be
// read as part of the escape. The order matters too: the empty-view test takes the last name as
// kTyped[1].
const Typed kTyped[] = {{FieldFirstName, "Hans"},
                        {FieldLastName, "M\xC3\xBCller"},
                        {FieldCompany,
                         "M\xC3\xBC"
                         "ller GmbH"},
                        {FieldStreet,
                         "Hauptstra\xC3\x9F"
                         "e 5"},
                        {FieldCity, "K\xC3\xB6ln"}};

// The file is closed when the helper returns, so the text is on disk before a command reads it. A
// failed ASSERT leaves just this helper; the calling test goes on.
void WriteText(const QString& path, const char* text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class TypedRecordTest : public DBWindowTest {
protected:
    // The script and the device factory outlive a single test and may hold references to its
    // locals. A failed ASSERT returns before the test's own reset, so both are cleared here, ahead
    // of the base teardown.
    void TearDown() override {
        SetModalScript({});
        host::SetPrintDeviceFactory({});
        DBWindowTest::TearDown();
    }
    // Reads the form's edit controls, not the record, so the form must already stand on the typed
    // record.
    void ExpectTypedShown(CDBDocument* doc) {
        for (const Typed& t : kTyped)
            EXPECT_EQ(doc->FieldEditOf(t.field)->text(), QString::fromUtf8(t.utf8)) << t.utf8;
    }
};

// Every command gets a new database with the same unsaved record. The form is checked right after
// the command, which catches one that reloaded the record over the typing, and again after closing
// and reopening, which shows that the text reached the file.
TEST_F(TypedRecordTest, ACommandThatShowsTheRecordAgainStoresWhatWasTypedFirst) {
    // What the imports and the merge bring sorts after the typed record.
    MakeDatabase(data + "/other.dbl", 1,
                 [](int32_t, CDBRecord& r) { r.SetFieldText(FieldLastName, "Zeller"); });
    WriteText(data + "/more.txt", ",,Anna,Zeller\r\n");
    WriteText(data + "/more.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Zeller;Anna\r\nEND:VCARD\r\n");
    // Serves as the source of the device capabilities; the factory below builds a separate device
    // from them for each request.
    host::RecordingPrintDevice printer(host::PrinterCaps(72, 2000, 840, 20, 20, 1960, 800));
    struct Case {
        const char* what;
        int command;
        QStringList files;
        ModalScript script;
    };
    // Accepting a dialog with nothing changed is enough for these cases: what counts is that the
    // typed record survives the command, not what the dialog sets.
    const ModalScript accept = [](QDialog& d) { d.accept(); };
    // The options sheet with one choice clicked on its page, then OK.
    const auto choose = [](CPSDataEntry::Page page, QRadioButton* (CPSDataEntry::*button)() const) {
        // Page and button are captured by value because the parameters of choose are gone when the
        // dialog opens. The button is a member pointer since the sheet does not exist yet. The
        // reference cast throws if some other dialog comes up, and the page is shown first so the
        // click goes to a button on view.
        return [page, button](QDialog& d) {
            auto& sheet = dynamic_cast<CPSDataEntry&>(d);
            sheet.ShowPage(page);
            QTest::mouseClick((sheet.*button)(), Qt::LeftButton);
            sheet.accept();
        };
    };
    const std::vector<Case> cases = {
        {"Data Entry Options, International",
         cmd::DataEntryOptions,
         {},
         choose(CPSDataEntry::VerificationPage, &CPSDataEntry::InternationalButton)},
        {"Data Entry Options, Always fast fill",
         cmd::DataEntryOptions,
         {},
         choose(CPSDataEntry::FastFillPage, &CPSDataEntry::AlwaysButton)},
        {"Preferences", cmd::Preferences, {}, accept},
        {"Sort by City",
         cmd::Sort,
         {},
         [](QDialog& d) {
             auto& sort = dynamic_cast<CDlgSortCriteria&>(d);
             // The entry is looked up by its text, so the case does not depend on its place in the
             // list; findText gives -1 if there is no "City".
             sort.findChildren<QComboBox*>().front()->setCurrentIndex(
                 sort.findChildren<QComboBox*>().front()->findText("City"));
             sort.accept();
         }},
        {"Select Categories to View", cmd::ViewCategories, {}, accept},
        {"Set Categories",
         cmd::SetCategories,
         {},
         [](QDialog& d) {
             // click() toggles the box and also sends the clicked signal, as a user's click does;
             // setChecked() would send no clicked signal. The index follows the order in which
             // findChildren returns the boxes.
             d.findChildren<QCheckBox*>().at(2)->click();
             d.accept();
         }},
        {"Inverse Categories",
         cmd::InverseCategories,
         {},
         [](QDialog& d) {
             d.findChildren<QCheckBox*>().at(3)->click();
             d.accept();
         }},
        {"Create User Categories", cmd::CreateUserCategories, {}, accept},
        {"Create User Fields", cmd::CreateUserFields, {}, accept},
        {"Show All Records", cmd::ShowAllRecords, {}, {}},
        {"Import plain text", cmd::ImportText, {data + "/more.txt"}, accept},
        {"Import vCard", cmd::ImportVCard, {data + "/more.vcf"}, accept},
        {"Merge Database", cmd::Merge, {data + "/other.dbl"}, accept},
        {"Quick Database Report", cmd::QuickReport, {}, accept},
        {"Database Report file", cmd::ReportFile, {data + "/report.txt"}, accept},
        {"Export plain text", cmd::ExportText, {data + "/export.txt"}, accept},
        {"Split Database", cmd::Split, {data + "/split.dbl"}, accept},
    };
    // The caller owns the device it gets, so each call makes a new one. The lambda refers to the
    // local printer and must not be called after this test; TearDown clears it.
    host::SetPrintDeviceFactory([&](QPrinter&) -> std::unique_ptr<host::PrintDevice> {
        return std::make_unique<host::RecordingPrintDevice>(printer.caps());
    });
    // Nothing in kTyped fills the date field, so the date found there later was put in by the
    // program. Today's date is normalized in the international style to give the exact string to
    // compare with.
    char today[kFieldTextBufferSize] = {};
    FormatToday(today, DateInternational);
    NormalizeDateText(today, DateInternational);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is raised before use, so the cases work on typed1.dbl, typed2.dbl and so on,
        // and none sees the records or the sort order of another's file.
        const QString file = data + QStringLiteral("/typed%1.dbl").arg(++n);
        CChFrameDB* frame = NewDatabase(file);
        ASSERT_NE(frame, nullptr);
        CDBDocument* doc = Document(frame);
        for (const Typed& t : kTyped)
            Type(frame, t.field, QString::fromUtf8(t.utf8));
        // Without this check a case could pass because the text had been stored before the command
        // ran.
        ASSERT_TRUE(doc->IsFormDirty());
        for (const QString& answer : c.files)
            ui->fileAnswers.push_back(answer);
        // The script is set just before the command and dropped right after it, and file answers
        // left unused are cleared, so neither can answer a dialog of the close or of the next
        // case.
        SetModalScript(c.script);
        host::SendCommand(c.command);
        Flush();
        SetModalScript({});
        ui->fileAnswers.clear();
        ExpectTypedShown(doc);
        host::SendCommand(cmd::FileClose);
        Flush();

        // The new window has nothing typed into it, so what its form shows now comes from the
        // file.
        frame = OpenDatabase(file);
        ASSERT_NE(frame, nullptr);
        doc = Document(frame);
        ExpectTypedShown(doc);
        char date[kFieldTextBufferSize] = {};
        doc->Engine()->CurrentRecord().GetFieldText(FieldDate, date);
        EXPECT_STREQ(date, today);
        host::SendCommand(cmd::FileClose);
        Flush();
    }
}

// Filters the view down to nothing, types a record into the empty form, then widens the view
// again. Rebuilding the view must store the typing first, or the record would be lost without ever
// having had a row.
TEST_F(TypedRecordTest, ARecordTypedWhileTheViewIsEmptyIsStoredWhenTheViewIsBuiltAgain) {
    const QString file = data + "/empty.dbl";
    CChFrameDB* frame = NewDatabase(file);
    ASSERT_NE(frame, nullptr);
    CDBDocument* doc = Document(frame);
    // A category no record carries: the view and the form are empty.
    const auto viewCategories = [](bool all) {
        // Each box is clicked only if its state differs from the one wanted, because a click on a
        // box already set would clear it. The helper therefore works whatever state the dialog
        // opens in; box 5 is left alone when all categories are wanted.
        SetModalScript([all](QDialog& d) {
            auto& categories = dynamic_cast<CDlgCategories&>(d);
            if (categories.ViewAllBox()->isChecked() != all)
                categories.ViewAllBox()->click();
            if (!all && !categories.Box(5)->isChecked())
                categories.Box(5)->click();
            categories.accept();
        });
        host::SendCommand(cmd::ViewCategories);
        SetModalScript({});
    };
    viewCategories(false);
    ASSERT_EQ(doc->Engine()->LiveRecordCount(), 0);
    for (const Typed& t : kTyped)
        Type(frame, t.field, QString::fromUtf8(t.utf8));
    viewCategories(true);
    // The typed record and the one the new database already held, which the category filter had
    // hidden.
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 2);
    host::SendCommand(cmd::FileClose);
    Flush();

    frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    doc = Document(frame);
    bool found = false;
    // The row of the typed record depends on the sort order, so the rows are searched by last
    // name. The loop ends before moving again once it is found, which leaves the form on that
    // record for ExpectTypedShown.
    for (int32_t row = 0; row < doc->Engine()->LiveRecordCount() && !found; ++row) {
        doc->GoToRow(row, CommitEdits::kNo, FocusEmptyRecord::kNo);
        found = doc->FieldEditOf(FieldLastName)->text() == QString::fromUtf8(kTyped[1].utf8);
    }
    ASSERT_TRUE(found);
    ExpectTypedShown(doc);
}

// ---- printing labels from the database window's records ----

// The user field the addresses keep their region in.
constexpr int32_t kRegion = FieldUserField1;

// How many labels show the region typed and how many the one stored.
struct RegionCounts {
    // "Murcia" counts as typed and "Andalucia" as stored. Any other text, an empty one included,
    // counts as neither.
    int32_t typed = 0;
    int32_t stored = 0;
    bool operator==(const RegionCounts&) const = default;
};

// Adds to the counts instead of resetting them, so a caller can sum several pages. A label is
// counted when one TextOut call draws exactly the region's name.
void CountRegions(const host::DrawRecording& page, RegionCounts* counts) {
    for (const host::DrawCall* call : page.named("TextOut")) {
        counts->typed += call->text == "Murcia" ? 1 : 0;
        counts->stored += call->text == "Andalucia" ? 1 : 0;
    }
}

// The same over the records of the view.
RegionCounts StoredRegions(CDBEngine& engine) {
    // Reads through the engine and not the form, so the result is what the records hold. The walk
    // moves the engine's current record, so it belongs after the checks on the form.
    RegionCounts counts;
    for (int32_t row = 0; row < engine.LiveRecordCount(); ++row) {
        engine.GoToRow(row, SeekIndex::kNo, KeepCurrent::kNo);
        // Zeroed for every row, so text from the row before can never be counted twice.
        char text[kFieldTextBufferSize] = {};
        engine.CurrentRecord().GetFieldText(kRegion, text);
        counts.typed += std::strcmp(text, "Murcia") == 0 ? 1 : 0;
        counts.stored += std::strcmp(text, "Andalucia") == 0 ? 1 : 0;
    }
    engine.RevertCurrentRecord(true);
    return counts;
}

// Puts the field 4 units in from the page's corner, 116 wide and 26 high. The label window and the
// saved label file both use it, so both merge the same field.
void PlaceRegionField(CLabelsDoc& labels) {
    const int32_t x = labels.viewBlock.pageLeft;
    const int32_t y = labels.viewBlock.pageTop;
    auto* field = dynamic_cast<CDBFieldFrame*>(
        zendrel::test::PlaceFrame(labels, kFrameField, Rect{x + 4, y + 4, x + 120, y + 30}));
    ASSERT_NE(field, nullptr);
    field->SetFieldId(kRegion);
}

// Adds a label window beside the database window. The two are separate MDI windows, so a test must
// activate the one its next command is meant for.
class TypedRecordPrintTest : public TypedRecordTest {
protected:
    void TearDown() override {
        // Placing the field changed the document; the flag is cleared so that it does not count as
        // unsaved when the base teardown runs. The pointer is still null if a test stopped before
        // the window was opened.
        if (labels)
            labels->SetModifiedFlag(false);
        TypedRecordTest::TearDown();
    }

    // A label window whose label shows the region, printing onto `printer`
    // through a print dialog that answers "All".
    void OpenLabelWindow() {
        CChildFrame* child = NewLabelWindow();
        ASSERT_NE(child, nullptr);
        labelWindow = child->SubWindow();
        // The child window is not asked for its document; the list of open documents is searched
        // by type, and the last label document in it is taken.
        for (host::Document* d : host::TheDocManager().Documents())
            if (auto* l = dynamic_cast<CLabelsDoc*>(d))
                labels = l;
        ASSERT_NE(labels, nullptr);
        PlaceRegionField(*labels);
        // Stands in for the print dialog: a range of 0 to 0 is the answer "All", and 1 accepts.
        // The job owns the device it is handed, so that device passes its output on to the
        // fixture's printer, whose pages can still be read when the job is gone.
        labels->PrintManager()->printDialog = [this](PrintJobRecord& job) {
            ++printDialogs;
            job.from = job.to = 0;
            job.copies = 1;
            job.printerDC = std::make_unique<zendrel::test::PrintFixture::ForwardingDevice>(printer);
            return 1;
        };
    }

    // A database of records in "Andalucia", its window showing the first.
    CChFrameDB* OpenSpanishDatabase(const QString& file, int32_t count) {
        // The numbers are padded to five digits so that text order is number order: Name00002
        // sorts before Name00010. Name00000 is therefore the first row, the one the window must
        // show.
        MakeDatabase(file, count, [](int32_t i, CDBRecord& r) {
            char name[32];
            std::snprintf(name, sizeof name, "Name%05d", int(i));
            r.SetFieldText(FieldLastName, name);
            r.SetFieldText(kRegion, "Andalucia");
        });
        CChFrameDB* frame = OpenDatabase(file);
        // EXPECT is used because ASSERT cannot leave a function that returns a value. A null frame
        // goes back to the caller, which has to check it.
        EXPECT_NE(frame, nullptr);
        if (frame) {
            EXPECT_EQ(Document(frame)->FieldEditOf(FieldLastName)->text(), "Name00000");
        }
        return frame;
    }

    void Activate(QMdiSubWindow* window) {
        app->MainFrame()->MdiArea()->setActiveSubWindow(window);
        Flush();
    }

    // Declared in the fixture so that it outlives the print jobs and factories that write to it
    // through references.
    host::RecordingPrintDevice printer{zendrel::test::LetterCaps()};
    CLabelsDoc* labels = nullptr;
    QMdiSubWindow* labelWindow = nullptr;
    int printDialogs = 0;
};

TEST_F(TypedRecordPrintTest, EveryPrintAndPreviewShowsWhatTheFormShowsUnstored) {
    OpenLabelWindow();
    // The number of labels on one sheet, which is the count expected when the shown record is
    // repeated over a whole sheet.
    const int32_t cells = labels->viewBlock.across * labels->viewBlock.down;
    // The bulk-mail order takes 200 records at least.
    constexpr int32_t kRecords = 200;
    // A label file like the window's, for the shell to print.
    const QString labelFile = data + "/spain.lbl";
    int32_t fileCells = 0;
    {
        // A separate document that is gone at the end of this block, before the shell prints its
        // file. Its labels are counted on their own, as its layout need not match the window's.
        auto saved = zendrel::test::MakeLabelDocument();
        PlaceRegionField(*saved);
        ASSERT_TRUE(saved->OnSaveDocument(labelFile));
        fileCells = saved->viewBlock.across * saved->viewBlock.down;
    }
    host::SetPrintDeviceFactory([this](QPrinter&) -> std::unique_ptr<host::PrintDevice> {
        return std::make_unique<zendrel::test::PrintFixture::ForwardingDevice>(printer);
    });

    // What the labels are merged with: one label for each record of the view, the shown record on
    // every label of a sheet, or the return address, which has neither region in it.
    enum class Merged { kEachRecord, kShownOnEveryLabel, kReturnAddress };
    struct Case {
        const char* what;
        int command;  // 0: the shell's print of the saved label file
        Merged merged;
    };
    const Case cases[] = {
        {"Label From Database", cmd::LabelFromDatabase, Merged::kEachRecord},
        {"Bulk Mail Labels", cmd::BulkMailLabels, Merged::kEachRecord},
        {"Print Preview, then Print", cmd::PrintPreview, Merged::kEachRecord},
        {"Sheet of Active Labels", cmd::SheetOfActiveLabels, Merged::kShownOnEveryLabel},
        {"print of the label file", 0, Merged::kShownOnEveryLabel},
        {"Return Address Labels", cmd::ReturnAddressLabels, Merged::kReturnAddress},
    };
    RegionCounts previewed;
    // One script serves all cases by acting on the type of dialog. The preview pane is drawn into
    // a recording and counted before Print is clicked, so the preview and the pages printed from
    // it are checked separately.
    SetModalScript([&](QDialog& d) {
        if (auto* bulk = dynamic_cast<CDlgBulkMailSort*>(&d)) {
            bulk->Standard()->setChecked(true);
            bulk->accept();
        } else if (auto* preview = dynamic_cast<CDlgPrintPreview*>(&d)) {
            host::DrawRecording sheet;
            host::DrawContext dc(sheet);
            preview->Pane()->Render(dc, preview->Pane()->width(), preview->Pane()->height());
            CountRegions(sheet, &previewed);
            preview->PrintButton()->click();
        }
    });
    int n = 0;
    // Two rounds of six cases, each on its own file, spain1.dbl to spain12.dbl, because every case
    // stores "Murcia" in its database.
    for (const bool newRecord : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (newRecord ? ", a new record" : ", the shown record"));
            CChFrameDB* frame = OpenSpanishDatabase(data + QStringLiteral("/spain%1.dbl").arg(++n), kRecords);
            ASSERT_NE(frame, nullptr);
            CDBDocument* doc = Document(frame);
            // Never stored, with no last name: the first record of the view.
            if (newRecord)
                host::SendCommand(cmd::NewRecord);
            Type(frame, kRegion, "Murcia");
            ASSERT_TRUE(doc->IsFormDirty());
            Activate(labelWindow);
            // Activating the label window must leave this database the current one, since the
            // label commands take their records from it.
            ASSERT_EQ(OpenDatabases().current, doc);
            // The printer and the preview counts are shared by all cases and add up, so both start
            // from nothing here.
            printer.pages.clear();
            previewed = {};
            if (c.command)
                host::SendCommand(c.command);
            else
                app->OnShellCommand(Command(ShellCommand::FilePrint, labelFile));
            Flush();

            const int32_t records = kRecords + (newRecord ? 1 : 0);
            RegionCounts printed;
            for (const host::DrawRecording& page : printer.pages)
                CountRegions(page, &printed);
            // Starts at {0, 0}, which is what return address labels must give. With one label per
            // record the result is {1, 199} for the shown record and {1, 200} when a new one makes
            // 201.
            RegionCounts expected;
            if (c.merged == Merged::kEachRecord)
                expected = {1, records - 1};
            else if (c.merged == Merged::kShownOnEveryLabel)
                expected = {c.command ? cells : fileCells, 0};
            EXPECT_EQ(printed, expected);
            if (c.command == cmd::PrintPreview) {
                // The edited record is the first row in both rounds, so it takes one label of the
                // first sheet and stored records fill the others. This needs at least as many
                // records as the sheet has labels.
                EXPECT_EQ(previewed, (RegionCounts{1, cells - 1}));
            }
            EXPECT_TRUE(ui->boxes.empty());
            // The print must have stored the edit, not merely borrowed the text from the form: the
            // form is clean, and exactly one record now holds "Murcia".
            EXPECT_FALSE(doc->IsFormDirty());
            EXPECT_EQ(StoredRegions(*doc->Engine()), (RegionCounts{1, records - 1}));

            // Close acts on the active window. Without this it would close the label window, which
            // the remaining cases still need.
            Activate(frame->SubWindow());
            host::SendCommand(cmd::FileClose);
            Flush();
        }
    }
}

// Refuses the store in two ways and tries Print and Print Preview on each. The refusal must end
// the command before any dialog opens or anything reaches the printer, leaving one message box.
TEST_F(TypedRecordPrintTest, AnEditThatCannotBeStoredPrintsNothing) {
    OpenLabelWindow();
    struct Case {
        const char* what;
        int32_t records;
        bool bulkMailOrder;
        bool fileFull;
        const char* box;  // null: the file error's
    };
    const Case cases[] = {
        {"the record file is full", 3, false, true, nullptr},
        {"the view is in bulk-mail order", 200, true, false,
         "You are not permitted to edit record in the Bulk Mail mode."},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const int command : {cmd::LabelFromDatabase, cmd::PrintPreview}) {
            SCOPED_TRACE(std::string(c.what) +
                         (command == cmd::PrintPreview ? ", Print Preview" : ", Print"));
            const QString file = data + QStringLiteral("/refused%1.dbl").arg(++n);
            CChFrameDB* frame = OpenSpanishDatabase(file, c.records);
            ASSERT_NE(frame, nullptr);
            CDBDocument* doc = Document(frame);
            if (c.bulkMailOrder) {
                SetModalScript([](QDialog& d) {
                    dynamic_cast<CDlgBulkMailSort&>(d).Standard()->setChecked(true);
                    d.accept();
                });
                // The order is set while the form is still clean, as the edit typed afterwards is
                // the one to be refused. The script above answers the sort dialog.
                ASSERT_EQ(doc->SetSortOrder(2, 0), 0);
                ASSERT_TRUE(doc->IsBulkMail());
            }
            // Longer than what is stored: the record moves to the file's end.
            Type(frame, kRegion, "Castilla-La Mancha");
            Activate(labelWindow);
            int dialogs = 0;
            // Replaces the sort script. Any dialog that does open is counted and rejected, so a
            // wrong one fails the check below instead of waiting for an answer.
            SetModalScript([&](QDialog& d) {
                ++dialogs;
                d.reject();
            });
            // Steps, dialog count and boxes may hold entries from the setup or an earlier case, so
            // they are cleared right before the command.
            printer.steps.clear();
            printDialogs = 0;
            ui->boxes.clear();
            {
                // The limit is the file's present size, so a record that has to go at the end
                // cannot be written. It is lifted at the end of this block, before the window is
                // closed.
                std::optional<zendrel::test::FileSizeLimit> limit;
                if (c.fileFull)
                    limit.emplace(long(QFileInfo(file).size()));
                host::SendCommand(command);
                Flush();
            }
            SetModalScript({});
            EXPECT_EQ(dialogs, 0);
            EXPECT_EQ(printDialogs, 0);
            EXPECT_TRUE(printer.steps.empty());
            // Exactly one box: the refusal is reported, and not a second time by the print
            // command. Its text is compared only where the case gives one.
            ASSERT_EQ(ui->boxes.size(), 1u);
            if (c.box) {
                EXPECT_EQ(ui->boxes[0].request.text, c.box);
            }
            Activate(frame->SubWindow());
            host::SendCommand(cmd::FileClose);
            Flush();
        }
    }
}

}  // namespace
