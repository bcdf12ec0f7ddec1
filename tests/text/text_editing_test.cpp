/*
 * Drives the text engine the way a user would, with keys, selections and a second engine acting as
 * clipboard, and compares the resulting paragraphs, caret, beeps and message boxes. A test sets up
 * its story and caret with Edit, marks runs or fields directly on the loaded paragraph where it
 * needs them, then places the caret or selection and presses keys. Fields and runs are addressed
 * by character offset, so the expected offsets follow from the story strings. Refusals are read
 * from the recording sink, which is emptied before a step where earlier signals could interfere.
 */
#include "support/text_edit_fixture.h"

#include "docmodel/curr_page.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "text/style_table.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zendrel::test::TextEditTest;
using Texts = std::vector<std::string>;
namespace vk = host::vk;

class TextEditingTest : public TextEditTest {
protected:
    // The base fixture is set up first, then the sink. The sink is not passed to anything, so
    // constructing it is what puts it in place to receive beeps and boxes.
    void SetUp() override {
        TextEditTest::SetUp();
        ui = std::make_unique<host::RecordingUiSink>();
    }

    // Created anew for each test, so recorded beeps and boxes do not carry over from one test to
    // the next. Within a test they pile up until cleared.
    std::unique_ptr<host::RecordingUiSink> ui;
};

// ---- typing and deleting at the caret ----

struct KeyCase {
    const char* name;
    Texts story;
    int32_t paragraph;
    uint16_t offset;
    std::vector<int32_t> keys;  // characters, or negative virtual keys
    Texts expected;
    int32_t caretParagraph;
    uint16_t caretOffset;
};

// Each row runs on a fresh story. The last row types characters whose codes equal Windows virtual
// keys, such as '$' (0x24, Home) and '%' (0x25, Left). They must come out as text, so an engine
// that mixed up characters and virtual keys would move the caret instead of reaching offset 6.
TEST_F(TextEditingTest, KeysAtTheCaretEditTheStory) {
    const std::vector<KeyCase> cases = {
        {"typing inserts", {"abc"}, 0, 1, {'x', 'y'}, {"axybc"}, 0, 3},
        {"enter in the middle splits", {"abcd"}, 0, 2, {'\r'}, {"ab", "cd"}, 1, 0},
        {"enter at the end adds an empty paragraph", {"ab"}, 0, 2, {'\r'}, {"ab", ""}, 1, 0},
        {"backspace deletes before the caret", {"abc"}, 0, 2, {-vk::Back}, {"ac"}, 0, 1},
        {"backspace after the first character", {"abc"}, 0, 1, {-vk::Back}, {"bc"}, 0, 0},
        {"backspace at a paragraph start joins", {"ab", "cd"}, 1, 0, {-vk::Back}, {"abcd"}, 0, 2},
        {"backspace at the story start does nothing", {"ab"}, 0, 0, {-vk::Back}, {"ab"}, 0, 0},
        {"delete removes at the caret", {"abc"}, 0, 1, {-vk::Delete}, {"ac"}, 0, 1},
        {"delete at the end mark joins", {"ab", "cd"}, 0, 2, {-vk::Delete}, {"abcd"}, 0, 2},
        {"delete at the story end does nothing", {"ab"}, 0, 2, {-vk::Delete}, {"ab"}, 0, 2},
        {"keys that are navigation codes are typed",
         {""},
         0,
         0,
         {'$', '#', '%', '&', '(', '\''},
         {"$#%&('"},
         0,
         6},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Edit(c.story, c.paragraph, c.offset);
        for (int32_t key : c.keys) {
            // The sign tells the two kinds of input apart: -vk::Back is pressed as vk::Back, while
            // '\r' is positive and is typed, which is how Enter reaches the engine.
            if (key < 0)
                Press(-key);
            else
                Type(std::string(1, char(key)));
        }
        EXPECT_EQ(Paragraphs(), c.expected);
        EXPECT_EQ(Caret(), (TextPosition{uint16_t(c.caretParagraph), c.caretOffset}));
    }
}

