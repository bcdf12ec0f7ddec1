/*
 * Turns laid-out lines into fixed records of little-endian bytes and back, and keeps those records
 * in an indexed array. Lines cross the table's border by value: a getter decodes a record into a
 * struct, a setter or insert encodes one. A change made to a fetched line therefore reaches the
 * table only when it is set again.
 */
#include "text/text_line.h"

#include "docmodel/frame.h"
#include "platform/little_endian.h"

#include <cstring>

namespace {

constexpr int32_t kAtTabs = 36;
constexpr int32_t kAtTabOffsets = kAtTabs + kLineTabSlots * 8;
// 36 + 16 * 8 = 164 for the tab offsets, and 164 + 16 * 2 = 196, the whole record.
static_assert(kAtTabOffsets + kLineTabSlots * 2 == kTextLineSize);

}  // namespace

void WriteTextLine(const TextLine& line, uint8_t* out) {
    // No field covers byte 35, so clearing first keeps stray memory out of the record.
    std::memset(out, 0, kTextLineSize);
    PutLE32(out, uint32_t(line.paragraph));
    PutLE32(out + 4, uint32_t(line.left));
    PutLE32(out + 8, uint32_t(line.y));
    PutLE32(out + 12, uint32_t(line.right));
    // The baseline is stored twice, at 8 and 16; ReadTextLine takes the first.
    PutLE32(out + 16, uint32_t(line.y));
    PutLE16(out + 20, line.start);
    PutLE16(out + 22, line.length);
    PutLE16(out + 24, uint16_t(line.height));
    PutLE16(out + 26, uint16_t(line.depth));
    PutLE16(out + 28, uint16_t(line.width));
    PutLE16(out + 30, uint16_t(line.spaces));
    out[32] = line.hyphenated;
    out[33] = line.hasRuns;
    out[34] = line.hasTabs;
    for (int32_t i = 0; i < kLineTabSlots; ++i) {
        const LineTab& tab = line.tabs[size_t(i)];
        uint8_t* at = out + kAtTabs + 8 * i;
        PutLE16(at, uint16_t(tab.position));
        PutLE16(at + 2, uint16_t(tab.gap));
        at[4] = tab.resolved;
        at[5] = tab.kind;
        at[6] = tab.leader;
        at[7] = tab.spare;
        PutLE16(out + kAtTabOffsets + 2 * i, line.tabOffsets[size_t(i)]);
    }
}

TextLine ReadTextLine(const uint8_t* in) {
    TextLine line;
    line.paragraph = int32_t(GetLE32(in));
    line.left = int32_t(GetLE32(in + 4));
    line.y = int32_t(GetLE32(in + 8));
    line.right = int32_t(GetLE32(in + 12));
    line.start = GetLE16(in + 20);
    line.length = GetLE16(in + 22);
    line.height = int16_t(GetLE16(in + 24));
    line.depth = int16_t(GetLE16(in + 26));
    line.width = int16_t(GetLE16(in + 28));
    line.spaces = int16_t(GetLE16(in + 30));
    line.hyphenated = in[32];
    line.hasRuns = in[33];
    line.hasTabs = in[34];
    for (int32_t i = 0; i < kLineTabSlots; ++i) {
        LineTab& tab = line.tabs[size_t(i)];
        const uint8_t* at = in + kAtTabs + 8 * i;
        tab.position = int16_t(GetLE16(at));
        tab.gap = int16_t(GetLE16(at + 2));
        tab.resolved = at[4];
        tab.kind = at[5];
        tab.leader = at[6];
        tab.spare = at[7];
        line.tabOffsets[size_t(i)] = GetLE16(in + kAtTabOffsets + 2 * i);
    }
    return line;
}

CTextLineTable::CTextLineTable() : CIndexedArray(kTextLineSize) {}

CTextLineTable::~CTextLineTable() = default;

bool CTextLineTable::GetLine(int32_t index, TextLine* out) const {
    const uint8_t* at = RecordAt(index);
    // On failure the caller's line stays untouched.
    if (!at)
        return false;
    *out = ReadTextLine(at);
    return true;
}

void CTextLineTable::SetLine(int32_t index, const TextLine& line) {
    if (uint8_t* at = RecordAt(index))
        WriteTextLine(line, at);
}

// The index one past the last line: with three lines counted from 1 it is 4.
bool CTextLineTable::AppendLine(const TextLine& line) { return InsertLine(BaseIndex() + Count(), line); }

bool CTextLineTable::InsertLine(int32_t index, const TextLine& line) {
    uint8_t bytes[kTextLineSize];
    WriteTextLine(line, bytes);
    return Insert(index, bytes) == 0;
}

void CTextLineTable::RemoveFrom(int32_t index) {
    // With five lines, index 3 removes 5 - (3 - 1) = 3 of them: 3, 4 and 5.
    if (IsValidIndex(index))
        Remove(index, Count() - (index - BaseIndex()));
}

void CTextLineTable::Clear() { Remove(BaseIndex(), Count()); }

void CTextLineTable::OffsetLines(int32_t dx, int32_t dy) {
    for (int32_t i = BaseIndex(); i < BaseIndex() + Count(); ++i) {
        TextLine line = ReadTextLine(RecordAt(i));
        line.left += dx;
        line.right += dx;
        line.y += dy;
        // Writing the whole record moves both stored baselines together. Tabs and widths stay as
        // they were.
        WriteTextLine(line, RecordAt(i));
    }
}

// A sideways cast, found at run time: null when the frame's class does not derive from the table,
// or when the frame is null.
CTextLineTable* LineTableOf(CFrame* frame) { return dynamic_cast<CTextLineTable*>(frame); }
