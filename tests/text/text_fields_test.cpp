/*
 * Checks that a reflow writes page-number and merge fields into the story text itself, and that
 * their marks survive the rewriting. A test makes a frame on the page or the pasteboard, sets a
 * story, marks a field on one placeholder character and reflows. The text is then read back, and
 * the paragraph is loaded again before its runs or fields are looked up.
 */
#include "support/text_test_support.h"

#include "docmodel/frame_table.h"

namespace {

using zendrel::test::AddTextFrame;
using zendrel::test::CTestTextFrame;
using zendrel::test::MakeLabelDocument;
using zendrel::test::SetFrameBox;
using zendrel::test::TextEngineTest;

// The label's page lies at (288, 108) to (576, 216); the pasteboard around it.
constexpr Rect kOnPage{300, 120, 560, 200};
// Ends at 270 across and 90 down, short of the page's 288 and 108, so a frame here lies on no page
// and its number is shown as "-".
constexpr Rect kOnPasteboard{10, 10, 270, 90};

class TextFieldsTest : public TextEngineTest {
protected:
    void SetUp() override {
        doc = MakeLabelDocument(12);
        engine = doc->StoryTable()->TextManager();
        UseFixedWidth();
    }

    // Has to run before Reflow and MoveTo, which both use the frame it stores.
    void MakeFrame(const Rect& box) {
        text = AddTextFrame(*doc, box, 0);
        ASSERT_NE(text, nullptr);
        story = text->ident.storyId;
    }

    void Reflow() { doc->FrameTable()->ReflowFrame(text->ident.frameId); }

    // The box is set before the reflow, so the field is written for the frame's new place.
    void MoveTo(const Rect& box) {
        SetFrameBox(*text, box);
        Reflow();
    }

    CTestTextFrame* text = nullptr;
};

struct PageCase {
    uint16_t format;
    const char* onPage12;
};

// Each format goes from "-" to the number and back to "-", so the field must cope with replacing
// text longer and shorter than its own. Page 12 is "XII" as a Roman number and "L" as the twelfth
// letter.
TEST_F(TextFieldsTest, APageNumberIsWrittenInItsFormatAndShrinksOrGrowsWithIt) {
    const PageCase cases[] = {
        {kPageArabic, "Page 12."},      {kPageRomanUpper, "Page XII."}, {kPageRomanLower, "Page xii."},
        {kPageLettersUpper, "Page L."}, {kPageLettersLower, "Page l."},
    };
    doc->GoToPage(12);
    MakeFrame(kOnPasteboard);
    for (const PageCase& c : cases) {
        SetStory({"Page 1."});
        ASSERT_FALSE(engine->LoadParagraph(0));
        // One word for each attribute in the mask: the number format, then colour 2. The range 5
        // to 6 marks just the "1".
        const uint16_t values[] = {c.format, 2};
        ASSERT_TRUE(engine->SetRunAttributes(5, 6, RunPageNumber | RunColor, values, true));
        MoveTo(kOnPasteboard);
        EXPECT_EQ(Paragraph(0), "Page -.") << c.format;
        MoveTo(kOnPage);
        EXPECT_EQ(Paragraph(0), c.onPage12) << c.format;
        // The field's characters took its attributes; its mark stays on the first.
        ASSERT_FALSE(engine->LoadParagraph(0));
        const std::string shown = c.onPage12;
        // The last character before the full stop. In "Page XII." that is offset 7, which the
        // placeholder did not cover, so its colour must come from the field.
        const auto last = uint16_t(shown.size() - 2);
        ASSERT_TRUE(engine->FindRunAt(last)) << c.format;
        EXPECT_EQ(engine->Run().values[5], 2) << c.format;
        ASSERT_TRUE(engine->FindRunAt(5));
        EXPECT_TRUE(engine->Run().flags & RunPageNumber);
        EXPECT_EQ(engine->Run().end, 6);
        MoveTo(kOnPasteboard);
        EXPECT_EQ(Paragraph(0), "Page -.") << c.format;
    }
}

// The character under the mark is the field's own, whatever it is; it is
// replaced once and the mark stays put.
TEST_F(TextFieldsTest, AFieldOverAStrayCharacterTakesItsPlaceOnce) {
    doc->GoToPage(12);
    MakeFrame(kOnPage);
    SetStory({"Page #."});
    ASSERT_FALSE(engine->LoadParagraph(0));
    const uint16_t format[] = {kPageArabic};
    ASSERT_TRUE(engine->SetRunAttributes(5, 6, RunPageNumber, format, true));
    Reflow();
    EXPECT_EQ(Paragraph(0), "Page 12.");
    // Just the "1" of "12" carries the mark now. Replacing that character alone would give "Page
    // 122.", so the second pass must replace the whole number.
    Reflow();
    EXPECT_EQ(Paragraph(0), "Page 12.");
    ASSERT_FALSE(engine->LoadParagraph(0));
    ASSERT_TRUE(engine->FindRunAt(5));
    EXPECT_EQ(engine->Run().end, 6);
}

TEST_F(TextFieldsTest, PageNumbersStayWhileFieldsAreDisabled) {
    doc->GoToPage(12);
    MakeFrame(kOnPage);
    SetStory({"Page 1."});
    ASSERT_FALSE(engine->LoadParagraph(0));
    const uint16_t format[] = {kPageArabic};
    ASSERT_TRUE(engine->SetRunAttributes(5, 6, RunPageNumber, format, true));
    // While disabled, the old "1" stays although the frame is on page 12. Enabling is followed by
    // a reflow, which writes the number.
    engine->SetFieldsEnabled(false);
    Reflow();
    EXPECT_EQ(Paragraph(0), "Page 1.");
    engine->SetFieldsEnabled(true);
    Reflow();
    EXPECT_EQ(Paragraph(0), "Page 12.");
}

TEST_F(TextFieldsTest, AMergeFieldShowsItsNameOrItsValueAndKeepsItsLength) {
    MakeFrame(kOnPage);
    SetStory({"To ? now"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    engine->MarkMergeField(3, 3, 1);
    Reflow();
    const std::string named = Paragraph(0);
    // "To [" and "] now" together take 9 characters, so this keeps the two checks below from
    // overlapping.
    ASSERT_GT(named.size(), 8u);
    EXPECT_EQ(named.substr(0, 4), "To [");
    EXPECT_EQ(named.substr(named.size() - 5), "] now");
    ASSERT_FALSE(engine->LoadParagraph(0));
    uint16_t start = 0;
    // Without "To " and " now", 7 characters in all, what is left is the field. The return value
    // is its length, and its start goes to the second argument.
    EXPECT_EQ(engine->MergeFieldBefore(uint16_t(named.size() - 5), &start), int32_t(named.size() - 7));
    EXPECT_EQ(start, 3);
    // Showing data with no database and an empty return address: one space.
    text->ident.showData = 1;
    Reflow();
    EXPECT_EQ(Paragraph(0), "To   now");
    ASSERT_FALSE(engine->LoadParagraph(0));
    // The field shrank to the single space at offset 3, so it is found from 4, right after it. Its
    // length stays 1 and not 0, which leaves something to carry the mark.
    EXPECT_EQ(engine->MergeFieldBefore(4, &start), 1);
    // The lines lay out the field's current text.
    EXPECT_EQ(LineTexts(*text), (std::vector<std::string>{"To   now|"}));
}

}  // namespace