TEST_F(TextEditingTest, ABreakKeepsTheLookOfTheSplitParagraphAndAJoinKeepsTheFirst) {
    Edit({"first half", "other"}, 0, 5);
    // LoadParagraph returns true on failure, hence ASSERT_FALSE here and in the other tests. The
    // calls that follow work on the paragraph it loaded.
    ASSERT_FALSE(engine->LoadParagraph(0));
    ParagraphOverrides o;
    // The mask names the fields that count as overrides; the alignment and indent set below need
    // their bits here.
    o.mask = OverrideAlignment | OverrideLeftIndent;
    o.alignment = kAlignCenter;
    o.leftIndent = 7;
    engine->SetOverrides(o);
    TabStopBlock tabs;
    tabs.inUse = 1;
    tabs.stops[0].position = 40;
    engine->SetOwnTabs(tabs);
    PlaceCaret(0, 5);
    // Splitting at 5 gives "first" and " half". The new second paragraph must carry the overrides
    // and the tabs, not just the text.
    Type("\r");
    EXPECT_EQ(Paragraphs(), (Texts{"first", " half", "other"}));
    ASSERT_FALSE(engine->LoadParagraph(1));
    const ParagraphOverrides carried = engine->Overrides();
    // Other mask bits are left out of the comparison, so the test holds only the two overrides it
    // set.
    EXPECT_EQ(carried.mask & (OverrideAlignment | OverrideLeftIndent),
              OverrideAlignment | OverrideLeftIndent);
    EXPECT_EQ(carried.alignment, kAlignCenter);
    EXPECT_EQ(carried.leftIndent, 7);
    EXPECT_EQ(engine->OwnTabs().stops[0].position, 40);

    // The third paragraph, joined to the second, takes its look.
    PlaceCaret(2, 0);
    // Joining drops the look of "other": the merged paragraph keeps the centring and the tab at 40
    // that " half" got from the split.
    Press(vk::Back);
    EXPECT_EQ(Paragraphs(), (Texts{"first", " halfother"}));
    ASSERT_FALSE(engine->LoadParagraph(1));
    EXPECT_EQ(engine->Overrides().alignment, kAlignCenter);
    EXPECT_EQ(engine->OwnTabs().stops[0].position, 40);
}

TEST_F(TextEditingTest, SmartQuotesOpenAfterSpacesAndCloseAfterLetters) {
    struct Case {
        int32_t style;
        const char* before;
        uint8_t typed;
        uint8_t expected;
    };
    // The character before the caret decides the direction: nothing, a space or a tab opens, a
    // letter closes. A typed 0x93 is also turned to fit, so after "a" it becomes 0x94. Style 9
    // keeps the straight quote.
    const std::vector<Case> cases = {
        {3, "a ", '"', 0xAB},  {3, "a", '"', 0xBB},  {3, "", '"', 0xAB},  {3, "a ", '\'', 0x60},
        {3, "a", '\'', 0xB4},  {0, "a ", '"', 0x93}, {0, "a", '"', 0x94}, {2, "\t", '"', 0x84},
        {0, "a ", 0x93, 0x93}, {0, "a", 0x93, 0x94}, {5, "a", '"', ')'},  {7, " ", '"', '{'},
        {9, "a", '"', '"'},
    };
    doc->textPreferences.smartQuotes = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " style " + std::to_string(c.style));
        doc->textPreferences.quoteStyle = c.style;
        // The caret goes to the end of the text before it, so the typed quote is the last
        // character and back() finds it.
        Edit({c.before}, 0, uint16_t(std::string(c.before).size()));
        Type(std::string(1, char(c.typed)));
        // The cast back to uint8_t matters where char is signed: 0x93 would read as -109 and never
        // equal 147.
        EXPECT_EQ(uint8_t(Paragraph(0).back()), c.expected);
    }
    doc->textPreferences.smartQuotes = 0;
    Edit({"a "}, 0, 2);
    Type("\"");
    EXPECT_EQ(Paragraph(0), "a \"");
}

// ---- the paragraph limit ----

