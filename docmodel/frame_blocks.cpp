/*
 * Converts the fixed blocks of a frame record between structs and little-endian bytes at explicit
 * offsets, so the stored layout does not depend on struct padding or the host's byte order. Each
 * writer has a reader using the same offsets, and the two must change together. The attribute
 * block has two layouts that share the bytes up to offset 51: the current one is read and written,
 * the V11 one is only read. The record upgrade combines these pieces to turn a whole V11-layout
 * record in memory into the current layout. The single-block functions check no lengths, so their
 * callers must supply buffers of the full block size.
 */
#include "docmodel/frame_blocks.h"

#include "platform/little_endian.h"

#include <cstring>

namespace {

// Offsets 28-51, the same in both layouts.
void WriteCommon(const FrameAttributeBlock& b, uint8_t* out) {
    WriteFrameGeometry(b.geometry, out);
    out[28] = b.lineColor;
    out[29] = b.lineShade;
    out[30] = b.fillColor;
    out[31] = b.fillShade;
    out[32] = b.backColor;
    out[33] = b.linePattern;
    out[34] = b.fillPattern;
    out[35] = b.visible;
    out[36] = b.locked;
    out[37] = b.printable;
    out[38] = b.unitFlags;
    out[39] = b.contentPattern;
    // Signed fields pass through uint16_t and come back through int16_t in the reader, so -1 is
    // stored as FF FF and read as -1 again.
    PutLE16(out + 40, uint16_t(b.contentColor));
    PutLE16(out + 42, uint16_t(b.contentShade));
    PutLE16(out + 44, uint16_t(b.fontId));
    PutLE16(out + 46, uint16_t(b.fontSize));
    PutLE16(out + 48, uint16_t(b.fontStyle));
    PutLE16(out + 50, uint16_t(b.fieldId));
}

// Mirror of WriteCommon. It leaves the fields from offset 52 on unset, because their places differ
// between the layouts; each caller fills them in.
void ReadCommon(const uint8_t* in, FrameAttributeBlock* b) {
    b->geometry = ReadFrameGeometry(in);
    b->lineColor = in[28];
    b->lineShade = in[29];
    b->fillColor = in[30];
    b->fillShade = in[31];
    b->backColor = in[32];
    b->linePattern = in[33];
    b->fillPattern = in[34];
    b->visible = in[35];
    b->locked = in[36];
    b->printable = in[37];
    b->unitFlags = in[38];
    b->contentPattern = in[39];
    b->contentColor = int16_t(GetLE16(in + 40));
    b->contentShade = int16_t(GetLE16(in + 42));
    b->fontId = int16_t(GetLE16(in + 44));
    b->fontSize = int16_t(GetLE16(in + 46));
    b->fontStyle = int16_t(GetLE16(in + 48));
    b->fieldId = int16_t(GetLE16(in + 50));
}

}  // namespace

// Compares the stored form, so two blocks are equal exactly when they would write the same bytes.
// Padding cannot make them differ, but the reserved fields count. A new field takes part only once
// WriteFrameAttributeBlock stores it.
bool operator==(const FrameAttributeBlock& a, const FrameAttributeBlock& b) {
    uint8_t x[kFrameAttributeBlockSize];
    uint8_t y[kFrameAttributeBlockSize];
    WriteFrameAttributeBlock(a, x);
    WriteFrameAttributeBlock(b, y);
    return std::memcmp(x, y, sizeof x) == 0;
}

void WriteFrameAttributeBlock(const FrameAttributeBlock& b, uint8_t* out) {
    WriteCommon(b, out);
    PutLE16(out + 52, uint16_t(b.alignment));
    PutLE16(out + 54, b.hAnchorId);
    PutLE16(out + 56, b.vAnchorId);
    PutLE16(out + 58, uint16_t(b.hAnchorMode));
    PutLE16(out + 60, uint16_t(b.vAnchorMode));
    PutLE16(out + 62, uint16_t(b.reserved0));
    PutLE32(out + 64, uint32_t(b.reserved1));
    PutLE32(out + 68, uint32_t(b.reserved2));
}

