// The frame dialog commands run from their menu items on real frames of a
// shown label, with the dialogs driven through their controls.
#include "dbforms/numeric_edits.h"
#include "dialogs/align_dlg.h"
#include "dialogs/barcode_info_dlg.h"
#include "dialogs/counter_dlg.h"
#include "dialogs/fill_info_dlg.h"
#include "dialogs/frame_info_dlg.h"
#include "dialogs/group_info_dlg.h"
#include "dialogs/line_info_dlg.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/object_info_dlg.h"
#include "dialogs/other_value_dlg.h"
#include "dialogs/picture_info_dlg.h"
#include "dialogs/spin_arrows.h"
#include "dialogs/quick_address_dlg.h"
#include "dialogs/text_box_info_dlg.h"
#include "dialogs/text_runaround_dlg.h"
#include "docmodel/barcode_frame.h"
#include "docmodel/picture_frame.h"
#include "editor/command_ids.h"
#include "editor/label_prefs.h"
#include "editor/shape_tools.h"
#include "support/tool_session_fixture.h"
#include "platform/frame_geometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

// Fixture for running document commands with scripted dialogs. The modal and popup scripts are set
// through free functions and not held by the fixture, so each test has to leave them cleared.
class FrameCommandsTest : public ToolSessionTest {
protected:
    // Some tests set a script directly and still have it in place when their body ends. Such
    // scripts capture locals by reference, so they are dropped here before the base class tears
    // the document down.
    void TearDown() override {
        SetModalScript(nullptr);
        SetPopupScript(nullptr);
        ToolSessionTest::TearDown();
    }
    // Replaces the whole selection. Frames are added by toggling, so the selection has to be
    // emptied first.
    void Select(std::initializer_list<CFrame*> frames) {
        Pointer()->DeselectAll(false);
        for (CFrame* frame : frames)
            Pointer()->ToggleFrame(frame, false);
    }
    // A frame is placed by a rectangle, so the two ends are then written explicitly through
    // LineGeometry. Both caps are set to 0 so that tests of the caps start from a known value.
    CFrame* PlaceLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        CFrame* line = Place(kFrameLine, Rect{x1, y1, x2, y2});
        LineGeometry g;
        // Reads the placed geometry first, so that the LineGeometry fields not set below keep what
        // Place gave them.
        GeometryToLine(line->attr.geometry, &g);
        g.x1 = x1, g.y1 = y1, g.x2 = x2, g.y2 = y2;
        g.startCap = g.endCap = 0;
        LineToGeometry(g, &line->attr.geometry);
        // The geometry was written directly into the attributes, so the frame is recalculated
        // before a test uses it.
        line->Recalc(true);
        return line;
    }
    // Runs the command through the document as its menu item does, with
    // the script driving whatever dialog it opens; the dialog's type, or
    // empty when none opened.
    std::string Run(
        int command, std::function<void(QDialog&)> script = [](QDialog& d) { d.reject(); }) {
        // Stays empty in two cases: the command was disabled and not sent, or it was sent and
        // opened no dialog.
        std::string opened;
        // The type is noted before the script runs, so it is known even if the script fails on an
        // unexpected dialog. typeid on the reference gives the dynamic type, not QDialog.
        SetModalScript([&](QDialog& shown) {
            opened = typeid(shown).name();
            script(shown);
        });
        // The update call fills in the state first, and a greyed command stops here just as a
        // greyed menu item would.
        host::CommandState state;
        doc->OnUpdateCommand(command, state);
        if (state.enabled)
            doc->OnCommand(command);
        // The script refers to opened and script, which are both gone once this function returns.
        SetModalScript(nullptr);
        return opened;
    }
    // Types over the old text. Real key clicks take the edit through each intermediate value, with
    // its key handling, which setText would bypass. Focus and selection come first so that the
    // first key replaces the old contents.
    static void Type(QLineEdit* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    host::RecordingUiSink ui;
};

// Gives the same string that Run records for a dialog of type D, so the two can be compared
// directly.
template <typename D>
std::string Name() {
    return typeid(D).name();
}

