// What was typed into the record form is stored before any command shows
// the record again from the database, so no command drops it unasked.
#include "db_window_fixture.h"

#include "dbengine/db_engine.h"
#include "dbforms/db_category_dialogs.h"
#include "dbforms/db_document.h"
#include "dbforms/db_sort_dialogs.h"
#include "dbforms/filtered_edit.h"
#include "dbforms/ps_data_entry.h"
#include "dialogs/modal_dialog.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "host/command_target.h"
#include "host/cp1252.h"
#include "host/print_device.h"
#include "platform/dates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using dbformstest::DBWindowTest;
using dbformstest::MakeDatabase;

struct Typed {
    int32_t field;
    const char* utf8;
};
const Typed kTyped[] = {{FieldFirstName, "Hans"},
                        {FieldLastName, "M\xC3\xBCller"},
                        {FieldCompany,
                         "M\xC3\xBC"
                         "ller GmbH"},
                        {FieldStreet,
                         "Hauptstra\xC3\x9F"
                         "e 5"},
                        {FieldCity, "K\xC3\xB6ln"}};

void WriteText(const QString& path, const char* text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class TypedRecordTest : public DBWindowTest {
protected:
    void TearDown() override {
        SetModalScript({});
        host::SetPrintDeviceFactory({});
        DBWindowTest::TearDown();
    }
    void ExpectTypedShown(CDBDocument* doc) {
        for (const Typed& t : kTyped)
            EXPECT_EQ(doc->FieldEditOf(t.field)->text(), QString::fromUtf8(t.utf8)) << t.utf8;
    }
};

TEST_F(TypedRecordTest, ACommandThatShowsTheRecordAgainStoresWhatWasTypedFirst) {
    // What the imports and the merge bring sorts after the typed record.
    MakeDatabase(data + "/other.dbl", 1,
                 [](int32_t, CDBRecord& r) { r.SetFieldText(FieldLastName, "Zeller"); });
    WriteText(data + "/more.txt", ",,Anna,Zeller\r\n");
    WriteText(data + "/more.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Zeller;Anna\r\nEND:VCARD\r\n");
    host::RecordingPrintDevice printer(host::PrinterCaps(72, 2000, 840, 20, 20, 1960, 800));
    struct Case {
        const char* what;
        int command;
        QStringList files;
        ModalScript script;
    };
    const ModalScript accept = [](QDialog& d) { d.accept(); };
    // The options sheet with one choice clicked on its page, then OK.
    const auto choose = [](CPSDataEntry::Page page, QRadioButton* (CPSDataEntry::*button)() const) {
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
             sort.findChildren<QComboBox*>().front()->setCurrentIndex(
                 sort.findChildren<QComboBox*>().front()->findText("City"));
             sort.accept();
         }},
        {"Select Categories to View", cmd::ViewCategories, {}, accept},
        {"Set Categories",
         cmd::SetCategories,
         {},
         [](QDialog& d) {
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
    host::SetPrintDeviceFactory([&](QPrinter&) -> std::unique_ptr<host::PrintDevice> {
        return std::make_unique<host::RecordingPrintDevice>(printer.caps());
    });
    char today[kFieldTextBufferSize] = {};
    FormatToday(today, DateInternational);
    NormalizeDateText(today, DateInternational);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = data + QStringLiteral("/typed%1.dbl").arg(++n);
        CChFrameDB* frame = NewDatabase(file);
        ASSERT_NE(frame, nullptr);
        CDBDocument* doc = Document(frame);
        for (const Typed& t : kTyped)
            Type(frame, t.field, QString::fromUtf8(t.utf8));
        ASSERT_TRUE(doc->IsFormDirty());
        for (const QString& answer : c.files)
            ui->fileAnswers.push_back(answer);
        SetModalScript(c.script);
        host::SendCommand(c.command);
        Flush();
        SetModalScript({});
        ui->fileAnswers.clear();
        ExpectTypedShown(doc);
        host::SendCommand(cmd::FileClose);
        Flush();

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

TEST_F(TypedRecordTest, ARecordTypedWhileTheViewIsEmptyIsStoredWhenTheViewIsBuiltAgain) {
    const QString file = data + "/empty.dbl";
    CChFrameDB* frame = NewDatabase(file);
    ASSERT_NE(frame, nullptr);
    CDBDocument* doc = Document(frame);
    // A category no record carries: the view and the form are empty.
    const auto viewCategories = [](bool all) {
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
    EXPECT_EQ(doc->Engine()->LiveRecordCount(), 2);
    host::SendCommand(cmd::FileClose);
    Flush();

    frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    doc = Document(frame);
    bool found = false;
    for (int32_t row = 0; row < doc->Engine()->LiveRecordCount() && !found; ++row) {
        doc->GoToRow(row, CommitEdits::kNo, FocusEmptyRecord::kNo);
        found = doc->FieldEditOf(FieldLastName)->text() == QString::fromUtf8(kTyped[1].utf8);
    }
    ASSERT_TRUE(found);
    ExpectTypedShown(doc);
}

}  // namespace
