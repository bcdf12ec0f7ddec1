/*
 * Checks how paragraphs are broken into lines and placed in a frame, using a fixed character width
 * so that expected positions can be worked out by hand. A test fills the story, may change
 * attributes of the paragraph it loads, lays the text out in a rectangle and reads the resulting
 * lines back. LineTexts shows a paragraph's end mark as "|". The later fixtures work on frames of
 * the document instead: one compares re-breaking after an edit with a full layout, the other lets
 * one story run through three linked frames.
 */
#include "support/text_test_support.h"

#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "text/frame_text_parts.h"

namespace {

using zendrel::test::AddTextFrame;
using zendrel::test::CTestTextFrame;
using zendrel::test::TextEngineTest;
using Texts = std::vector<std::string>;

// The fixed-width measurer at the "Normal" size of 12: every character is
// 6 points wide, a line is 12 high with a descent of 3.
constexpr int32_t kCharWidth = 6;
constexpr int32_t kSize = 12;
constexpr int32_t kDescent = 3;

// Base fixture for the layout tests. It holds one frame outside the document's chain handling,
// which the tests lay out directly with a rectangle of their choice.
class LineLayoutTest : public TextEngineTest {
protected:
    void SetUp() override {
        TextEngineTest::SetUp();
        UseFixedWidth();
    }

    // SetOverrides names no paragraph and works on the loaded one, so the load must come first.
    // LoadParagraph reports success as a false value. A failed assertion here leaves only this
    // helper, and the test itself goes on.
    void Override(int32_t paragraph, const ParagraphOverrides& o) {
        ASSERT_FALSE(engine->LoadParagraph(paragraph));
        engine->SetOverrides(o);
    }

    // Gives the paragraph its own tab stops, filled from the first slot on; slots beyond the list
    // keep their defaults. The list must not be longer than the block's array.
    void Tabs(int32_t paragraph, std::initializer_list<TabStop> stops) {
        ASSERT_FALSE(engine->LoadParagraph(paragraph));
        TabStopBlock block;
        block.inUse = 1;
        size_t i = 0;
        for (const TabStop& s : stops)
            block.stops[i++] = s;
        engine->SetOwnTabs(block);
    }

    std::vector<int32_t> Baselines() {
        std::vector<int32_t> out;
        for (const TextLine& line : Lines(frame))
            out.push_back(line.y);
        return out;
    }

    // Returned by reference, so a test changes the document's own preferences. Changes must be
    // made before the layout that should see them.
    TextPreferences& Prefs() { return doc->textPreferences; }

