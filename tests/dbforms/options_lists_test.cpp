// The data-entry options sheet through its commands (scripted), and the
// field-order and import lists by mouse.
#include "db_window_fixture.h"

#include "dbengine/db_engine.h"
#include "dbforms/db_defaults_file.h"
#include "dbforms/db_document.h"
#include "dbforms/field_order_lists.h"
#include "dbforms/filtered_edit.h"
#include "dbforms/ps_data_entry.h"
#include "dialogs/modal_dialog.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "host/data_folder.h"
#include "host/command_target.h"
#include "platform/dates.h"
#include "platform/strings.h"
#include "support/test_environment.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <cstring>
#include <numeric>
#include <gtest/gtest.h>

namespace {

using dbformstest::DBWindowTest;
using dbformstest::MakeDatabase;

// Equal headers; what lies after the end of a text does not count.
bool Same(const DBHeader& a, const DBHeader& b) {
    // Cleans two copies, so the callers' headers stay as they are. Each text is zeroed from its
    // terminator to the end of its buffer; one that fills the buffer gives an n equal to its size,
    // and nothing is cleared. After that memcmp can compare the whole struct.
    DBHeader x = a;
    DBHeader y = b;
    for (DBHeader* h : {&x, &y}) {
        for (auto& text : h->defaultData) {
            const size_t n = strnlen(text, sizeof text);
            std::memset(text + n, 0, sizeof text - n);
        }
    }
    return std::memcmp(&x, &y, sizeof x) == 0;
}

class OptionsTest : public DBWindowTest {
protected:
    // Run's script refers to a parameter of Run, so a script left behind when an exception cuts
    // Run short would dangle. It is cleared before the base class tears down.
    void TearDown() override {
        SetModalScript({});
        DBWindowTest::TearDown();
    }
    CDBDocument* Open() {
        MakeDatabase(data + "/options.dbl", 5);
        CChFrameDB* frame = OpenDatabase(data + "/options.dbl");
        EXPECT_NE(frame, nullptr);
        return Document(frame);
    }
    // The reference cast throws std::bad_cast if the command brings up some other dialog, so a
    // script cannot work on the wrong one. The script is taken out after the command, so a later
    // dialog does not get it.
    static void Run(int command, const std::function<void(CPSDataEntry&)>& script) {
        SetModalScript([&](QDialog& d) { script(dynamic_cast<CPSDataEntry&>(d)); });
        host::SendCommand(command);
        SetModalScript({});
    }
};

TEST_F(OptionsTest, AlwaysFastFillSortsByLastNameAndReordersOnOkOnly) {
    CDBDocument* doc = Open();
    doc->SetSortOrder(1, FieldCompany);
    ASSERT_EQ(doc->Engine()->SortField(0), FieldCompany);
    const DBHeader before = doc->Header();
    // LastName must not stand first already, or finding it first at the end would prove nothing.
    // The sign is dropped because a negative number marks a skipped field.
    ASSERT_NE(std::abs(before.formOrder[FieldLastName - 1]), 1);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        Run(cmd::DataEntryOptions, [&](CPSDataEntry& sheet) {
            EXPECT_EQ(sheet.Tabs()->count(), 4);
            sheet.ShowPage(CPSDataEntry::FastFillPage);
            ui->boxes.clear();
            QTest::mouseClick(sheet.AlwaysButton(), Qt::LeftButton);
            ASSERT_EQ(ui->boxes.size(), 1u);
            // DisplayList is indexed by place and holds fields, the reverse of formOrder, which is
            // indexed by field and holds places.
            EXPECT_EQ(std::abs(sheet.DisplayList()[0]), FieldLastName);
            EXPECT_EQ(std::abs(sheet.DisplayList()[4]), FieldStreet);
            // The click has rearranged the sheet's own list; the document waits for OK.
            EXPECT_TRUE(Same(doc->Header(), before));
            if (ok)
                sheet.accept();
        });
        if (!ok) {
            EXPECT_TRUE(Same(doc->Header(), before));
            EXPECT_EQ(doc->Engine()->SortField(0), FieldCompany);
        }
    }
    EXPECT_EQ(doc->Header().alwaysFastFill, 1);
    EXPECT_EQ(doc->Header().sortFields[0], FieldLastName);
    EXPECT_EQ(doc->Header().sortFields[1], -1);
    EXPECT_EQ(doc->Engine()->SortField(0), FieldLastName);
    EXPECT_EQ(doc->Header().formOrder[FieldLastName - 1], 1);
}

