/*
 * Checks how the attribute runs of one paragraph follow its text and its formatting: shifting on
 * inserts and deletes, splitting and merging when attributes overlap, toggling faces, merge
 * fields, and an overrides block that comes and goes. A test starts with a loaded paragraph of 20
 * characters, puts runs on it, calls one engine operation and compares the runs left as start, end
 * and flags. The table tests set the story afresh for each row, since runs of the row before would
 * otherwise still be there. The shift functions are called by themselves, so only runs move in
 * those tests, not text.
 */
#include "support/text_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zendrel::test::TextEngineTest;

// A run as start, end and flags.
struct Span {
    // The end is the first offset after the run. The runs' values are not part of the comparison,
    // so tests that care about them look them up with FindRunAt.
    uint16_t start;
    uint16_t end;
    uint16_t flags;
    friend bool operator==(const Span&, const Span&) = default;
};

std::ostream& operator<<(std::ostream& os, const Span& s) {
    // gtest prints spans with this when a comparison fails. The stream keeps std::hex until told
    // otherwise, so it is set back for the numbers that follow.
    return os << "[" << s.start << "," << s.end << ") " << std::hex << s.flags << std::dec;
}

class TextRunsTest : public TextEngineTest {
protected:
    void SetUp() override {
        TextEngineTest::SetUp();
        SetStory({"0123456789abcdefghij"});
        ASSERT_FALSE(engine->LoadParagraph(0));
    }

    std::vector<Span> Spans() {
        std::vector<Span> out;
        for (const TextRun& run : engine->Runs())
            out.push_back(Span{run.start, run.end, run.flags});
        return out;
    }

    void Put(const std::vector<Span>& spans) {
        for (const Span& s : spans) {
            // A merge field is made by its own call, which takes a length instead of an end. Its
            // run covers one character whatever that length is, so the tables give such spans a
            // width of one.
            if (s.flags & RunMergeField) {
                engine->MarkMergeField(s.start, 7, int16_t(s.end - s.start));
                continue;
            }
            const uint16_t values[2] = {2, 2};
            ASSERT_TRUE(engine->SetRunAttributes(s.start, s.end, s.flags, values, true));
        }
    }
};

struct ShiftCase {
    const char* what;
    std::vector<Span> before;
    uint16_t offset;
    uint16_t count;
    std::vector<Span> after;
};

TEST_F(TextRunsTest, InsertingMovesOrGrowsRuns) {
    const ShiftCase cases[] = {
        {"at a run's start it moves", {{4, 8, RunStyle}}, 4, 2, {{6, 10, RunStyle}}},
        {"inside it grows", {{4, 8, RunStyle}}, 6, 2, {{4, 10, RunStyle}}},
        {"at its end it grows", {{4, 8, RunStyle}}, 8, 1, {{4, 9, RunStyle}}},
        {"after it nothing", {{4, 8, RunStyle}}, 9, 3, {{4, 8, RunStyle}}},
        {"a kerning run keeps its end", {{4, 6, RunKerning}}, 5, 2, {{4, 6, RunKerning}}},
        {"a kerning run at the offset stays", {{4, 6, RunKerning}}, 4, 2, {{4, 6, RunKerning}}},
        {"a merge field keeps one character", {{4, 5, RunMergeField}}, 5, 3, {{4, 5, RunMergeField}}},
        {"a merge field moves", {{4, 5, RunMergeField}}, 4, 3, {{7, 8, RunMergeField}}},
    };
    for (const ShiftCase& c : cases) {
        SetStory({"0123456789abcdefghij"});
        ASSERT_FALSE(engine->LoadParagraph(0));
        Put(c.before);
        // Text put in at a run's end joins the run: one character at 8 turns 4 to 8 into 4 to 9.
        // At its start it stays outside, and two characters at 4 give 6 to 10. Kerning runs and
        // merge fields do not grow.
        engine->ShiftRunsForInsert(c.offset, c.count);
        EXPECT_EQ(Spans(), c.after) << c.what;
    }
}

