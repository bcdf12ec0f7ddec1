// "Select a Label" under the offscreen platform: the list file made or
// rebuilt, the three ways of listing, editing, adding and deleting label
// types, and what OK and Cancel leave in "BVLabels.dat"; then "New Label"
// and "Label Setup..." on a running application.
#include "support/app_fixture.h"

#include "dbforms/numeric_edits.h"
#include "editor/command_ids.h"
#include "editor/label_chooser_dlg.h"
#include "editor/label_type_dlg.h"
#include "editor/labels_doc.h"
#include "editor/sheet_preview.h"
#include "editor/splash_wnd.h"
#include "host/doc_manager.h"
#include "host/input.h"
#include "host/resources.h"
#include "platform/little_endian.h"
#include "support/file_faults.h"
#include "support/test_environment.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <optional>

namespace {

using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

// Runs the label type chooser and the type editor through scripts that click their controls, on a
// list file in the test's data folder. A test usually makes the file with MakeListFile, calls Run
// with a script and then compares boxes, file bytes and `chosen` with what it expects; a second
// Run reads the file again and shows what was really saved. Answers to boxes and file dialogs are
// queued before the step that asks, and the boxes shown pile up until they are cleared. The last
// tests start the application and reach the dialogs through commands and menu items.
std::string BuiltInBytes() {
    const QByteArray list = host::LoadCustomResource(kBuiltInListType, kBuiltInListId);
    return std::string(list.constData(), size_t(list.size()));
}

QStringList Entries(const CDlgLabelList2& d) {
    QStringList texts;
    for (int i = 0; i < d.List()->count(); ++i)
        texts << d.List()->item(i)->text();
    return texts;
}

// The menu item of a command anywhere in the menus.
QAction* MenuAction(const QList<QAction*>& actions, int id) {
    for (QAction* action : actions) {
        // An item with a submenu is searched in depth and its own id is not compared; a miss there
        // goes on with the next item.
        if (action->menu()) {
            if (QAction* found = MenuAction(action->menu()->actions(), id))
                return found;
        } else if (action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

class ChooserTest : public AppFixture {
protected:
    void TearDown() override {
        // The scripts are static and would otherwise run in the next test's dialogs, after the
        // locals that some of them capture are gone.
        CDlgLabelList2::SetScript(nullptr);
        CLabelTypeDlg::SetScript(nullptr);
        AppFixture::TearDown();
    }
    QString ListFile() const { return Data("BVLabels.dat"); }
    // The list file and whatever a write of it left beside it.
    QStringList ListFiles() const {
        // The wildcard also matches names such as BVLabels.dat.new, so a test can tell that a
        // write left nothing beside the list.
        return QDir(data).entryList({QStringLiteral("BVLabels.dat*")}, QDir::AllEntries | QDir::System);
    }
    // Runs the chooser with the script; its result.
    int Run(const CDlgLabelList2::Script& script) {
        // The script must be in place before DoModal, which blocks until the dialog closes; the
        // chosen type is copied while the dialog still exists, also after Cancel.
        CDlgLabelList2::SetScript(script);
        CDlgLabelList2 dialog;
        const int result = dialog.DoModal();
        chosen = dialog.CurrentLabelType();
        return result;
    }
    // The file made by a first start, answered Yes.
    void MakeListFile() {
        // The file is written before the script runs, so Cancel does not undo it. The question box
        // is dropped from the record so that tests count only their own.
        Run([](CDlgLabelList2& d) { d.CancelButton()->click(); });
        ui->boxes.clear();
    }
    // Takes the first row with exactly this text; false leaves the selection as it was.
    static bool SelectEntry(CDlgLabelList2& d, const QString& text) {
        for (int row = 0; row < d.List()->count(); ++row) {
            if (d.List()->item(row)->text() == text) {
                d.List()->setCurrentRow(row);
                return true;
            }
        }
        return false;
    }
    // Selects the entry whose label type is of that category.
    static bool SelectCategory(CDlgLabelList2& d, const char* category) {
        // The preview shows the type of the current row, so rows are made current one after
        // another until the category fits; if none does, the last row stays current. This tells
        // entries with equal text apart.
        for (int row = 0; row < d.List()->count(); ++row) {
            d.List()->setCurrentRow(row);
            if (std::strcmp(d.Preview()->LabelType().category, category) == 0)
                return true;
        }
        return false;
    }
    // Leaves the chooser in Find mode with the matching records listed but none chosen yet, so a
    // caller still has to pick a row before OK.
    static void Find(CDlgLabelList2& d, const char* text) {
        d.FindRadio()->click();
        d.FindEdit()->setText(QString::fromLatin1(text));
        d.FindButton()->click();
    }
    CLabelType chosen;
};

TEST_F(ChooserTest, AFirstStartWritesTheBuiltInList) {
    // Checks inside a script prove nothing if the script is never called, so the call itself is
    // recorded.
    bool ran = false;
    Run([&](CDlgLabelList2& d) {
        ran = true;
        EXPECT_TRUE(d.ViewByRadio()->isChecked());
        EXPECT_EQ(d.ViewCombo()->currentText(), QStringLiteral("Categories"));
        EXPECT_EQ(d.ValueCombo()->count(), 70);
        EXPECT_EQ(d.ValueCombo()->itemText(0), QStringLiteral("A5 Inkjet Label Sheets"));
        EXPECT_GE(d.ValueCombo()->findText(QStringLiteral("Paper"), Qt::MatchExactly), 0);
        EXPECT_FALSE(d.ReadFromFileButton()->isVisible());
        EXPECT_FALSE(d.OkButton()->isEnabled());
        EXPECT_TRUE(d.NewButton()->isEnabled());
        d.CancelButton()->click();
    });
    EXPECT_TRUE(ran);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text, "File not found BVLabels.dat. Create it? ");
    EXPECT_EQ(ui->boxes[0].request.buttons, host::BoxButtons::YesNo);
    EXPECT_EQ(ReadFile(ListFile()), BuiltInBytes());
}

TEST_F(ChooserTest, NoToCreatingTheFileCancelsTheChooser) {
    ui->queueAnswer(host::BoxNo);
    bool ran = false;
    EXPECT_EQ(Run([&](CDlgLabelList2&) { ran = true; }), QDialog::Rejected);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(QFile::exists(ListFile()));
}

TEST_F(ChooserTest, AWrongVersionOffersTheRebuild) {
    // A bare 12-byte header: the right magic at byte 0, version 9 at byte 4, and zeros after it.
    std::string old(12, '\0');
    PutLE32(reinterpret_cast<uint8_t*>(old.data()), uint32_t(LabelTypeFileMagic));
    PutLE32(reinterpret_cast<uint8_t*>(old.data()) + 4, 9);
    WriteFile(ListFile(), old);

    ui->queueAnswer(host::BoxNo);
    EXPECT_EQ(Run([](CDlgLabelList2&) {}), QDialog::Rejected);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text, "Incorrect file version BVLabels.dat. Create new it? ");
    EXPECT_EQ(ReadFile(ListFile()), old);

    // No answer is queued this time, and the box then counts as Yes, so the file is made anew with
    // its 839 types.
    Run([](CDlgLabelList2& d) {
        EXPECT_EQ(d.Types().GetCount(), 839);
        d.CancelButton()->click();
    });
    EXPECT_EQ(ReadFile(ListFile()), BuiltInBytes());
}

TEST_F(ChooserTest, AnUnreadableFileLeavesOnlyCancel) {
    // The second record's length is not a label type's.
    std::string bytes = BuiltInBytes();
    // Records start after the 12-byte header and the first takes 317 bytes, so the second one's
    // length lies at 12 + 317 = 329. Magic and version stay right, so this is not the
    // wrong-version case above.
    PutLE32(reinterpret_cast<uint8_t*>(bytes.data()) + 12 + 317, 312);
    WriteFile(ListFile(), bytes);
    Run([](CDlgLabelList2& d) {
        EXPECT_EQ(d.Types().GetCount(), 0);
        for (QPushButton* b : {d.OkButton(), d.EditButton(), d.DeleteButton(), d.NewButton()})
            EXPECT_FALSE(b->isEnabled());
        d.CancelButton()->click();
    });
    ASSERT_FALSE(ui->boxes.empty());
    EXPECT_EQ(ui->boxes.back().request.text, "Error reading BVLabels.dat file.");
    EXPECT_EQ(ReadFile(ListFile()), bytes);
}

// A list that ends before its last record, as one written in place on a
// full disk ends, is offered for making anew.
TEST_F(ChooserTest, AListCutShortOffersTheRebuild) {
    const std::string cut = BuiltInBytes().substr(0, 65536);
    WriteFile(ListFile(), cut);
    // Answers are used up in order: OK for the end-of-file box, then No to the rebuild.
    ui->queueAnswer(host::BoxOk);
    ui->queueAnswer(host::BoxNo);
    EXPECT_EQ(Run([](CDlgLabelList2&) {}), QDialog::Rejected);
    const std::vector<std::string> asked = {"End of file. [38]",
                                            "Incorrect file version BVLabels.dat. Create new it? "};
    EXPECT_EQ(BoxTexts(), asked);
    EXPECT_EQ(ReadFile(ListFile()), cut);

    ui->boxes.clear();
    EXPECT_EQ(Run([](CDlgLabelList2& d) {
                  EXPECT_EQ(d.Types().GetCount(), 839);
                  Find(d, "5160");
                  d.List()->setCurrentRow(0);
                  d.OkButton()->click();
              }),
              QDialog::Accepted);
    EXPECT_EQ(BoxTexts(), asked);
    EXPECT_STREQ(chosen.itemNumber, "5160");
    EXPECT_EQ(ListFiles(), QStringList{QStringLiteral("BVLabels.dat")});
}

// A first start on a disk without room for the list leaves no list file,
// so the next start, with room, makes it as a first start does.
TEST_F(ChooserTest, AFirstStartThatCannotWriteTheListIsMadeGoodByTheNext) {
    {
        // The limit ends with this block, so the second start below can write the whole list.
        // 65536 bytes are too few for it, so the write fails part way.
        zendrel::test::FileSizeLimit full(65536);
        Run([](CDlgLabelList2& d) {
            EXPECT_EQ(d.Types().GetCount(), 0);
            EXPECT_FALSE(d.NewButton()->isEnabled());
            d.CancelButton()->click();
        });
    }
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"File not found BVLabels.dat. Create it? ", "Disk is full. [39]",
                                        "Error reading BVLabels.dat file."}));
    // The part already written must be gone, or the next start would find a cut list instead of
    // none.
    EXPECT_EQ(ListFiles(), QStringList());

    ui->boxes.clear();
    Run([](CDlgLabelList2& d) {
        EXPECT_EQ(d.Types().GetCount(), 839);
        EXPECT_TRUE(d.NewButton()->isEnabled());
        d.CancelButton()->click();
    });
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text, "File not found BVLabels.dat. Create it? ");
    EXPECT_EQ(ReadFile(ListFile()), BuiltInBytes());
    EXPECT_EQ(ListFiles(), QStringList{QStringLiteral("BVLabels.dat")});
}