TEST_F(OptionsTest, DefaultDataFollowsTheVerificationAndIsStoredCut) {
    CDBDocument* doc = Open();
    char stored[kFieldTextBufferSize] = "12/25/2026";
    // The default is stored in the form NormalizeDateText gives for format 0. It goes into the
    // header before the copy for comparison is taken, so that copy includes it.
    NormalizeDateText(stored, 0);
    StrCopyBounded(doc->MutableHeader().defaultData[FieldDate - 1], stored, 64);
    const DBHeader before = doc->Header();
    // Opening only the first page and OK changes nothing.
    Run(cmd::DataEntryOptions, [](CPSDataEntry& sheet) { sheet.accept(); });
    EXPECT_TRUE(Same(doc->Header(), before));

    Run(cmd::DataEntryOptions, [&](CPSDataEntry& sheet) {
        const QString domestic = sheet.DefaultEdit(FieldDate)->text();
        // December 25 tells the two formats apart by their first digits: 12 with the month first,
        // 25 with the day first.
        EXPECT_TRUE(domestic.startsWith("12")) << domestic.toStdString();
        sheet.ShowPage(CPSDataEntry::VerificationPage);
        QTest::mouseClick(sheet.InternationalButton(), Qt::LeftButton);
        sheet.ShowPage(CPSDataEntry::DefaultDataPage);
        EXPECT_TRUE(sheet.DefaultEdit(FieldDate)->text().startsWith("25"))
            << sheet.DefaultEdit(FieldDate)->text().toStdString();
        sheet.DefaultEdit(FieldCompany)->SetText1252(std::string(70, 'c'));
        sheet.accept();
    });
    EXPECT_EQ(doc->Header().dateFormat, 1);
    EXPECT_EQ(std::string(doc->Header().defaultData[FieldCompany - 1]), std::string(62, 'c'));
    // Changing the format alters how the date is shown, not the stored text.
    EXPECT_STREQ(doc->Header().defaultData[FieldDate - 1], stored);
}

TEST_F(OptionsTest, PreferencesChangeTheDefaultsFileOnly) {
    CDBDocument* doc = Open();
    const DBHeader before = doc->Header();
    const std::string fileBefore = zendrel::test::ReadFile(host::DataFolder() + "/BVLDBPref");
    Run(cmd::Preferences, [](CPSDataEntry& sheet) {
        EXPECT_EQ(sheet.Tabs()->count(), 5);
        sheet.ShowPage(CPSDataEntry::BrowseFieldPage);
        sheet.BrowseCombo()->setCurrentIndex(FieldComboIndex(FieldCity, 0, FieldListSort));
        sheet.accept();
    });
    EXPECT_EQ(DefaultDBHeader().browseField, FieldCity);
    EXPECT_NE(zendrel::test::ReadFile(host::DataFolder() + "/BVLDBPref"), fileBefore);
    // A file that was emptied would also differ from the earlier bytes, so its content is checked
    // separately.
    EXPECT_FALSE(zendrel::test::ReadFile(host::DataFolder() + "/BVLDBPref").empty());
    EXPECT_TRUE(Same(doc->Header(), before));
    // Cancel leaves the defaults alone.
    const std::string fileAfter = zendrel::test::ReadFile(host::DataFolder() + "/BVLDBPref");
    Run(cmd::Preferences, [](CPSDataEntry& sheet) {
        sheet.ShowPage(CPSDataEntry::BrowseFieldPage);
        sheet.BrowseCombo()->setCurrentIndex(0);
        sheet.reject();
    });
    EXPECT_EQ(DefaultDBHeader().browseField, FieldCity);
    EXPECT_EQ(zendrel::test::ReadFile(host::DataFolder() + "/BVLDBPref"), fileAfter);
}

