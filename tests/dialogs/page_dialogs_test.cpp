// The page, guide, ruler, zoom and preference dialogs and Character Info
// on whole frames, each run from its command on a document: values set
// through the controls, OK, the document checked; Cancel leaves it alone.
#include "dbforms/numeric_edits.h"
#include "dialogs/char_info_dlg.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/page_dialogs.h"
#include "dialogs/pickers.h"
#include "dialogs/preferences_dlg.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/command_ids.h"
#include "editor/label_prefs.h"
#include "editor/select_tool.h"
#include "host/data_folder.h"
#include "host/ui_sink.h"
#include "platform/little_endian.h"
#include "support/label_doc_fixture.h"
#include "support/test_environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using zendrel::test::MakeLabelDocument;
using zendrel::test::PlaceFrame;

// Dialog tests share this fixture. A script answers the modal dialog in place of a user, and the
// recording sink keeps the message boxes so that a refusal can be checked by its text.
class PageDialogsTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves the test body early, and the zoom test never clears its script
    // itself. Clearing it here stops a script that refers to dead locals from running in the next
    // test.
    void TearDown() override { SetModalScript(nullptr); }

    // Sends the command with a script waiting for the dialog and returns whether a dialog of the
    // wanted type came up. Callers wrap it in ASSERT_TRUE, because the checks inside the script do
    // not run at all when no such dialog opens.
    template <typename Dialog>
    bool Run(CLabelsDoc& doc, int command, std::function<void(Dialog&)> script) {
        bool opened = false;
        SetModalScript([&](QDialog& shown) {
            // A dialog of another type gets no input and leaves opened false, so the caller's
            // assertion fails instead of the script working on the wrong controls.
            auto* d = dynamic_cast<Dialog*>(&shown);
            if (!d)
                return;
            opened = true;
            script(*d);
        });
        EXPECT_TRUE(doc.OnCommand(command));
        // The script holds references to opened and script, so it has to be removed before they go
        // out of scope.
        SetModalScript(nullptr);
        return opened;
    }

    // The selection makes the first key replace the old text; otherwise "4" typed into a field
    // showing "3" would be added to it. Key clicks also pass through validators and textEdited,
    // which setText does not.
    static void TypeInto(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // The page that holds the one frame placed before.
    static int16_t PageWithFrame(CLabelsDoc& doc) {
        // Pages count from 1. The search leaves the document on the page it stops at, so a test
        // that cares about the current page must check it before calling this.
        for (int16_t p = 1; p <= doc.GetPageCount(); ++p) {
            doc.GoToPage(p);
            if (doc.CurrPage()->FrameCount() > 0)
                return p;
        }
        // No page has the number 0, so it can stand for a frame that was not found.
        return 0;
    }

    // Gives an empty string when no box was shown, so a comparison with an expected message fails
    // cleanly instead of reading the back of an empty list.
    std::string LastBox() const { return ui.boxes.empty() ? std::string() : ui.boxes.back().request.text; }

    host::RecordingUiSink ui;
};

