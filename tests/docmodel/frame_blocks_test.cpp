/*
 * Pins down the byte layout of the blocks that make up a stored frame record, and the conversion
 * of older records to the current layout. Each layout test writes a block and reads single fields
 * at fixed offsets, so that a writer and reader sharing the same mistake cannot pass unnoticed.
 * The upgrade tests then join such blocks into a whole record of version 10 or 11 and check where
 * each part lands, and that lengths which do not fit are refused.
 */
#include "docmodel/frame_blocks.h"

#include "platform/little_endian.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One expected field: its byte offset, its width in bytes and its raw value. The name only labels
// a failure.
struct Field {
    const char* name;
    int32_t offset;
    int32_t width;
    uint32_t value;
};

// Values come back unsigned whatever the field's type, so a y of -5 is expected as 0xFFFFFFFB. Any
// width other than 1 or 2 is read as four bytes.
uint32_t ReadField(const uint8_t* bytes, const Field& f) {
    switch (f.width) {
    case 1: return bytes[f.offset];
    case 2: return GetLE16(bytes + f.offset);
    default: return GetLE32(bytes + f.offset);
    }
}

// Neighbouring fields get different values, so a swap shows up. From contentColor to reserved0 the
// two bytes of each value differ as well, which exposes a wrong byte order.
FrameAttributeBlock SampleAttributes() {
    FrameAttributeBlock b;
    b.geometry.x = 0x01020304;
    b.geometry.y = -5;
    b.geometry.height = 40;
    b.geometry.width = 80;
    b.geometry.angle = 30.0f;
    b.geometry.penWidth = 3;
    b.geometry.style = 2;
    b.geometry.flags = 0x0F;
    b.lineColor = 1;
    b.lineShade = 2;
    b.fillColor = 3;
    b.fillShade = 4;
    b.backColor = 5;
    b.linePattern = 6;
    b.fillPattern = 7;
    b.visible = 8;
    b.locked = 9;
    b.printable = 10;
    b.unitFlags = 11;
    b.contentPattern = 12;
    b.contentColor = 0x0D0E;
    b.contentShade = 0x0F10;
    b.fontId = 0x1112;
    b.fontSize = 0x1314;
    b.fontStyle = 0x1516;
    b.fieldId = 0x1718;
    b.alignment = 0x191A;
    b.hAnchorId = 0x1B1C;
    b.vAnchorId = 0x1D1E;
    b.hAnchorMode = 0x1F20;
    b.vAnchorMode = 0x2122;
    b.reserved0 = 0x2324;
    b.reserved1 = 0x25262728;
    b.reserved2 = 0x292A2B2C;
    return b;
}

TEST(FrameAttributeBlockLayout, SeventyTwoBytes) {
    uint8_t bytes[kFrameAttributeBlockSize];
    WriteFrameAttributeBlock(SampleAttributes(), bytes);
    // The last field starts at 68 and takes four bytes, which gives the full 72. The angle is
    // missing here because it is a float, and it is checked on its own at offset 12.
    const Field fields[] = {
        {"x", 0, 4, 0x01020304},        {"y", 4, 4, 0xFFFFFFFB},           {"height", 8, 2, 40},
        {"width", 10, 2, 80},           {"pen width", 20, 2, 3},           {"border style", 22, 2, 2},
        {"side flags", 24, 1, 0x0F},    {"line colour", 28, 1, 1},         {"line shade", 29, 1, 2},
        {"fill colour", 30, 1, 3},      {"fill shade", 31, 1, 4},          {"background", 32, 1, 5},
        {"line pattern", 33, 1, 6},     {"fill pattern", 34, 1, 7},        {"visible", 35, 1, 8},
        {"locked", 36, 1, 9},           {"printable", 37, 1, 10},          {"unit flags", 38, 1, 11},
        {"content pattern", 39, 1, 12}, {"content colour", 40, 2, 0x0D0E}, {"content shade", 42, 2, 0x0F10},
        {"font id", 44, 2, 0x1112},     {"font size", 46, 2, 0x1314},      {"font style", 48, 2, 0x1516},
        {"field id", 50, 2, 0x1718},    {"alignment", 52, 2, 0x191A},      {"h anchor", 54, 2, 0x1B1C},
        {"v anchor", 56, 2, 0x1D1E},    {"h mode", 58, 2, 0x1F20},         {"v mode", 60, 2, 0x2122},
        {"reserved", 62, 2, 0x2324},    {"reserved", 64, 4, 0x25262728},   {"reserved", 68, 4, 0x292A2B2C},
    };
    for (const Field& f : fields)
        EXPECT_EQ(ReadField(bytes, f), f.value) << f.name;
    EXPECT_EQ(GetLEFloat(bytes + 12), 30.0f);
    // Reading back and comparing the whole struct also covers the fields that have no check by
    // offset.
    EXPECT_EQ(ReadFrameAttributeBlock(bytes), SampleAttributes());
}