// Two pixels below the top of the row: with rows 16 high, row 2 gives y = 34. The default x of 20
// falls in the left column of the import list.
QPoint RowPoint(const CFieldListBase& list, int row, int x = 20) {
    return QPoint(x, row * list.RowHeight() + 2);
}

TEST(FieldOrderListMouse, DraggingMovesOneFieldAndDoubleClicksSkip) {
    std::vector<int32_t> order(24);
    std::iota(order.begin(), order.end(), 1);
    CFieldOrderList list;
    list.Setup(24, order.data());
    // Tall enough for all 24 rows, so that row 23 can be hit without scrolling.
    list.resize(200, 24 * list.RowHeight());
    QTest::mousePress(&list, Qt::LeftButton, {}, RowPoint(list, 0));
    QTest::mouseMove(&list, RowPoint(list, 23));
    QTest::mouseRelease(&list, Qt::LeftButton, {}, RowPoint(list, 23));
    std::vector<int32_t> expected(24);
    // Field 1 moves from the top to the bottom and the others go up one place: the first 23 slots
    // hold 2 to 24, the last one 1. The list works directly in the vector's memory, so the vector
    // may not be resized while the list is in use.
    std::iota(expected.begin(), expected.end() - 1, 2);
    expected.back() = 1;
    EXPECT_EQ(order, expected);
    QTest::mouseDClick(&list, Qt::LeftButton, {}, RowPoint(list, 23));
    EXPECT_EQ(order[23], -1);
    QTest::mouseDClick(&list, Qt::LeftButton, {}, RowPoint(list, 23));
    EXPECT_EQ(order[23], 1);
}

TEST(ImportFieldListMouse, RightDragSwapsFieldsAndLeftDoubleClickToggles) {
    ImportMapRow columns[3];
    ImportMapRow fields[3];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(columns[i].text, sizeof columns[i].text, "col%d", i);
        columns[i].value = 1;
        std::snprintf(fields[i].text, sizeof fields[i].text, "field%d", i);
        fields[i].value = i + 1;
    }
    CImportFieldList list;
    list.Setup(columns, fields, 3);
    list.resize(300, 3 * list.RowHeight());
    // Past the mark strip, which divides the columns at the left from the fields at the right.
    const int right = list.MarkStrip().right() + 20;
    QTest::mousePress(&list, Qt::LeftButton, {}, RowPoint(list, 0, right));
    QTest::mouseMove(&list, RowPoint(list, 1, right));
    QTest::mouseRelease(&list, Qt::LeftButton, {}, RowPoint(list, 1, right));
    // Text and value travel together: row 0 now has the value 2 and row 1 has field0 with the
    // value 1, while the column texts stay put.
    EXPECT_EQ(fields[0].value, 2);
    EXPECT_EQ(fields[1].value, 1);
    EXPECT_STREQ(fields[1].text, "field0");
    EXPECT_STREQ(columns[0].text, "col0");
    // A left drag never reorders.
    QTest::mousePress(&list, Qt::LeftButton, {}, RowPoint(list, 0));
    QTest::mouseMove(&list, RowPoint(list, 2));
    QTest::mouseRelease(&list, Qt::LeftButton, {}, RowPoint(list, 2));
    EXPECT_STREQ(columns[0].text, "col0");
    QTest::mouseDClick(&list, Qt::LeftButton, {}, RowPoint(list, 2));
    EXPECT_EQ(columns[2].value, 0);
    // At the right a double click leaves the mark alone: it stays at the 0 set just before.
    QTest::mouseDClick(&list, Qt::LeftButton, {}, RowPoint(list, 2, right));
    EXPECT_EQ(columns[2].value, 0);
    EXPECT_FALSE(list.LastClickRight());
}

}  // namespace