TEST_F(TextRunsTest, DeletingShortensMovesOrRemovesRuns) {
    const ShiftCase cases[] = {
        {"a swallowed run goes", {{4, 6, RunStyle}, {10, 12, RunColor}}, 3, 4, {{6, 8, RunColor}}},
        {"the start cut off", {{4, 8, RunStyle}}, 2, 4, {{2, 4, RunStyle}}},
        {"the end cut off", {{4, 8, RunStyle}}, 6, 4, {{4, 6, RunStyle}}},
        {"inside it shrinks", {{4, 10, RunStyle}}, 5, 2, {{4, 8, RunStyle}}},
        {"from its start to past its end", {{4, 8, RunStyle}}, 4, 6, {}},
        {"before it it moves back", {{8, 10, RunStyle}}, 1, 3, {{5, 7, RunStyle}}},
    };
    for (const ShiftCase& c : cases) {
        SetStory({"0123456789abcdefghij"});
        ASSERT_FALSE(engine->LoadParagraph(0));
        Put(c.before);
        // Takes an offset and a count, unlike DeleteChars with its last offset. In the first row
        // the characters 3 to 6 go: the run 4 to 6 lies wholly among them and vanishes, and 10 to
        // 12 moves back by four.
        engine->ShiftRunsForDelete(c.offset, c.count);
        EXPECT_EQ(Spans(), c.after) << c.what;
        // The flag has to go with the last run and stay while one is left.
        EXPECT_EQ((engine->Cursor().flags & kParagraphHasRuns) != 0, !c.after.empty()) << c.what;
    }
}

TEST_F(TextRunsTest, AttributesSplitAndMergeRuns) {
    const uint16_t size[] = {18};
    ASSERT_TRUE(engine->SetRunAttributes(4, 8, RunSize, size, false));
    const uint16_t color[] = {3};
    // The color starts before the size run and ends inside it. The overlap 4 to 6 becomes a run
    // with both flags, and the rest on either side keeps only its own.
    ASSERT_TRUE(engine->SetRunAttributes(2, 6, RunColor, color, false));
    EXPECT_EQ(Spans(), (std::vector<Span>{{2, 4, RunColor}, {4, 6, RunSize | RunColor}, {6, 8, RunSize}}));
    const uint16_t more[] = {9};
    ASSERT_TRUE(engine->SetRunAttributes(7, 12, RunShade, more, false));
    EXPECT_EQ(Spans(), (std::vector<Span>{{2, 4, RunColor},
                                          {4, 6, RunSize | RunColor},
                                          {6, 7, RunSize},
                                          {7, 8, RunSize | RunShade},
                                          {8, 12, RunShade}}));
    ASSERT_TRUE(engine->FindRunAt(5));
    EXPECT_EQ(engine->Run().values[3], 18);
    EXPECT_EQ(engine->Run().values[5], 3);
    EXPECT_EQ(engine->Run().values[6], -1);  // unset shade
    EXPECT_FALSE(engine->FindRunAt(15));
    // A search that fails does not leave the run found before in place; it resets the start and
    // the values.
    EXPECT_EQ(engine->Run().start, -1);
    EXPECT_EQ(engine->Run().values[0], -100);
}

struct FaceCase {
    const char* what;
    uint16_t old;
    uint16_t applied;
    uint16_t result;
};

TEST_F(TextRunsTest, FacesToggleOrAdd) {
    const FaceCase cases[] = {
        {"bold on bold toggles it off", 1, 1, 0},
        {"bold with the marker stays bold", 1, 0x4001, 0x4001},
        {"italic on bold adds it", 1, 2, 3},
        {"condensed replaces extended", 0x40, 0x20, 0x20},
        {"extended replaces condensed", 0x21, 0x40, 0x41},
        {"plain clears", 7, 0, 0},
    };
    for (const FaceCase& c : cases) {
        SetStory({"abcdef"});
        ASSERT_FALSE(engine->LoadParagraph(0));
        const uint16_t old[] = {c.old};
        ASSERT_TRUE(engine->SetRunAttributes(0, 4, RunStyle, old, true));
        const uint16_t applied[] = {c.applied};
        ASSERT_TRUE(engine->SetRunAttributes(0, 4, RunStyle, applied, false));
        ASSERT_TRUE(engine->FindRunAt(1));
        // Bits 1 and 2 are bold and italic and flip on their own. 0x20 and 0x40 exclude each
        // other: 0x40 applied to 0x21 drops the 0x20 but keeps bold, giving 0x41. The marker
        // 0x4000 is stored along with the face.
        EXPECT_EQ(uint16_t(engine->Run().values[4]), c.result) << c.what;
    }
}