// Each table row gives a command, the selection to run it on and the dialog expected, with an
// empty name for none. Run's default script rejects the dialog, so no attribute may change.
TEST_F(FrameCommandsTest, EachCommandOpensItsDialogAndCancelLeavesEveryFrameAsItWas) {
    CFrame* rect = Place(kFrameRect, Rect{300, 120, 360, 160});
    CFrame* ellipse = Place(kFrameEllipse, Rect{380, 130, 420, 170});
    CFrame* text = Place(kFrameText, Rect{430, 120, 500, 150});
    CFrame* picture = Place(kFramePicture, Rect{300, 170, 360, 200});
    CFrame* line = PlaceLine(380, 180, 440, 195);
    ASSERT_TRUE(rect && ellipse && text && picture && line);
    struct Case {
        int command;
        std::vector<CFrame*> selection;
        std::string dialog;
    };
    // The selection decides what ObjectInfo opens: one frame gets the dialog of its kind, while a
    // rectangle with an ellipse gets the group dialog. The place and button commands need no
    // selection.
    const Case cases[] = {
        {cmd::ObjectInfo, {rect}, Name<CDlgObjectInfo>()},
        {cmd::ObjectInfo, {line}, Name<CDlgLineInfo>()},
        {cmd::ObjectInfo, {text}, Name<CDlgTextBoxInfo>()},
        {cmd::ObjectInfo, {picture}, Name<CDlgPictureInfo>()},
        {cmd::ObjectInfo, {rect, ellipse}, Name<CDlgGroupInfo>()},  // no common kind
        {cmd::FrameInfo, {ellipse}, Name<CDlgFrameInfo>()},
        {cmd::FillInfo, {rect, ellipse}, Name<CDlgFillInfo>()},
        {cmd::TextRunaround, {picture}, Name<CDlgTextRunaround>()},
        {cmd::AlignObject, {rect, ellipse}, Name<CDlgAlign>()},
        {cmd::AlignObject, {rect}, ""},  // one frame has nothing to line up with
        {cmd::PlaceBarcode, {}, Name<CDlgBarcodeInfo>()},
        {cmd::PlaceCounter, {}, Name<CDlgCounter>()},
        {cmd::PlaceAddress, {}, Name<CDlgQuickAddress>()},
        {cmd::BarcodeButton, {}, Name<CDlgBarcodeInfo>()},
        {cmd::CounterButton, {}, Name<CDlgCounter>()},
        {cmd::AddressButton, {}, Name<CDlgQuickAddress>()},
        // A rectangle has no text: the text size and shade lists are grey.
        {cmd::OtherSize, {rect}, ""},
        {cmd::OtherTextShade, {rect}, ""},
        {cmd::OtherLineShade, {rect}, Name<CDlgOtherValue>()},
        {cmd::OtherFillShade, {rect}, Name<CDlgOtherValue>()},
        {cmd::OtherWidth, {rect}, Name<CDlgOtherValue>()},
    };
    std::vector<CFrame*> all = {rect, ellipse, text, picture, line};
    // Copies taken once, before the first case. A change leaked by one case therefore also shows
    // up in the cases after it.
    std::vector<FrameAttributeBlock> before;
    for (CFrame* frame : all)
        before.push_back(frame->attr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A failed expectation does not end the loop, so each case goes back to the pointer tool
        // and an empty selection by itself.
        doc->SelectTool(0, 0);
        Pointer()->DeselectAll(false);
        for (CFrame* frame : c.selection)
            Pointer()->ToggleFrame(frame, false);
        EXPECT_EQ(Run(c.command), c.dialog);
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_TRUE(all[i]->attr == before[i]) << i;
        // A cancelled dialog must leave the pointer current, also for the commands that would
        // otherwise go on to a placing tool.
        EXPECT_EQ(doc->currentTool, 0);
    }
}

// A frame exists but is not selected, so a dialog opened here would show that a handler had failed
// to check the selection.
TEST_F(FrameCommandsTest, WithoutAMatchingSelectionTheOperationsDoNothing) {
    Place(kFrameRect, Rect{300, 120, 360, 160});
    Pointer()->DeselectAll(false);
    for (int command :
         {cmd::ObjectInfo, cmd::FrameInfo, cmd::FillInfo, cmd::TextRunaround, cmd::AlignObject}) {
        // Context menus send their commands without asking for the state.
        std::string opened;
        // Run would skip a disabled command, so the script is set by hand and OnCommand is called
        // directly. Rejecting keeps an unexpected dialog from blocking the test.
        SetModalScript([&](QDialog& shown) {
            opened = typeid(shown).name();
            shown.reject();
        });
        // The command still counts as handled, although it opens nothing.
        EXPECT_TRUE(doc->OnCommand(command)) << command;
        EXPECT_EQ(opened, "") << command;
    }
}

