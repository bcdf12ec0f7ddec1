// Attribute and edit commands reaching the current tool through the real
// document, with the mirror of the tool's attributes that they toggle.
#include "editor/command_ids.h"
#include "support/tool_session_fixture.h"

#include "dialogs/modal_dialog.h"
#include "dialogs/other_value_dlg.h"
#include "editor/text_tool.h"
#include "host/input.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <tuple>
#include <vector>

namespace {

// A tool that notes what reaches it.
class RecordingTool : public CDrawTool {
public:
    using CDrawTool::CDrawTool;
    // The overrides store their arguments and do not call the base class. The lists therefore hold
    // exactly what the document sent, after its own clamping and toggling.
    void SetFontSize(int32_t size) override { sizes.push_back(size); }
    void SetTextStyle(int32_t style, int32_t mode, int32_t mask) override {
        styles.emplace_back(style, mode, mask);
    }
    void SetVerticalPosition(int32_t value) override { positions.push_back(value); }
    void SetLineSpacing(int32_t value) override { spacings.push_back(value); }
    void SetColor(int32_t index, int32_t target) override { colors.emplace_back(index, target); }
    void SetShade(int32_t shade, int32_t target) override { shades.emplace_back(shade, target); }
    void SetPattern(int32_t pattern, int32_t target) override { patterns.emplace_back(pattern, target); }
    void SetLineWidth(int32_t width) override { widths.push_back(width); }
    void SetCaps(int32_t value) override { caps.push_back(value); }

