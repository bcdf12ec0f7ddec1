/*
 * Stores style records as 288-byte images and answers lookups from them. The writers and readers
 * put a record together from its parts, each at a fixed offset; CStyleTable keeps the images in
 * its indexed array and turns one back into a StyleRecord when asked. FindStyle does the search by
 * id, and the getters for a single part call it and copy that part out. Construction puts in the
 * one entry "Normal".
 */
#include "text/style_table.h"

#include "platform/little_endian.h"

#include <cstring>

// Slot k pairs with RunAttributeBit(k): slot 6 is shade, and 0x200 >> 6 is 0x08. SetSlot must list
// the fields in the same order, or a format would be read back into the wrong fields. An index
// outside 0 to 9 gives 0 here and is ignored there.
int16_t CharFormat::Slot(int32_t k) const {
    const int16_t fields[kRunAttributeCount] = {
        verticalPosition, smallCaps, fontId, size, face, color, shade, kerning, tracking, baselineShift};
    return k >= 0 && k < kRunAttributeCount ? fields[k] : 0;
}

void CharFormat::SetSlot(int32_t k, int16_t value) {
    int16_t* fields[kRunAttributeCount] = {
        &verticalPosition, &smallCaps, &fontId,       &size, &face, &color, &shade,
        &kerning,          &tracking,  &baselineShift};
    if (k >= 0 && k < kRunAttributeCount)
        *fields[k] = value;
}

void WriteCharFormat(const CharFormat& f, uint8_t* out) {
    for (int32_t k = 0; k < kRunAttributeCount; ++k)
        PutLE16(out + 2 * k, uint16_t(f.Slot(k)));
}

CharFormat ReadCharFormat(const uint8_t* in) {
    CharFormat f;
    for (int32_t k = 0; k < kRunAttributeCount; ++k)
        f.SetSlot(k, int16_t(GetLE16(in + 2 * k)));
    return f;
}

// These are the fields of ParagraphOverrides from leftIndent on, four bytes earlier because the
// mask and leadingIncrement are absent: alignment is at 16 here and at 20 there.
void WriteParagraphFormat(const ParagraphFormat& f, uint8_t* out) {
    PutLE16(out, uint16_t(f.leftIndent));
    PutLE16(out + 2, uint16_t(f.rightIndent));
    PutLE16(out + 4, uint16_t(f.firstIndent));
    PutLE16(out + 6, uint16_t(f.leading));
    PutLE16(out + 8, uint16_t(f.lineSpacing));
    PutLE16(out + 10, uint16_t(f.spaceBefore));
    PutLE16(out + 12, uint16_t(f.spaceAfter));
    out[14] = f.keepWithNext;
    out[15] = f.keepTogether;
    PutLE16(out + 16, uint16_t(f.alignment));
}

ParagraphFormat ReadParagraphFormat(const uint8_t* in) {
    ParagraphFormat f;
    f.leftIndent = int16_t(GetLE16(in));
    f.rightIndent = int16_t(GetLE16(in + 2));
    f.firstIndent = int16_t(GetLE16(in + 4));
    f.leading = int16_t(GetLE16(in + 6));
    f.lineSpacing = int16_t(GetLE16(in + 8));
    f.spaceBefore = int16_t(GetLE16(in + 10));
    f.spaceAfter = int16_t(GetLE16(in + 12));
    f.keepWithNext = in[14];
    f.keepTogether = in[15];
    f.alignment = int16_t(GetLE16(in + 16));
    return f;
}

void WriteParagraphRule(const ParagraphRule& r, uint8_t* out) {
    // Byte 1 lies between on and widthMode and belongs to no field; clearing first gives it a
    // fixed value.
    std::memset(out, 0, kParagraphRuleSize);
    out[0] = r.on;
    PutLE16(out + 2, r.widthMode);
    PutLEFloat(out + 4, r.leftInset);
    PutLEFloat(out + 8, r.rightInset);
    PutLE16(out + 12, r.offsetPercent);
    PutLE16(out + 14, r.lineStyle);
    PutLE16(out + 16, r.weight);
    PutLE16(out + 18, r.color);
    PutLE16(out + 20, r.shade);
    PutLE16(out + 22, r.spare);
}

ParagraphRule ReadParagraphRule(const uint8_t* in) {
    ParagraphRule r;
    r.on = in[0];
    r.widthMode = GetLE16(in + 2);
    r.leftInset = GetLEFloat(in + 4);
    r.rightInset = GetLEFloat(in + 8);
    r.offsetPercent = GetLE16(in + 12);
    r.lineStyle = GetLE16(in + 14);
    r.weight = GetLE16(in + 16);
    r.color = GetLE16(in + 18);
    r.shade = GetLE16(in + 20);
    r.spare = GetLE16(in + 22);
    return r;
}

namespace {

// Offsets in the 288-byte record; two bytes pad the paragraph format so the
// rules' reals lie on four-byte boundaries.
constexpr int32_t kAtStyleId = 32;
// An offset is the one before plus that part's size: 36 + 20 = 56, 56 + 18 + 2 = 76, 76 + 24 =
// 100, 100 + 24 = 124, 124 + 130 = 254, and the 34-byte name ends at 288.
constexpr int32_t kAtCharFormat = 36;
constexpr int32_t kAtParagraphFormat = 56;
constexpr int32_t kAtRuleAbove = 76;
constexpr int32_t kAtRuleBelow = 100;
constexpr int32_t kAtTabs = 124;
constexpr int32_t kAtNextStyle = 254;

}  // namespace

