/*
 * Converts the parts of a paragraph block between structs and little-endian bytes, field by field
 * at fixed offsets, so the stored form does not depend on struct layout. Writers and readers come
 * in pairs that share their offsets, and a change to one needs the same change in the other. They
 * are given no buffer size; IsSoundParagraphBlock is the function that tests a whole block's
 * bounds before its parts are read.
 */
#include "text/paragraph_block.h"

#include "platform/little_endian.h"

#include <bit>

// The mask drops the 0x400 and 0x800 bits, which carry no value word. Flags 0x4C0 leave 0xC0, two
// bits, so TextRunSize gives 12 + 2 * 2 = 16 bytes.
int32_t CountRunWords(uint16_t flags) { return std::popcount(uint16_t(flags & kRunAttributeBits)); }

void WriteTextRun(const TextRun& run, uint8_t* out) {
    PutLE16(out, run.start);
    PutLE16(out + 2, run.end);
    PutLE16(out + 4, run.fieldId);
    PutLE16(out + 6, run.fieldLength);
    PutLE16(out + 8, run.pageFormat);
    PutLE16(out + 10, run.flags);
    // Values are packed without gaps, so a value's place depends on the higher attribute bits that
    // are set. Flags 0xC0 put slots 2 and 3 at bytes 12 and 14; 0x40 alone puts slot 3 at byte 12.
    uint8_t* at = out + kTextRunHeadSize;
    for (int32_t k = 0; k < kRunAttributeCount; ++k)
        if (run.flags & RunAttributeBit(k)) {
            PutLE16(at, run.values[size_t(k)]);
            at += 2;
        }
}

TextRun ReadTextRun(const uint8_t* in) {
    TextRun run;
    run.start = GetLE16(in);
    run.end = GetLE16(in + 2);
    run.fieldId = GetLE16(in + 4);
    run.fieldLength = GetLE16(in + 6);
    run.pageFormat = GetLE16(in + 8);
    run.flags = GetLE16(in + 10);
    const uint8_t* at = in + kTextRunHeadSize;
    // Slots whose bit is clear keep the struct's 0, not the entry of kUnsetRunValues, so test
    // flags before using a value.
    for (int32_t k = 0; k < kRunAttributeCount; ++k)
        if (run.flags & RunAttributeBit(k)) {
            run.values[size_t(k)] = GetLE16(at);
            at += 2;
        }
    return run;
}

void WriteParagraphOverrides(const ParagraphOverrides& o, uint8_t* out) {
    PutLE16(out, o.mask);
    PutLE16(out + 2, uint16_t(o.leadingIncrement));
    PutLE16(out + 4, uint16_t(o.leftIndent));
    PutLE16(out + 6, uint16_t(o.rightIndent));
    PutLE16(out + 8, uint16_t(o.firstIndent));
    PutLE16(out + 10, uint16_t(o.leading));
    PutLE16(out + 12, uint16_t(o.lineSpacing));
    PutLE16(out + 14, uint16_t(o.spaceBefore));
    PutLE16(out + 16, uint16_t(o.spaceAfter));
    out[18] = o.keepWithNext;
    out[19] = o.keepTogether;
    PutLE16(out + 20, uint16_t(o.alignment));
}

ParagraphOverrides ReadParagraphOverrides(const uint8_t* in) {
    ParagraphOverrides o;
    o.mask = GetLE16(in);
    o.leadingIncrement = int16_t(GetLE16(in + 2));
    o.leftIndent = int16_t(GetLE16(in + 4));
    o.rightIndent = int16_t(GetLE16(in + 6));
    o.firstIndent = int16_t(GetLE16(in + 8));
    o.leading = int16_t(GetLE16(in + 10));
    o.lineSpacing = int16_t(GetLE16(in + 12));
    o.spaceBefore = int16_t(GetLE16(in + 14));
    o.spaceAfter = int16_t(GetLE16(in + 16));
    o.keepWithNext = in[18];
    o.keepTogether = in[19];
    o.alignment = int16_t(GetLE16(in + 20));
    return o;
}

void WriteTabStop(const TabStop& stop, uint8_t* out) {
    PutLE16(out, stop.spare0);
    PutLE16(out + 2, uint16_t(stop.position));
    out[4] = stop.spare4;
    out[5] = stop.kind;
    out[6] = stop.leader;
    out[7] = stop.spare7;
}

TabStop ReadTabStop(const uint8_t* in) {
    TabStop stop;
    stop.spare0 = GetLE16(in);
    stop.position = int16_t(GetLE16(in + 2));
    stop.spare4 = in[4];
    stop.kind = in[5];
    stop.leader = in[6];
    stop.spare7 = in[7];
    return stop;
}

void WriteTabStopBlock(const TabStopBlock& block, uint8_t* out) {
    PutLE16(out, block.inUse);
    for (int32_t i = 0; i < kTabStopCount; ++i)
        WriteTabStop(block.stops[size_t(i)], out + 2 + i * kTabStopSize);
}

TabStopBlock ReadTabStopBlock(const uint8_t* in) {
    TabStopBlock block;
    block.inUse = GetLE16(in);
    for (int32_t i = 0; i < kTabStopCount; ++i)
        block.stops[size_t(i)] = ReadTabStop(in + 2 + i * kTabStopSize);
    return block;
}

int32_t BlockStyleId(const uint8_t* block) { return int32_t(GetLE32(block)); }
uint16_t BlockTextLength(const uint8_t* block) { return GetLE16(block + 4); }
uint16_t BlockRunListSize(const uint8_t* block) { return GetLE16(block + 6); }

bool IsSoundParagraphBlock(const uint8_t* block, uint32_t size, uint8_t entryFlags) {
    if (!block || size < uint32_t(kParagraphHeaderSize))
        return false;
    // Offset of the next part. The optional sizes are added without a test of their own; the
    // bounds tests for the run list and the text catch an offset past the end.
    uint32_t at = kParagraphHeaderSize;
    if (entryFlags & kParagraphHasOverrides)
        at += kParagraphOverridesSize;
    if (entryFlags & kParagraphHasTabs)
        at += kParagraphTabBlockSize;
    if (entryFlags & kParagraphHasRuns) {
        const uint32_t listSize = BlockRunListSize(block);
        if (listSize == 0 || uint64_t(at) + listSize > size)
            return false;
        // The runs must fill the list exactly, each with the words its flags name.
        uint32_t run = at;
        // The head must fit before its flags at byte 10 are read. A step is at least 12 bytes, so
        // the loop ends. A 28-byte list passes with one run of no values (12) and one of two (16).
        while (run < at + listSize) {
            if (run + kTextRunHeadSize > at + listSize)
                return false;
            run += uint32_t(TextRunSize(GetLE16(block + run + 10)));
        }
        if (run != at + listSize)
            return false;
        at += listSize;
    }
    const uint32_t length = BlockTextLength(block);
    // Length 0 fails first, which keeps the index of the last byte inside the text. With text at
    // 30 and length 5, the block needs 35 bytes and '\r' at byte 34.
    return length >= 1 && uint64_t(at) + length <= size && block[at + length - 1] == '\r';
}