FrameAttributeBlock ReadFrameAttributeBlock(const uint8_t* in) {
    FrameAttributeBlock b;
    ReadCommon(in, &b);
    b.alignment = int16_t(GetLE16(in + 52));
    b.hAnchorId = GetLE16(in + 54);
    b.vAnchorId = GetLE16(in + 56);
    b.hAnchorMode = int16_t(GetLE16(in + 58));
    b.vAnchorMode = int16_t(GetLE16(in + 60));
    b.reserved0 = int16_t(GetLE16(in + 62));
    b.reserved1 = int32_t(GetLE32(in + 64));
    b.reserved2 = int32_t(GetLE32(in + 68));
    return b;
}

FrameAttributeBlock ReadFrameAttributeBlockV11(const uint8_t* in) {
    FrameAttributeBlock b;
    ReadCommon(in, &b);
    // This layout has no alignment field, so a fixed 1 stands in. Without those two bytes the
    // anchor fields sit 2 lower than in the current layout (hAnchorId at 52, not 54).
    b.alignment = 1;
    b.hAnchorId = GetLE16(in + 52);
    b.vAnchorId = GetLE16(in + 54);
    b.hAnchorMode = int16_t(GetLE16(in + 56));
    b.vAnchorMode = int16_t(GetLE16(in + 58));
    // Also absent here, which moves the last two fields 4 lower in total: reserved1 is at 60
    // instead of 64.
    b.reserved0 = 0;
    b.reserved1 = int32_t(GetLE32(in + 60));
    b.reserved2 = int32_t(GetLE32(in + 64));
    return b;
}

// The two lengths are parameters because FrameIdentity does not hold them; they give the byte
// sizes of the variable data that follows this block in the record.
void WriteFrameIdentityBlock(const FrameIdentity& d, int32_t groupLength, int32_t contourLength,
                             uint8_t* out) {
    PutLE16(out, d.frameId);
    PutLE16(out + 2, d.reserved0);
    PutLE32(out + 4, uint32_t(d.pageId));
    out[8] = d.placement;
    out[9] = d.reserved1;
    PutLE16(out + 10, uint16_t(d.zOrder));
    PutLE16(out + 12, uint16_t(d.spreadZOrder));
    out[14] = d.handleCount;
    out[15] = d.resizable;
    out[16] = d.selectable;
    out[17] = d.selected;
    out[18] = d.rotatable;
    out[19] = d.runaroundMode;
    out[20] = d.ignoreRunaround;
    out[21] = d.reserved2;
    PutLE16(out + 22, uint16_t(d.runaroundMargin));
    PutLE16(out + 24, uint16_t(d.textInset));
    PutLE16(out + 26, d.storyId);
    PutLE32(out + 28, uint32_t(groupLength));
    PutLE32(out + 32, uint32_t(d.originOffset.x));
    PutLE32(out + 36, uint32_t(d.originOffset.y));
    PutLE32(out + 40, uint32_t(contourLength));
    out[44] = d.showData;
    out[45] = d.barcodeFlag;
    PutLE16(out + 46, d.reserved3);
    PutLE32(out + 48, uint32_t(d.reserved4));
    PutLE32(out + 52, uint32_t(d.reserved5));
}

