#pragma once
// The paragraph style sheet of a label document: 288-byte style records in
// an indexed array (from 1). Every paragraph names its style by id; the
// style gives its character and paragraph format, the rules above and
// below, tab stops and the style of the next paragraph. A table starts
// with the one style "Normal" (id 0), is never written to the document and
// never changes, so an id the table lacks falls back to "Normal".
#include "docmodel/record_array.h"
#include "text/paragraph_block.h"

#include <array>
#include <cstdint>

// In the order of the run attribute slots, so a run value replaces the one
// in the same place.
struct CharFormat {
    int16_t verticalPosition = 0;  // -1 superscript, 1 subscript
    int16_t smallCaps = 0;
    int16_t fontId = 0;
    int16_t size = 12;
    int16_t face = 0;
    int16_t color = 15;
    int16_t shade = 100;
    int16_t kerning = 0;
    int16_t tracking = 0;
    int16_t baselineShift = 0;

    int16_t Slot(int32_t k) const;
    void SetSlot(int32_t k, int16_t value);
    friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

// Alignments; 5 only ever comes from the effective format of a paragraph.
constexpr int16_t kAlignNone = 0;
constexpr int16_t kAlignLeft = 1;
constexpr int16_t kAlignCenter = 2;
constexpr int16_t kAlignRight = 3;
constexpr int16_t kAlignJustify = 4;
constexpr int16_t kAlignJustifyButLast = 5;

// Line spacings besides single.
constexpr int16_t kSpacingOneAndHalf = 3;
constexpr int16_t kSpacingDouble = 4;

// Distances in points from the edges of the frame's text rectangle.
struct ParagraphFormat {
    int16_t leftIndent = 0;
    int16_t rightIndent = 0;
    int16_t firstIndent = 0;
    int16_t leading = 0;  // 0: the line's tallest character
    int16_t lineSpacing = 0;
    int16_t spaceBefore = 0;
    int16_t spaceAfter = 0;
    uint8_t keepWithNext = 0;
    uint8_t keepTogether = 0;
    int16_t alignment = kAlignLeft;
    friend bool operator==(const ParagraphFormat&, const ParagraphFormat&) = default;
};

// A line drawn above a paragraph's first line or below its last.
struct ParagraphRule {
    uint8_t on = 0;
    uint16_t widthMode = 2;  // 2: as wide as the line's text; else between the indents
    float leftInset = 0;
    float rightInset = 0;
    uint16_t offsetPercent = 0;
    uint16_t lineStyle = 3;
    uint16_t weight = 10;
    uint16_t color = 5;
    uint16_t shade = 100;
    uint16_t spare = 0;
    friend bool operator==(const ParagraphRule&, const ParagraphRule&) = default;
};

struct StyleRecord {
    char name[32] = {};
    int32_t styleId = 0;
    CharFormat charFormat;
    ParagraphFormat paragraphFormat;
    ParagraphRule ruleAbove;
    ParagraphRule ruleBelow;
    TabStopBlock tabs;
    char nextStyleName[34] = {};
};

constexpr int32_t kCharFormatSize = 20;
constexpr int32_t kParagraphFormatSize = 18;
constexpr int32_t kParagraphRuleSize = 24;
constexpr int32_t kStyleRecordSize = 288;
static_assert(32 + 4 + kCharFormatSize + kParagraphFormatSize + 2 + 2 * kParagraphRuleSize +
                  kParagraphTabBlockSize + 34 ==
              kStyleRecordSize);

void WriteCharFormat(const CharFormat& f, uint8_t* out);
CharFormat ReadCharFormat(const uint8_t* in);
void WriteParagraphFormat(const ParagraphFormat& f, uint8_t* out);
ParagraphFormat ReadParagraphFormat(const uint8_t* in);
void WriteParagraphRule(const ParagraphRule& r, uint8_t* out);
ParagraphRule ReadParagraphRule(const uint8_t* in);
void WriteStyleRecord(const StyleRecord& s, uint8_t* out);
StyleRecord ReadStyleRecord(const uint8_t* in);

// The "Normal" style: every format at its default, the rule below in
// style 4 and black, all tab positions cleared.
StyleRecord NormalStyleRecord();

class CStyleTable : public CIndexedArray {
public:
    CStyleTable();

    // True with the record of the id; otherwise false, with the last entry
    // of id 0 copied out when there is one.
    bool FindStyle(int32_t styleId, StyleRecord* out) const;
    // The id of the first style of that name, else 0.
    int32_t FindStyleIdByName(const char* name) const;
    bool GetCharFormat(int32_t styleId, CharFormat* out) const;
    bool GetStyleParagraphFormat(int32_t styleId, ParagraphFormat* out) const;
    bool GetStyleTabs(int32_t styleId, TabStopBlock* out) const;
    bool GetRuleAbove(int32_t styleId, ParagraphRule* out) const;
    bool GetRuleBelow(int32_t styleId, ParagraphRule* out) const;

    const StyleRecord& DefaultRecord() const { return normal_; }

private:
    StyleRecord normal_;
};