TEST(FrameAttributeBlockLayout, TheOlderBlockHasNoAlignment) {
    uint8_t old[kFrameAttributeBlockSizeV11] = {};
    uint8_t current[kFrameAttributeBlockSize];
    WriteFrameAttributeBlock(SampleAttributes(), current);
    // Both layouts agree up to and including the field id, which ends at byte 52. The older one
    // has no alignment there, so its anchors and modes sit two bytes earlier. It also lacks
    // reserved0, which makes it 72 - 4 = 68 bytes.
    std::memcpy(old, current, 52);
    PutLE16(old + 52, 0x0101);
    PutLE16(old + 54, 0x0202);
    PutLE16(old + 56, 3);
    PutLE16(old + 58, 1);
    PutLE32(old + 60, 0x0A0B0C0D);
    PutLE32(old + 64, 0x01020304);
    const FrameAttributeBlock b = ReadFrameAttributeBlockV11(old);
    EXPECT_EQ(b.fieldId, 0x1718);
    // Fields the older block does not hold get fixed values: alignment becomes 1 and reserved0
    // becomes 0.
    EXPECT_EQ(b.alignment, 1);
    EXPECT_EQ(b.hAnchorId, 0x0101);
    EXPECT_EQ(b.vAnchorId, 0x0202);
    EXPECT_EQ(b.hAnchorMode, 3);
    EXPECT_EQ(b.vAnchorMode, 1);
    EXPECT_EQ(b.reserved0, 0);
    EXPECT_EQ(b.reserved1, 0x0A0B0C0D);
    EXPECT_EQ(b.reserved2, 0x01020304);
}

TEST(FrameIdentityBlockLayout, FiftySixBytesWithTheBlockLengths) {
    FrameIdentity d;
    d.frameId = 0x0102;
    d.pageId = 0x03040506;
    d.placement = 2;
    d.zOrder = 7;
    d.spreadZOrder = 9;
    d.handleCount = 8;
    d.resizable = 1;
    d.selectable = 1;
    d.selected = 1;
    d.rotatable = 0;
    d.runaroundMode = 2;
    d.ignoreRunaround = 1;
    d.runaroundMargin = 5;
    d.textInset = 3;
    d.storyId = 0xBEEF;
    d.originOffset = Point{288, 108};
    d.showData = 1;
    d.barcodeFlag = 1;
    uint8_t bytes[kFrameIdentityBlockSize];
    // The group and contour lengths, 8 and 16, are not members of FrameIdentity. The caller passes
    // them in, and they are stored at offsets 28 and 40.
    WriteFrameIdentityBlock(d, 8, 16, bytes);
    const Field fields[] = {
        {"frame id", 0, 2, 0x0102},    {"page id", 4, 4, 0x03040506}, {"placement", 8, 1, 2},
        {"z-order", 10, 2, 7},         {"spread z-order", 12, 2, 9},  {"handles", 14, 1, 8},
        {"resizable", 15, 1, 1},       {"selectable", 16, 1, 1},      {"selected", 17, 1, 1},
        {"rotatable", 18, 1, 0},       {"runaround", 19, 1, 2},       {"ignore runaround", 20, 1, 1},
        {"margin", 22, 2, 5},          {"inset", 24, 2, 3},           {"story", 26, 2, 0xBEEF},
        {"group length", 28, 4, 8},    {"origin x", 32, 4, 288},      {"origin y", 36, 4, 108},
        {"contour length", 40, 4, 16}, {"show data", 44, 1, 1},       {"barcode", 45, 1, 1},
    };
    for (const Field& f : fields)
        EXPECT_EQ(ReadField(bytes, f), f.value) << f.name;
    int32_t group = 0, contour = 0;
    // The lengths come back through the two pointers, since a reader needs them to find the blocks
    // that follow.
    const FrameIdentity back = ReadFrameIdentityBlock(bytes, &group, &contour);
    EXPECT_EQ(group, 8);
    EXPECT_EQ(contour, 16);
    EXPECT_EQ(back.storyId, 0xBEEF);
    EXPECT_EQ(back.originOffset, (Point{288, 108}));
}