    // Values stay in the order of the calls, so a test compares a whole sequence at once and also
    // notices a missing or an extra call.
    std::vector<int32_t> sizes, positions, spacings, widths, caps;
    // Each entry holds style, mode and mask, in the order of SetTextStyle's arguments.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> styles;
    std::vector<std::pair<int32_t, int32_t>> colors, shades, patterns;
};

constexpr int16_t kRecordingSlot = 4;

class CommandRoutingTest : public ToolSessionTest {
protected:
    void SetUp() override {
        ToolSessionTest::SetUp();
        // The raw pointer is taken before the move, after which owned is empty. The document owns
        // the tool from then on, and tests use the pointer only to read what was recorded.
        auto owned = std::make_unique<RecordingTool>(doc.get());
        tool = owned.get();
        // Tool 0 is made current first, so the recording tool goes into a slot that is not in use
        // and is then selected as any other tool would be.
        doc->SelectTool(0, 0);
        doc->InstallTool(kRecordingSlot, std::move(owned));
        doc->SelectTool(kRecordingSlot, 0);
        // An unset style gives the first Bold command a known start: the attribute is neither on
        // nor off.
        doc->TextMirror().style = kUnsetValue;
    }
    void TearDown() override {
        // The script is removed before the base class tears down, so it can't answer a dialog in a
        // later test.
        SetModalScript(nullptr);
        ToolSessionTest::TearDown();
    }
    RecordingTool* tool = nullptr;
};

TEST_F(CommandRoutingTest, SizesAreClampedAndTogglesReturnToNormal) {
    doc->SetFontSize(401);
    doc->SetFontSize(5);
    // Larger works from the size in the mirror, not from the last value sent to the tool. Sizes
    // are held between 6 and 400: 401 becomes 400, 5 becomes 6, and Larger on 399 gives 400.
    doc->TextMirror().size = 399;
    doc->OnCommand(cmd::Larger);
    doc->OnCommand(cmd::Sizes.last);        // "72"
    doc->OnCommand(cmd::Sizes.first + 11);  // "26"
    EXPECT_EQ(tool->sizes, (std::vector<int32_t>{400, 6, 400, 72, 26}));

    doc->OnCommand(cmd::Bold);        // Bold on unset bits
    doc->OnCommand(cmd::BoldButton);  // the toolbar's Bold
    doc->OnCommand(cmd::Italic);
    doc->OnCommand(cmd::Plain);  // Plane
    using Style = std::tuple<int32_t, int32_t, int32_t>;
    // Bold on unset bits switches the style on, with mask 0x4001. The toolbar button then finds it
    // on and sends style 0 with mask 1. Italic follows the first pattern with bit 2, and Plain
    // sends mode 1 with an empty mask.
    EXPECT_EQ(tool->styles, (std::vector<Style>{{1, 0, 0x4001}, {0, 0, 1}, {2, 0, 0x4002}, {0, 1, 0}}));

    doc->OnCommand(cmd::Superscript);
    doc->OnCommand(cmd::Superscript);
    doc->OnCommand(cmd::Subscript);
    // A repeated Superscript goes back to 0, so -1 is raised, 0 normal and 1 lowered. Subscript
    // then starts from normal.
    EXPECT_EQ(tool->positions, (std::vector<int32_t>{-1, 0, 1}));
    EXPECT_EQ(uint8_t(doc->TextMirror().verticalPosition), 1);

    doc->OnCommand(cmd::DoubleSpacingButton);
    doc->OnCommand(cmd::DoubleSpacingButton);
    doc->OnCommand(cmd::Spacings.first + 1);  // One and a half
    // Double spacing is sent as 4, and pressing it again returns to 0. One and a half is sent as
    // 3.
    EXPECT_EQ(tool->spacings, (std::vector<int32_t>{4, 0, 3}));

    // Caps is decided by the mirror, set by hand here before each command: 0 sends 85, and 1 sends
    // 0.
    doc->TextMirror().caps = 0;
    doc->OnCommand(cmd::Caps);
    doc->TextMirror().caps = 1;
    doc->OnCommand(cmd::Caps);
    EXPECT_EQ(tool->caps, (std::vector<int32_t>{85, 0}));
}

TEST_F(CommandRoutingTest, ListItemsSendTheirValueAndTarget) {
    struct Case {
        int id;
        std::pair<int32_t, int32_t> color;
    };
    // An item's distance from the start of its range is the colour index, and the range decides
    // the target: 0 for lines, 1 for fills, 2 for backgrounds and 3 for text. The sixth text
    // colour therefore arrives as {5, 3}.
    for (const Case& c : {Case{cmd::TextColors.first + 5, {5, 3}}, Case{cmd::LineColors.first + 2, {2, 0}},
                          Case{cmd::FillColors.first + 15, {15, 1}}, Case{cmd::Backgrounds.first, {0, 2}}}) {
        tool->colors.clear();
        doc->OnCommand(c.id);
        EXPECT_EQ(tool->colors, (std::vector<std::pair<int32_t, int32_t>>{c.color})) << c.id;
    }
    doc->OnCommand(cmd::TextShades.first + 4);
    doc->OnCommand(cmd::LineShades.first + 10);
    doc->OnCommand(cmd::FillShades.first + 1);
    // Shade items go up in steps of ten percent, so the offsets 4, 10 and 1 become 40, 100 and 10.
    EXPECT_EQ(tool->shades, (std::vector<std::pair<int32_t, int32_t>>{{40, 3}, {100, 0}, {10, 1}}));
    doc->OnCommand(cmd::Patterns.first + 7);
    EXPECT_EQ(tool->patterns, (std::vector<std::pair<int32_t, int32_t>>{{7, 1}}));

    // Each Line Width item sets the width its text names.
    for (int id : {cmd::Width1, cmd::Width2, cmd::Width4, cmd::Width8, cmd::Width12})
        doc->OnCommand(id);
    EXPECT_EQ(tool->widths, (std::vector<int32_t>{1, 2, 4, 8, 12}));
}

TEST_F(CommandRoutingTest, TargetTwoFiftyFiveIsTakenFromTheModifiers) {
    struct Case {
        bool shift, ctrl, alt;
        int32_t colorTarget, shadeTarget;
    };
    // For colours and patterns Alt wins over Ctrl, and Ctrl over Shift, giving 3, 2 and 1, or 0
    // with no key held. Shades ignore Ctrl: alone it gives 0, and together with Shift it gives 1.
    const Case cases[] = {
        {false, false, false, 0, 0}, {true, false, false, 1, 1}, {false, true, false, 2, 0},
        {false, false, true, 3, 3},  {true, true, false, 2, 1},  {true, true, true, 3, 3},
    };
    for (const Case& c : cases) {
        // The scripted keys belong to one round of the loop, so each case sets all three of them
        // again.
        host::ScriptedInput keys;
        keys.setKey(host::vk::Shift, c.shift);
        keys.setKey(host::vk::Control, c.ctrl);
        keys.setKey(host::vk::Menu, c.alt);
        tool->colors.clear();
        tool->shades.clear();
        tool->patterns.clear();
        doc->SetColor(4, 255);
        doc->SetPattern(2, 255);
        doc->SetShade(30, 255);
        // Menus name their target, whatever is held.
        doc->OnCommand(cmd::LineColors.first);
        // The size is asserted because both entries are indexed below. The first comes from
        // SetColor with target 255, the second from the menu command, which must keep target 0
        // whatever keys are down.
        ASSERT_EQ(tool->colors.size(), 2u);
        EXPECT_EQ(tool->colors[0].second, c.colorTarget) << c.shift << c.ctrl << c.alt;
        EXPECT_EQ(tool->patterns[0].second, c.colorTarget);
        EXPECT_EQ(tool->shades[0].second, c.shadeTarget);
        EXPECT_EQ(tool->colors[1].second, 0);
    }
}

TEST_F(CommandRoutingTest, TheOtherSizePromptClampsThroughTheDocument) {
    doc->TextMirror().size = 30;
    // The script has to be in place before the command, since OnCommand does not return until the
    // modal dialog is closed. The cast to a reference throws if a different dialog appears.
    SetModalScript([](QDialog& shown) {
        auto& d = dynamic_cast<CDlgOtherValue&>(shown);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Other Size"));
        EXPECT_EQ(d.ValueEdit()->text(), QStringLiteral("30"));
        d.ValueEdit()->setText(QStringLiteral("6"));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    doc->OnCommand(cmd::OtherSize);
    EXPECT_EQ(tool->sizes, (std::vector<int32_t>{6}));
}

// Uses the base fixture, without the recording tool, because the result depends on the real
// pointer tool and its selection.
TEST_F(ToolSessionTest, InsertFieldSwitchesToTheFieldToolUnlessTheSelectionTakesIt) {
    CFrame* field = Place(kFrameField, Rect{300, 120, 400, 150});
    ASSERT_NE(field, nullptr);
    struct Case {
        int16_t tool;
        bool select;
        bool shift;
        int16_t after;
    };
    const Case cases[] = {
        {0, true, true, 0},     // Shift changes the selected field frame
        {0, true, false, 16},   // without Shift a new field is placed
        {0, false, true, 16},   // nothing selected
        {4, false, false, 16},  // another tool
        {1, false, false, 1},   // the text tool inserts into its text
    };
    for (const Case& c : cases) {
        // Each case begins from the pointer with nothing selected. The selection is made before
        // the tool is changed and before Shift is held, so the key affects the command alone.
        doc->SelectTool(0, 0);
        Pointer()->DeselectAll(false);
        if (c.select)
            Pointer()->SelectFrameOrGroup(field, false);
        doc->SelectTool(c.tool, 0);
        host::ScriptedInput keys;
        keys.setKey(host::vk::Shift, c.shift);
        doc->OnCommand(cmd::GraphicFields.first + 1);
        EXPECT_EQ(doc->currentTool, c.after) << c.tool << c.select << c.shift;
    }
}

TEST_F(ToolSessionTest, DeleteActsOnlyUnderThePointer) {
    CFrame* box = Place(kFrameRect, Rect{300, 120, 400, 150});
    Pointer()->SelectFrameOrGroup(box, false);
    // With the text tool current, Delete must leave the selected box on the page.
    doc->SelectTool(kTextToolId, 0);
    doc->OnCommand(cmd::Delete);
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 1);
    doc->SelectTool(0, 0);
    // The box is selected again after the switch, so the second half does not depend on whether a
    // selection survives a change of tool.
    Pointer()->SelectFrameOrGroup(box, false);
    doc->OnCommand(cmd::Delete);
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 0);
}

}  // namespace
