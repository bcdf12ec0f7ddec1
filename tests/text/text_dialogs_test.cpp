// Character Info, Paragraph Info and Tabs run from their commands on the
// story being edited: values set through the controls, OK, the story
// checked; Cancel leaves it alone.
#include "editor/command_ids.h"
#include "support/text_edit_fixture.h"

#include "dialogs/char_info_dlg.h"
#include "dialogs/font_combo_box.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/paragraph_info_dlg.h"
#include "dialogs/pickers.h"
#include "dialogs/tabs_dlg.h"
#include "dbforms/numeric_edits.h"
#include "docmodel/doc_font_table.h"
#include "docmodel/font_catalog.h"
#include "editor/labels_app.h"
#include "host/ui_sink.h"
#include "text/style_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using zendrel::test::TextEditTest;

// Each dialog is driven by a script that runs while the dialog is open, and the result is then
// read from the engine. The readers below make the paragraph they are asked about the engine's
// current one, so a test can't count on an earlier paragraph still being loaded.
class TextDialogsTest : public TextEditTest {
protected:
    void SetUp() override {
        TextEditTest::SetUp();
        // The catalog is shared by the whole process, so the first test that finds it empty fills
        // it and later ones use it as it is.
        if (GlobalFontCatalog().GetCount() == 0)
            FillFontCatalog();
    }
    void TearDown() override {
        // The script is held outside the fixture and would otherwise outlive it.
        SetModalScript(nullptr);
        TextEditTest::TearDown();
    }

    // Runs the command with the script driving its dialog; false when no
    // dialog of the type opened.
    template <typename Dialog>
    bool Run(int command, std::function<void(Dialog&)> script) {
        bool opened = false;
        SetModalScript([&](QDialog& shown) {
            // A dialog of another type is left alone and opened stays false, so the ASSERT_TRUE
            // around Run fails instead of passing with a script that never ran.
            auto* d = dynamic_cast<Dialog*>(&shown);
            if (!d)
                return;
            opened = true;
            script(*d);
        });
        EXPECT_TRUE(doc->OnCommand(command));
        // The script refers to this call's local variables, so it has to be gone before the
        // function returns.
        SetModalScript(nullptr);
        return opened;
    }

    // Gives the value in force at a character: the run's own if its flag for the slot is set,
    // otherwise that of the paragraph's style. A paragraph that can't be loaded gives -9999, which
    // none of the tests expects.
    int16_t SlotAt(int32_t paragraph, uint16_t offset, int32_t slot) {
        if (engine->LoadParagraph(paragraph))
            return -9999;
        CharFormat style;
        engine->Styles().GetCharFormat(engine->StyleId(), &style);
        if (engine->FindRunAt(offset) && (engine->Run().flags & RunAttributeBit(slot)))
            return engine->Run().values[size_t(slot)];
        return style.Slot(slot);
    }

    ParagraphFormat FormatOf(int32_t paragraph) {
        engine->LoadParagraph(paragraph);
        ParagraphFormat f;
        engine->GetParagraphFormat(&f);
        return f;
    }

    TabStopBlock TabsOf(int32_t paragraph) {
        engine->LoadParagraph(paragraph);
        TabStopBlock t;
        engine->GetTabStops(&t);
        return t;
    }