TEST(OutlineTextBlockLayout, TwoHundredSixtySixBytes) {
    OutlineText t;
    t.fontId = 2;
    t.style = 1;
    t.size = 14;
    t.color = 3;
    t.shade = 50;
    // The text starts with its length byte and has no terminator of its own. It begins at offset
    // 10, so the length is there and 'c', the third character, is at 13.
    t.text[0] = 3;
    std::memcpy(t.text + 1, "abc", 3);
    uint8_t bytes[kOutlineTextBlockSize];
    WriteOutlineTextBlock(t, bytes);
    EXPECT_EQ(GetLE16(bytes + 4), 14);
    EXPECT_EQ(GetLE16(bytes + 8), 50);
    EXPECT_EQ(bytes[10], 3);
    EXPECT_EQ(bytes[13], 'c');
    EXPECT_EQ(ReadOutlineTextBlock(bytes).size, 14);
}

// A base record as an older document held it: the 68-byte block, the
// identity with a 4-byte group block, (version 11) the outline text, and
// bytes of the frame's kind after it.
std::vector<uint8_t> OldRecord(int32_t version) {
    std::vector<uint8_t> r(kFrameAttributeBlockSizeV11 + kFrameIdentityBlockSize, 0);
    uint8_t current[kFrameAttributeBlockSize];
    WriteFrameAttributeBlock(SampleAttributes(), current);
    std::memcpy(r.data(), current, 52);
    PutLE16(r.data() + 52, 0x0101);
    FrameIdentity d;
    d.frameId = 4;
    // The identity block announces a group block of four bytes and no contour. The bytes appended
    // next must match these lengths, or the outline text would be looked for in the wrong place.
    WriteFrameIdentityBlock(d, 4, 0, r.data() + kFrameAttributeBlockSizeV11);
    r.insert(r.end(), {9, 0, 0, 0});
    if (version == 11) {
        OutlineText t;
        t.size = 20;
        uint8_t outline[kOutlineTextBlockSize];
        WriteOutlineTextBlock(t, outline);
        r.insert(r.end(), outline, outline + kOutlineTextBlockSize);
    }
    // Marker bytes for the part that belongs to the frame's kind, which the upgrade has to carry
    // over unchanged.
    r.insert(r.end(), {0xAA, 0xBB});
    return r;
}

TEST(FrameRecordUpgrade, OlderRecordsComeInTheCurrentLayout) {
    for (int32_t version : {10, 11}) {
        const std::vector<uint8_t> old = OldRecord(version);
        std::vector<uint8_t> now;
        ASSERT_TRUE(UpgradeFrameRecord(old.data(), int32_t(old.size()), version, &now)) << version;
        // Both versions must reach the same size: the fixed blocks, the 4-byte group block and the
        // 2 marker bytes.
        ASSERT_EQ(now.size(), size_t(kFrameRecordBaseSize + 4 + 2)) << version;
        const FrameAttributeBlock b = ReadFrameAttributeBlock(now.data());
        EXPECT_EQ(b.alignment, 1);
        EXPECT_EQ(b.hAnchorId, 0x0101);
        EXPECT_EQ(b.fieldId, 0x1718);
        int32_t group = 0, contour = 0;
        EXPECT_EQ(ReadFrameIdentityBlock(now.data() + kFrameAttributeBlockSize, &group, &contour).frameId, 4);
        EXPECT_EQ(now[kFrameAttributeBlockSize + kFrameIdentityBlockSize], 9);
        // The outline text follows the attributes and identity, 72 + 56 = 128 bytes, and the group
        // block of 4.
        const OutlineText t = ReadOutlineTextBlock(now.data() + 128 + 4);
        // Version 10 stored no outline text, so the upgrade supplies one with a size of 12.
        EXPECT_EQ(t.size, version == 11 ? 20 : 12);
        EXPECT_EQ(now[now.size() - 2], 0xAA);
        EXPECT_EQ(now[now.size() - 1], 0xBB);
    }
}

TEST(FrameRecordUpgrade, RecordsShorterThanTheirLengthsAreRefused) {
    std::vector<uint8_t> old = OldRecord(11);
    std::vector<uint8_t> now;
    // The two fixed blocks alone need 68 + 56 = 124 bytes, so 100 is too short before any length
    // is read.
    EXPECT_FALSE(UpgradeFrameRecord(old.data(), 100, 11, &now));
    // The full record has 396 bytes, which leaves 126 here. The fixed blocks fit, but the group
    // block would end at 128.
    EXPECT_FALSE(UpgradeFrameRecord(old.data(), int32_t(old.size()) - 270, 11, &now));
    // Overwrites the stored group length. Adding 124 to this value would pass the 32-bit signed
    // maximum, so the size check must refuse it and not wrap around.
    PutLE32(old.data() + kFrameAttributeBlockSizeV11 + 28, 0x7FFFFFF0);
    EXPECT_FALSE(UpgradeFrameRecord(old.data(), int32_t(old.size()), 11, &now));
}

}  // namespace
