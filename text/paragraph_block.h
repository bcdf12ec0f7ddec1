#pragma once
// The parts of a paragraph block as they lie in memory, in the swap file
// and in documents, little-endian: an 8-byte header (int32 style id, u16
// text length counting the final '\r', u16 run-list size), then, as the
// paragraph's entry flags say, the 22-byte overrides, the 130-byte tab
// stops and the run list, then the text. Runs attach attributes to a
// character range and hold no text.
#include "docmodel/paragraph_table.h"

#include <array>
#include <cstdint>

// Run flag bits; the ten attribute bits carry one value word each, stored
// from 0x200 down to 0x01.
constexpr uint16_t RunMergeField = 0x800;
constexpr uint16_t RunPageNumber = 0x400;
constexpr uint16_t RunVerticalPosition = 0x200;
constexpr uint16_t RunSmallCaps = 0x100;
constexpr uint16_t RunFont = 0x80;
constexpr uint16_t RunSize = 0x40;
constexpr uint16_t RunStyle = 0x20;
constexpr uint16_t RunColor = 0x10;
constexpr uint16_t RunShade = 0x08;
constexpr uint16_t RunKerning = 0x04;
constexpr uint16_t RunTracking = 0x02;
constexpr uint16_t RunBaselineShift = 0x01;
constexpr uint16_t kRunAttributeBits = 0x3FF;
constexpr int32_t kRunAttributeCount = 10;
// In a face value: add the faces rather than toggle them.
constexpr uint16_t kFaceAddMarker = 0x4000;
constexpr uint16_t kFaceCondensed = 0x20;
constexpr uint16_t kFaceExtended = 0x40;

constexpr int32_t kTextRunHeadSize = 12;
constexpr uint16_t kNoRunOffset = 0xFFFF;
// A paragraph's text never passes this many bytes.
constexpr int32_t kMaxParagraphText = 65535;

// The attribute bit of value slot k (0 = 0x200 ... 9 = 0x01).
constexpr uint16_t RunAttributeBit(int32_t k) { return uint16_t(0x200 >> k); }
// The value an attribute has when no run sets it, by slot.
constexpr std::array<int16_t, kRunAttributeCount> kUnsetRunValues = {-100, -1, -1,    -1,    -1,
                                                                     -1,   -1, -1000, -1000, -100};

// Number of attribute bits set among 0x200 .. 0x01.
int32_t CountRunWords(uint16_t flags);
inline int32_t TextRunSize(uint16_t flags) { return kTextRunHeadSize + 2 * CountRunWords(flags); }

// A run, unpacked: values by slot, meaningful where the flag is set.
struct TextRun {
    uint16_t start = 0;
    uint16_t end = 0;
    uint16_t fieldId = 0xFFFF;
    uint16_t fieldLength = 0xFFFF;
    uint16_t pageFormat = 0;
    uint16_t flags = 0;
    std::array<uint16_t, kRunAttributeCount> values{};
};

// Writes TextRunSize(run.flags) bytes.
void WriteTextRun(const TextRun& run, uint8_t* out);
// Reads a run of the size its flags give; the caller checked the room.
TextRun ReadTextRun(const uint8_t* in);

// The run that covers a character, as the text manager keeps it.
struct CurrentRun {
    int16_t fieldId = -1;
    int16_t fieldLength = -1;
    int16_t pageFormat = 0;
    std::array<int16_t, kRunAttributeCount> values = kUnsetRunValues;
    int16_t start = -1;
    int16_t end = -1;
    uint16_t flags = 0;
};

// Override mask bits: each replaces one field of the style's paragraph format.
constexpr uint16_t OverrideLeading = 0x01;
constexpr uint16_t OverrideAlignment = 0x02;
constexpr uint16_t OverrideKeepWithNext = 0x04;
constexpr uint16_t OverrideKeepTogether = 0x08;
constexpr uint16_t OverrideSpaceAfter = 0x10;
constexpr uint16_t OverrideSpaceBefore = 0x20;
constexpr uint16_t OverrideLeftIndent = 0x40;
constexpr uint16_t OverrideRightIndent = 0x80;
constexpr uint16_t OverrideFirstIndent = 0x100;
constexpr uint16_t OverrideLeadingIncrement = 0x200;
constexpr uint16_t OverrideLineSpacing = 0x400;

struct ParagraphOverrides {
    uint16_t mask = 0;
    int16_t leadingIncrement = 0;
    int16_t leftIndent = 0;
    int16_t rightIndent = 0;
    int16_t firstIndent = 0;
    int16_t leading = 0;
    int16_t lineSpacing = 0;
    int16_t spaceBefore = 0;
    int16_t spaceAfter = 0;
    uint8_t keepWithNext = 0;
    uint8_t keepTogether = 0;
    int16_t alignment = 0;
    friend bool operator==(const ParagraphOverrides&, const ParagraphOverrides&) = default;
};
static_assert(kParagraphOverridesSize == 22);

void WriteParagraphOverrides(const ParagraphOverrides& o, uint8_t* out);
ParagraphOverrides ReadParagraphOverrides(const uint8_t* in);

// Tab kinds in bits 0-2 of a stop's kind byte.
constexpr uint8_t kTabLeft = 0;
constexpr uint8_t kTabRight = 1;
constexpr uint8_t kTabCenter = 2;
constexpr int32_t kTabStopCount = 16;
constexpr int32_t kTabStopSize = 8;

// The bytes the text engine does not interpret travel with the stop.
struct TabStop {
    uint16_t spare0 = 0;
    int16_t position = -1;  // points from the text rectangle's left; <= 0 free, -1 cleared
    uint8_t spare4 = 0;
    uint8_t kind = 0;
    uint8_t leader = ' ';
    uint8_t spare7 = 0;
    friend bool operator==(const TabStop&, const TabStop&) = default;
};

struct TabStopBlock {
    uint16_t inUse = 0;
    std::array<TabStop, kTabStopCount> stops{};
    friend bool operator==(const TabStopBlock&, const TabStopBlock&) = default;
};
static_assert(kParagraphTabBlockSize == 2 + kTabStopCount * kTabStopSize);

void WriteTabStop(const TabStop& stop, uint8_t* out);
TabStop ReadTabStop(const uint8_t* in);
void WriteTabStopBlock(const TabStopBlock& block, uint8_t* out);
TabStopBlock ReadTabStopBlock(const uint8_t* in);

// The header of a block.
int32_t BlockStyleId(const uint8_t* block);
uint16_t BlockTextLength(const uint8_t* block);
uint16_t BlockRunListSize(const uint8_t* block);

// Whether a block read from a document or the swap file can be worked on:
// its header, optional blocks, runs and text lie within its bytes, the
// runs fill their list exactly and the text ends with '\r'.
bool IsSoundParagraphBlock(const uint8_t* block, uint32_t size, uint8_t entryFlags);
