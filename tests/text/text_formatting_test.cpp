/*
 * Checks how formatting is stored and reported: character settings as runs over the paragraph's
 * style, paragraph settings as overrides of it. Values go in through the tool's setters or
 * directly into the engine, and come back either per character through SlotAt or from the tool's
 * settings. The settings show a selection's values only after the engine has been told to report
 * them. Where a selection is mixed, they hold sentinel numbers that differ from field to field.
 */
#include "support/text_edit_fixture.h"

#include "docmodel/curr_page.h"
#include "host/ui_sink.h"
#include "text/style_table.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zendrel::test::TextEditTest;
using Texts = std::vector<std::string>;

class TextFormattingTest : public TextEditTest {
protected:
    // The value a slot has at a character: the run's word, else the style's.
    int16_t SlotAt(int32_t paragraph, uint16_t offset, int32_t slot) {
        // A failed load gives -9999, a value that no test here expects. The call also changes
        // which paragraph the engine has loaded.
        if (engine->LoadParagraph(paragraph))
            return -9999;
        CharFormat style;
        engine->Styles().GetCharFormat(engine->StyleId(), &style);
        // Finding a run is not enough: a run that sets just the size still leaves the face to the
        // style, so the slot's own bit is checked too.
        if (engine->FindRunAt(offset) && (engine->Run().flags & RunAttributeBit(slot)))
            return engine->Run().values[size_t(slot)];
        return style.Slot(slot);
    }

    // Reads the tool's settings as they stand, so ReportSelectionAttributes or
    // LoadToolFromPosition has to run first.
    const CharFormat& Reported() const { return tool->Settings().charFormat; }
};