TEST_F(PageDialogsTest, InsertPagePlacesThePagesWhereAsked) {
    // Three pages, a frame on page 2, which is current.
    const struct {
        int position;
        // One page is added in each case. Put anywhere in front of page 2 it pushes the frame to
        // page 3; put behind, it leaves the frame on page 2.
        int16_t frameAfter;
    } cases[] = {
        {kInsertAtBeginning, 3},
        {kInsertBeforePage, 3},
        {kInsertAfterPage, 2},
        {kInsertAtEnd, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        auto doc = MakeLabelDocument(3);
        doc->GoToPage(2);
        ASSERT_NE(PlaceFrame(*doc, kFrameRect, Rect{300, 120, 340, 160}), nullptr);
        ASSERT_TRUE(Run<CDlgInsertPage>(*doc, cmd::InsertPage, [&](CDlgInsertPage& d) {
            // The page field opens at the current page, so "before" and "after" refer to page 2
            // without anything being typed.
            EXPECT_EQ(d.PageEdit()->text(), QStringLiteral("2"));
            d.PositionCombo()->setCurrentIndex(c.position);
            // Setting the index from code does not emit activated, which Qt keeps for a choice
            // made by the user. The test emits it so that the handler for a real choice runs too.
            d.PositionCombo()->activated(c.position);
            // The page number counts only for before and after; for the beginning and the end the
            // field must be disabled.
            EXPECT_EQ(d.PageEdit()->isEnabled(),
                      c.position == kInsertBeforePage || c.position == kInsertAfterPage);
            d.OkButton()->click();
        }));
        EXPECT_EQ(doc->GetPageCount(), 4);
        EXPECT_EQ(PageWithFrame(*doc), c.frameAfter);
    }
}

TEST_F(PageDialogsTest, PageNumbersOutsideTheirRangesAreRefused) {
    // The document has three pages, so 0 and 4 are the nearest page numbers outside the range. The
    // number of pages to insert has its own limit of 1000, and an empty field gets a message
    // without a range.
    const struct {
        int command;
        const char* what;
        std::function<void(QDialog&)> enter;
        const char* message;
    } cases[] = {
        {cmd::InsertPage, "before page 0",
         [](QDialog& d) {
             // The cast to a reference throws on a dialog of the wrong type, where a pointer cast
             // would give null and crash at the next call.
             auto& dlg = dynamic_cast<CDlgInsertPage&>(d);
             dlg.PositionCombo()->setCurrentIndex(kInsertBeforePage);
             dlg.PositionCombo()->activated(kInsertBeforePage);
             TypeInto(dlg.PageEdit(), "0");
         },
         "Please enter an integer between 1 and 3."},
        {cmd::InsertPage, "after a page past the last",
         [](QDialog& d) { TypeInto(dynamic_cast<CDlgInsertPage&>(d).PageEdit(), "4"); },
         "Please enter an integer between 1 and 3."},
        {cmd::InsertPage, "1001 pages",
         [](QDialog& d) { TypeInto(dynamic_cast<CDlgInsertPage&>(d).CountEdit(), "1001"); },
         "Please enter an integer between 1 and 1000."},
        {cmd::InsertPage, "no count",
         [](QDialog& d) { dynamic_cast<CDlgInsertPage&>(d).CountEdit()->clear(); },
         "Please enter an integer."},
        {cmd::DeletePage, "page 4 of 3",
         [](QDialog& d) { TypeInto(dynamic_cast<CDlgDeletePages&>(d).LastEdit(), "4"); },
         "Please enter an integer between 1 and 3."},
        {cmd::GotoPage, "page 0", [](QDialog& d) { dynamic_cast<CDlgGotoPage&>(d).PageEdit()->setText("0"); },
         "Please enter an integer between 1 and 3."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = MakeLabelDocument(3);
        doc->GoToPage(2);
        // Without this, LastBox could return the message of the case before and hide a missing
        // one.
        ui.boxes.clear();
        bool stayedOpen = false;
        SetModalScript([&](QDialog& d) {
            c.enter(d);
            // Calling the slot by name lets one script confirm all three dialog types without
            // knowing their buttons.
            QMetaObject::invokeMethod(&d, "accept");
            // Must be read before reject, which hides the dialog whether or not the entry was
            // refused.
            stayedOpen = d.isVisible();
            d.reject();
        });
        doc->OnCommand(c.command);
        SetModalScript(nullptr);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(LastBox(), c.message);
        EXPECT_EQ(doc->GetPageCount(), 3);
        EXPECT_EQ(doc->GetCurrentPage(), 2);
    }
}

TEST_F(PageDialogsTest, GotoAndDeletePages) {
    auto doc = MakeLabelDocument(4);
    ASSERT_TRUE(Run<CDlgGotoPage>(*doc, cmd::GotoPage, [](CDlgGotoPage& d) {
        EXPECT_EQ(d.CountText()->text(), QStringLiteral("4"));
        d.PageEdit()->setText("3");
        d.OkButton()->click();
    }));
    EXPECT_EQ(doc->GetCurrentPage(), 3);
    ASSERT_TRUE(Run<CDlgDeletePages>(*doc, cmd::DeletePage, [](CDlgDeletePages& d) {
        // The first page to delete starts at the current page, which the Go To step above set to
        // 3.
        EXPECT_EQ(d.FirstEdit()->text(), QStringLiteral("3"));
        TypeInto(d.LastEdit(), "4");
        // The same range is entered here as in the next run, so the count of 4 shows that entering
        // it deletes nothing until OK.
        d.CancelButton()->click();
    }));
    EXPECT_EQ(doc->GetPageCount(), 4);
    ASSERT_TRUE(Run<CDlgDeletePages>(*doc, cmd::DeletePage, [](CDlgDeletePages& d) {
        TypeInto(d.LastEdit(), "4");
        d.OkButton()->click();
    }));
    // The range includes both ends: pages 3 and 4 go, and two of the four remain.
    EXPECT_EQ(doc->GetPageCount(), 2);
}

TEST_F(PageDialogsTest, ZoomTakes400AndRefuses401) {
    // Both ends of the range are taken, 10 and 400, and the nearest values beyond them, 9 and 401,
    // are refused.
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {{"400", true}, {"401", false}, {"9", false}, {"10", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.boxes.clear();
        SetModalScript([&](QDialog& d) {
            auto& zoom = dynamic_cast<CDlgZoom&>(d);
            EXPECT_EQ(zoom.PercentEdit()->text(), QStringLiteral("150"));
            TypeInto(zoom.PercentEdit(), c.typed);
            zoom.OkButton()->click();
        });
        // The variable carries the value both ways. It fills the field on opening and takes the
        // typed number on success; after a refusal it must still be 150.
        int32_t percent = 150;
        EXPECT_EQ(RunZoomDialogBox(&percent), c.taken);
        EXPECT_EQ(percent, c.taken ? QString(c.typed).toInt() : 150);
        // A refusal shows a box and an accepted value shows none, so the list is empty exactly
        // when the value was taken.
        EXPECT_EQ(ui.boxes.empty(), c.taken);
    }
}

TEST_F(PageDialogsTest, GuideGridReopensWithItsSpacingsAndUneditedOkKeepsIt) {
    auto doc = MakeLabelDocument();
    // The two switches start opposite to each other, so one click on each box later tests turning
    // off as well as turning on.
    doc->showGuides = 1;
    doc->snapToGuides = 0;
    ASSERT_TRUE(Run<CDlgGuides>(*doc, cmd::GuideSettings, [](CDlgGuides& d) {
        // Inches on every opening; points make the grid.
        EXPECT_EQ(d.UnitsCombo()->currentIndex(), 1);
        d.UnitsCombo()->setCurrentIndex(0);
        TypeInto(d.HorizontalEdit(), "36");
        TypeInto(d.VerticalEdit(), "72");
        d.OkButton()->click();
    }));
    int16_t upright = 0, level = 0;
    doc->CurrPage()->GetGuideSpacing(&upright, &level);
    EXPECT_EQ(upright, 36);
    EXPECT_EQ(level, 72);

    ASSERT_TRUE(Run<CDlgGuides>(*doc, cmd::GuideSettings, [](CDlgGuides& d) {
        // The dialog is back in inches: 36 points are 36 / 72 = 0.500 inch and 72 points are
        // 1.000.
        EXPECT_EQ(d.HorizontalEdit()->text(), QStringLiteral("0.500"));
        EXPECT_EQ(d.VerticalEdit()->text(), QStringLiteral("1.000"));
        d.ShowBox()->click();
        d.SnapBox()->click();
        // Changing the unit without typing must not disturb the grid. The spacings still have to
        // come out as 36 and 72 after the trip through inches.
        d.UnitsCombo()->setCurrentIndex(0);
        d.OkButton()->click();
    }));
    doc->CurrPage()->GetGuideSpacing(&upright, &level);
    EXPECT_EQ(upright, 36);
    EXPECT_EQ(level, 72);
    EXPECT_EQ(doc->showGuides, 0);
    EXPECT_EQ(doc->snapToGuides, 1);
}

TEST_F(PageDialogsTest, RulerSettingsSetBothUnits) {
    auto doc = MakeLabelDocument();
    ASSERT_TRUE(Run<CDlgRulerSettings>(*doc, cmd::RulerSettings, [](CDlgRulerSettings& d) {
        // The two rulers get different units, so storing one in the place of the other would fail
        // the checks.
        d.HorizontalCombo()->setCurrentIndex(3);
        d.VerticalCombo()->setCurrentIndex(0);
        d.OkButton()->click();
    }));
    EXPECT_EQ(doc->horizontalRulerUnitPref, 3);
    EXPECT_EQ(doc->verticalRulerUnitPref, 0);
}

// ---- Preferences ----

class PreferencesTest : public PageDialogsTest {
protected:
    // A preference file left by an earlier run could change the values a new document starts with,
    // so it goes before the test body creates one.
    void SetUp() override { QFile::remove(path); }
    void TearDown() override {
        QFile::remove(path);
        // This override replaces the base version, so the modal script is cleared only if the base
        // is called from here.
        PageDialogsTest::TearDown();
    }
    // Reads four bytes as a little-endian number on whatever machine runs the test. Returns -1
    // when the file ends before offset + 4.
    static int32_t FileWord(size_t offset) {
        const std::string bytes = zendrel::test::ReadFile(host::DataFolder() + "/BVLLBPref");
        return bytes.size() >= offset + 4
                   ? int32_t(GetLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset))
                   : -1;
    }
    // Worked out once when the fixture is built, so a test that later points the data folder
    // elsewhere does not change which file is removed.
    const QString path = host::DataFolder() + "/BVLLBPref";
};

TEST_F(PreferencesTest, SpeedOutsideTheSliderIsStoredAtItsEnd) {
    auto doc = MakeLabelDocument();
    ASSERT_EQ(doc->GetLabelPrefs().scrollSpeed, 32);
    ASSERT_TRUE(Run<CDlgPreferences>(*doc, cmd::Preferences, [](CDlgPreferences& d) {
        // The stored speed of 32 lies beyond the slider, which holds its value at its end, 30.
        EXPECT_EQ(d.SpeedSlider()->value(), 30);
        EXPECT_FALSE(d.QuoteCombo()->isEnabled());
        d.Check(1178)->click();
        EXPECT_TRUE(d.QuoteCombo()->isEnabled());
        d.OkButton()->click();
    }));
    // Nobody moved the slider, yet OK stores what it shows, so 32 becomes 30.
    EXPECT_EQ(doc->GetLabelPrefs().scrollSpeed, 30);
    EXPECT_EQ(doc->GetLabelPrefs().smartQuotes, 1);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(PreferencesTest, NumbersOutsideTheirRangesAreRefused) {
    const struct {
        // Controls are found by their numeric ids. The entries 0, 1001 and 35792 each miss their
        // range by one, while the empty one gets the message that names no range.
        int id;
        const char* typed;
        const char* message;
    } cases[] = {
        {1229, "10000", "Please enter an integer between 0 and 1000."},
        {1225, "0", "Please enter an integer between 1 and 1000."},
        {1228, "1001", "Please enter an integer between 1 and 1000."},
        {1172, "35792", "Please enter an integer between 0 and 35791."},
        {1230, "", "Please enter an integer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto doc = MakeLabelDocument();
        const LabelPrefs before = doc->GetLabelPrefs();
        ui.boxes.clear();
        ASSERT_TRUE(Run<CDlgPreferences>(*doc, cmd::Preferences, [&](CDlgPreferences& d) {
            // A validator on a QLineEdit does not hold back setText, so the bad text reaches the
            // check made on OK.
            d.NumberEdit(c.id)->setText(QString::fromLatin1(c.typed));
            d.OkButton()->click();
            EXPECT_TRUE(d.isVisible());
            d.CancelButton()->click();
        }));
        EXPECT_EQ(LastBox(), c.message);
        // The whole record is compared, so a refusal that had already stored some other field
        // would show up.
        EXPECT_EQ(doc->GetLabelPrefs(), before);
    }
}

TEST_F(PreferencesTest, ANumberFromAFileIsHeldToItsRange) {
    auto doc = MakeLabelDocument();
    LabelPrefs prefs = doc->GetLabelPrefs();
    prefs.pasteboardWidthPercent = 10000;
    prefs.smallCapsPercent = 70000;
    prefs.tabWidth = 0;
    prefs.autosaveMinutes = -3;
    // Values set from code are moved to the nearest end of their range, not refused: 10000 and
    // 70000 become 1000, 0 becomes 1 and -3 becomes 0.
    doc->SetLabelPrefs(prefs);
    EXPECT_EQ(doc->GetLabelPrefs().pasteboardWidthPercent, 1000);
    // The call also passes text settings on to textPreferences, and the limited value has to
    // arrive there, not the 70000.
    EXPECT_EQ(doc->textPreferences.smallCapsPercent, 1000);
    EXPECT_EQ(doc->textPreferences.tabWidth, 1);
    EXPECT_EQ(doc->GetLabelPrefs().autosaveMinutes, 0);
}

TEST_F(PreferencesTest, MakeDefaultThenCancelWritesTheFileNotTheDocument) {
    auto doc = MakeLabelDocument();
    const LabelPrefs before = doc->GetLabelPrefs();
    ASSERT_TRUE(Run<CDlgPreferences>(*doc, cmd::Preferences, [](CDlgPreferences& d) {
        d.SpeedSlider()->setValue(7);
        TypeInto(d.NumberEdit(1228), "36");
        // Writes what the controls show now, before any OK, and leaves the dialog open.
        d.MakeDefaultButton()->click();
        EXPECT_TRUE(d.isVisible());
        d.CancelButton()->click();
    }));
    // The speed is stored at byte 8 and the tab width at byte 88. These positions are part of the
    // file format, so moving a field breaks files already written.
    EXPECT_EQ(FileWord(4 + 4), 7);
    EXPECT_EQ(FileWord(4 + 84), 36);
    EXPECT_EQ(doc->GetLabelPrefs(), before);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PreferencesTest, AFailedMakeDefaultShowsTheFileError) {
    auto doc = MakeLabelDocument();
    // A data folder below a plain file cannot be written, whoever runs this.
    const QString blocker = zendrel::test::MakeTempFolder() + "/plain";
    zendrel::test::WriteFile(blocker, "x");
    const QByteArray saved = qgetenv("ZENDREL_DATA_DIR");
    // The environment belongs to the whole process. It is changed after the document is built and
    // put back straight after the dialog, so later tests find the usual folder.
    qputenv("ZENDREL_DATA_DIR", (blocker + "/data").toUtf8());
    ASSERT_TRUE(Run<CDlgPreferences>(*doc, cmd::Preferences, [](CDlgPreferences& d) {
        d.MakeDefaultButton()->click();
        d.CancelButton()->click();
    }));
    qputenv("ZENDREL_DATA_DIR", saved);
    // One failed write gives one message, and the Cancel after it adds none.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_FALSE(LastBox().empty());
}

TEST_F(PreferencesTest, AGuideColourChangeIsStoredAndRefreshed) {
    auto doc = MakeLabelDocument();
    // The sink takes its answer to the colour question from this list, so it must be filled before
    // the button is clicked.
    ui.colorAnswers.push_back(QColor(10, 20, 30));
    ASSERT_TRUE(Run<CDlgPreferences>(*doc, cmd::Preferences, [](CDlgPreferences& d) {
        d.GuideColorButton()->click();
        d.OkButton()->click();
    }));
    // The colour is held in the document and in its preferences, and OK has to change both.
    EXPECT_EQ(doc->guideColor, MakeColorRef(10, 20, 30));
    EXPECT_EQ(doc->GetLabelPrefs().guideColor, MakeColorRef(10, 20, 30));
    EXPECT_TRUE(doc->IsModified());

    ASSERT_TRUE(Run<CDlgPreferences>(*doc, cmd::Preferences, [](CDlgPreferences& d) {
        TypeInto(d.NumberEdit(1228), "30");
        d.OkButton()->click();
    }));
    EXPECT_EQ(doc->textPreferences.tabWidth, 30);
}

// ---- Character Info on frames ----

TEST_F(PageDialogsTest, CharacterInfoOnFramesKeepsMixedFontsAndClampsTheSize) {
    auto doc = MakeLabelDocument();
    CFrame* a = PlaceFrame(*doc, kFrameRect, Rect{300, 120, 340, 160});
    CFrame* b = PlaceFrame(*doc, kFrameRect, Rect{350, 120, 390, 160});
    ASSERT_TRUE(a && b);
    // Different fonts make the selection mixed, so the dialog has no single font to show and must
    // not write one to both frames.
    a->attr.fontId = 1;
    b->attr.fontId = 2;
    doc->SelectTool(0, 1);
    auto* pointer = dynamic_cast<CSelectTool*>(doc->Tool(0));
    ASSERT_NE(pointer, nullptr);
    // With false as the second argument the selection grows, so the second call keeps the first
    // frame; the count of 2 confirms it.
    pointer->SelectFrameOrGroup(a, false);
    pointer->SelectFrameOrGroup(b, false);
    ASSERT_EQ(pointer->SelectionCount(), 2);
    const int16_t sizeBefore = a->attr.fontSize;

    ASSERT_TRUE(Run<CDlgCharInfo>(*doc, cmd::CharacterInfo, [](CDlgCharInfo& d) {
        for (int box : {kBoxSubscript, kBoxSuperscript, kBoxSmallCaps})
            EXPECT_FALSE(d.StyleBox(box)->isEnabled()) << box;
        d.SizeCombo()->lineEdit()->selectAll();
        QTest::keyClicks(d.SizeCombo()->lineEdit(), "40000");
        // An out-of-range size is waiting in the field, and Cancel must drop it without storing
        // even a limited value.
        d.CancelButton()->click();
    }));
    EXPECT_EQ(a->attr.fontSize, sizeBefore);

    // Sizes are limited without a message: 40000 becomes 400, 0 becomes 6, and 24 is stored as
    // typed.
    const struct {
        const char* typed;
        int16_t size;
    } cases[] = {{"40000", 400}, {"0", 6}, {"24", 24}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Run<CDlgCharInfo>(*doc, cmd::CharacterInfo, [&](CDlgCharInfo& d) {
            d.SizeCombo()->lineEdit()->selectAll();
            QTest::keyClicks(d.SizeCombo()->lineEdit(), c.typed);
            d.StyleBox(kBoxItalic)->click();
            d.ColorCombo()->setCurrentIndex(3);
            d.ColorCombo()->activated(3);
            d.OkButton()->click();
        }));
        for (CFrame* frame : {a, b}) {
            EXPECT_EQ(frame->attr.fontSize, c.size) << c.typed;
            EXPECT_EQ(frame->attr.contentColor, 3);
            // Italic is the bit with value 2; the mask leaves the other style bits out of the
            // comparison.
            EXPECT_EQ(frame->attr.fontStyle & 2, 2);
        }
        // Size, colour and style went to both frames, but the font nobody chose must stay
        // different in each.
        EXPECT_EQ(a->attr.fontId, 1);
        EXPECT_EQ(b->attr.fontId, 2);
    }
}

}  // namespace