// Checks that one dialog class serves several commands, with title and prompt set by the command
// and the typed number stored in a different attribute each time.
TEST_F(FrameCommandsTest, OtherValuesGoToTheSelectedFrames) {
    CFrame* rect = Place(kFrameRect, Rect{300, 120, 360, 160});
    Select({rect});
    Pointer()->PublishFrameAttributes();
    struct Case {
        int command;
        const char* title;
        const char* prompt;
        const char* typed;
        // Reads the target attribute as an int, so that one loop can check members of different
        // types and depths.
        std::function<int(const CFrame*)> field;
    };
    const Case cases[] = {
        {cmd::OtherLineShade, "Other Shade", "New Shade:", "40",
         [](const CFrame* f) { return int(f->attr.lineShade); }},
        {cmd::OtherFillShade, "Other Shade", "New Shade:", "70",
         [](const CFrame* f) { return int(f->attr.fillShade); }},
        {cmd::OtherWidth, "Other Width", "New Width:", "9",
         [](const CFrame* f) { return int(f->attr.geometry.penWidth); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Run(c.command, [&](QDialog& shown) {
            // Casting to a reference throws if another dialog was opened, so the script cannot go
            // on with the wrong one.
            auto& d = dynamic_cast<CDlgOtherValue&>(shown);
            EXPECT_EQ(d.windowTitle(), QString::fromLatin1(c.title));
            EXPECT_EQ(d.Prompt()->text(), QString::fromLatin1(c.prompt));
            Type(d.ValueEdit(), c.typed);
            d.OkButton()->click();
        });
        // Checked outside the script, so a command that opened no dialog fails here too. For the
        // first case the rectangle's line shade must be 40.
        EXPECT_EQ(c.field(rect), std::stoi(c.typed));
    }
    // The size dialog keeps to 6..400.
    Run(cmd::OtherSize, [](QDialog& shown) {
        auto& d = dynamic_cast<CDlgOtherValue&>(shown);
        EXPECT_EQ(d.Arrows()->Minimum(), 6);
        EXPECT_EQ(d.Arrows()->Maximum(), 400);
        d.reject();
    });
}

// Follows the same line a through three dialogs. The later steps depend on the ends and caps that
// the earlier ones left.
TEST_F(FrameCommandsTest, LineInformationOnOneLineAndOnTwo) {
    CFrame* a = PlaceLine(300, 150, 360, 170);
    CFrame* b = PlaceLine(320, 130, 400, 130);
    // The edits count from the ruler origin while the geometry does not, so the origin is
    // subtracted from each number typed or expected.
    const int32_t ox = doc->GetRulerOriginX(), oy = doc->GetRulerOriginY();

    // One line: both ends move, the caps come from the popups, Visible applies.
    Select({a});
    // Picks the entry at index 3 in whatever popup opens, which is why the start cap is expected
    // to be 3 below.
    SetPopupScript([](QMenu& menu, const QPoint&) { return menu.actions().at(3); });
    Run(cmd::ObjectInfo, [&](QDialog& shown) {
        auto& d = dynamic_cast<CDlgLineInfo&>(shown);
        EXPECT_TRUE(d.Edit(1243)->isEnabled());
        // Chosen before typing, so that the numbers are read in this unit. With index 0 they reach
        // the geometry one to one.
        d.Units()->setCurrentIndex(0);
        // Edit 1241 holds the left end's x and 1244 the right end's y. Line a goes from
        // (300,150)-(360,170) to (310,150)-(360,190), and the two untouched edits keep their
        // values.
        Type(d.Edit(1241), QString::number(310 - ox).toLatin1().constData());
        Type(d.Edit(1244), QString::number(190 - oy).toLatin1().constData());
        // With true the choice goes to the start cap. The end cap must stay 0.
        d.OnCapsClicked(QPoint(0, 0), true);
        // Forces a known state first, because a click moves the box on from wherever it stands.
        d.Visible()->setCheckState(Qt::Checked);
        d.Visible()->click();  // checked to unchecked
        d.ColorCombo()->setCurrentIndex(5);
        d.OkButton()->click();
    });
    LineGeometry g;
    GeometryToLine(a->attr.geometry, &g);
    EXPECT_EQ(g.x1, 310);
    EXPECT_EQ(g.y1, 150);
    EXPECT_EQ(g.x2, 360);
    EXPECT_EQ(g.y2, 190);
    EXPECT_EQ(g.startCap, 3);
    EXPECT_EQ(g.endCap, 0);
    EXPECT_EQ(a->attr.visible, 0);
    // The one color combo of the line dialog sets the line color and the fill color together.
    EXPECT_EQ(a->attr.lineColor, 5);
    EXPECT_EQ(a->attr.fillColor, 5);
    EXPECT_EQ(a->attr.unitFlags & 0x0F, 0);

    // A popup closed without a choice leaves the caps.
    SetPopupScript([](QMenu&, const QPoint&) { return nullptr; });
    Run(cmd::ObjectInfo, [](QDialog& shown) {
        auto& d = dynamic_cast<CDlgLineInfo&>(shown);
        d.OnCapsClicked(QPoint(0, 0), false);
        d.OkButton()->click();
    });
    GeometryToLine(a->attr.geometry, &g);
    EXPECT_EQ(g.startCap, 3);
    EXPECT_EQ(g.endCap, 0);

    // Two lines: the right end is off; the left end moves the selection.
    Select({a, b});
    // With two lines the edits show the corner of the whole selection. Its left, 310, comes from a
    // and its top, 130, from b.
    Run(cmd::ObjectInfo, [&](QDialog& shown) {
        auto& d = dynamic_cast<CDlgLineInfo&>(shown);
        EXPECT_FALSE(d.Edit(1243)->isEnabled());
        EXPECT_FALSE(d.Edit(1244)->isEnabled());
        EXPECT_EQ(d.Edit(1241)->text(), QString::asprintf("%.3f", double(310 - ox)));
        EXPECT_EQ(d.Edit(1242)->text(), QString::asprintf("%.3f", double(130 - oy)));
        // Moves the selection's left from 310 to 330, a shift of 20 for both lines: a goes to 330
        // and b from 320 to 340.
        Type(d.Edit(1241), QString::number(330 - ox).toLatin1().constData());
        d.OkButton()->click();
    });
    EXPECT_EQ(a->attr.geometry.x, 330);
    EXPECT_EQ(b->attr.geometry.x, 340);
    GeometryToLine(a->attr.geometry, &g);
    // The lines are shifted and not stretched: a keeps its extents of 360 - 310 = 50 and 190 - 150
    // = 40.
    EXPECT_EQ(g.x2 - g.x1, 50);
    EXPECT_EQ(g.y2 - g.y1, 40);
}

// While the picture follows its box, its own offset and scale edits are off. The check box has
// three states, and just the checked one disables the edits.
TEST_F(FrameCommandsTest, ScaleWithBoxTurnsThePictureEditsOffAndOn) {
    auto* picture = dynamic_cast<CPictureFrame*>(Place(kFramePicture, Rect{300, 120, 380, 180}));
    ASSERT_TRUE(picture);
    // Set before the dialog opens, so that the box starts checked and the edits start disabled.
    picture->placement.scaleWithBox = 1;
    picture->placement.show = 1;
    Select({picture});
    Run(cmd::ObjectInfo, [](QDialog& shown) {
        auto& d = dynamic_cast<CDlgPictureInfo&>(shown);
        QCheckBox* follows = d.Check(1152);
        const int pictureEdits[] = {1269, 1270, 1271, 1272, 1273};
        // Counts the enabled edits, so that one comparison shows all five switching together. Any
        // result other than 0 or 5 means that some were missed.
        auto enabled = [&] {
            int on = 0;
            for (int id : pictureEdits)
                on += d.Edit(id)->isEnabled();
            return on;
        };
        EXPECT_EQ(enabled(), 0);
        // This edit does not belong to the picture group and stays usable while the others are
        // off.
        EXPECT_TRUE(d.Edit(1002)->isEnabled());
        // Clicks go from checked to unchecked, then indeterminate, then checked again. The number
        // of clicks therefore decides the final state, and the fourth one leaves the box unchecked
        // for OK.
        follows->click();  // unchecked
        EXPECT_EQ(enabled(), 5);
        follows->click();  // indeterminate
        EXPECT_EQ(follows->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(enabled(), 5);
        follows->click();  // checked
        EXPECT_EQ(enabled(), 0);
        follows->click();  // unchecked again, and the picture moves in its box
        Type(d.Edit(1269), "12");
        Type(d.Edit(1272), "50");
        d.Check(1153)->click();  // Display off
        d.OkButton()->click();
    });
    EXPECT_EQ(picture->placement.scaleWithBox, 0);
    // The offset is stored as 72 times the typed number, so 12 becomes 864. The scale is stored as
    // typed.
    EXPECT_EQ(picture->placement.offset.x, 12 * 72);
    EXPECT_FLOAT_EQ(picture->placement.scaleX, 50);
    EXPECT_EQ(picture->placement.show, 0);
    // The picture moves inside its box, and the box keeps its width of 380 - 300 = 80.
    EXPECT_EQ(picture->attr.geometry.width, 80);
}

// Runs three alignments, taking the previewed positions from the dialog and the final ones from
// the document. Each set has to be lined up within itself.
TEST_F(FrameCommandsTest, AlignMovesTheFramesAsThePreviewShows) {
    CFrame* a = Place(kFrameRect, Rect{320, 120, 380, 150});
    CFrame* b = Place(kFrameRect, Rect{400, 160, 420, 200});
    CFrame* c = Place(kFrameEllipse, Rect{450, 130, 550, 150});
    struct Case {
        int horizontal;
        int vertical;
        bool toFirst;
    };
    // Button 0 leaves an axis alone, 1 aligns left or top, 2 centers and 3 aligns right or bottom.
    // The cases share the same frames, so each starts from where the one before left them.
    const Case cases[] = {{2, 0, true}, {1, 1, false}, {3, 3, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.horizontal * 10 + k.vertical);
        Select({a, b, c});
        std::vector<Rect> shown;
        int32_t anchor = -1;
        Run(cmd::AlignObject, [&](QDialog& dialog) {
            auto& d = dynamic_cast<CDlgAlign&>(dialog);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Dialog"));
            // Both axes must start at "no change" every time the dialog opens, even after an
            // earlier case chose something else.
            EXPECT_TRUE(d.HorizontalButton(0)->isChecked());
            EXPECT_TRUE(d.VerticalButton(0)->isChecked());
            d.HorizontalButton(k.horizontal)->click();
            d.VerticalButton(k.vertical)->click();
            if (k.toFirst)
                d.ToFirstBox()->click();
            // The offsets have to be computed after the buttons are clicked and before the anchor
            // and the entries are read.
            d.ComputeOffsets();
            anchor = d.AnchorIndex();
            // The previewed position is the entry's bounds shifted by its offsets. It is copied
            // out now, while the dialog still exists.
            for (const AlignEntry& e : d.Entries())
                shown.push_back(Rect{e.bounds.left + e.dx, e.bounds.top + e.dy, e.bounds.right + e.dx,
                                     e.bounds.bottom + e.dy});
            d.OkButton()->click();
        });
        // Stops before the indexing below if the dialog did not open or did not list each selected
        // frame.
        ASSERT_EQ(shown.size(), 3u);
        const CFrame* frames[3] = {a, b, c};
        Rect bounds[3];
        for (int i = 0; i < 3; ++i)
            frames[i]->GetBoundsRect(&bounds[i], false, 0);
        // The document and the preview line the frames up alike.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Rect& p = shown[size_t(i)];
            const Rect& r = bounds[i];
            // Frame 0 serves as the reference for edges, since aligned frames must all share the
            // same edge whichever frame was the anchor.
            const Rect& p0 = shown[0];
            const Rect& r0 = bounds[0];
            switch (k.horizontal) {
            case 1:
                EXPECT_EQ(r.left, r0.left);
                EXPECT_EQ(p.left, p0.left);
                break;
            case 3:
                EXPECT_EQ(r.right, r0.right);
                EXPECT_EQ(p.right, p0.right);
                break;
            default: break;
            }
            switch (k.vertical) {
            case 1:
                EXPECT_EQ(r.top, r0.top);
                EXPECT_EQ(p.top, p0.top);
                break;
            case 3:
                EXPECT_EQ(r.bottom, r0.bottom);
                EXPECT_EQ(p.bottom, p0.bottom);
                break;
            default: break;
            }
            if (k.toFirst) {
                const Rect& ra = bounds[anchor];
                const Rect& pa = shown[size_t(anchor)];
                // left + right is twice the middle, which avoids halving odd widths. A difference
                // of up to 2 thus allows the middles to be one unit apart through rounding.
                EXPECT_LE(std::abs((r.left + r.right) - (ra.left + ra.right)), 2);
                EXPECT_LE(std::abs((p.left + p.right) - (pa.left + pa.right)), 2);
            }
        }
    }
}

// Checks how the symbology switches the dialog's controls and limits the bar width, and how the
// width in turn sets the adjustment.
TEST_F(FrameCommandsTest, BarcodeSymbologyRules) {
    auto* tool = dynamic_cast<CBarcodeTool*>(doc->Tool(12));
    ASSERT_TRUE(tool);
    // The dialog is filled from the tool's spec when nothing is selected, so the spec is set up
    // before the command runs.
    tool->Spec().symbology = kBarcodeCode39;
    tool->Spec().narrowWidth = 40;
    tool->Spec().spaceWidth = 40;
    tool->Spec().barWidthAdjust = -3;
    tool->Spec().barHeight = 30;  // not one of the items
    Run(cmd::PlaceBarcode, [](QDialog& shown) {
        auto& d = dynamic_cast<CDlgBarcodeInfo&>(shown);
        // A height that matches no item falls back to the first entry of the combo.
        EXPECT_EQ(d.BarHeightCombo()->currentIndex(), 0);
        EXPECT_EQ(d.BarWidthEdit()->text(), QStringLiteral("40"));
        EXPECT_EQ(d.AdjustEdit()->text(), QStringLiteral("-3.0"));
        // The adjustment may go down to minus half the bar width: 40 gives -20.
        EXPECT_EQ(d.AdjustEdit()->Minimum(), -20);
        // Code39 at 40 mils, then a retail symbology: the width is held to 26.
        EXPECT_EQ(d.BarWidthEdit()->text(), QStringLiteral("40"));
        // The symbology values start at 1 and the combo rows at 0, hence the - 1 here and below.
        d.SymbologyCombo()->setCurrentIndex(kBarcodeEan13 - 1);
        EXPECT_EQ(d.BarWidthEdit()->text(), QStringLiteral("26"));
        struct Rule {
            int symbology;
            bool data, height, width, gap, dataLabel;
            std::vector<int> checks;  // the enabled check boxes
        };
        // The rows run one after another in the same dialog, so each must also undo what the row
        // before enabled or disabled.
        const Rule rules[] = {
            {kBarcodePostnet, true, false, false, false, true, {}},
            {kBarcodeFimA, false, false, false, false, false, {}},
            {kBarcodeHorizontalBars, false, true, false, false, false, {}},
            {kBarcodeCode39, true, true, true, true, true, {1296, 1195, 1186}},
            {kBarcodeInterleaved2of5, true, true, true, false, true, {1296, 1187}},
            {kBarcodeUpcA, true, true, true, false, true, {1296, 1193, 1194}},
            {kBarcodeCode128, true, true, true, false, true, {1296, 1186}},
            {kBarcodeEan8, true, true, true, false, true, {1296}},
        };
        for (const Rule& r : rules) {
            SCOPED_TRACE(r.symbology);
            d.SymbologyCombo()->setCurrentIndex(r.symbology - 1);
            EXPECT_EQ(d.DataEdit()->isEnabled(), r.data);
            // isVisibleTo asks whether the label is shown relative to the dialog, so the answer
            // does not depend on the dialog itself being on the screen.
            EXPECT_EQ(d.DataLabel()->isVisibleTo(&d), r.dataLabel);
            EXPECT_EQ(d.BarHeightCombo()->isEnabled(), r.height);
            EXPECT_EQ(d.BarWidthEdit()->isEnabled(), r.width);
            // The adjustment is enabled exactly when the bar width is.
            EXPECT_EQ(d.AdjustEdit()->isEnabled(), r.width);
            EXPECT_EQ(d.CharGapCombo()->isEnabled(), r.gap);
            // Collected in the order of the id list below, so the checks in each rule have to be
            // written in that order too.
            std::vector<int> on;
            for (int id : {1296, 1193, 1194, 1195, 1186, 1187})
                if (d.Check(id)->isEnabled())
                    on.push_back(id);
            EXPECT_EQ(on, r.checks);
        }
        // ISBN replaces the character gap combo with the attachment combo and renames the label.
        // Leaving it must bring the old label back.
        d.SymbologyCombo()->setCurrentIndex(kBarcodeIsbn - 1);
        EXPECT_EQ(d.GapLabel()->text(), QStringLiteral("Attachment :"));
        EXPECT_TRUE(d.AttachmentCombo()->isVisibleTo(&d));
        EXPECT_FALSE(d.CharGapCombo()->isVisibleTo(&d));
        EXPECT_EQ(d.AttachmentCombo()->currentText(), QStringLiteral("978"));
        d.SymbologyCombo()->setCurrentIndex(kBarcodeCode128 - 1);
        EXPECT_EQ(d.GapLabel()->text(), QStringLiteral("Char Gap :"));
        // A new bar width resets the adjustment to minus its half.
        d.BarWidthEdit()->setFocus();
        d.BarWidthEdit()->selectAll();
        QTest::keyClicks(d.BarWidthEdit(), "20");
        EXPECT_EQ(d.AdjustEdit()->text(), QStringLiteral("-10.0"));
        d.BarWidthEdit()->selectAll();
        QTest::keyClicks(d.BarWidthEdit(), "10");
        EXPECT_EQ(d.AdjustEdit()->text(), QStringLiteral("-5.0"));
        // The lower limit follows the new width: half of 10 is 5. The step down below therefore
        // has no effect.
        EXPECT_EQ(d.AdjustEdit()->Minimum(), -5);
        d.StepAdjustment(-1);
        EXPECT_EQ(d.AdjustEdit()->text(), QStringLiteral("-5.0"));
        d.StepBarWidth(1);
        EXPECT_EQ(d.BarWidthEdit()->text(), QStringLiteral("11"));
        // At a width of 11 the adjustment reads -5.0, not -5.5.
        EXPECT_EQ(d.AdjustEdit()->text(), QStringLiteral("-5.0"));
        d.reject();
    });
}

// The same dialog has two targets. Without a selection OK writes the tool's defaults, while for a
// barcode frame it writes that frame and leaves the tool alone.
TEST_F(FrameCommandsTest, BarcodeInfoChangesTheFramesOrTheToolsDefaults) {
    auto* tool = dynamic_cast<CBarcodeTool*>(doc->Tool(12));
    // Nothing selected: the tool's defaults change and the tool is current.
    Run(cmd::PlaceBarcode, [](QDialog& shown) {
        auto& d = dynamic_cast<CDlgBarcodeInfo&>(shown);
        d.SymbologyCombo()->setCurrentIndex(kBarcodeCode128 - 1);
        d.DataEdit()->setText(QStringLiteral("ABC"));
        d.OkButton()->click();
    });
    EXPECT_EQ(tool->Spec().symbology, kBarcodeCode128);
    // The data starts with its length byte: 3, then ABC. The string is built from that count and
    // not from a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tool->Spec().data + 1), tool->Spec().data[0]), "ABC");
    EXPECT_EQ(doc->currentTool, 12);

    // Cancel in Place Barcode goes back to the pointer.
    Run(cmd::PlaceBarcode);
    EXPECT_EQ(doc->currentTool, 0);

    // A selected barcode takes the record, with an undo step.
    doc->SelectTool(0, 0);
    auto* barcode = dynamic_cast<CBarcodeFrame*>(Place(kFrameBarcode, Rect{300, 120, 400, 160}));
    ASSERT_TRUE(barcode);
    barcode->ident.barcodeFlag = 1;
    Select({barcode});
    // A copy, so that the comparison after the dialog is against the old values.
    const BarcodeSpec defaults = tool->Spec();
    // Object Info on a barcode is the plain Object Info; the frame's own
    // request is its barcode's.
    EXPECT_EQ(Run(cmd::ObjectInfo), Name<CDlgObjectInfo>());
    // The dialog is requested from the document directly and not by a command, so the script is
    // set and cleared here instead of in Run.
    SetModalScript([](QDialog& shown) {
        auto& d = dynamic_cast<CDlgBarcodeInfo&>(shown);
        d.SymbologyCombo()->setCurrentIndex(kBarcodeCode39 - 1);
        d.DataEdit()->setText(QStringLiteral("12"));
        d.OkButton()->click();
    });
    doc->ShowFrameInfoDialog(barcode, false, false);
    SetModalScript(nullptr);
    EXPECT_EQ(barcode->Spec().symbology, kBarcodeCode39);
    // The frame is now Code39 while the tool still has the Code128 chosen at the start.
    EXPECT_EQ(tool->Spec().symbology, defaults.symbology);
    EXPECT_EQ(doc->currentTool, 0);
    char text[255] = {};
    // An assertion and not an expectation, because the next line dereferences the undo tool.
    ASSERT_TRUE(doc->UndoTool());
    doc->UndoTool()->GetUndoText(text);
    EXPECT_STREQ(text, "Undo Change Frame");
}

// Bad input must bring up one message and keep the dialog open. Good input must reach the counter
// tool and make it current.
TEST_F(FrameCommandsTest, CounterRefusesWhatItCannotKeep) {
    struct Case {
        int edit;  // 0 preamble, 1 repeat, 2 start
        std::string typed;
        const char* message;
    };
    // 255 characters are one more than the preamble can hold. The other two cases leave a number
    // empty.
    const Case cases[] = {
        {0, std::string(255, 'x'), "Please enter no more than 254 characters."},
        {1, "", "Please enter an integer."},
        {2, "", "Please enter a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Messages pile up in the recorder, so it is emptied for the count of one below to mean
        // this case alone.
        ui.boxes.clear();
        bool open = false;
        Run(cmd::PlaceCounter, [&](QDialog& shown) {
            auto& d = dynamic_cast<CDlgCounter&>(shown);
            QLineEdit* edits[3] = {d.PreambleEdit(), d.RepeatEdit(), d.StartEdit()};
            edits[c.edit]->setText(QString::fromStdString(c.typed));
            d.OkButton()->click();
            // Read before the reject, which closes the dialog and is needed because the refused OK
            // did not.
            open = d.isVisible();
            d.reject();
        });
        EXPECT_TRUE(open);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].request.text, c.message);
    }
    auto* tool = dynamic_cast<CCounterTool*>(doc->Tool(13));
    Run(cmd::PlaceCounter, [](QDialog& shown) {
        auto& d = dynamic_cast<CDlgCounter&>(shown);
        EXPECT_TRUE(d.FixedLengthEdit()->isEnabled());
        // Padding button 0 makes the fixed length meaningless, so its edit and arrows go off.
        // Button 1 brings them back and is the value stored by OK.
        d.PaddingButton(0)->click();
        EXPECT_FALSE(d.FixedLengthEdit()->isEnabled());
        EXPECT_FALSE(d.FixedLengthArrows()->isEnabled());
        d.PaddingButton(1)->click();
        EXPECT_TRUE(d.FixedLengthArrows()->isEnabled());
        d.PreambleEdit()->setText(QStringLiteral("No. "));
        d.StartEdit()->setText(QStringLiteral("100"));
        d.OkButton()->click();
    });
    EXPECT_STREQ(tool->Counter().prefix, "No. ");
    EXPECT_EQ(tool->Counter().start, 100);
    EXPECT_EQ(tool->Counter().padding, 1);
    EXPECT_EQ(doc->currentTool, 13);
}

TEST_F(FrameCommandsTest, QuickAddressNewLinesFollowTheirFields) {
    // The check digit brings the digit sum up to a multiple of ten. Here the sum is 48, so it is
    // 2; for 55 the sum is already 10, and the answer is 0 and not 10.
    EXPECT_EQ(PostnetCheckDigit("12345678912"), 2);
    EXPECT_EQ(PostnetCheckDigit("55"), 0);
    AddressSpec spec;
    // The defaults are shared and outlive this test, so they are copied here and put back at the
    // end.
    const LabelPrefFlags kept = QuickAddressDefaults();
    Run(cmd::PlaceAddress, [&](QDialog& shown) {
        auto& d = dynamic_cast<CDlgQuickAddress&>(shown);
        // Which fields start out checked depends on the defaults, so all are cleared first to give
        // a known start.
        for (int i = 0; i < kAddressFields; ++i)
            if (d.FieldBox(i)->isChecked())
                d.FieldBox(i)->click();
        for (int i = 0; i < kAddressFields; ++i)
            EXPECT_FALSE(d.NewLineBox(i)->isEnabled()) << i;
        // Checking a field enables its own new line box.
        d.FieldBox(2)->click();
        EXPECT_TRUE(d.NewLineBox(2)->isEnabled());
        d.OkButton()->click();
        // The spec is copied out after OK has filled it and before the dialog is gone.
        spec = d.spec;
    });
    EXPECT_EQ(spec.show[2], 1);
    EXPECT_EQ(spec.show[0], 0);
    EXPECT_EQ(doc->currentTool, 14);
    QuickAddressDefaults() = kept;
}

// Renders the two sample panes into images without a document or dialog, and checks single pixels.
TEST(FrameSamples, CapsPaneDrawsBothCapsAndTheAddressPreviewItsBarcode) {
    CColorTable colors(0);
    CLineCapsPane pane(&colors, nullptr);
    LineInfoData data{};
    // The braces above zeroed the caps, so this first picture shows the bare line to compare with.
    data.style = 1;
    data.color = 15;  // black
    data.shade = 100;
    QImage plain(200, 80, QImage::Format_RGB32);
    pane.SetData(data);
    pane.Render(plain);
    data.leftCap = 6;  // large dots at both ends
    data.rightCap = 6;
    QImage capped(200, 80, QImage::Format_RGB32);
    pane.SetData(data);
    pane.Render(capped);
    // The line is drawn 7 pixels below the middle of the image, so at y 47.
    const int y = 80 / 2 + 7;
    EXPECT_EQ(plain.pixel(100, y), qRgb(0, 0, 0));
    // Above the band near each end only a cap reaches.
    int leftDiff = 0, rightDiff = 0;
    // Compares 30 columns at each end over 25 rows around the line. Column 199 - x mirrors x, so
    // both ends are covered alike.
    for (int x = 0; x < 30; ++x)
        for (int dy = -12; dy <= 12; ++dy) {
            leftDiff += plain.pixel(x, y + dy) != capped.pixel(x, y + dy);
            rightDiff += plain.pixel(199 - x, y + dy) != capped.pixel(199 - x, y + dy);
        }
    EXPECT_GT(leftDiff, 0);
    EXPECT_GT(rightDiff, 0);

    CQuickAddressPreview preview(nullptr);
    AddressSpec spec;
    spec.postnet = 1;
    preview.SetSpec(spec);
    QImage image(260, 120, QImage::Format_RGB32);
    preview.Render(image);
    // The first full bar from 10 to 15 pixels down at x 10.
    EXPECT_EQ(image.pixel(10, 11), qRgb(0, 0, 255));
    // White right beside the bar shows that it is one pixel wide.
    EXPECT_EQ(image.pixel(11, 11), qRgb(255, 255, 255));
}

}  // namespace