void WriteStyleRecord(const StyleRecord& s, uint8_t* out) {
    std::memset(out, 0, kStyleRecordSize);
    std::memcpy(out, s.name, sizeof s.name);
    PutLE32(out + kAtStyleId, uint32_t(s.styleId));
    WriteCharFormat(s.charFormat, out + kAtCharFormat);
    WriteParagraphFormat(s.paragraphFormat, out + kAtParagraphFormat);
    WriteParagraphRule(s.ruleAbove, out + kAtRuleAbove);
    WriteParagraphRule(s.ruleBelow, out + kAtRuleBelow);
    WriteTabStopBlock(s.tabs, out + kAtTabs);
    std::memcpy(out + kAtNextStyle, s.nextStyleName, sizeof s.nextStyleName);
}

StyleRecord ReadStyleRecord(const uint8_t* in) {
    StyleRecord s;
    std::memcpy(s.name, in, sizeof s.name);
    // The stored bytes may fill the field with no zero among them; forcing the last one to 0 lets
    // the name be used as a C string.
    s.name[sizeof s.name - 1] = 0;
    s.styleId = int32_t(GetLE32(in + kAtStyleId));
    s.charFormat = ReadCharFormat(in + kAtCharFormat);
    s.paragraphFormat = ReadParagraphFormat(in + kAtParagraphFormat);
    s.ruleAbove = ReadParagraphRule(in + kAtRuleAbove);
    s.ruleBelow = ReadParagraphRule(in + kAtRuleBelow);
    s.tabs = ReadTabStopBlock(in + kAtTabs);
    std::memcpy(s.nextStyleName, in + kAtNextStyle, sizeof s.nextStyleName);
    s.nextStyleName[sizeof s.nextStyleName - 1] = 0;
    return s;
}

StyleRecord NormalStyleRecord() {
    StyleRecord s;
    std::strcpy(s.name, "Normal");
    std::strcpy(s.nextStyleName, "Normal");
    s.ruleBelow.lineStyle = 4;
    s.ruleBelow.color = 15;
    return s;
}

CStyleTable::CStyleTable() : CIndexedArray(kStyleRecordSize), normal_(NormalStyleRecord()) {
    uint8_t bytes[kStyleRecordSize];
    WriteStyleRecord(normal_, bytes);
    // The table is still empty, so this position makes "Normal" the first entry.
    Insert(BaseIndex() + Count(), bytes);
}

bool CStyleTable::FindStyle(int32_t styleId, StyleRecord* out) const {
    // The first entry with the id wins. A miss returns false even when a fallback is copied, so
    // the caller can tell the two apart; with no entry of id 0, *out is left as it was.
    int32_t fallback = -1;
    for (int32_t i = BaseIndex(); i < BaseIndex() + Count(); ++i) {
        const uint8_t* at = RecordAt(i);
        const auto id = int32_t(GetLE32(at + kAtStyleId));
        if (id == styleId) {
            *out = ReadStyleRecord(at);
            return true;
        }
        if (id == 0)
            fallback = i;
    }
    if (fallback >= 0)
        *out = ReadStyleRecord(RecordAt(fallback));
    return false;
}

int32_t CStyleTable::FindStyleIdByName(const char* name) const {
    // A null name skips the loop. The result 0 is also the id of "Normal", so a miss cannot be
    // told from finding that style. The compare stops at the 32 bytes of the name field.
    for (int32_t i = BaseIndex(); name && i < BaseIndex() + Count(); ++i) {
        const auto* at = reinterpret_cast<const char*>(RecordAt(i));
        if (strncmp(at, name, 32) == 0)
            return int32_t(GetLE32(RecordAt(i) + kAtStyleId));
    }
    return 0;
}

bool CStyleTable::GetCharFormat(int32_t styleId, CharFormat* out) const {
    // s starts with the struct defaults, so *out gets a usable format, size 12 and color 15, even
    // when the table has neither the id nor a fallback. The other part getters work the same way.
    StyleRecord s;
    const bool found = FindStyle(styleId, &s);
    *out = s.charFormat;
    return found;
}

bool CStyleTable::GetStyleParagraphFormat(int32_t styleId, ParagraphFormat* out) const {
    StyleRecord s;
    const bool found = FindStyle(styleId, &s);
    *out = s.paragraphFormat;
    return found;
}

bool CStyleTable::GetStyleTabs(int32_t styleId, TabStopBlock* out) const {
    StyleRecord s;
    const bool found = FindStyle(styleId, &s);
    *out = s.tabs;
    return found;
}

bool CStyleTable::GetRuleAbove(int32_t styleId, ParagraphRule* out) const {
    StyleRecord s;
    const bool found = FindStyle(styleId, &s);
    *out = s.ruleAbove;
    return found;
}

bool CStyleTable::GetRuleBelow(int32_t styleId, ParagraphRule* out) const {
    StyleRecord s;
    const bool found = FindStyle(styleId, &s);
    *out = s.ruleBelow;
    return found;
}