    CTestTextFrame frame;
};

TEST_F(LineLayoutTest, WordsWrapAfterTheLastSpaceThatFits) {
    SetStory({"aaa bbb ccc ddd"});
    // In 60 points nine characters fit, because a tenth would end exactly at 60, which counts as
    // too far. "aaa bbb ccc" needs 66, so "ccc" moves down. The end offset of 15 is that of the
    // end mark, just after the last letter.
    const TextPosition end = LayOut(frame, Rect{0, 0, 60, 200});
    EXPECT_EQ(LineTexts(frame), (std::vector<std::string>{"aaa bbb ", "ccc ddd|"}));
    EXPECT_EQ(end.paragraph, 0);
    EXPECT_EQ(end.offset, 15);
}

struct BreakCase {
    const char* what;
    Texts story;
    int32_t width;
    Texts lines;
};

TEST_F(LineLayoutTest, LinesBreakAtSpacesOrWhereALongWordOverflows) {
    // Widths decide these cases in steps of 6. At 60 a long word is cut after nine characters, and
    // "ab " is closed before the long word is cut on lines of its own. At 30 only "aaaa" fits, and
    // the four spaces after it appear in neither line.
    const BreakCase cases[] = {
        {"words", {"aaa bbb ccc ddd"}, 60, {"aaa bbb ", "ccc ddd|"}},
        {"a character ends the line when the next would reach the right end",
         {"aaaaaaaaa b"},
         60,
         {"aaaaaaaaa", "b|"}},
        {"a word longer than the line", {"abcdefghijklmnop"}, 60, {"abcdefghi", "jklmnop|"}},
        {"a long word after a short one", {"ab abcdefghijklmnop"}, 60, {"ab ", "abcdefghi", "jklmnop|"}},
        {"spaces that open a continued line are skipped", {"aaaa    bbbb"}, 30, {"aaaa", "bbbb|"}},
        {"spaces that open a paragraph are kept", {"  aa"}, 60, {"  aa|"}},
        {"each paragraph begins a line; an empty one is its end mark",
         {"one", "", "two"},
         60,
         {"one|", "|", "two|"}},
        {"text that fits is one line", {"short"}, 200, {"short|"}},
    };
    for (const BreakCase& c : cases) {
        SetStory(c.story);
        LayOut(frame, Rect{0, 0, c.width, 300});
        EXPECT_EQ(LineTexts(frame), c.lines) << c.what;
    }
}

TEST_F(LineLayoutTest, LinesKnowTheirPlaceSizeWidthAndSpaces) {
    SetStory({"aaa bbb ccc ddd"});
    // The frame is moved off the origin but is still 60 wide, so the breaks stay as above while
    // left, right and the baselines show the shift.
    LayOut(frame, Rect{10, 20, 70, 200});
    const std::vector<TextLine> lines = Lines(frame);
    ASSERT_EQ(lines.size(), 2u);
    // The first baseline lies one character height below the top, the next
    // one a depth and a height further down.
    EXPECT_EQ(lines[0].y, 20 + kSize);
    // That is 20 + 12 = 32 for the first baseline and 32 + 3 + 12 = 47 for the second.
    EXPECT_EQ(lines[1].y, 20 + kSize + kDescent + kSize);
    for (const TextLine& line : lines) {
        EXPECT_EQ(line.left, 10);
        EXPECT_EQ(line.right, 70);
        EXPECT_EQ(line.height, kSize);
        EXPECT_EQ(line.depth, kDescent);
        // Trailing spaces count neither in the width nor as spaces.
        EXPECT_EQ(line.width, 7 * kCharWidth);
        EXPECT_EQ(line.spaces, 1);
        EXPECT_EQ(line.hyphenated, 0);
        EXPECT_EQ(line.hasTabs, 0);
        EXPECT_EQ(line.hasRuns, 0);
    }
    EXPECT_EQ(lines[0].start, 0);
    EXPECT_EQ(lines[0].length, 8);
    EXPECT_EQ(lines[1].start, 8);
    // Seven characters and the end mark, which counts in the length but not in the width.
    EXPECT_EQ(lines[1].length, 8);
}

TEST_F(LineLayoutTest, ALargerRunMakesItsLineTaller) {
    SetStory({"aa bb"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    const uint16_t size[] = {24};
    // The end of the range is exclusive: only the character at offset 3 gets size 24. It is 12
    // wide, and the other four keep 6, which gives the width of 36 expected below.
    ASSERT_TRUE(engine->SetRunAttributes(3, 4, RunSize, size, true));
    LayOut(frame, Rect{0, 0, 200, 200});
    const std::vector<TextLine> lines = Lines(frame);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].height, 24);
    EXPECT_EQ(lines[0].y, 24);
    // The depth grows with the size as well: a quarter of it, 6 for 24 as it is 3 for 12.
    EXPECT_EQ(lines[0].depth, 6);
    EXPECT_EQ(lines[0].width, 4 * kCharWidth + 12);
    EXPECT_EQ(lines[0].hasRuns, 1);
}

TEST_F(LineLayoutTest, SuperscriptRaisesTheLineByItsPercentage) {
    Prefs().superscriptPercent = 33;
    SetStory({"ab"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    // Attribute values travel as unsigned 16-bit words, so the -1 for a raised position has to be
    // cast.
    const uint16_t up[] = {uint16_t(-1)};
    ASSERT_TRUE(engine->SetRunAttributes(1, 2, RunVerticalPosition, up, true));
    LayOut(frame, Rect{0, 0, 200, 200});
    const std::vector<TextLine> lines = Lines(frame);
    ASSERT_EQ(lines.size(), 1u);
    // 12 x 33 / 100 = 3.96, kept as 3.
    EXPECT_EQ(lines[0].height, kSize + 3);
    EXPECT_EQ(lines[0].y, kSize + 3);
}

// ---- tabs ----

TabStop Stop(int16_t position, uint8_t kind, uint8_t leader = ' ') {
    TabStop s;
    s.position = position;
    s.kind = kind;
    s.leader = leader;
    return s;
}

// One tab in one line. The gap is the room between the tab's own start and the text after it, and
// the width is that of the whole line, the gap included.
struct TabCase {
    const char* what;
    const char* text;
    std::vector<TabStop> stops;  // none: the default grid
    int16_t stopPosition;
    int16_t gap;
    uint8_t kind;
    int16_t width;
};

TEST_F(LineLayoutTest, TabsAdvanceToTheirStops) {
    // The gap is worked out from where the tab starts. With "a" before it, a left stop at 50 gives
    // 50 - 6 = 44. A right stop also takes off the 18 points of "bcd", leaving 26, and a centre
    // stop takes off half of them, leaving 35. In the overfull case 36 + 42 points pass the stop,
    // so the gap is 0 and not negative. In the last case the tab starts at 24, past its stop at
    // 10, and goes on to 40, the next multiple of 20.
    const TabCase cases[] = {
        {"the default grid of the tab width", "a\tb", {}, 20, 14, kTabLeft, 26},
        {"a left stop", "a\tb", {Stop(50, kTabLeft)}, 50, 44, kTabLeft, 56},
        {"a right stop ends the text after it at the stop",
         "a\tbcd",
         {Stop(50, kTabRight)},
         50,
         26,
         kTabRight,
         50},
        {"a centre stop centres the text after it on the stop",
         "a\tbcd",
         {Stop(50, kTabCenter)},
         50,
         35,
         kTabCenter,
         59},
        {"a right stop with more text than room before it",
         "abcdef\tghijklm",
         {Stop(50, kTabRight)},
         50,
         0,
         kTabRight,
         13 * kCharWidth},
        {"past the last stop the default grid applies",
         "abcd\te",
         {Stop(10, kTabLeft)},
         40,
         16,
         kTabLeft,
         46},
    };
    for (const TabCase& c : cases) {
        SetStory({c.text});
        // No case has more than one stop, so the first is enough. Without stops the paragraph is
        // left alone and the default grid applies.
        if (!c.stops.empty())
            Tabs(0, {c.stops[0]});
        LayOut(frame, Rect{0, 0, 200, 200});
        const std::vector<TextLine> lines = Lines(frame);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        const TextLine& line = lines[0];
        EXPECT_EQ(line.hasTabs, 1) << c.what;
        EXPECT_EQ(line.tabs[0].position, c.stopPosition) << c.what;
        EXPECT_EQ(line.tabs[0].gap, c.gap) << c.what;
        // The kind sits in the low three bits; the mask keeps other bits of the byte out of the
        // comparison.
        EXPECT_EQ(line.tabs[0].kind & 7, c.kind) << c.what;
        EXPECT_EQ(line.tabs[0].resolved, 1) << c.what;
        EXPECT_EQ(line.tabOffsets[0], std::string(c.text).find('\t')) << c.what;
        // The slot after the last tab in use is marked free, which ends the list of offsets.
        EXPECT_EQ(line.tabOffsets[1], kFreeTabSlot) << c.what;
        EXPECT_EQ(line.width, c.width) << c.what;
    }
}

TEST_F(LineLayoutTest, ARightTabAt200EndsFiftyPointsOfTextThere) {
    SetStory({"\tabcdefghi"});  // 9 characters of 6 points: 54
    Tabs(0, {Stop(200, kTabRight, '.')});
    LayOut(frame, Rect{0, 0, 300, 200});
    const std::vector<TextLine> lines = Lines(frame);
    ASSERT_EQ(lines.size(), 1u);
    // The tab is the first character, so its gap is all the room left of the text: 146 points.
    EXPECT_EQ(lines[0].tabs[0].gap, 200 - 54);
    EXPECT_EQ(lines[0].tabs[0].leader, '.');
    EXPECT_EQ(lines[0].width, 200);
}

TEST_F(LineLayoutTest, ADefaultTabNearTheRightEdgeGoesToTheEdge) {
    SetStory({"abcdefgh\tx"});  // the tab at 48: 48 + 20 reaches 60
    LayOut(frame, Rect{0, 0, 60, 200});
    const std::vector<TextLine> lines = Lines(frame);
    ASSERT_FALSE(lines.empty());
    // The stop is held one point short of the right end at 60, so the gap is 59 - 48 = 11. The "x"
    // has no room after it, so only the first line is checked.
    EXPECT_EQ(lines[0].tabs[0].position, 59);
    EXPECT_EQ(lines[0].tabs[0].gap, 11);
}

TEST_F(LineLayoutTest, OnlySixteenTabsOfALineAreLaidOutAsTabs) {
    std::string tabs(17, '\t');
    tabs += 'x';
    SetStory({tabs});
    // Wide enough for 17 tabs of 20 points and one letter, 346 in all, so nothing wraps and the
    // slot limit alone is tested.
    LayOut(frame, Rect{0, 0, 1000, 200});
    const std::vector<TextLine> lines = Lines(frame);
    ASSERT_EQ(lines.size(), 1u);
    for (int32_t t = 0; t < kLineTabSlots; ++t) {
        EXPECT_EQ(lines[0].tabOffsets[size_t(t)], t) << t;
        EXPECT_EQ(lines[0].tabs[size_t(t)].gap, Prefs().tabWidth) << t;
    }
    // The seventeenth is a character of the tab width.
    EXPECT_EQ(lines[0].width, 17 * Prefs().tabWidth + kCharWidth);
}

// ---- alignment ----

struct AlignCase {
    const char* what;
    int16_t alignment;
    int32_t left;    // the line's left end after aligning
    int32_t offset;  // the alignment offset; minus the points each space gains
};

TEST_F(LineLayoutTest, AlignmentMovesOrSpreadsTheLine) {
    // "aaa bbb " in 60 points: 42 wide, 18 to spare.
    const AlignCase cases[] = {
        {"left", kAlignLeft, 0, 0},
        {"none", kAlignNone, 0, 0},
        {"centre", kAlignCenter, 9, 9},
        {"right", kAlignRight, 18, 18},
        {"justified: the one space takes the room", kAlignJustify, 0, -18},
        {"justified but the last line", kAlignJustifyButLast, 0, -18},
    };
    SetStory({"aaa bbb ccc ddd"});
    LayOut(frame, Rect{0, 0, 60, 200});
    for (const AlignCase& c : cases) {
        // A fresh copy for each case, because aligning changes the line's left end and the next
        // case must start from the unaligned line.
        TextLine line = Lines(frame)[0];
        engine->ComputeLineAlignment(&line, c.alignment);
        EXPECT_EQ(line.left, c.left) << c.what;
        EXPECT_EQ(engine->AlignmentOffset(), c.offset) << c.what;
    }
}

TEST_F(LineLayoutTest, AHyphenatedLineKeepsRoomForItsHyphenWhenAligned) {
    SetStory({"aaa bbb ccc ddd"});
    LayOut(frame, Rect{0, 0, 60, 200});
    TextLine line = Lines(frame)[0];
    // Set by hand on the copy, so the alignment is tested without needing a word that hyphenates.
    // The hyphen takes 4 of the 18 spare points, which leaves a shift of 14.
    line.hyphenated = 1;
    engine->ComputeLineAlignment(&line, kAlignRight);
    EXPECT_EQ(line.left, 18 - 4);
}

TEST_F(LineLayoutTest, JustifyingALineWithoutSpacesSpreadsItsCharacters) {
    SetStory({"abcdefghijklmnop"});
    LayOut(frame, Rect{0, 0, 60, 200});
    TextLine line = Lines(frame)[0];  // 9 characters, 54 wide: 6 to spare over 7 gaps
    engine->ComputeLineAlignment(&line, kAlignJustify);
    // Fewer points than gaps: the first gaps get one point each.
    EXPECT_LE(engine->AlignmentOffset(), -2000);
}

// ---- spacing ----

struct SpacingCase {
    const char* what;
    ParagraphOverrides overrides;
    std::vector<int32_t> baselines;
};

// The mask says which of the two values is meant to count; the cases pass 0 for the other one.
ParagraphOverrides With(uint16_t mask, int16_t leading, int16_t spacing) {
    ParagraphOverrides o;
    o.mask = mask;
    o.leading = leading;
    o.lineSpacing = spacing;
    return o;
}

// Lines of one paragraph and the first lines of paragraphs that follow one
// another stand alike apart.
TEST_F(LineLayoutTest, LeadingAndLineSpacingSetTheBaselines) {
    // Line spacing scales the height of the lines after the first, but not the depth and not the
    // first line. At one and a half, 12 becomes 18, so the baselines are 12, 33 and 54; double
    // spacing gives 12, 39 and 66. A leading replaces both height and depth and also places the
    // first line, at 20.
    const SpacingCase cases[] = {
        {"single: height and depth", ParagraphOverrides{}, {12, 27, 42}},
        {"a leading of 20", With(OverrideLeading, 20, 0), {20, 40, 60}},
        {"one and a half lines",
         With(OverrideLineSpacing, 0, kSpacingOneAndHalf),
         {12, 12 + 3 + 18, 33 + 3 + 18}},
        {"double", With(OverrideLineSpacing, 0, kSpacingDouble), {12, 12 + 3 + 24, 39 + 3 + 24}},
    };
    // Both stories fill three lines at a width of 60, so the same baselines are expected of lines
    // within a paragraph and of lines in separate ones.
    const Texts stories[] = {{"aaa bbb ccc ddd eee fff"}, {"aaa bbb", "ccc ddd", "eee fff"}};
    for (const Texts& story : stories) {
        for (const SpacingCase& c : cases) {
            SetStory(story);
            if (c.overrides.mask != 0)
                for (int32_t p = 0; p < int32_t(story.size()); ++p)
                    Override(p, c.overrides);
            LayOut(frame, Rect{0, 0, 60, 300});
            EXPECT_EQ(Baselines(), c.baselines) << c.what << " in " << story.size() << " paragraphs";
        }
    }
}

TEST_F(LineLayoutTest, SpaceBeforeAndAfterSeparateParagraphs) {
    SetStory({"aaa", "bbb"});
    LayOut(frame, Rect{0, 0, 60, 200});
    // A new paragraph's first line grows down from the descent above it, as
    // a line within a paragraph does.
    EXPECT_EQ(Baselines(), (std::vector<int32_t>{12, 12 + kDescent + kSize}));

    ParagraphOverrides after;
    after.mask = OverrideSpaceAfter;
    after.spaceAfter = 5;
    Override(0, after);
    ParagraphOverrides before;
    before.mask = OverrideSpaceBefore;
    before.spaceBefore = 10;
    Override(1, before);
    LayOut(frame, Rect{0, 0, 60, 200});
    // The space after the first paragraph and the space before the second are added together, not
    // reduced to the larger: 12 + 3 + 15 + 12 = 42.
    EXPECT_EQ(Baselines(), (std::vector<int32_t>{12, 12 + kDescent + 5 + 10 + kSize}));

    // At the top of the frame the space before counts as well.
    Override(0, before);
    LayOut(frame, Rect{0, 0, 60, 200});
    EXPECT_EQ(Baselines().front(), 10 + 12);
}

TEST_F(LineLayoutTest, IndentsNarrowTheSpanAndTheFirstLineMovesOnItsOwn) {
    SetStory({"aaa bbb ccc ddd"});
    ParagraphOverrides o;
    o.mask = OverrideLeftIndent | OverrideRightIndent | OverrideFirstIndent;
    o.leftIndent = 6;
    o.rightIndent = 12;
    o.firstIndent = 18;
    Override(0, o);
    LayOut(frame, Rect{0, 0, 90, 200});
    const std::vector<TextLine> lines = Lines(frame);
    ASSERT_EQ(lines.size(), 2u);
    // The first-line indent counts from the frame's edge and takes the place of the left indent:
    // 18, not 6 + 18 = 24. The right end is 90 - 12 = 78 for both lines.
    EXPECT_EQ(lines[0].left, 18);
    EXPECT_EQ(lines[0].right, 78);
    EXPECT_EQ(lines[1].left, 6);
    EXPECT_EQ(lines[1].right, 78);
    EXPECT_EQ(LineTexts(frame), (Texts{"aaa bbb ", "ccc ddd|"}));
}

// ---- the bottom of the frame and the keep rules ----

TEST_F(LineLayoutTest, LayoutStopsAtTheLastLineWhoseDepthFits) {
    SetStory({"aaa bbb ccc ddd eee fff"});
    // Baselines 12, 27, 42: the third line needs 42 + 3 + 1 points.
    TextPosition end = LayOut(frame, Rect{0, 0, 60, 46});
    EXPECT_EQ(LineTexts(frame), (Texts{"aaa bbb ", "ccc ddd ", "eee fff|"}));
    EXPECT_EQ(end.offset, 23);
    end = LayOut(frame, Rect{0, 0, 60, 45});
    EXPECT_EQ(LineTexts(frame), (Texts{"aaa bbb ", "ccc ddd "}));
    EXPECT_EQ(end.paragraph, 0);
    // The end is the offset of the last character placed, not of the one after it. Two lines take
    // 16 characters, 0 to 15, and the next frame would go on at 16.
    EXPECT_EQ(end.offset, 15);
}

TEST_F(LineLayoutTest, AKeepTogetherParagraphSplitByTheFrameMovesOnWhole) {
    // "x" then a paragraph of three lines, of which two fit: baselines 12,
    // 27, 42 and 57.
    SetStory({"x", "aaa bbb ccc ddd eee fff"});
    // A first layout without the rule shows that the paragraph really is split at this height, so
    // the change below comes from the rule alone.
    LayOut(frame, Rect{0, 0, 60, 48});
    EXPECT_EQ(LineTexts(frame), (Texts{"x|", "aaa bbb ", "ccc ddd "}));
    ParagraphOverrides keep;
    keep.mask = OverrideKeepTogether;
    keep.keepTogether = 1;
    Override(1, keep);
    const TextPosition end = LayOut(frame, Rect{0, 0, 60, 48});
    EXPECT_EQ(LineTexts(frame), (Texts{"x|"}));
    EXPECT_EQ(end.paragraph, 0);
    // The end goes back with the removed lines, to the end mark of "x" at offset 1.
    EXPECT_EQ(end.offset, 1);
}

TEST_F(LineLayoutTest, AKeepTogetherParagraphThatFillsTheFrameFromItsTopStaysSplit) {
    SetStory({"aaa bbb ccc ddd eee fff"});
    ParagraphOverrides keep;
    keep.mask = OverrideKeepTogether;
    keep.keepTogether = 1;
    Override(0, keep);
    // Two lines fit, as 27 + 3 is below 31. Nothing stands above the paragraph, so moving it on
    // whole would leave this frame empty, and the rule gives way.
    LayOut(frame, Rect{0, 0, 60, 31});
    EXPECT_EQ(LineTexts(frame), (Texts{"aaa bbb ", "ccc ddd "}));
}

TEST_F(LineLayoutTest, AKeepWithNextParagraphLeavesWithTheNextOne) {
    // Baselines 12, 27, 42: the third paragraph does not fit in 33 points.
    SetStory({"xxx", "aaa", "bbb"});
    LayOut(frame, Rect{0, 0, 60, 33});
    EXPECT_EQ(LineTexts(frame), (Texts{"xxx|", "aaa|"}));
    ParagraphOverrides keep;
    keep.mask = OverrideKeepWithNext;
    keep.keepWithNext = 1;
    Override(1, keep);
    const TextPosition end = LayOut(frame, Rect{0, 0, 60, 33});
    // "aaa" fits by itself, but its next paragraph does not, so it is taken out again and the end
    // falls back to paragraph 0.
    EXPECT_EQ(LineTexts(frame), (Texts{"xxx|"}));
    EXPECT_EQ(end.paragraph, 0);
}

// ---- hyphenation ----

struct HyphenCase {
    const char* what;
    const char* story;
    bool hyphenation;
    int32_t width;
    Texts lines;
    std::vector<uint8_t> hyphenated;
};

TEST_F(LineLayoutTest, HyphenationBreaksTheOverflowingWordAtAPatternPoint) {
    // At 61 ten characters fit, as they end at 60. "xx hyphen" takes nine, and the "a" after the
    // break still fits as the tenth, so that break is allowed. At 36 five fit: "xx hy" would fill
    // them, but the "p" after it reaches 36, so the word starts on the next line and is broken
    // there at both of its hyphens.
    const HyphenCase cases[] = {
        {"wrapping moves the word and cuts it where it overflows",
         "xx hyphenation",
         false,
         61,
         {"xx ", "hyphenatio", "n|"},
         {0, 0, 0}},
        {"hyphenation keeps what fits before the last hyphen",
         "xx hyphenation",
         true,
         61,
         {"xx hyphen", "ation|"},
         {1, 0}},
        {"no hyphen fits: the word goes to the next line",
         "xx hyphenation",
         true,
         36,
         {"xx ", "hy", "phen", "ation|"},
         {0, 1, 1, 0}},
        {"a word the patterns do not break moves whole", "xx table", true, 40, {"xx ", "table|"}, {0, 0}},
    };
    for (const HyphenCase& c : cases) {
        // Each case turns on one of the two preferences and turns off the other, and both are set
        // before the layout reads them.
        Prefs().hyphenation = c.hyphenation ? 1 : 0;
        Prefs().textWrap = c.hyphenation ? 0 : 1;
        SetStory({c.story});
        LayOut(frame, Rect{0, 0, c.width, 300});
        EXPECT_EQ(LineTexts(frame), c.lines) << c.what;
        std::vector<uint8_t> flags;
        for (const TextLine& line : Lines(frame))
            flags.push_back(line.hyphenated);
        EXPECT_EQ(flags, c.hyphenated) << c.what;
    }
}

// ---- re-breaking after edits ----

class ReflowTest : public LineLayoutTest {
protected:
    void SetUp() override {
        LineLayoutTest::SetUp();
        text = AddTextFrame(*doc, Rect{0, 0, 60, 300}, 0);
        ASSERT_NE(text, nullptr);
        story = text->ident.storyId;
    }

    // Points the engine at the document's frame: the story entry is held, then the text area, the
    // wrap outline and the frame are handed over. The tests call it after Fresh, so that an edit
    // meets lines that are already broken, and before they load a paragraph.
    void Attach() {
        ASSERT_EQ(doc->StoryTable()->LoadEntry(story, kEntryHeld), 0);
        Rect area;
        GetFrameTextRect(*text, &area);
        engine->SetFrameRect(area);
        engine->LoadWrapOutlineOf(*text);
        engine->SetFrame(text);
    }

    // The lines a full layout of the frame gives now.
    std::vector<TextLine> Fresh() {
        doc->FrameTable()->ReflowFrame(text->ident.frameId);
        return Lines(*text);
    }

    CTestTextFrame* text = nullptr;
};

// One character typed in front of the one at the given offset of the given paragraph.
struct EditCase {
    const char* what;
    Texts story;
    int32_t paragraph;
    uint16_t offset;
    char typed;
};

TEST_F(ReflowTest, TypingReBreaksAsAFullLayoutWould) {
    // In the third case the space at offset 6 turns "bbbbbbb" into "bb bbbbb". "aaa bb" needs only
    // 36 points, so "bb" moves up to a line above the edited one: re-breaking cannot simply start
    // at the line that holds the change.
    const EditCase cases[] = {
        {"a letter inside a line that keeps its place", {"aaa bbb ccc ddd eee"}, 0, 1, 'x'},
        {"a letter that pushes a word down", {"aaa bbbb ccc ddd eee"}, 0, 5, 'x'},
        {"a space that lets part of a word move back up", {"aaa bbbbbbb ccc"}, 0, 6, ' '},
        {"a letter at the end of a paragraph that gains a line", {"aaa bbb ccc ddd", "eee fff"}, 0, 14, 'x'},
        {"a letter in the second paragraph", {"aaa bbb", "ccc ddd eee fff"}, 1, 4, 'x'},
        {"a letter in an empty paragraph", {"aaa", "", "bbb"}, 1, 0, 'x'},
        {"a letter in a line with a tab", {"a\tb ccc ddd eee"}, 0, 0, 'x'},
    };
    for (const EditCase& c : cases) {
        SetStory(c.story);
        Fresh();
        Attach();
        ASSERT_FALSE(engine->LoadParagraph(c.paragraph));
        ASSERT_TRUE(engine->InsertRawChar(c.offset, uint8_t(c.typed)));
        // The text has changed by now, so the runs after the insertion must shift by one before
        // lines are measured again.
        engine->ShiftRunsForInsert(c.offset, 1);
        engine->ReflowAfterEdit(c.offset, false);
        // Saved before the comparison, because Fresh lays out the same frame again and replaces
        // its lines.
        const std::vector<TextLine> after = Lines(*text);
        EXPECT_EQ(after, Fresh()) << c.what;
    }
}

// RelayoutLine reports whether re-breaking the one line was enough. False tells the caller that
// other lines may have to change too.
TEST_F(ReflowTest, DeletingReBreaksOneLineOnlyWhenThatIsEnough) {
    struct DeleteCase {
        const char* what;
        Texts story;
        uint16_t offset;
        bool lineEnough;
    };
    // After the second deletion "aaa bbb c" needs 54 points and fits, so "c" has to move up. After
    // the third, "aaa bbb ccc" needs 66 and the next line stays as it is. A deletion at the start
    // of a line is not settled by that line alone, even though "aaa bbb cc" would still reach 60.
    const DeleteCase cases[] = {
        {"a letter inside a line", {"aaaa bbb ccc ddd"}, 1, true},
        {"a letter that lets a word move up", {"aaa bbbb c ddd"}, 5, false},
        {"a letter that shortens the line by one", {"aaa bbbb ccc ddd"}, 5, true},
        {"the first character of a line", {"aaa bbb ccc ddd"}, 8, false},
    };
    for (const DeleteCase& c : cases) {
        SetStory(c.story);
        Fresh();
        Attach();
        ASSERT_FALSE(engine->LoadParagraph(0));
        engine->DeleteChars(c.offset, c.offset, 1, false);
        engine->ShiftRunsForDelete(c.offset, 1);
        const bool enough = engine->RelayoutLine(c.offset);
        EXPECT_EQ(enough, c.lineEnough) << c.what;
        // The lines are compared only when the single line was enough; otherwise the frame still
        // needs a wider re-break, and its lines are not final.
        if (enough) {
            EXPECT_EQ(Lines(*text), Fresh()) << c.what;
        }
    }
}

// ---- chains ----

class ChainLayoutTest : public LineLayoutTest {
protected:
    // Three chained frames of two lines each (baselines 12 and 27 fit in 31).
    void MakeChain() {
        // The first frame gets a new story, whose id the other two are then given; each is linked
        // after the one before it. The tops lie 40 apart, so a baseline also tells which frame it
        // is in.
        for (int32_t i = 0; i < 3; ++i) {
            frames[i] = AddTextFrame(*doc, Rect{0, 40 * i, 60, 40 * i + 31}, i == 0 ? 0 : chainStory);
            ASSERT_NE(frames[i], nullptr);
            if (i == 0)
                chainStory = frames[0]->ident.storyId;
            else
                doc->FrameTable()->LinkAfter(frames[i - 1]->ident.frameId, frames[i]);
        }
        story = chainStory;
    }

    void Reflow() {
        // The order matters: a frame starts where the one before it ended, so earlier frames must
        // be laid out first.
        for (CTestTextFrame* f : frames)
            doc->FrameTable()->ReflowFrame(f->ident.frameId);
    }

    CTestTextFrame* frames[3] = {};
    uint16_t chainStory = 0;
};

TEST_F(ChainLayoutTest, TextFlowsFromFrameToFrameOfAChain) {
    MakeChain();
    SetStory({"aaa bbb ccc ddd eee", "fff ggg"});
    Reflow();
    EXPECT_EQ(LineTexts(*frames[0]), (Texts{"aaa bbb ", "ccc ddd "}));
    EXPECT_EQ(LineTexts(*frames[1]), (Texts{"eee|", "fff ggg|"}));
    EXPECT_EQ(LineTexts(*frames[2]), Texts{});
    // Each frame's lines start at its own top.
    EXPECT_EQ(Lines(*frames[1])[0].y, 40 + 12);

    TextPosition start, end;
    // The end is inclusive here too: 15 is the space that closes "ccc ddd ", and "eee" at 16 opens
    // the second frame.
    doc->FrameTable()->GetChainRange(frames[0]->ident.frameId, &start, &end);
    EXPECT_EQ(end.paragraph, 0);
    EXPECT_EQ(end.offset, 15);
    doc->FrameTable()->GetChainRange(frames[1]->ident.frameId, &start, &end);
    EXPECT_EQ(end.paragraph, 1);
    EXPECT_EQ(end.offset, 7);
}

TEST_F(ChainLayoutTest, AParagraphSplitBetweenFramesGoesOnWhereTheFirstEnds) {
    MakeChain();
    // Each full line takes eight characters, so a frame takes 16: the second starts at 16, the
    // third at 32.
    SetStory({"aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk"});
    Reflow();
    EXPECT_EQ(LineTexts(*frames[0]), (Texts{"aaa bbb ", "ccc ddd "}));
    EXPECT_EQ(LineTexts(*frames[1]), (Texts{"eee fff ", "ggg hhh "}));
    EXPECT_EQ(LineTexts(*frames[2]), (Texts{"iii jjj ", "kkk|"}));
    // A continued paragraph's first line in the next frame is not the
    // paragraph's first: no space before, no first-line indent.
    EXPECT_EQ(Lines(*frames[1])[0].start, 16);
}

}  // namespace