    static void TypeInto(QLineEdit* edit, const char* text) {
        // With the old text selected, the first key replaces it; otherwise the number would be
        // added to the one already shown.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // A two-run story with fonts 2 and 3, all of it selected.
    void MixedFontsSelected() {
        // The runs are [0, 5), which takes in the space, and [5, 9). Tests look at offsets 1 and 6
        // to see one character of each.
        Edit({"aaaa bbbb"});
        ASSERT_FALSE(engine->LoadParagraph(0));
        const uint16_t font2 = 2, font3 = 3;
        ASSERT_TRUE(engine->SetRunAttributes(0, 5, RunFont, &font2, true));
        ASSERT_TRUE(engine->SetRunAttributes(5, 9, RunFont, &font3, true));
        Select(0, 0, 0, 9);
        // The runs were set straight on the engine, so the selection's attributes are reported
        // here before a command opens a dialog on them.
        engine->ReportSelectionAttributes();
    }

    host::RecordingUiSink ui;
};

// These number the places in a run's values and in a style's slots. The face slot is a set of
// bits, of which the tests use 1 for bold and 2 for italic.
constexpr int32_t kSlotFont = 2;
constexpr int32_t kSlotSize = 3;
constexpr int32_t kSlotFace = 4;
constexpr int32_t kSlotShade = 6;

TEST_F(TextDialogsTest, CharacterInfoKeepsMixedFontsAndAppliesWhatWasSet) {
    MixedFontsSelected();
    const int32_t fontsBefore = int32_t(doc->FontTable()->UsedFonts().size());
    ASSERT_TRUE(Run<CDlgCharInfo>(cmd::CharacterInfo, [](CDlgCharInfo& d) {
        // No single font fits both runs, so the combo shows none. OK must take that as "leave the
        // fonts alone", which the checks on fonts 2 and 3 prove.
        EXPECT_EQ(d.FontCombo()->currentIndex(), -1);
        EXPECT_TRUE(d.StyleBox(kBoxSubscript)->isEnabled());
        d.StyleBox(kBoxBold)->click();
        EXPECT_FALSE(d.StyleBox(kBoxPlain)->isChecked());
        // Out-of-range numbers are held to the limits every other path keeps.
        d.SizeCombo()->lineEdit()->selectAll();
        // 40000 would not even fit the int16_t that a slot holds, so it has to be limited before
        // it is stored.
        QTest::keyClicks(d.SizeCombo()->lineEdit(), "40000");
        d.ShadeCombo()->lineEdit()->selectAll();
        QTest::keyClicks(d.ShadeCombo()->lineEdit(), "-5");
        d.OkButton()->click();
    }));
    EXPECT_EQ(SlotAt(0, 1, kSlotFont), 2);
    EXPECT_EQ(SlotAt(0, 6, kSlotFont), 3);
    EXPECT_EQ(SlotAt(0, 1, kSlotFace) & 1, 1);
    EXPECT_EQ(SlotAt(0, 6, kSlotFace) & 1, 1);
    EXPECT_EQ(SlotAt(0, 1, kSlotSize), kLargestTextSize);
    EXPECT_EQ(SlotAt(0, 6, kSlotShade), 0);
    // No face was chosen, so none was looked up.
    EXPECT_EQ(int32_t(doc->FontTable()->UsedFonts().size()), fontsBefore);
}

TEST_F(TextDialogsTest, CharacterInfoCancelAndPlainAndPositions) {
    MixedFontsSelected();
    ASSERT_TRUE(Run<CDlgCharInfo>(cmd::CharacterInfo, [](CDlgCharInfo& d) {
        d.StyleBox(kBoxItalic)->click();
        d.CancelButton()->click();
    }));
    // Italic was clicked before Cancel, so its bit would be set here if the dialog wrote to the
    // story while still open.
    EXPECT_EQ(SlotAt(0, 1, kSlotFace) & 2, 0);

    ASSERT_TRUE(Run<CDlgCharInfo>(cmd::CharacterInfo, [](CDlgCharInfo& d) {
        // Subscript and superscript shut each other out, and Plain clears bold and both of them.
        // Choosing superscript afterwards takes the check off Plain again, so the boxes end with
        // superscript alone.
        d.StyleBox(kBoxSubscript)->click();
        d.StyleBox(kBoxSuperscript)->click();
        EXPECT_FALSE(d.StyleBox(kBoxSubscript)->isChecked());
        d.StyleBox(kBoxBold)->click();
        d.StyleBox(kBoxPlain)->click();
        EXPECT_FALSE(d.StyleBox(kBoxBold)->isChecked());
        EXPECT_FALSE(d.StyleBox(kBoxSuperscript)->isChecked());
        d.StyleBox(kBoxSuperscript)->click();
        EXPECT_FALSE(d.StyleBox(kBoxPlain)->isChecked());
        d.OkButton()->click();
    }));
    // Slot 0 holds the position, and superscript is stored as -1.
    EXPECT_EQ(SlotAt(0, 3, 0), -1);
}

TEST_F(TextDialogsTest, ChoosingAFaceAddsItAndTheSampleShowsIt) {
    MixedFontsSelected();
    // The index in the catalog is used as the index in the combo below, so the two lists must keep
    // the same order.
    const int32_t serif = GlobalFontCatalog().FindFont("Liberation Serif", 4);
    ASSERT_GE(serif, 0);
    ASSERT_TRUE(Run<CDlgCharInfo>(cmd::CharacterInfo, [&](CDlgCharInfo& d) {
        d.FontCombo()->setCurrentIndex(serif);
        // Setting the index from code does not send Qt's activated signal, which stands for a
        // user's choice, so the handler is called directly.
        d.OnFontChosen();
        // The sample notes its font when it paints, so the window has to be on screen and the
        // sample redrawn before LastFont is read.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        d.Sample()->updateNow();
        EXPECT_STREQ(d.Sample()->LastFont().face, "Liberation Serif");
        d.OkButton()->click();
    }));
    const int16_t id = SlotAt(0, 1, kSlotFont);
    // A chosen face replaces the mixture: both runs now carry the same font id.
    EXPECT_EQ(SlotAt(0, 6, kSlotFont), id);
    FontDescriptor chosen;
    ASSERT_TRUE(doc->FontTable()->GetEntry(id, &chosen, true));
    EXPECT_STREQ(chosen.face, "Liberation Serif");
}

TEST_F(TextDialogsTest, ParagraphInfoShowsCentimetresAndKeepsJustified) {
    Edit({"one", "two"});
    tool->MutableSettings().paragraphFormat = FormatOf(0);
    tool->MutableSettings().paragraphFormat.leftIndent = 36;
    tool->MutableSettings().paragraphFormat.alignment = kAlignJustify;
    PlaceCaret(0, 1);
    tool->ApplyParagraphFormat();
    // Justify is stored as its "but last" form. The dialog must show that form as justified too,
    // and OK must not turn it into something else.
    ASSERT_EQ(FormatOf(0).alignment, kAlignJustifyButLast);
    doc->horizontalRulerUnitPref = 2;
    PlaceCaret(0, 1);

    ASSERT_TRUE(Run<CDlgParagraphInfo>(cmd::ParagraphInfo, [](CDlgParagraphInfo& d) {
        // 36 points are half an inch, which is 1.270 cm.
        EXPECT_EQ(d.Edit(1259)->text(), QStringLiteral("1.270"));
        EXPECT_EQ(d.AlignmentCombo()->currentIndex(), 4);
        // 0.5 cm is 14.17 points and is stored as 14.
        TypeInto(d.Edit(1263), "0.5");
        d.KeepWithNextBox()->click();
        d.OkButton()->click();
    }));
    const ParagraphFormat f = FormatOf(0);
    EXPECT_EQ(f.leftIndent, 36);
    EXPECT_EQ(f.spaceBefore, 14);
    EXPECT_EQ(f.keepWithNext, 1);
    EXPECT_EQ(f.alignment, kAlignJustifyButLast);
    // The caret stood in the first paragraph, so the second keeps its spacing.
    EXPECT_EQ(FormatOf(1).spaceBefore, 0);

    PlaceCaret(0, 1);
    ASSERT_TRUE(Run<CDlgParagraphInfo>(cmd::ParagraphInfo, [](CDlgParagraphInfo& d) {
        TypeInto(d.Edit(1264), "2");
        d.CancelButton()->click();
    }));
    EXPECT_EQ(FormatOf(0).spaceAfter, 0);
}

// Works the ruler with mouse events made by hand. Pixels are always asked of the ruler itself, so
// the tests don't depend on its scale or on where it starts.
class TabsDialogTest : public TextDialogsTest {
protected:
    // Presses, drags and releases on the ruler at ruler pixels.
    static void Mouse(CTabRuler* ruler, QEvent::Type type, QPoint at) {
        // Qt lists the buttons still down after the event, so a release carries none while a press
        // and a move carry the left one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, ruler->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        // The event is handled before sendEvent returns and goes to the ruler even if the point
        // lies outside it, as when a tab is dragged off.
        QApplication::sendEvent(ruler, &event);
    }
    static QPoint At(CTabRuler* ruler, int32_t position) {
        return {ruler->XOf(position), ruler->MarkerLine()};
    }
    // A position of -1 marks a free slot. Free slots can lie between used ones, so the whole block
    // is counted.
    static int UsedSlots(const TabStopBlock& tabs) {
        int n = 0;
        for (const TabStop& s : tabs.stops)
            n += s.position != -1;
        return n;
    }
};

// Markers from 0 up are tab slots, the named ones are margins and indents. The right margin stays
// between the left indent (20) and the text width (200), the first line between the left indent
// and the right margin (180), and the left indent between 0 and the right margin. Tabs are held 6
// inside those two: 21 becomes 20 + 6 = 26 and 179 becomes 180 - 6 = 174.
TEST_F(TabsDialogTest, MarkerLimits) {
    TabsData d;
    d.textWidth = 200;
    d.leftIndent = 20;
    d.firstIndent = 30;
    d.rightMargin = 180;
    const struct {
        int16_t marker;
        int32_t asked;
        int32_t held;
    } cases[] = {
        {kRightMarginMarker, 10, 20},
        {kRightMarginMarker, 250, 200},
        {kFirstLineMarker, 0, 20},
        {kFirstLineMarker, 190, 180},
        {kLeftIndentMarker, -5, 0},
        {kLeftIndentMarker, 181, 180},
        {0, 21, 26},
        {3, 179, 174},
        {5, 100, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LimitMarkerPosition(d, c.marker, c.asked), c.held) << c.marker << " " << c.asked;
}

TEST_F(TabsDialogTest, AddTwiceNearbyMakesOneTabAndOkStoresIt) {
    Edit({"a\tb"});
    doc->horizontalRulerUnitPref = 0;
    ASSERT_TRUE(Run<CDlgTabs>(cmd::Tabs, [](CDlgTabs& d) {
        TypeInto(d.PositionEdit(), "50");
        d.KindCombo()->setCurrentIndex(2);
        // Changing the index doesn't send activated, so the signal is sent by hand to have the
        // dialog take up the kind.
        d.KindCombo()->activated(2);
        d.AddButton()->click();
        TypeInto(d.PositionEdit(), "52");
        d.AddButton()->click();
        // 52 is too near the tab at 50 to become a second one, while 60 further on is far enough
        // away. The tab kept is the first, at 50.
        EXPECT_EQ(UsedSlots(d.data.tabs), 1);
        TypeInto(d.PositionEdit(), "60");
        d.AddButton()->click();
        d.OkButton()->click();
    }));
    const TabStopBlock tabs = TabsOf(0);
    EXPECT_EQ(tabs.inUse, 1);
    EXPECT_EQ(UsedSlots(tabs), 2);
    EXPECT_EQ(tabs.stops[0].position, 50);
    // The low three bits of the kind hold the alignment, so the others are masked off.
    EXPECT_EQ(tabs.stops[0].kind & 7, kTabRight);
    EXPECT_EQ(tabs.stops[1].position, 60);

    // Clear All, then OK: no tabs.
    ASSERT_TRUE(Run<CDlgTabs>(cmd::Tabs, [](CDlgTabs& d) {
        d.ClearAllButton()->click();
        d.OkButton()->click();
    }));
    EXPECT_EQ(TabsOf(0).inUse, 0);
    EXPECT_EQ(UsedSlots(TabsOf(0)), 0);
}

TEST_F(TabsDialogTest, RulerDragsDeleteAndEmptiedSlots) {
    Edit({"a\tb"});
    ASSERT_TRUE(Run<CDlgTabs>(cmd::Tabs, [](CDlgTabs& d) {
        CTabRuler* ruler = d.Ruler();
        // Positions are turned into pixels from here on, so the dialog gets its size and the ruler
        // is redrawn first.
        d.resize(600, 200);
        ruler->updateNow();
        // Three tabs placed by pressing on empty places.
        for (int32_t p : {30, 50, 70}) {
            Mouse(ruler, QEvent::MouseButtonPress, At(ruler, p));
            Mouse(ruler, QEvent::MouseButtonRelease, At(ruler, p));
        }
        ASSERT_EQ(UsedSlots(d.data.tabs), 3);
        // The first is dragged off the ruler and released there: gone.
        Mouse(ruler, QEvent::MouseButtonPress, At(ruler, 30));
        // Pressing on a tab selects it by its slot number.
        EXPECT_EQ(d.selected, 0);
        Mouse(ruler, QEvent::MouseMove, QPoint(ruler->XOf(30), ruler->height() + 20));
        Mouse(ruler, QEvent::MouseButtonRelease, QPoint(ruler->XOf(30), ruler->height() + 20));
        // The slot is emptied and the others don't move up: 50 stays in slot 1 and 70 in slot 2.
        EXPECT_EQ(d.data.tabs.stops[0].position, -1);
        EXPECT_EQ(d.selected, kNoMarker);
        // The tab behind the emptied slot still guards its place.
        TypeInto(d.PositionEdit(), "71");
        d.AddButton()->click();
        // 71 is next to the tab at 70, which sits behind the empty slot 0. A search that stopped
        // at the first free slot would miss it and add a third tab.
        EXPECT_EQ(UsedSlots(d.data.tabs), 2);
        // The second is dragged along and the third deleted.
        Mouse(ruler, QEvent::MouseButtonPress, At(ruler, 50));
        Mouse(ruler, QEvent::MouseMove, At(ruler, 90));
        Mouse(ruler, QEvent::MouseButtonRelease, At(ruler, 90));
        // The tab was dragged past its neighbour at 70 and still keeps slot 1, so slots need not
        // be in order of position.
        EXPECT_EQ(d.data.tabs.stops[1].position, 90);
        Mouse(ruler, QEvent::MouseButtonPress, At(ruler, 70));
        Mouse(ruler, QEvent::MouseButtonRelease, At(ruler, 70));
        d.DeleteButton()->click();
        // With a margin selected, Delete leaves everything.
        Mouse(ruler, QEvent::MouseButtonPress, At(ruler, d.data.rightMargin));
        Mouse(ruler, QEvent::MouseButtonRelease, At(ruler, d.data.rightMargin));
        ASSERT_EQ(d.selected, kRightMarginMarker);
        const int16_t margin = d.data.rightMargin;
        d.DeleteButton()->click();
        EXPECT_EQ(d.data.rightMargin, margin);
        d.OkButton()->click();
    }));
    const TabStopBlock tabs = TabsOf(0);
    EXPECT_EQ(UsedSlots(tabs), 1);
    // OK stores the slots as they stand, so the one tab left is still in slot 1 and not in slot 0.
    EXPECT_EQ(tabs.stops[1].position, 90);
    EXPECT_EQ(FormatOf(0).rightIndent, 0);
}

TEST_F(TabsDialogTest, DraggingTheLeftIndentTakesTheFirstLineAlong) {
    Edit({"a\tb"});
    ASSERT_TRUE(Run<CDlgTabs>(cmd::Tabs, [](CDlgTabs& d) {
        CTabRuler* ruler = d.Ruler();
        d.resize(600, 200);
        ruler->updateNow();
        const QRect left = ruler->MarkerRect(kLeftIndentMarker);
        // Both indents start at 0 and their markers share that place, so the grip is taken near
        // the lower left corner of the left indent's marker. The check on selected makes sure the
        // right one was caught.
        const QPoint grip(left.left() + 2, left.bottom() - 1);
        Mouse(ruler, QEvent::MouseButtonPress, grip);
        ASSERT_EQ(d.selected, kLeftIndentMarker);
        Mouse(ruler, QEvent::MouseMove, grip + QPoint(20, 0));
        Mouse(ruler, QEvent::MouseButtonRelease, grip + QPoint(20, 0));
        EXPECT_EQ(d.data.leftIndent, 20);
        EXPECT_EQ(d.data.firstIndent, 20);
        d.OkButton()->click();
    }));
    EXPECT_EQ(FormatOf(0).leftIndent, 20);
    EXPECT_EQ(FormatOf(0).firstIndent, 20);
}

TEST_F(TabsDialogTest, AMarkerDrawnTwiceLeavesTheRulerAsItWas) {
    Edit({"a\tb"});
    ASSERT_TRUE(Run<CDlgTabs>(cmd::Tabs, [](CDlgTabs& d) {
        CTabRuler* ruler = d.Ruler();
        d.resize(600, 200);
        TypeInto(d.PositionEdit(), "40");
        d.AddButton()->click();
        ruler->updateNow();
        for (int16_t marker : {kRightMarginMarker, kLeftIndentMarker, int16_t(0)}) {
            // A deep copy, so drawing on the surface afterwards can't change it.
            const QImage before = ruler->surface().copy();
            ruler->DrawMarker(marker);
            EXPECT_NE(ruler->surface(), before) << marker;
            // Drawing a marker a second time must undo the first, pixel for pixel, which lets a
            // marker be wiped out without repainting what lies under it.
            ruler->DrawMarker(marker);
            EXPECT_EQ(ruler->surface(), before) << marker;
        }
        d.CancelButton()->click();
    }));
    // The tab added at 40 lived in the dialog's data and went with Cancel.
    EXPECT_EQ(TabsOf(0).inUse, 0);
}

}  // namespace