TEST_F(TextRunsTest, BoldWithTheMarkerMakesAPartlyBoldRangeBold) {
    const uint16_t bold[] = {1};
    ASSERT_TRUE(engine->SetRunAttributes(2, 4, RunStyle, bold, true));
    // Plain 1 would toggle and take bold away from 2 to 4, where it is already set. With the
    // marker the whole range ends up bold.
    const uint16_t add[] = {0x4001};
    ASSERT_TRUE(engine->SetRunAttributes(0, 6, RunStyle, add, false));
    for (uint16_t i = 0; i < 6; ++i) {
        ASSERT_TRUE(engine->FindRunAt(i));
        // Only the bold bit is compared, because the marker can be in the value too.
        EXPECT_EQ(engine->Run().values[4] & 1, 1) << i;
    }
}

TEST_F(TextRunsTest, MergeFieldsAreOneCharacterRunsWithTheirLength) {
    engine->MarkMergeField(3, 5, 4);  // the field's text is 3..6
    // An id of -1 makes no field, so the list below has just one run.
    engine->MarkMergeField(12, -1, 2);
    EXPECT_EQ(Spans(), (std::vector<Span>{{3, 4, RunMergeField}}));
    EXPECT_EQ(engine->MergeFieldIdAt(3), 5);
    EXPECT_EQ(engine->MergeFieldIdAt(6), 5);
    EXPECT_EQ(engine->MergeFieldIdAt(7), -1);
    EXPECT_EQ(engine->MergeFieldIdAt(2), -1);
    uint16_t start = 0;
    // The return value is the field's length, 4, and its start goes to the second argument. With
    // no field before the offset they are 0 and kNoRunOffset.
    EXPECT_EQ(engine->MergeFieldBefore(9, &start), 4);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(engine->MergeFieldBefore(2, &start), 0);
    EXPECT_EQ(start, kNoRunOffset);
    // The second argument decides whether the field's first offset counts as inside. Offset 7,
    // just after the last character at 6, counts even with false; 8 does not.
    EXPECT_TRUE(engine->IsInsideMergeField(3, true));
    EXPECT_FALSE(engine->IsInsideMergeField(3, false));
    EXPECT_TRUE(engine->IsInsideMergeField(5, false));
    EXPECT_TRUE(engine->IsInsideMergeField(7, false));
    EXPECT_FALSE(engine->IsInsideMergeField(8, false));
    // With length 2 the field covers 3 and 4 only, so 5 no longer belongs to it.
    engine->SetMergeFieldLength(3, 2);
    EXPECT_EQ(engine->MergeFieldIdAt(5), -1);
}

TEST_F(TextRunsTest, SingleSpacingTakesAwayAnOverridesBlockThatHeldOnlyIt) {
    engine->Selection() = TextSelection{0, 0, 0, 0};
    engine->SetLineSpacing(kSpacingDouble);
    // SetLineSpacing works on the selection, so the paragraph is loaded again before its overrides
    // are read.
    ASSERT_FALSE(engine->LoadParagraph(0));
    ASSERT_TRUE(engine->HasOverrides());
    EXPECT_EQ(engine->Overrides().mask, OverrideLineSpacing);
    engine->SetLineSpacing(1);  // changes nothing
    ASSERT_FALSE(engine->LoadParagraph(0));
    EXPECT_TRUE(engine->HasOverrides());
    engine->SetLineSpacing(0);
    ASSERT_FALSE(engine->LoadParagraph(0));
    EXPECT_FALSE(engine->HasOverrides());
    // Without the overrides block the text follows the header directly; the check after it shows
    // that the text survived the move.
    EXPECT_EQ(engine->TextOffset(), kParagraphHeaderSize);
    EXPECT_EQ(Paragraph(0), "0123456789abcdefghij");
}

}  // namespace