// Hands the two lengths back exactly as stored, possibly negative or too large, so a caller must
// check them before using them as sizes.
FrameIdentity ReadFrameIdentityBlock(const uint8_t* in, int32_t* groupLength, int32_t* contourLength) {
    FrameIdentity d;
    d.frameId = GetLE16(in);
    d.reserved0 = GetLE16(in + 2);
    d.pageId = int32_t(GetLE32(in + 4));
    d.placement = in[8];
    d.reserved1 = in[9];
    d.zOrder = int16_t(GetLE16(in + 10));
    d.spreadZOrder = int16_t(GetLE16(in + 12));
    d.handleCount = in[14];
    d.resizable = in[15];
    d.selectable = in[16];
    d.selected = in[17];
    d.rotatable = in[18];
    d.runaroundMode = in[19];
    d.ignoreRunaround = in[20];
    d.reserved2 = in[21];
    d.runaroundMargin = int16_t(GetLE16(in + 22));
    d.textInset = int16_t(GetLE16(in + 24));
    d.storyId = GetLE16(in + 26);
    *groupLength = int32_t(GetLE32(in + 28));
    d.originOffset.x = int32_t(GetLE32(in + 32));
    d.originOffset.y = int32_t(GetLE32(in + 36));
    *contourLength = int32_t(GetLE32(in + 40));
    d.showData = in[44];
    d.barcodeFlag = in[45];
    d.reserved3 = GetLE16(in + 46);
    d.reserved4 = int32_t(GetLE32(in + 48));
    d.reserved5 = int32_t(GetLE32(in + 52));
    return d;
}

void WriteOutlineTextBlock(const OutlineText& b, uint8_t* out) {
    PutLE16(out, uint16_t(b.fontId));
    PutLE16(out + 2, uint16_t(b.style));
    PutLE16(out + 4, uint16_t(b.size));
    PutLE16(out + 6, uint16_t(b.color));
    PutLE16(out + 8, uint16_t(b.shade));
    // The text field is copied at its full array size, including whatever follows the end of a
    // shorter text.
    std::memcpy(out + 10, b.text, sizeof b.text);
}

OutlineText ReadOutlineTextBlock(const uint8_t* in) {
    OutlineText b;
    b.fontId = int16_t(GetLE16(in));
    b.style = int16_t(GetLE16(in + 2));
    b.size = int16_t(GetLE16(in + 4));
    b.color = int16_t(GetLE16(in + 6));
    b.shade = int16_t(GetLE16(in + 8));
    std::memcpy(b.text, in + 10, sizeof b.text);
    return b;
}

// Expects the V11 attribute layout whatever `version` says; the version decides only whether an
// outline block is present. On false, `out` is untouched. `in` must not point into `out`, whose
// contents are replaced before the last read of `in`.
bool UpgradeFrameRecord(const uint8_t* in, int32_t size, int32_t version, std::vector<uint8_t>* out) {
    const int32_t head = kFrameAttributeBlockSizeV11 + kFrameIdentityBlockSize;
    if (size < head)
        return false;
    int32_t groupLength = 0;
    int32_t contourLength = 0;
    ReadFrameIdentityBlock(in + kFrameAttributeBlockSizeV11, &groupLength, &contourLength);
    const int32_t outline = version > kDocumentVersionNoOutline ? kOutlineTextBlockSize : 0;
    // The sum is made in 64 bits because two large stored lengths could overflow int32_t and pass
    // the test. Once it holds, base and base + outline are at most size.
    if (groupLength < 0 || contourLength < 0 || int64_t(head) + groupLength + contourLength + outline > size)
        return false;
    // End of the variable data: lengths of 8 and 16 give head + 24.
    const int32_t base = head + contourLength + groupLength;
    out->assign(size_t(kFrameAttributeBlockSize), 0);
    WriteFrameAttributeBlock(ReadFrameAttributeBlockV11(in), out->data());
    // The identity block and the variable data have the same form in both layouts, so they move as
    // one run.
    out->insert(out->end(), in + kFrameAttributeBlockSizeV11, in + base);
    if (outline) {
        out->insert(out->end(), in + base, in + base + outline);
    } else {
        // Older records carry no outline block; a default one goes in so that what follows lands
        // where the current layout has it.
        uint8_t block[kOutlineTextBlockSize];
        WriteOutlineTextBlock(OutlineText{}, block);
        out->insert(out->end(), block, block + kOutlineTextBlockSize);
    }
    // Whatever follows the base record is kept unchanged; the range is empty when the record ends
    // here.
    out->insert(out->end(), in + base + outline, in + size);
    return true;
}
