/*
 * Sends keys, clicks and insert commands to the text tool and checks where the caret, the
 * selection and the text end up. Edit fills the story and sets the caret, Press or a tool call
 * acts, and Caret, StoredSelection and Paragraphs show the result. The geometry tests ask the
 * laid-out frame for its lines and take their expected values from these, so the layout must be
 * current before a line or point is read. Where beeps or boxes are checked, a recording sink is
 * created before the step that should cause them.
 */
#include "support/text_edit_fixture.h"

#include "docmodel/curr_page.h"
#include "editor/labels_doc.h"
#include "host/ui_sink.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zendrel::test::TextEditTest;
using Texts = std::vector<std::string>;
namespace vk = host::vk;

class TextSelectionTest : public TextEditTest {};

// An end mark has an offset of its own: in "abc" the caret can stand at 3, and one more step right
// leads to offset 0 of the next paragraph. At the story's two ends the caret stays where it is.
TEST_F(TextSelectionTest, ArrowsMoveTheCaretAcrossParagraphEnds) {
    struct Case {
        const char* name;
        int32_t paragraph;
        uint16_t offset;
        int32_t key;
        TextPosition expected;
    };
    const std::vector<Case> cases = {
        {"left inside", 0, 2, vk::Left, {0, 1}},
        {"left at a paragraph start", 1, 0, vk::Left, {0, 3}},
        {"left at the story start", 0, 0, vk::Left, {0, 0}},
        {"right onto the end mark", 0, 2, vk::Right, {0, 3}},
        {"right past the end mark", 0, 3, vk::Right, {1, 0}},
        {"right at the story end", 1, 3, vk::Right, {1, 3}},
        {"home", 1, 2, vk::Home, {1, 0}},
        {"end", 0, 1, vk::End, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit({"abc", "def"}, c.paragraph, c.offset);
        Press(c.key);
        EXPECT_EQ(Caret(), c.expected);
        EXPECT_EQ(engine->LastEditPosition(), c.expected);
        EXPECT_FALSE(HighlightShown());
    }
}

TEST_F(TextSelectionTest, ShiftArrowsGrowAndShrinkTheSelection) {
    // The selection's fixed end is 3, where the caret stood at the first Shift+Right. Shift+Left
    // then moves the caret's end back from 5 to 4, so the selection shrinks instead of growing to
    // the left.
    Edit({"abcdef", "ghi"}, 0, 3);
    Press(vk::Right, true);
    EXPECT_TRUE(HighlightShown());
    EXPECT_EQ(StoredSelection().startOffset, 3);
    EXPECT_EQ(StoredSelection().endOffset, 4);
    Press(vk::Right, true);
    EXPECT_EQ(StoredSelection().endOffset, 5);
    Press(vk::Left, true);
    EXPECT_EQ(StoredSelection().startOffset, 3);
    EXPECT_EQ(StoredSelection().endOffset, 4);
    ASSERT_TRUE(engine->HighlightRegion().has_value());

    // Without Shift the selection goes.
    Press(vk::Right);
    EXPECT_FALSE(HighlightShown());
    // The highlight region has to go together with the stored selection.
    EXPECT_FALSE(engine->HighlightRegion().has_value());
}

TEST_F(TextSelectionTest, CaretKeysOverASelectionMoveItsEnds) {
    struct Case {
        const char* name;
        int32_t key;
        bool shift;
        // Start paragraph and offset, then end paragraph and offset.
        TextSelection expected;  // none shown when empty
        TextPosition caret;
    };
    // "abcdef" with 2..4 selected, the caret at the selection's end.
    const std::vector<Case> cases = {
        {"shift+home on one line", vk::Home, true, {0, 0, 0, 4}, {0, 0}},
        {"shift+end on one line", vk::End, true, {0, 4, 0, 6}, {0, 6}},
        {"shift+right grows the end", vk::Right, true, {0, 2, 0, 5}, {0, 5}},
        {"shift+left shrinks the end", vk::Left, true, {0, 2, 0, 3}, {0, 3}},
        {"home drops it", vk::Home, false, {}, {0, 0}},
        {"right drops it", vk::Right, false, {}, {0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit({"abcdef", "ghi"});
        // The caret is at 4. Shift+Home and Shift+End select from there to the line's end in
        // question, 0 to 4 or 4 to 6, and let go of the old start at 2; the Shift+arrows keep it.
        // Right without Shift steps on from the caret to 5.
        Select(0, 2, 0, 4);
        Press(c.key, c.shift);
        // The shown cases end past offset 0, so an end of 0 can stand for no selection.
        const bool shown = c.expected.endOffset != 0;
        EXPECT_EQ(HighlightShown(), shown);
        if (shown) {
            EXPECT_EQ(StoredSelection().startOffset, c.expected.startOffset);
            EXPECT_EQ(StoredSelection().endOffset, c.expected.endOffset);
        }
        EXPECT_EQ(Caret(), c.caret);
    }
}

TEST_F(TextSelectionTest, ShiftLeftAtTheFramesFirstCharacterBeepsAndKeepsTheSelection) {
    host::RecordingUiSink ui;
    Edit({"abcdef"}, 0, 0);
    Select(0, 0, 0, 2);
    // Puts the caret at the selection's start, where a step left has nowhere to go. The key must
    // then neither shrink nor drop the selection.
    PlaceCaret(0, 0);
    Press(vk::Left, true);
    EXPECT_EQ(ui.beeps, (std::vector<int>{kBeepRefused}));
    EXPECT_TRUE(HighlightShown());
    EXPECT_EQ(StoredSelection().startOffset, 0);
    EXPECT_EQ(StoredSelection().endOffset, 2);
}

TEST_F(TextSelectionTest, UpAndDownKeepTheColumn) {
    // 6-point characters in a 90-point frame: 15 characters a line.
    Edit({"aaaa bbbb cccc dddd eeee ffff"}, 0, 2);
    TextLine first, second;
    ASSERT_TRUE(frame->GetLine(1, &first));
    ASSERT_TRUE(frame->GetLine(2, &second));
    Press(vk::Down);
    EXPECT_EQ(engine->FindLineOfPosition(Caret().offset, 0), 2);
    // Down may land one to three characters into the second line, as points and characters need
    // not match exactly. Up must return to offset 2 itself, so the column is not worn away by the
    // way there and back.
    EXPECT_GT(Caret().offset, second.start);
    EXPECT_LT(Caret().offset, second.start + 4);
    Press(vk::Up);
    EXPECT_EQ(Caret(), (TextPosition{0, 2}));
}

TEST_F(TextSelectionTest, UpAndDownFollowTheChainIntoTheNextAndPreviousFrame) {
    // A frame of two lines, continued by a second one.
    SetFrameBox(*frame, Rect{300, 120, 400, 150});
    auto* next = zendrel::test::AddTextFrame(*doc, Rect{300, 160, 400, 250}, story);
    ASSERT_NE(next, nullptr);
    doc->FrameTable()->LinkAfter(frame->ident.frameId, next);
    Edit({"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii"});
    // The second frame's lines are read next, so it has to be laid out after the story was filled.
    doc->FrameTable()->ReflowFrame(next->ident.frameId);
    TextLine last, first;
    ASSERT_GE(frame->LineCount(), 1);
    ASSERT_TRUE(frame->GetLine(frame->LineCount(), &last));
    ASSERT_TRUE(next->GetLine(1, &first));
    // The second frame continues with the very character after the first frame's last line.
    ASSERT_EQ(first.start, last.End());

    PlaceCaret(0, uint16_t(last.start + 1));
    Press(vk::Down);
    EXPECT_EQ(tool->Frame(), next);
    // The caret comes to the start of the next frame's first line, not one character in, and the
    // tool changes to that frame.
    EXPECT_EQ(Caret(), (TextPosition{0, first.start}));

    // Up from the first line goes back to the last word before it.
    PlaceCaret(0, uint16_t(first.start + 1));
    Press(vk::Up);
    EXPECT_EQ(tool->Frame(), frame);
    EXPECT_LT(Caret().offset, int32_t(first.start));
    EXPECT_GE(Caret().offset, int32_t(last.start));
}

TEST_F(TextSelectionTest, APointFindsTheNearestCharacterBoundary) {
    Edit({"abcdef", "ghi"});
    Point b, c;
    int16_t height = 0;
    // The points of offsets 1 and 2 bound the second character. Its middle decides: one point to
    // the left gives 1, one to the right gives 2. An x far outside the line gives the line's first
    // or last offset, 0 or 6.
    engine->PointOfPosition(&b, 1, 0, &height);
    engine->PointOfPosition(&c, 2, 0, &height);
    ASSERT_GT(c.x, b.x);
    EXPECT_GT(height, 0);
    const int32_t middle = (b.x + c.x) / 2;
    struct Case {
        int32_t x;
        uint16_t expected;
    };
    for (const Case& k :
         std::vector<Case>{{middle - 1, 1}, {middle + 1, 2}, {b.x, 1}, {-1000, 0}, {100000, 6}}) {
        Point at;
        int16_t h = 0;
        // Starts at a value that is neither a paragraph nor the -1 for nothing found, so a call
        // that did not write it would fail the test.
        int32_t paragraph = -2;
        uint16_t offset = 0;
        // Half a height above the caret point, so that the point lies within the line.
        engine->PositionAtPoint(Point{k.x, b.y - height / 2}, &at, &h, &paragraph, &offset);
        EXPECT_EQ(paragraph, 0) << k.x;
        EXPECT_EQ(offset, k.expected) << k.x;
    }
    // Below every line: nothing found; a press there goes to the end of the last line.
    Point at;
    int16_t h = 0;
    int32_t paragraph = 0;
    uint16_t offset = 0;
    engine->PositionAtPoint(Point{b.x, 100000}, &at, &h, &paragraph, &offset);
    EXPECT_EQ(paragraph, -1);
    engine->PlaceCaretAtPoint(Point{b.x, 100000});
    EXPECT_EQ(Caret(), (TextPosition{1, 3}));
}

TEST_F(TextSelectionTest, JustifiedLinesGiveTheirExtraPointsToTheGapsOnly) {
    const std::string text = "aa bb cc dd ee ff gg hh";
    // Lays the text out with the given alignment and returns the x of each character boundary in
    // the first line, checking on the way that the caret is drawn at the same x.
    auto boundaries = [&](int16_t alignment) {
        Edit({text});
        EXPECT_FALSE(engine->LoadParagraph(0));
        ParagraphOverrides o;
        o.mask = OverrideAlignment;
        o.alignment = alignment;
        engine->SetOverrides(o);
        // The lines have to be built again after the override, or the points would still belong to
        // the old alignment.
        Relayout();
        std::vector<int32_t> xs;
        TextLine line;
        EXPECT_TRUE(frame->GetLine(1, &line));
        for (uint16_t k = line.start; k < line.End(); ++k) {
            Point p;
            int16_t height = 0;
            engine->PointOfPosition(&p, k, 0, &height);
            xs.push_back(p.x);
            PlaceCaret(0, k);
            Point caret;
            engine->ComputeCaretPoint(&caret, false);
            Rect inner = engine->FrameRect();
            // The points are screen coordinates, so the frame's rectangle is converted before they
            // are compared with its edges. Boundaries at or beyond an edge are left out of the
            // comparison.
            doc->DocToScreenRect(&inner);
            if (p.x > inner.left && p.x < inner.right - 1) {
                EXPECT_EQ(caret.x, p.x) << k;
            }
        }
        return xs;
    };
    const std::vector<int32_t> left = boundaries(kAlignLeft);
    const std::vector<int32_t> justified = boundaries(kAlignJustify);
    ASSERT_EQ(left.size(), justified.size());
    // The extra grows right after each space, by the same amount or one
    // less than the gap before, and nowhere else.
    int32_t previousStep = -1;
    int32_t gaps = 0;
    for (size_t k = 1; k < left.size(); ++k) {
        // How much the shift against the left-aligned line grows from one boundary to the next. In
        // "aa bb" it may grow at 3, the boundary after the space at 2, and must be zero at 2 and
        // 4. Gaps may widen by 3, 3, 2 and so on, but not by 2, 3.
        const int32_t step = (justified[k] - left[k]) - (justified[k - 1] - left[k - 1]);
        if (text[k - 1] != ' ' || k == 1) {
            EXPECT_EQ(step, 0) << k;
            continue;
        }
        ++gaps;
        EXPECT_GT(step, 0) << k;
        if (previousStep >= 0) {
            EXPECT_LE(step, previousStep) << k;
            EXPECT_GE(step, previousStep - 1) << k;
        }
        previousStep = step;
    }
    // With a single gap the comparison between neighbors would never have run.
    EXPECT_GT(gaps, 1);
}

// ---- undo and fields ----

TEST_F(TextSelectionTest, UndoRestoresTheStoryAndASecondUndoRedoes) {
    Edit({"abc"}, 0, 3);
    Type("xyz");
    ASSERT_EQ(Paragraphs(), (Texts{"abcxyz"}));
    ASSERT_EQ(doc->UndoTool(), tool);
    char text[255] = {};
    EXPECT_TRUE(tool->GetUndoText(text));
    EXPECT_EQ(std::string(text).substr(0, 5), "Undo ");
    tool->Undo();
    EXPECT_EQ(Paragraphs(), (Texts{"abc"}));
    EXPECT_TRUE(tool->GetUndoText(text));
    EXPECT_EQ(std::string(text).substr(0, 5), "Redo ");
    // Undo exchanges the present text with the kept copy, so calling it again brings the typed
    // text back.
    tool->Undo();
    EXPECT_EQ(Paragraphs(), (Texts{"abcxyz"}));
    const int32_t stories = doc->StoryTable()->Count();
    tool->FreeUndo();
    // The undo copy is itself a story in the table. Freeing it takes away that one entry and
    // leaves the present text alone.
    EXPECT_EQ(doc->StoryTable()->Count(), stories - 1);
    EXPECT_EQ(Paragraphs(), (Texts{"abcxyz"}));
}

TEST_F(TextSelectionTest, AStoryOfMoreThanAThousandParagraphsGetsNoUndoCopy) {
    host::RecordingUiSink ui;
    // One paragraph more than the limit. The typing still goes through, without an undo copy and
    // without a message to the user.
    Edit(Texts(size_t(kUndoParagraphLimit + 1), "p"), 0, 1);
    Type("q");
    EXPECT_EQ(Paragraph(0), "pq");
    EXPECT_FALSE(tool->HoldsUndo());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(TextSelectionTest, PageNumbersGoInWithTheirFormat) {
    struct Case {
        int16_t format;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {kPageNumberDecimal, "<1 >"},      {kPageNumberRomanUpper, "<I >"},   {kPageNumberRomanLower, "<i >"},
        {kPageNumberLettersUpper, "<A >"}, {kPageNumberLettersLower, "<a >"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Edit({"<>"}, 0, 1);
        // The caret stands between the brackets. The number goes in followed by a space, so the
        // decimal case gives "<1 >".
        tool->InsertPageNumber(c.format);
        EXPECT_EQ(Paragraph(0), c.expected);
        ASSERT_FALSE(engine->LoadParagraph(0));
        ASSERT_TRUE(engine->FindRunAt(1));
        EXPECT_TRUE(engine->Run().flags & RunPageNumber);
        // The run holds the format plus one.
        EXPECT_EQ(engine->Run().pageFormat, c.format + 1);
    }
    // On the pasteboard the number is a dash.
    SetFrameBox(*frame, Rect{10, 10, 110, 100});
    // The frame is put on the pasteboard before the number is inserted, since the number is made
    // into text at that moment.
    doc->FrameTable()->SetPagePlacement(frame, -1, kPlacementPasteboard);
    Edit({"<>"}, 0, 1);
    tool->InsertPageNumber(kPageNumberDecimal);
    EXPECT_EQ(Paragraph(0), "<- >");
}

TEST_F(TextSelectionTest, ADatabaseFieldReplacesTheSelectionAndIsOneField) {
    Edit({"Dear you,"});
    Select(0, 5, 0, 8);
    tool->InsertDatabaseField(2);
    const std::string text = Paragraph(0);
    ASSERT_EQ(text.substr(0, 5), "Dear ");
    ASSERT_EQ(text.back(), ',');
    // "Dear " and the comma are 6 characters; the rest is the field's text.
    const auto length = uint16_t(text.size() - 6);
    ASSERT_GT(length, 0);
    ASSERT_FALSE(engine->LoadParagraph(0));
    const int32_t field = engine->MergeFieldIdAt(5);
    EXPECT_GT(field, 0);
    // The last character still belongs to the field, and the comma right after it does not.
    EXPECT_EQ(engine->MergeFieldIdAt(uint16_t(5 + length - 1)), field);
    EXPECT_EQ(engine->MergeFieldIdAt(uint16_t(5 + length)), -1);
    // Inside a field nothing more goes in.
    host::RecordingUiSink ui;
    // Offset 6 is one past the field's start. The refusal has to leave the text unchanged and beep
    // once.
    PlaceCaret(0, 6);
    tool->InsertDatabaseField(2);
    EXPECT_EQ(Paragraph(0), text);
    EXPECT_EQ(ui.beeps, (std::vector<int>{11}));
}

TEST_F(TextSelectionTest, NewTextStartsBlack) {
    EXPECT_EQ(tool->Settings().charFormat.color, kColorBlack);
    FrameAttributes attributes;
    tool->GetFrameAttributes(&attributes);
    EXPECT_EQ(attributes.textColor, kColorBlack);
}

}  // namespace
