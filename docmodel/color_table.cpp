/*
 * Keeps a fixed table of named colors, hands out their plain or tinted values, and saves and loads
 * them as one fixed-size file section. Construction fills the table from the built-in defaults,
 * and resetting one entry goes through the same bounded copy as setting it. Tints are computed
 * from the stored color on each request, so a changed entry shows at the next use. The section
 * holds just colors and names; the message group, reserved value and separation index are not part
 * of it.
 */
#include "docmodel/color_table.h"

#include "host/error_codes.h"
#include "platform/data_file.h"
#include "platform/hls_colors.h"
#include "platform/little_endian.h"
#include "platform/strings.h"

#include <cstring>

namespace {

struct DefaultColor {
    const char* name;
    ColorRef rgb;
};

// Red is in the low byte: Red is 0x0000FF and Blue 0xFF0000. The position in this list is the
// color's index, and index 0 is the one SetWhiteColor changes.
constexpr DefaultColor kDefaults[kColorTableEntries] = {
    {"White", 0xFFFFFF},      {"Yellow", 0x00FFFF},     {"Orange", 0x4080FF},    {"Red", 0x0000FF},
    {"Magenta", 0x8000FF},    {"Dark Blue", 0xA00000},  {"Blue", 0xFF0000},      {"Cyan", 0xFFB402},
    {"Green", 0x00FF00},      {"Dark Green", 0x00A000}, {"Brown", 0x004080},     {"Light Brown", 0x0040B4},
    {"Light Gray", 0xC0C0C0}, {"Gray", 0x808080},       {"Dark Gray", 0x505050}, {"Black", 0x000000},
};

// An index out of range falls back to the last entry, so the result can be used as a subscript.
int32_t ValidIndex(int32_t index) {
    return index < 0 || index >= kColorTableEntries ? kColorTableEntries - 1 : index;
}

// The index is not checked here; callers pass one in range.
ColorEntry DefaultEntry(int32_t index) {
    ColorEntry entry;
    entry.rgb = kDefaults[index].rgb;
    CopyToField(entry.name, kDefaults[index].name);
    return entry;
}

}  // namespace

CColorTable::CColorTable(int32_t messageGroup) : messageGroup_(messageGroup) { ResetColors(-1); }

void CColorTable::CopyFrom(const CColorTable& other) {
    messageGroup_ = other.messageGroup_;
    reserved_ = other.reserved_;
    std::memcpy(entries_, other.entries_, sizeof entries_);
    separationIndex_ = other.separationIndex_;
}

// -1 resets the whole table, so it must be tested before ValidIndex, which would turn it into the
// last entry.
void CColorTable::ResetColors(int32_t index) {
    if (index == -1) {
        for (int32_t i = 0; i < kColorTableEntries; ++i)
            entries_[i] = DefaultEntry(i);
        return;
    }
    const int32_t valid = ValidIndex(index);
    SetEntry(valid, DefaultEntry(valid));
}

void CColorTable::SetEntry(int32_t index, const ColorEntry& entry) {
    ColorEntry& target = entries_[ValidIndex(index)];
    target.rgb = entry.rgb;
    // A name is cut to leave room for the terminator, even when the source field has none.
    const size_t length = strnlen(entry.name, sizeof entry.name - 1);
    std::memcpy(target.name, entry.name, length);
    target.name[length] = '\0';
}

// Unlike Entry, this answers white for an index out of range, not the last entry.
void CColorTable::GetColor(int32_t index, ColorRef* out) const {
    *out = index < 0 || index >= kColorTableEntries ? 0xFFFFFF : entries_[index].rgb;
}

void CColorTable::SetWhiteColor(ColorRef rgb) { entries_[0].rgb = rgb; }

void CColorTable::GetTintedColor(ColorRef* out, int32_t index, int32_t percent) const {
    ColorRef color = 0;
    GetColor(index, &color);
    if (percent == 100) {
        *out = color;
        return;
    }
    uint16_t h = 0, l = 0, s = 0;
    ColorToHls(color, &h, &l, &s);
    double lightness = 0;
    // White cannot get lighter, so its tint darkens: 90 percent keeps nine tenths of its
    // lightness. Other colors move toward full lightness: 50 percent goes halfway there, and 0
    // percent reaches it.
    if (color == 0xFFFFFF)
        lightness = (percent * l) * 0.01;
    else
        lightness = ((100 - percent) * (kHlsMax - l)) * 0.01 + l;
    *out = HlsToColor(h, uint16_t(int32_t(lightness)), s);
}

void CColorTable::SelectTintedBrush(host::DrawContext& dc, int32_t index, int32_t percent) const {
    ColorRef color = 0;
    GetTintedColor(&color, index, percent);
    dc.setBrush(host::Brush::solid(color));
}

void CColorTable::SetTintedTextColor(host::DrawContext& dc, int32_t index, int32_t percent) const {
    ColorRef color = 0;
    GetTintedColor(&color, index, percent);
    dc.setTextColor(color);
}

const ColorEntry& CColorTable::Entry(int32_t index) const { return entries_[ValidIndex(index)]; }

int32_t CColorTable::Write(FileHandle file, int32_t position) const {
    uint8_t section[kColorTableSectionSize];
    for (int32_t i = 0; i < kColorTableEntries; ++i) {
        // Each entry takes 36 bytes, color first: entry 2 starts at byte 72 and its name at 76.
        // Read relies on the same layout.
        PutLE32(section + 36 * i, entries_[i].rgb);
        std::memcpy(section + 36 * i + 4, entries_[i].name, sizeof entries_[i].name);
    }
    CDataFile out;
    out.AttachHandle(file);
    // Position -1 means to write at the file's current position.
    if (position != -1)
        if (int32_t error = out.Seek(position, SeekFromStart); error != 0)
            return error;
    return out.Write(section, kColorTableSectionSize);
}

int32_t CColorTable::Read(FileHandle file, int32_t position) {
    CDataFile in;
    in.AttachHandle(file);
    if (position != -1)
        if (int32_t error = in.Seek(position, SeekFromStart); error != 0)
            return error;
    // Read into a local buffer first, so the entries are touched only after the full section has
    // arrived.
    uint8_t section[kColorTableSectionSize];
    if (int32_t error = in.Read(section, kColorTableSectionSize); error != 0)
        return error;
    // A short section leaves the table as it was rather than half read.
    if (in.LastReadCount() != kColorTableSectionSize)
        return host::err::HandleEof;
    for (int32_t i = 0; i < kColorTableEntries; ++i) {
        entries_[i].rgb = GetLE32(section + 36 * i);
        std::memcpy(entries_[i].name, section + 36 * i + 4, sizeof entries_[i].name);
    }
    return 0;
}
