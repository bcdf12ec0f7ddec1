/*
 * Checks the fixed binary record that holds a bar code's settings, and the names given to the type
 * codes. One sample spec with easily recognised values is written out and compared with a
 * hand-made table of offsets and bytes; another test writes it, reads it back and writes it again.
 * The table pins down the layout itself, which the round trip can't do alone, since a reader and a
 * writer that share the same wrong offset would still agree.
 */
#include "docmodel/barcode_spec.h"

#include "barcode_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using barcode_test::SetData;

// The eight flags hold 1 to 8, so two swapped flag bytes show up, and y is 0x01020304, so a wrong
// byte order does too. The negative values check that signs survive.
BarcodeSpec SampleSpec() {
    BarcodeSpec spec;
    SetData(&spec, "01234567890123");
    spec.barHeight = 72.0;
    spec.narrowWidth = 14.0;
    spec.spaceWidth = -2.5;
    spec.charGap = 1.0;
    spec.angle = 90.0;
    spec.symbology = -2;
    spec.showText = 1;
    spec.showSystemDigit = 2;
    spec.showCheckDigit = 3;
    spec.showStartStop = 4;
    spec.addCheckChar = 5;
    spec.bearerBars = 6;
    spec.changed = 7;
    spec.isbnPrefix = 8;
    spec.bounds = {-4, -5, 1000, 0x12345678};
    spec.x = -1;
    spec.y = 0x01020304;
    spec.centreX = 300;
    spec.centreY = -300;
    spec.textSize = 10.0;
    spec.barWidthAdjust = -2.0;
    return spec;
}

// The explicit count keeps zero bytes in the string, which would otherwise end at the first one.
std::string Bytes(const unsigned char* record, int offset, int count) {
    return std::string(reinterpret_cast<const char*>(record + offset), size_t(count));
}

TEST(BarcodeSpecRecordTest, EveryFieldAtItsOffsetLittleEndian) {
    std::array<unsigned char, kBarcodeSpecSize> record;
    // A byte the writer skips keeps 0xEE and fails the comparison, so the unused data tail and the
    // padding at 306 must be written as zeros.
    record.fill(0xEE);
    WriteBarcodeSpec(SampleSpec(), record.data());

    struct Field {
        const char* name;
        int offset;
        std::string bytes;
    };
    // The rows cover offsets 0 to 355 without a gap: the 14 data characters end at 15, and 241
    // zeros fill up to 256. Values with zero bytes need their length given.
    const Field fields[] = {
        {"data length", 0, std::string("\x0E", 1)},
        {"data", 1, "01234567890123"},
        {"data tail", 15, std::string(241, '\0')},
        {"barHeight 72.0", 256, std::string("\0\0\0\0\0\0\x52\x40", 8)},
        {"narrowWidth 14.0", 264, std::string("\0\0\0\0\0\0\x2C\x40", 8)},
        {"spaceWidth -2.5", 272, std::string("\0\0\0\0\0\0\x04\xC0", 8)},
        {"charGap 1.0", 280, std::string("\0\0\0\0\0\0\xF0\x3F", 8)},
        {"angle 90.0", 288, std::string("\0\0\0\0\0\x80\x56\x40", 8)},
        {"symbology -2", 296, "\xFE\xFF"},
        {"flags", 298, "\x01\x02\x03\x04\x05\x06\x07\x08"},
        {"padding", 306, std::string("\0\0", 2)},
        {"bounds.left -4", 308, "\xFC\xFF\xFF\xFF"},
        {"bounds.top -5", 312, "\xFB\xFF\xFF\xFF"},
        {"bounds.right 1000", 316, std::string("\xE8\x03\0\0", 4)},
        {"bounds.bottom", 320, "\x78\x56\x34\x12"},
        {"x -1", 324, "\xFF\xFF\xFF\xFF"},
        {"y", 328, "\x04\x03\x02\x01"},
        {"centreX 300", 332, std::string("\x2C\x01\0\0", 4)},
        {"centreY -300", 336, "\xD4\xFE\xFF\xFF"},
        {"textSize 10.0", 340, std::string("\0\0\0\0\0\0\x24\x40", 8)},
        {"barWidthAdjust -2.0", 348, std::string("\0\0\0\0\0\0\0\xC0", 8)},
    };
    for (const Field& f : fields)
        EXPECT_EQ(Bytes(record.data(), f.offset, int(f.bytes.size())), f.bytes) << f.name;
}

TEST(BarcodeSpecRecordTest, ReadsBackWhatWasWritten) {
    BarcodeSpec original = SampleSpec();
    unsigned char record[kBarcodeSpecSize];
    WriteBarcodeSpec(original, record);
    BarcodeSpec read;
    ReadBarcodeSpec(record, &read);

    unsigned char again[kBarcodeSpecSize];
    WriteBarcodeSpec(read, again);
    // Comparing the two records covers the fields that have no check of their own below.
    EXPECT_EQ(std::memcmp(record, again, kBarcodeSpecSize), 0);
    EXPECT_EQ(read.bounds, original.bounds);
    EXPECT_EQ(read.symbology, -2);
    EXPECT_EQ(read.y, 0x01020304);
    EXPECT_DOUBLE_EQ(read.spaceWidth, -2.5);
    // The first byte of the data is its length, 14 here, and the characters follow it.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read.data + 1), read.data[0]), "01234567890123");
}

TEST(BarcodeSpecRecordTest, TypeNames) {
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {1, "Postnet "},
        {2, ""},
        {3, ""},
        {4, ""},
        {5, ""},
        {6, "Interleaved "},
        {7, "Code39 "},
        {8, "Code128 "},
        {9, "UPC-A "},
        {10, "UPC-E "},
        {11, "EAN-13 "},
        {12, "EAN-8 "},
        {13, "ISBN "},
        {14, "ISSN "},
        {15, "Codabar "},
        {16, ""},
        {-1, ""},
    };
    for (const auto& [code, name] : cases) {
        // The length is read from out[0], so codes without a name must still set it to zero. The
        // names end in a space, ready for a message to follow.
        PString out;
        BarcodeTypeName(code, out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), name) << code;
    }
}

}  // namespace
