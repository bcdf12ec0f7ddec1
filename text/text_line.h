#pragma once
// A laid-out line and the line table of a frame that shows a story. The
// table is an indexed array (from 1) of 196-byte line records in the order
// of the text; layout rebuilds it, drawing, hit testing and the caret read
// it, and the frame moves it with itself. A frame class that shows text
// derives from the table, so the text engine finds a frame's lines through
// LineTableOf.
#include "docmodel/record_array.h"
#include "text/paragraph_block.h"

#include <array>
#include <cstdint>

class CFrame;

constexpr int32_t kLineTabSlots = 16;
constexpr int32_t kTextLineSize = 196;
constexpr uint16_t kFreeTabSlot = 0xFFFF;
constexpr std::array<uint16_t, kLineTabSlots> kNoLineTabs = {
    kFreeTabSlot, kFreeTabSlot, kFreeTabSlot, kFreeTabSlot, kFreeTabSlot, kFreeTabSlot,
    kFreeTabSlot, kFreeTabSlot, kFreeTabSlot, kFreeTabSlot, kFreeTabSlot, kFreeTabSlot,
    kFreeTabSlot, kFreeTabSlot, kFreeTabSlot, kFreeTabSlot};

// A tab laid out on a line.
struct LineTab {
    int16_t position = 0;  // of the stop, for left tabs
    int16_t gap = 0;       // the tab's advance
    uint8_t resolved = 0;
    uint8_t kind = 0;
    uint8_t leader = ' ';
    uint8_t spare = 0;
    friend bool operator==(const LineTab&, const LineTab&) = default;
};

struct TextLine {
    int32_t paragraph = 0;
    // The free span of the line in points; y is its baseline.
    int32_t left = 0;
    int32_t y = 0;
    int32_t right = 0;
    uint16_t start = 0;
    uint16_t length = 0;
    int16_t height = 0;  // the tallest character size, superscript rise included
    int16_t depth = 0;   // the deepest descent, subscript drop included
    int16_t width = 0;   // of the text from the left end
    int16_t spaces = 0;  // not counting trailing spaces
    uint8_t hyphenated = 0;
    uint8_t hasRuns = 0;
    uint8_t hasTabs = 0;
    std::array<LineTab, kLineTabSlots> tabs{};
    std::array<uint16_t, kLineTabSlots> tabOffsets = kNoLineTabs;

    uint16_t End() const { return uint16_t(start + length); }
    friend bool operator==(const TextLine&, const TextLine&) = default;
};

void WriteTextLine(const TextLine& line, uint8_t* out);
TextLine ReadTextLine(const uint8_t* in);

class CTextLineTable : public CIndexedArray {
public:
    CTextLineTable();
    ~CTextLineTable() override;

    int32_t LineCount() const { return Count(); }
    // False outside 1 .. LineCount().
    bool GetLine(int32_t index, TextLine* out) const;
    void SetLine(int32_t index, const TextLine& line);
    // False when memory fails.
    bool AppendLine(const TextLine& line);
    bool InsertLine(int32_t index, const TextLine& line);
    // Removes the line at the index and all after it.
    void RemoveFrom(int32_t index);
    void Clear();
    void OffsetLines(int32_t dx, int32_t dy);
};

// The line table of a frame that shows text, none for other frames.
CTextLineTable* LineTableOf(CFrame* frame);