TEST_F(TextEditingTest, AnOversizedParagraphRefusesGrowthButCanAlwaysBeCutDown) {
    // One character over the typing limit, end mark included.
    Edit({std::string(kTypingLimit, 'x')}, 0, 10);
    // The story holds kTypingLimit characters, which with the end mark is kTypingLimit + 1. Typing
    // must be refused with one box and leave the text alone.
    Type("y");
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text, "Paragraph is too large. Please make a new one.");
    EXPECT_EQ(Paragraph(0).size(), size_t(kTypingLimit));

    // Deleting has to work above the limit, or such a paragraph could never be brought back under
    // it. Neither key may raise another box.
    Press(vk::Back);
    EXPECT_EQ(Paragraph(0).size(), size_t(kTypingLimit - 1));
    Press(vk::Delete);
    EXPECT_EQ(Paragraph(0).size(), size_t(kTypingLimit - 2));
    EXPECT_EQ(ui->boxes.size(), 1u);
    // Back at the limit typing works again.
    Type("y");
    // This is the largest text typing can reach: kTypingLimit - 1 characters, with the end mark
    // filling the limit exactly.
    EXPECT_EQ(Paragraph(0).size(), size_t(kTypingLimit - 1));
    EXPECT_EQ(ui->boxes.size(), 1u);
}

// ---- merge and page-number fields ----

// The field of the LastName field shows the field's name while the frame
// shows no data.
constexpr const char* kFieldStory = "ab[LastName]cd";
constexpr int16_t kLastName = 4;
// "[LastName]" takes offsets 2 to 11, so caret 2 is right before the field, 3 to 11 are inside it
// and 12 is right after it.
constexpr uint16_t kFieldStart = 2;
constexpr int16_t kFieldLength = 10;