// The selection covers "cdef" and "gh". The checks sit on both sides of each edge, so a setter
// that reaches one character too far or stops one short is caught, also across the paragraph
// break.
TEST_F(TextFormattingTest, EachCharacterSetterChangesExactlyTheSelection) {
    struct Case {
        const char* name;
        std::function<void(CTextTool&)> set;
        int32_t slot;
        int16_t value;
    };
    const std::vector<Case> cases = {
        {"font", [](CTextTool& t) { t.SetFont(3); }, 2, 3},
        {"size", [](CTextTool& t) { t.SetFontSize(20); }, 3, 20},
        {"face", [](CTextTool& t) { t.SetTextStyle(2, 0, 2); }, 4, 2},
        {"caps", [](CTextTool& t) { t.SetCaps(85); }, 1, 85},
        {"superscript", [](CTextTool& t) { t.SetVerticalPosition(-1); }, 0, -1},
        {"baseline shift", [](CTextTool& t) { t.SetBaselineShift(4); }, 9, 4},
        {"tracking", [](CTextTool& t) { t.SetSpacing(3); }, 8, 3},
        {"colour", [](CTextTool& t) { t.SetColor(3, 3); }, 5, 3},
        {"shade", [](CTextTool& t) { t.SetShade(40, 3); }, 6, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit({"abcdef", "ghij"});
        Select(0, 2, 1, 2);
        c.set(*tool);
        // For this to hold, a row's value has to differ from what the style gives; keep that in
        // mind when adding rows.
        EXPECT_NE(SlotAt(0, 1, c.slot), c.value);
        EXPECT_EQ(SlotAt(0, 2, c.slot), c.value);
        EXPECT_EQ(SlotAt(0, 5, c.slot), c.value);
        EXPECT_EQ(SlotAt(1, 1, c.slot), c.value);
        EXPECT_NE(SlotAt(1, 2, c.slot), c.value);
        EXPECT_EQ(Paragraphs(), (Texts{"abcdef", "ghij"}));
    }
}

TEST_F(TextFormattingTest, AMixedSelectionReportsTheMixedSentinels) {
    Edit({"aaaa bbbb"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    const uint16_t size14 = 14, font2 = 2, font3 = 3, boldItalic = 3, bold = 1, track = 2, shift = 5;
    ASSERT_TRUE(engine->SetRunAttributes(5, 9, RunSize, &size14, true));
    ASSERT_TRUE(engine->SetRunAttributes(0, 5, RunFont, &font2, true));
    ASSERT_TRUE(engine->SetRunAttributes(5, 9, RunFont, &font3, true));
    ASSERT_TRUE(engine->SetRunAttributes(0, 5, RunStyle, &boldItalic, true));
    ASSERT_TRUE(engine->SetRunAttributes(5, 9, RunStyle, &bold, true));
    ASSERT_TRUE(engine->SetRunAttributes(5, 9, RunTracking, &track, true));
    ASSERT_TRUE(engine->SetRunAttributes(0, 1, RunBaselineShift, &shift, true));
    Select(0, 0, 0, 9);
    engine->ReportSelectionAttributes();
    // Characters 0 to 4 have the style's size and 5 to 8 have 14, which gives -1. Two different
    // fonts that are both set on runs give -1111 instead.
    EXPECT_EQ(Reported().size, -1);
    EXPECT_EQ(Reported().fontId, -1111);
    // Faces are combined bit by bit: bold italic (3) and bold (1) share bold, so 1 is reported and
    // not a sentinel.
    EXPECT_EQ(Reported().face, 1);
    EXPECT_EQ(Reported().tracking, -1111);
    EXPECT_EQ(Reported().baselineShift, -1111);
    EXPECT_EQ(Reported().color, 15);

    // One run's values come back as they are.
    Select(0, 5, 0, 9);
    engine->ReportSelectionAttributes();
    EXPECT_EQ(Reported().size, 14);
    EXPECT_EQ(Reported().fontId, 3);
    EXPECT_EQ(Reported().tracking, 2);

    // A font set on some characters only against the style's: -1.
    Edit({"aaaa bbbb"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    ASSERT_TRUE(engine->SetRunAttributes(5, 9, RunFont, &font3, true));
    Select(0, 0, 0, 9);
    engine->ReportSelectionAttributes();
    EXPECT_EQ(Reported().fontId, -1);
    // Faces with nothing in common.
    ASSERT_FALSE(engine->LoadParagraph(0));
    const uint16_t italic = 2;
    // The selection made above still stands. Bold (1) and italic (2) share no bit, and this is
    // reported as -1111, not as a plain face of 0.
    ASSERT_TRUE(engine->SetRunAttributes(5, 9, RunStyle, &italic, true));
    ASSERT_TRUE(engine->SetRunAttributes(0, 4, RunStyle, &bold, true));
    engine->ReportSelectionAttributes();
    EXPECT_EQ(Reported().face, -1111);
}

// The second paragraph differs from the first in four fields, and each has its own mixed value:
// -1, 0, -1111 and 255. The right indent is the same in both and comes back as it is.
TEST_F(TextFormattingTest, ParagraphsOfASelectionReportMixedFormats) {
    Edit({"one", "two"});
    ASSERT_FALSE(engine->LoadParagraph(1));
    ParagraphOverrides o;
    o.mask = OverrideLeftIndent | OverrideAlignment | OverrideLeading | OverrideKeepWithNext;
    o.leftIndent = 9;
    o.alignment = kAlignRight;
    o.leading = 20;
    o.keepWithNext = 1;
    engine->SetOverrides(o);
    Select(0, 0, 1, 2);
    engine->ReportSelectionAttributes();
    const ParagraphFormat& f = tool->Settings().paragraphFormat;
    EXPECT_EQ(f.leftIndent, -1);
    EXPECT_EQ(f.alignment, 0);
    EXPECT_EQ(f.leading, -1111);
    EXPECT_EQ(f.keepWithNext, 255);
    EXPECT_EQ(f.rightIndent, 0);
}

// With just a caret there is nothing to format, so the setting is held for typing. The "b" before
// the caret stays plain, and both "c" and "d" become bold, so the first typed character does not
// use the setting up.
TEST_F(TextFormattingTest, ASettingWithoutASelectionWaitsForTheNextCharacters) {
    Edit({"ab"}, 0, 2);
    tool->SetTextStyle(1, 0, 1);
    EXPECT_EQ(SlotAt(0, 1, 4), 0);
    Type("cd");
    EXPECT_EQ(Paragraph(0), "abcd");
    EXPECT_EQ(SlotAt(0, 1, 4), 0);
    EXPECT_EQ(SlotAt(0, 2, 4) & 1, 1);
    EXPECT_EQ(SlotAt(0, 3, 4) & 1, 1);
}

TEST_F(TextFormattingTest, TheCaretLoadsTheSettingsOfTheCharacterBeforeIt) {
    Edit({"abcd"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    const uint16_t size = 18;
    ASSERT_TRUE(engine->SetRunAttributes(0, 2, RunSize, &size, true));
    // Caret 2 follows the character at 1, the last one with size 18. Caret 3 follows the one at 2,
    // which has no run and shows the style's 12.
    PlaceCaret(0, 2);
    engine->LoadToolFromPosition(-1);
    EXPECT_EQ(Reported().size, 18);
    PlaceCaret(0, 3);
    engine->LoadToolFromPosition(-1);
    EXPECT_EQ(Reported().size, 12);
}

// SetSpacing without a selection sets kerning (slot 7), not tracking (slot 8). At the story's
// start there is no character before the caret to form a pair, so it beeps and changes nothing; at
// 2 the value is stored on the "c" after the caret.
TEST_F(TextFormattingTest, KerningNeedsACharacterPairAtTheCaret) {
    host::RecordingUiSink ui;
    Edit({"abcd"}, 0, 0);
    tool->SetSpacing(4);
    EXPECT_EQ(ui.beeps, (std::vector<int>{10}));
    EXPECT_EQ(tool->Settings().charFormat.kerning, 0);
    PlaceCaret(0, 2);
    tool->SetSpacing(4);
    EXPECT_EQ(SlotAt(0, 2, 7), 4);
}

TEST_F(TextFormattingTest, ParagraphSettersUseOverridesOnlyWhereTheStyleDiffers) {
    Edit({"one", "two"}, 0, 1);
    tool->SetAlignment(kAlignCenter);
    ASSERT_FALSE(engine->LoadParagraph(0));
    EXPECT_TRUE(engine->Overrides().mask & OverrideAlignment);
    EXPECT_EQ(engine->Overrides().alignment, kAlignCenter);
    // Back to the style's own alignment: the override goes, and the block with it.
    PlaceCaret(0, 1);
    // Setting the style's own value removes the override instead of storing an equal one. It was
    // the last one, so the paragraph has no override block left.
    tool->SetAlignment(kAlignLeft);
    ASSERT_FALSE(engine->LoadParagraph(0));
    EXPECT_FALSE(engine->HasOverrides());

    PlaceCaret(1, 0);
    tool->SetLeading(30);
    ASSERT_FALSE(engine->LoadParagraph(1));
    EXPECT_EQ(engine->Overrides().leading, 30);
    PlaceCaret(1, 0);
    // A leading of 0 takes the override away, so it works as "use the style's".
    tool->SetLeading(0);
    ASSERT_FALSE(engine->LoadParagraph(1));
    EXPECT_FALSE(engine->HasOverrides());

    TabStopBlock tabs;
    tabs.inUse = 1;
    tabs.stops[0].position = 50;
    PlaceCaret(1, 0);
    engine->ApplyTabStops(tabs);
    ASSERT_FALSE(engine->LoadParagraph(1));
    EXPECT_TRUE(engine->HasOwnTabs());
    PlaceCaret(1, 0);
    // A block with no stops in use removes the paragraph's own tabs.
    engine->ApplyTabStops(TabStopBlock{});
    ASSERT_FALSE(engine->LoadParagraph(1));
    EXPECT_FALSE(engine->HasOwnTabs());

    PlaceCaret(0, 0);
    StyleRecord settings = tool->Settings();
    settings.paragraphFormat = ParagraphFormat{};
    settings.paragraphFormat.leftIndent = 6;
    settings.paragraphFormat.spaceAfter = 4;
    settings.paragraphFormat.alignment = kAlignLeft;
    tool->MutableSettings() = settings;
    tool->ApplyParagraphFormat();
    ASSERT_FALSE(engine->LoadParagraph(0));
    // The mask is compared exactly. The whole format was applied, yet only the indent and the
    // space after differ from the style; the left alignment equals it and gets no bit.
    EXPECT_EQ(engine->Overrides().mask, OverrideLeftIndent | OverrideSpaceAfter);
    EXPECT_EQ(engine->Overrides().leftIndent, 6);
}

TEST_F(TextFormattingTest, TheCharacterDialogSetsFontAndFacesTogether) {
    Edit({"abcd"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    const uint16_t italic = 2;
    ASSERT_TRUE(engine->SetRunAttributes(0, 4, RunStyle, &italic, true));
    Select(0, 0, 0, 4);
    StyleRecord settings = tool->Settings();
    settings.charFormat.fontId = 4;
    settings.charFormat.face = 1;  // bold on, italic off
    tool->MutableSettings() = settings;
    // The first argument names the attributes to apply, the second the faces to change. Italic has
    // to be among them although it is being switched off: the old face 2 must become 1, not 3.
    tool->ApplyCharFormat(RunFont | RunStyle, 1 | 2);
    for (uint16_t k = 0; k < 4; ++k) {
        EXPECT_EQ(SlotAt(0, k, 2), 4);
        EXPECT_EQ(SlotAt(0, k, 4), 1);
    }
}

}  // namespace