// A new list that a program ended at the error box of its write left
// beside the list goes when the chooser next opens the list.
TEST_F(ChooserTest, ANewListLeftBesideTheListGoesWhenTheListIsOpened) {
    const struct {
        const char* what;
        bool listThere;
    } cases[] = {{"beside a whole list", true}, {"beside no list", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(ListFile());
        if (c.listThere)
            MakeListFile();
        // Writes the leftover under the list's name with .new added, cut to its first 65536 bytes
        // so that it could not serve as a list.
        WriteFile(ListFile() + ".new", BuiltInBytes().substr(0, 65536));
        Run([](CDlgLabelList2& d) {
            EXPECT_EQ(d.Types().GetCount(), 839);
            d.CancelButton()->click();
        });
        EXPECT_EQ(ListFiles(), QStringList{QStringLiteral("BVLabels.dat")});
        // In both cases the full built-in list is there, either the old one untouched or one made
        // new; the cut leftover is not taken over.
        EXPECT_EQ(ReadFile(ListFile()), BuiltInBytes());
        ui->boxes.clear();
    }
}

// The list file on a full disk or in a folder that takes no new file: the
// error is told with its code before the chooser's own word, an older list
// stays as it was and nothing is left beside it; a list that was not there
// is not there after.
TEST_F(ChooserTest, AListThatCannotBeWrittenIsToldWithItsError) {
    enum Before { NoList, WholeList, CutList };
    const std::vector<std::string> madeOnFullDisk = {
        "File not found BVLabels.dat. Create it? ", "Disk is full. [39]", "Error reading BVLabels.dat file."};
    const std::vector<std::string> savedOnFullDisk = {"Disk is full. [39]", "Error write BVLabels.dat file."};
    const struct {
        const char* what;
        Before before;
        bool readOnlyFolder;
        // The limits fall at different places: 8 bytes within the 12-byte header, 100 within the
        // first record, which ends at 12 + 317 = 329, and 65536 well into the list.
        long sizeLimit;  // -1 for none
        std::vector<std::string> boxes;
    } cases[] = {
        {"first start on a full disk", NoList, false, 100, madeOnFullDisk},
        {"first start, the disk full part way", NoList, false, 65536, madeOnFullDisk},
        {"list cut short made anew on a full disk",
         CutList,
         false,
         65536,
         {"End of file. [38]", "Incorrect file version BVLabels.dat. Create new it? ", "Disk is full. [39]",
          "Error reading BVLabels.dat file."}},
        {"OK on a full disk", WholeList, false, 8, savedOnFullDisk},
        {"OK, the disk full part way", WholeList, false, 65536, savedOnFullDisk},
        {"OK in a read-only folder",
         WholeList,
         true,
         -1,
         {"Access is denied. [5]", "Error write BVLabels.dat file."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(ListFile());
        if (c.before == WholeList)
            MakeListFile();
        if (c.before == CutList)
            WriteFile(ListFile(), BuiltInBytes().substr(0, 65536));
        const std::string before = ReadFile(ListFile());
        // Kept before the folder is locked, because later cases have to remove and write files in
        // it again.
        const QFileDevice::Permissions open = QFileInfo(data).permissions();
        if (c.readOnlyFolder) {
            ASSERT_TRUE(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        {
            // Both guards live only in this block, around the run; the permissions are put back
            // and the files compared after they have ended.
            zendrel::test::HonourFileModes modes;
            std::optional<zendrel::test::FileSizeLimit> full;
            if (c.sizeLimit >= 0)
                full.emplace(c.sizeLimit);
            // A list that could not be read or written leaves only Cancel.
            Run([](CDlgLabelList2& d) {
                if (d.Types().GetCount() == 0) {
                    d.CancelButton()->click();
                    return;
                }
                Find(d, "5160");
                d.List()->setCurrentRow(0);
                d.OkButton()->click();
            });
        }
        QFile::setPermissions(data, open);
        EXPECT_EQ(BoxTexts(), c.boxes);
        if (c.before == NoList) {
            EXPECT_EQ(ListFiles(), QStringList());
        } else {
            EXPECT_EQ(ListFiles(), QStringList{QStringLiteral("BVLabels.dat")});
            EXPECT_EQ(ReadFile(ListFile()), before);
        }
        ui->boxes.clear();
    }
}

TEST_F(ChooserTest, FindsByProductNumberAndShowsTheRecentOnes) {
    MakeListFile();
    Run([](CDlgLabelList2& d) {
        Find(d, "5160");
        EXPECT_EQ(Entries(d), QStringList{QStringLiteral("5160  Address")});
        EXPECT_FALSE(d.ViewCombo()->isEnabled());
        // The only row found is already current: a click must still choose it.
        EXPECT_FALSE(d.OkButton()->isEnabled());
        QListWidget* list = d.List();
        // A list view gets its mouse events on its viewport, so the click is sent there, to the
        // middle of the row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        EXPECT_TRUE(d.OkButton()->isEnabled());
        EXPECT_STREQ(d.Preview()->LabelType().itemNumber, "5160");
        // An empty text matches all 839 types, so it brings the whole list back.
        Find(d, "");
        EXPECT_EQ(d.List()->count(), 839);
        // The built-in list comes with one record already marked recent, which later tests count
        // on.
        d.RecentRadio()->click();
        EXPECT_EQ(Entries(d), QStringList{QStringLiteral("400VF  Video Face")});
        // In the other modes Find moves to the next entry holding the text.
        d.ViewByRadio()->click();
        d.ViewCombo()->setCurrentIndex(2);
        // Changing the index from code does not emit activated, the signal Qt sends for a user's
        // choice, so it is sent by hand.
        emit d.ViewCombo()->activated(2);
        EXPECT_EQ(d.List()->count(), 839);
        EXPECT_FALSE(d.ValueCombo()->isEnabled());
        d.FindEdit()->setText(QStringLiteral("5160"));
        // The list keeps its 839 rows here and the current row moves, unlike in Find mode, where
        // the list is cut down to the matches.
        d.FindButton()->click();
        ASSERT_NE(d.List()->currentItem(), nullptr);
        EXPECT_EQ(d.List()->currentItem()->text(), QStringLiteral("5160  Address"));
        EXPECT_STREQ(d.Preview()->LabelType().itemNumber, "5160");
        EXPECT_TRUE(d.OkButton()->isEnabled());
        EXPECT_FALSE(d.DeleteButton()->isEnabled());
        d.CancelButton()->click();
    });
}

TEST_F(ChooserTest, OkMarksTheChosenRecordRecentAndSavesIt) {
    MakeListFile();
    EXPECT_EQ(Run([](CDlgLabelList2& d) {
                  Find(d, "5160");
                  d.List()->setCurrentRow(0);
                  d.OkButton()->click();
              }),
              QDialog::Accepted);
    EXPECT_STREQ(chosen.itemNumber, "5160");
    EXPECT_EQ(chosen.recent, 1);
    // A second chooser loads the file afresh, so seeing the entry here proves that OK wrote the
    // mark and did not just set it in memory.
    Run([](CDlgLabelList2& d) {
        d.RecentRadio()->click();
        EXPECT_EQ(Entries(d),
                  (QStringList{QStringLiteral("400VF  Video Face"), QStringLiteral("5160  Address")}));
        d.CancelButton()->click();
    });
}

TEST_F(ChooserTest, OkOnASharedItemNumberChangesOnlyTheChosenRecord) {
    MakeListFile();
    std::vector<CLabelType> before;
    std::vector<CLabelType> after;
    Run([&](CDlgLabelList2& d) {
        // Copies, not pointers, are kept, because the table's own records change before the
        // comparison.
        for (int32_t i = 0; i < d.Types().GetCount(); ++i)
            before.push_back(*d.Types().ItemAt(i));
        Find(d, "8160");
        EXPECT_EQ(Entries(d).count(QStringLiteral("8160  Address")), 2);
        // Two entries read "8160  Address", so the text cannot pick one; the category can.
        ASSERT_TRUE(SelectCategory(d, "White Inkjet Labels"));
        d.OkButton()->click();
        // The click on OK returns to the script with the dialog still alive, so the table can be
        // read after the mark is set.
        for (int32_t i = 0; i < d.Types().GetCount(); ++i)
            after.push_back(*d.Types().ItemAt(i));
    });
    EXPECT_STREQ(chosen.category, "White Inkjet Labels");
    ASSERT_EQ(before.size(), after.size());
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        // Records are compared by position, which holds because OK adds and removes none; exactly
        // one may differ.
        if (before[i].Equals(after[i]))
            continue;
        ++changed;
        EXPECT_STREQ(after[i].category, "White Inkjet Labels");
        EXPECT_EQ(after[i].recent, 1);
    }
    EXPECT_EQ(changed, 1);
}

TEST_F(ChooserTest, EditMakesACustomTypeAndRefusesATakenItemNumber) {
    MakeListFile();
    const std::string file = ReadFile(ListFile());
    int dialogs = 0;
    // Called each time the editor opens. The first number, 5160, is taken and brings the message
    // box, so the editor opens again and gets MY-1; that makes two dialogs for one click on Edit.
    CLabelTypeDlg::SetScript([&](CLabelTypeDlg& t) {
        ++dialogs;
        EXPECT_TRUE(t.ItemNumberEdit()->text().isEmpty());
        EXPECT_TRUE(t.ItemNumberEdit()->isEnabled());
        t.ItemNumberEdit()->setText(dialogs == 1 ? QStringLiteral("5160") : QStringLiteral("MY-1"));
        t.OkButton()->click();
    });
    Run([&](CDlgLabelList2& d) {
        d.ValueCombo()->setCurrentText(QStringLiteral("Address Labels"));
        emit d.ValueCombo()->activated(d.ValueCombo()->currentIndex());
        ASSERT_TRUE(SelectEntry(d, QStringLiteral("5160  Address")));
        d.EditButton()->click();
        EXPECT_EQ(dialogs, 2);
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].request.text, "The specified item number already exists.");
        // 839 built-in types and the new one make 840: a plain Edit on a built-in type adds a
        // custom type instead of changing the record.
        EXPECT_EQ(d.Types().GetCount(), 840);
        EXPECT_EQ(d.ValueCombo()->currentText(), QStringLiteral("Custom"));
        ASSERT_NE(d.List()->currentItem(), nullptr);
        EXPECT_EQ(d.List()->currentItem()->text(), QStringLiteral("MY-1  Address"));
        EXPECT_TRUE(d.DeleteButton()->isEnabled());
        d.CancelButton()->click();
    });
    EXPECT_EQ(ReadFile(ListFile()), file);
}

TEST_F(ChooserTest, ShiftEditChangesTheBuiltInTypeInPlace) {
    MakeListFile();
    host::ScriptedInput input;
    std::vector<CLabelType> before;
    Run([&](CDlgLabelList2& d) {
        for (int32_t i = 0; i < d.Types().GetCount(); ++i)
            before.push_back(*d.Types().ItemAt(i));
        Find(d, "8160");
        ASSERT_TRUE(SelectCategory(d, "White Inkjet Labels"));
        CLabelTypeDlg::SetScript([](CLabelTypeDlg& t) {
            EXPECT_FALSE(t.ItemNumberEdit()->isEnabled());
            EXPECT_FALSE(t.NameEdit()->isEnabled());
            // Editing in place keeps item number and name locked but not the counts; one click on
            // this spin button takes `down` to 11.
            t.SpinUp(CLabelTypeDlg::kMeasures + 1)->click();
            t.OkButton()->click();
        });
        // Shift has to be down while Edit is clicked, and the editor runs inside that click; it is
        // let go right after so that later clicks are ordinary ones.
        input.setKey(host::vk::Shift, true);
        d.EditButton()->click();
        input.setKey(host::vk::Shift, false);
        EXPECT_EQ(d.Preview()->LabelType().down, 11);
        int changed = 0;
        for (int32_t i = 0; i < d.Types().GetCount(); ++i) {
            // Indexes still match because an edit in place adds no record. The other 8160 record,
            // in its own category, must show no change.
            if (before[size_t(i)].Equals(*d.Types().ItemAt(i)))
                continue;
            ++changed;
            EXPECT_STREQ(d.Types().ItemAt(i)->category, "White Inkjet Labels");
            EXPECT_EQ(d.Types().ItemAt(i)->down, 11);
        }
        EXPECT_EQ(changed, 1);
        d.CancelButton()->click();
    });
}

TEST_F(ChooserTest, DeleteClearsRecentOrRemovesACustomTypeAndCancelKeepsTheFile) {
    MakeListFile();
    const std::string file = ReadFile(ListFile());
    CLabelTypeDlg::SetScript([](CLabelTypeDlg& t) {
        t.ItemNumberEdit()->setText(QStringLiteral("C-1"));
        t.OkButton()->click();
    });
    Run([&](CDlgLabelList2& d) {
        d.RecentRadio()->click();
        d.List()->setCurrentRow(0);
        EXPECT_TRUE(d.DeleteButton()->isEnabled());
        // In the recent view Delete only clears the mark; the type stays, so the list is empty but
        // the count is still 839.
        d.DeleteButton()->click();
        EXPECT_EQ(ui->boxes.back().request.text,
                  "Do You really want clear this Label Type from Recent list?");
        EXPECT_EQ(d.List()->count(), 0);
        EXPECT_EQ(d.Types().GetCount(), 839);
        const int32_t index = d.Types().FindByItemNumber("400VF");
        ASSERT_GE(index, 0);
        EXPECT_EQ(d.Types().ItemAt(index)->recent, 0);

        // Leaving the recent view matters: here Delete removes the type itself, after another
        // question, and 840 goes back to 839.
        d.ViewByRadio()->click();
        d.NewButton()->click();
        EXPECT_EQ(d.Types().GetCount(), 840);
        ASSERT_NE(d.List()->currentItem(), nullptr);
        d.DeleteButton()->click();
        EXPECT_EQ(ui->boxes.back().request.text, "Do You really want delete this Label Type?");
        EXPECT_EQ(d.Types().GetCount(), 839);
        EXPECT_EQ(d.Types().FindByItemNumber("C-1"), -1);
        d.CancelButton()->click();
    });
    // Neither the cleared mark nor the type added and removed reaches the file after Cancel.
    EXPECT_EQ(ReadFile(ListFile()), file);
}

TEST_F(ChooserTest, ANewCustomTypeReachesTheFileThroughOk) {
    MakeListFile();
    CLabelTypeDlg::SetScript([](CLabelTypeDlg& t) {
        t.ItemNumberEdit()->setText(QStringLiteral("C-2"));
        t.OkButton()->click();
    });
    Run([](CDlgLabelList2& d) {
        d.NewButton()->click();
        // New leaves the added entry chosen, so OK works without picking a row.
        d.OkButton()->click();
    });
    EXPECT_STREQ(chosen.itemNumber, "C-2");
    EXPECT_EQ(chosen.width, 1.0);  // from an all-zero start, made usable
    Run([](CDlgLabelList2& d) {
        const int32_t index = d.Types().FindByItemNumber("C-2");
        ASSERT_GE(index, 0);
        EXPECT_STREQ(d.Types().ItemAt(index)->category, "Custom");
        EXPECT_EQ(d.Types().ItemAt(index)->recent, 1);
        d.CancelButton()->click();
    });
}

TEST_F(ChooserTest, ReadFromFileAddsTheTypesOfATextFile) {
    MakeListFile();
    const QString folder = zendrel::test::MakeTempFolder();
    // One line with thirteen fields split by tabs. The second, Test Labels, is the category looked
    // for in the combo box below.
    const QString good =
        WriteFile(folder + "/good.txt",
                  "T-1\tTest Labels\tTest\tLabel\t1.0\t2.625\t0.0\t3\t10\t0.5\t0.188\t2.75\t1.0\n");
    const QString bad = WriteFile(folder + "/bad.txt", "not a label type\n");
    Run([&](CDlgLabelList2& d) {
        ui->fileAnswers.push_back(bad);
        d.ReadFromFileButton()->click();
        ASSERT_FALSE(ui->boxes.empty());
        // rfind at position 0 tests how the text begins, so whatever follows these words is left
        // open.
        EXPECT_EQ(ui->boxes.back().request.text.rfind("Error read Txt file.", 0), 0u);
        EXPECT_EQ(d.Types().GetCount(), 839);

        ui->fileAnswers.push_back(good);
        // Starting from the recent view shows that a good file switches the chooser back to
        // listing by category.
        d.RecentRadio()->click();
        d.ReadFromFileButton()->click();
        EXPECT_EQ(ui->fileDialogs.back().title, QStringLiteral("choose labels file"));
        EXPECT_EQ(d.Types().GetCount(), 840);
        EXPECT_TRUE(d.ViewByRadio()->isChecked());
        EXPECT_GE(d.ValueCombo()->findText(QStringLiteral("Test Labels")), 0);
        d.CancelButton()->click();
    });
}

// ---- on the running application ----

TEST_F(ChooserTest, WithoutASystemPrinterTheMetricsAreALetterSheet) {
    ASSERT_TRUE(Start());
    // The expected numbers hold for the fallback only; a real printer brings its own page and
    // margins.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a system printer is installed";
    Size page;
    Rect printable;
    EXPECT_FALSE(app->GetPrinterPageMetrics(&page, &printable));
    // 8.5 by 11 inches at 72 points an inch are 612 by 792. The call returns false but still fills
    // in both values.
    EXPECT_EQ(page, (Size{612, 792}));
    EXPECT_EQ(printable, (Rect{31, 30, 583, 760}));
    EXPECT_EQ(app->Printer().outputFormat(), QPrinter::PdfFormat);
}

TEST_F(ChooserTest, NewLabelOpensADocumentOnTheChosenTypeOnlyOnOk) {
    ASSERT_TRUE(Start());
    ResetExtensionPoints();
    CDlgLabelList2::SetScript([](CDlgLabelList2& d) { d.CancelButton()->click(); });
    host::SendCommand(cmd::NewLabel);
    EXPECT_EQ(host::TheDocManager().GetOpenDocumentCount(), 0);

    CDlgLabelList2::SetScript([](CDlgLabelList2& d) {
        Find(d, "5160");
        d.List()->setCurrentRow(0);
        d.OkButton()->click();
    });
    QAction* item = MenuAction(app->MainFrame()->menuBar()->actions(), cmd::NewLabel);
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_EQ(host::TheDocManager().GetOpenDocumentCount(), 1);
    auto* doc = dynamic_cast<CLabelsDoc*>(host::TheDocManager().Documents().front());
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->LabelType().itemNumber, "5160");
    // 189 points are 2.625 inches at 72 points an inch, the width of the chosen type.
    EXPECT_EQ(doc->viewBlock.labelWidth, 189);
    EXPECT_STREQ(app->currentLabelType.itemNumber, "5160");
}

TEST_F(ChooserTest, LabelSetupLaysTheDocumentOutAgain) {
    ASSERT_TRUE(Start());
    host::SendCommand(cmd::NewLabel);
    ASSERT_EQ(host::TheDocManager().GetOpenDocumentCount(), 1);
    auto* doc = dynamic_cast<CLabelsDoc*>(host::TheDocManager().Documents().front());
    ASSERT_NE(doc, nullptr);
    // Cleared so that the check after the setup speaks for the setup alone.
    doc->SetModifiedFlag(false);
    // The start-up splash would take the first key typed.
    if (CSplashWnd* splash = CurrentSplash())
        splash->Close();
    Flush();
    EXPECT_TRUE(host::QueryCommand(cmd::LabelSetup).enabled);
    CLabelTypeDlg::SetScript([](CLabelTypeDlg& t) {
        EXPECT_TRUE(t.ItemNumberEdit()->isEnabled());
        // Points must be chosen before the sizes are typed, so that 300 and 200 are read in that
        // unit.
        t.UnitsCombo()->setCurrentIndex(UnitPoints);
        t.Measure(0)->selectAll();
        QTest::keyClicks(t.Measure(0), "300");
        EXPECT_EQ(t.Measure(0)->text(), QStringLiteral("300"));
        t.Measure(1)->selectAll();
        QTest::keyClicks(t.Measure(1), "200");
        t.OkButton()->click();
    });
    host::SendCommand(cmd::LabelSetup);
    EXPECT_EQ(doc->LabelType().unit, UnitPoints);
    EXPECT_EQ(doc->viewBlock.labelWidth, 300);
    EXPECT_EQ(doc->viewBlock.labelHeight, 200);
    // The extent is the label plus a pasteboard on both sides. At 50 percent, for example, 50 *
    // 300 = 15000, times 2 * 0.01 gives 300, and 300 + 300 = 600. The product is cut to a whole
    // number before it is scaled, and the expected value keeps that order.
    EXPECT_EQ(doc->viewBlock.extentWidth,
              int16_t(300 + 2 * 0.01 * int32_t(doc->pasteboardWidthPercent * 300)));
    EXPECT_TRUE(doc->IsModified());

    // Cancel, from the menu, changes nothing.
    doc->SetModifiedFlag(false);
    int shown = 0;
    // The opening is counted, since an editor that never came up would also leave the document
    // unchanged.
    CLabelTypeDlg::SetScript([&](CLabelTypeDlg& t) {
        ++shown;
        t.CancelButton()->click();
    });
    QAction* item = MenuAction(app->MainFrame()->menuBar()->actions(), cmd::LabelSetup);
    ASSERT_NE(item, nullptr);
    // The first 14 characters are compared, so what follows them in the menu text is not fixed
    // here.
    EXPECT_EQ(item->text().left(14), QStringLiteral("&Label Setup.."));
    item->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->viewBlock.labelWidth, 300);
}

}  // namespace