// A key is refused when it would remove or split part of the field. Backspace looks at the
// character before the caret, so it is refused at 12 as well as at 5; Delete looks at the one at
// the caret, so it is refused at 2. The two beep numbers tell a refused backspace from the other
// refusals.
TEST_F(TextEditingTest, KeysNeverCutAMergeField) {
    struct Case {
        const char* name;
        uint16_t caret;
        int32_t key;
        int32_t beep;
    };
    const std::vector<Case> cases = {
        {"backspace after the field", 12, -vk::Back, 12},
        {"backspace inside the field", 5, -vk::Back, 12},
        {"delete at the field's start", 2, -vk::Delete, kBeepRefused},
        {"typing inside the field", 3, 'z', kBeepRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit({kFieldStory});
        ASSERT_FALSE(engine->LoadParagraph(0));
        engine->MarkMergeField(kFieldStart, kLastName, kFieldLength);
        PlaceCaret(0, c.caret);
        // Cleared after the setup, so the comparison below counts just the key's own signal:
        // exactly one beep.
        ui->beeps.clear();
        if (c.key < 0)
            Press(-c.key);
        else
            Type(std::string(1, char(c.key)));
        EXPECT_EQ(Paragraph(0), kFieldStory);
        EXPECT_EQ(ui->beeps, (std::vector<int>{c.beep}));
    }
    // Right before and right after the field typing is free.
    Edit({kFieldStory});
    ASSERT_FALSE(engine->LoadParagraph(0));
    engine->MarkMergeField(kFieldStart, kLastName, kFieldLength);
    PlaceCaret(0, 2);
    Type("x");
    // The "x" typed at 2 pushed the field to offsets 3 to 12, so the position right after it is
    // now 13. The mark must have moved along with the text.
    PlaceCaret(0, 13);
    Type("y");
    EXPECT_EQ(Paragraph(0), "abx[LastName]ycd");
}

// A selection that cuts the field is refused whole: with 0 to 4 even "ab", which lies outside the
// field, stays. The end offset is exclusive, so 1 to 12 covers the field completely and leaves "a"
// and "cd".
TEST_F(TextEditingTest, ASelectionMayHoldAMergeFieldWholeButNotCutIt) {
    struct Case {
        uint16_t start, end;
        const char* expected;
        bool beeps;
    };
    const std::vector<Case> cases = {
        {3, 13, kFieldStory, true},  // starts inside
        {0, 4, kFieldStory, true},   // ends inside
        {1, 12, "acd", false},       // holds it whole
        {12, 14, "ab[LastName]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Edit({kFieldStory});
        ASSERT_FALSE(engine->LoadParagraph(0));
        engine->MarkMergeField(kFieldStart, kLastName, kFieldLength);
        Select(0, c.start, 0, c.end);
        ui->beeps.clear();
        Press(vk::Delete);
        EXPECT_EQ(Paragraph(0), c.expected);
        EXPECT_EQ(!ui->beeps.empty(), c.beeps);
    }
}

// The field's mark sits on the "1" at offset 2. Caret 3 lies between the two digits, where a typed
// character would split the number; caret 2 lies before the mark, so there the text is simply
// pushed right.
TEST_F(TextEditingTest, NothingIsTypedRightAfterAPageNumbersFirstCharacter) {
    Edit({"p 12 end"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    engine->MarkPageNumberField(kPageNumberDecimal, 2);
    PlaceCaret(0, 3);
    Type("x");
    EXPECT_EQ(Paragraph(0), "p 12 end");
    PlaceCaret(0, 2);
    Type("x");
    EXPECT_EQ(Paragraph(0), "p x12 end");
}

// A refresh must replace the number the field wrote and nothing more, even when the text after it
// could be read as part of a number. "XIIX" is the field's "XI" followed by a typed "IX"; on page
// 1 it becomes "I" and "IX", not just "I".
TEST_F(TextEditingTest, RefreshingAPageNumberKeepsTextTypedRightAfterIt) {
    struct Case {
        int16_t format;
        const char* typed;  // the number the field wrote, then text typed after it
        const char* expected;
    };
    // The frame is on page 1.
    const std::vector<Case> cases = {
        {kPageNumberDecimal, "12th", "1th"},
        {kPageNumberLettersLower, "abth", "ath"},
        {kPageNumberRomanUpper, "XIIX", "IIX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string typed = c.typed;
        // The last two characters of each row are the typed text: "12th" splits into "12" and
        // "th".
        const std::string number = typed.substr(0, typed.size() - 2);
        Edit({"x " + number + " y"});
        ASSERT_FALSE(engine->LoadParagraph(0));
        engine->MarkPageNumberField(c.format, 2);
        // The number ends at the space, which is deleted and replaced by
        // text typed right after the number.
        const auto afterSpace = uint16_t(2 + number.size() + 1);
        // With "12" the story is "x 12 y" and the caret goes to 5. Backspace takes the space at 4,
        // and "th" then lands there, giving "x 12thy".
        PlaceCaret(0, afterSpace);
        Press(vk::Back);
        Type(typed.substr(typed.size() - 2));
        // The old number must still stand at this point, so that the change seen below comes from
        // Relayout.
        ASSERT_EQ(Paragraph(0), "x " + typed + "y");
        Relayout();
        EXPECT_EQ(Paragraph(0), std::string("x ") + c.expected + "y");
    }
}

// A failed lookup must reset the run, or a caller that reads Run() afterwards would take the
// previous run's values for this character. A successful lookup comes before each failing one, so
// there is something stale to find.
TEST_F(TextEditingTest, ARunLookupThatFindsNothingLeavesNoStaleValues) {
    Edit({"abcd", "plain"});
    const uint16_t size = 14;
    ASSERT_FALSE(engine->LoadParagraph(0));
    // The size covers offsets 0 and 1, the end being exclusive, and is read back from slot 3 of
    // the run's values.
    ASSERT_TRUE(engine->SetRunAttributes(0, 2, RunSize, &size, true));
    ASSERT_TRUE(engine->FindRunAt(1));
    EXPECT_EQ(engine->Run().values[3], 14);
    // A paragraph without runs, and an offset no run covers.
    ASSERT_FALSE(engine->LoadParagraph(1));
    EXPECT_FALSE(engine->FindRunAt(1));
    EXPECT_EQ(engine->Run().values[3], -1);
    EXPECT_EQ(engine->Run().start, -1);
    ASSERT_FALSE(engine->LoadParagraph(0));
    ASSERT_TRUE(engine->FindRunAt(0));
    EXPECT_FALSE(engine->FindRunAt(3));
    EXPECT_EQ(engine->Run().flags, 0);
}

// ---- selections ----

TEST_F(TextEditingTest, TypingOverASelectionReplacesIt) {
    struct Case {
        const char* name;
        int32_t sp;
        uint16_t so;
        int32_t ep;
        uint16_t eo;
        int32_t key;
        Texts expected;
    };
    // Text before the start and after the end is joined around the typed character: "ab", "X" and
    // "jkl" in the second row. In the third, the selection runs from the end of "abcd" to the
    // start of "ijkl", so it takes "efgh" and both paragraph breaks.
    const std::vector<Case> cases = {
        {"one paragraph", 0, 1, 0, 3, 'X', {"aXd", "efgh", "ijkl"}},
        {"across paragraphs", 0, 2, 2, 1, 'X', {"abXjkl"}},
        {"whole middle paragraph", 0, 4, 2, 0, -vk::Back, {"abcdijkl"}},
        {"backspace across paragraph edges", 1, 2, 2, 2, -vk::Back, {"abcd", "efkl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit({"abcd", "efgh", "ijkl"});
        Select(c.sp, c.so, c.ep, c.eo);
        if (c.key < 0)
            Press(-c.key);
        else
            Type(std::string(1, char(c.key)));
        EXPECT_EQ(Paragraphs(), c.expected);
        // The highlight on screen and the engine's own region are checked separately; both must be
        // gone once the selected text is.
        EXPECT_FALSE(HighlightShown());
        EXPECT_FALSE(engine->HighlightRegion().has_value());
    }
}

// Select All keeps its own flag in the story table. Typing has to clear it as well as the text,
// and one paragraph must remain to hold the "z".
TEST_F(TextEditingTest, SelectAllThenTypingLeavesOneCharacter) {
    Edit({"abcd", "efgh", "ijkl"});
    EXPECT_TRUE(tool->DoEdit(kEditSelectAll));
    EXPECT_TRUE(doc->StoryTable()->IsStorySelected());
    Type("z");
    EXPECT_EQ(Paragraphs(), (Texts{"z"}));
    EXPECT_FALSE(doc->StoryTable()->IsStorySelected());

    // Select All twice deselects.
    EXPECT_TRUE(tool->DoEdit(kEditSelectAll));
    // The command works as a toggle: with the whole story already selected, the second call takes
    // the selection back.
    EXPECT_TRUE(tool->DoEdit(kEditSelectAll));
    EXPECT_FALSE(doc->StoryTable()->IsStorySelected());
}

// ---- copy and paste through another engine ----

TEST_F(TextEditingTest, CopiedStyledTextPastesWithItsRunsAndFields) {
    // The clipboard is a second engine on the document's swap file, with its own record list. That
    // list has to stay allocated until the engine is detached at the end.
    CTextManager clipboard(doc->SwapFile());
    MemHandle records = MemHandleNew(0);
    SwapEntry owner;
    owner.id = 1;
    clipboard.Attach(records, owner);

    Edit({"plain BOLD [LastName] tail"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    const uint16_t bold = 1;
    ASSERT_TRUE(engine->SetRunAttributes(6, 10, RunStyle, &bold, true));
    engine->MarkMergeField(11, kLastName, kFieldLength);
    // Offsets 6 to 21 take "BOLD", the space and the whole field: 15 characters, to which the copy
    // adds an end mark.
    Select(0, 6, 0, 21);
    ASSERT_TRUE(engine->CopySelectionToClipboardWnd(clipboard));
    ASSERT_EQ(clipboard.Count(), 1);
    ASSERT_FALSE(clipboard.LoadParagraph(0));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(clipboard.Text()), clipboard.TextLength()),
              "BOLD [LastName]\r");

    Edit({"<>", "x"}, 0, 1);
    engine->PasteFromClipboardWnd(clipboard);
    // Caret 1 plus 15 pasted characters gives 16. The copied end mark does not split the
    // paragraph, so ">" stays on the same line.
    EXPECT_EQ(Caret(), (TextPosition{0, 16}));
    EXPECT_EQ(Paragraphs(), (Texts{"<BOLD [LastName]>", "x"}));
    ASSERT_FALSE(engine->LoadParagraph(0));
    EXPECT_TRUE(engine->FindRunAt(2));
    EXPECT_EQ(engine->Run().values[4] & 1, 1);
    // The space at 5 may have no run, or a run without a face, but the bold of offsets 1 to 4 must
    // not spill onto it.
    EXPECT_FALSE(engine->FindRunAt(5) && (engine->Run().flags & RunStyle));
    // The field moved from 11 to 6 and covers 6 to 15; offset 16 is the ">" and belongs to no
    // field.
    EXPECT_EQ(engine->MergeFieldIdAt(6), kLastName);
    EXPECT_EQ(engine->MergeFieldIdAt(15), kLastName);
    EXPECT_EQ(engine->MergeFieldIdAt(16), -1);

    // Several paragraphs go between the halves of the caret's paragraph.
    Edit({"abcd", "efgh", "ijkl"});
    Select(0, 2, 2, 2);
    ASSERT_TRUE(engine->CopySelectionToClipboardWnd(clipboard));
    // The count is 3 and not 4, so a copy replaces what the clipboard held before.
    ASSERT_EQ(clipboard.Count(), 3);
    Edit({"<>"}, 0, 1);
    engine->PasteFromClipboardWnd(clipboard);
    EXPECT_EQ(Paragraphs(), (Texts{"<cd", "efgh", "ij>"}));
    // The caret ends after the pasted "ij" and before the ">" that was cut off from "<".
    EXPECT_EQ(Caret(), (TextPosition{2, 2}));

    // Teardown runs in this order: entries first, then the detach, then the handle that the engine
    // was using.
    clipboard.DeleteAll();
    clipboard.Detach();
    MemHandleFree(&records);
}

TEST_F(TextEditingTest, APasteThatWouldOverfillTheParagraphIsRefused) {
    CTextManager clipboard(doc->SwapFile());
    MemHandle records = MemHandleNew(0);
    SwapEntry owner;
    owner.id = 1;
    clipboard.Attach(records, owner);
    // Lengths include the end mark. The target has kTypingLimit - 101 characters, or kTypingLimit
    // - 100 with its mark. Adding 100 meets the limit exactly and is accepted; 101 goes one over
    // and is refused.
    for (const int32_t length : {100, 101}) {
        SCOPED_TRACE(length);
        clipboard.DeleteAll();
        ASSERT_NE(clipboard.NewEntry(false), 0);
        const std::string text(size_t(length - 1), 'c');
        ASSERT_TRUE(
            clipboard.InsertChars(0, reinterpret_cast<const uint8_t*>(text.data()), uint16_t(text.size())));
        clipboard.UnloadAll(0);
        Edit({std::string(kTypingLimit - 100 - 1, 'x')}, 0, 0);
        ui->boxes.clear();
        engine->PasteFromClipboardWnd(clipboard);
        if (length == 100) {
            EXPECT_TRUE(ui->boxes.empty());
            // 99 characters were added to kTypingLimit - 101; the pasted paragraph's end mark is
            // not among them.
            EXPECT_EQ(Paragraph(0).size(), size_t(kTypingLimit - 2));
        } else {
            ASSERT_EQ(ui->boxes.size(), 1u);
            EXPECT_EQ(ui->boxes[0].request.text, "Can't paste text because paragraph is too large.");
            // The refusal is complete: no part of the clipboard text is inserted.
            EXPECT_EQ(Paragraph(0).size(), size_t(kTypingLimit - 101));
        }
    }
    clipboard.DeleteAll();
    clipboard.Detach();
    MemHandleFree(&records);
}

}  // namespace
