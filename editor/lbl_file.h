#pragma once
// The container of a label document file: a header of 30 little-endian
// words that locates every section, the fixed blocks after it, a zero fill
// up to offset 2000, then the sections of the document's tables and an
// optional preview picture.
#include <array>
#include <cstdint>

constexpr int32_t kLblHeaderWords = 30;
constexpr int32_t kLblHeaderSize = 4 * kLblHeaderWords;
constexpr int32_t kLblVersion = 12;
constexpr int32_t kLblOldestVersion = 10;
// Where the fixed blocks lie: preferences, view block, label type.
constexpr int32_t kLblPrefsOffset = kLblHeaderSize;
constexpr int32_t kLblViewBlockOffset = kLblPrefsOffset + 148;
constexpr int32_t kLblLabelTypeOffset = kLblViewBlockOffset + 176;
constexpr int32_t kLblFixedEnd = kLblLabelTypeOffset + 4 + 313;
constexpr int32_t kLblSectionsOffset = 2000;
constexpr int32_t kPrintSettingsSize = 48;

// The magics as the four bytes stored, read as a little-endian word.
constexpr uint32_t MagicWord(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}
constexpr uint32_t kLblMagic1 = MagicWord("dlVB");
constexpr uint32_t kLblMagic2 = MagicWord("2_VB");
constexpr uint32_t kLblOldMagic1 = MagicWord("dlRK");
constexpr uint32_t kLblOldMagic2 = MagicWord("2_RK");
constexpr uint32_t kLblPreviewTag = MagicWord(" BID");

// The words by their index.
enum LblHeaderWord : int32_t {
    kLblDamaged = 0,
    kLblMagicWord1 = 1,
    kLblMagicWord2 = 2,
    kLblCreator = 3,
    kLblVersionWord = 4,
    kLblFileLength = 5,
    kLblPrintSettings = 6,
    kLblColorTable = 7,
    kLblColorTableLength = 8,
    kLblFontTable = 9,
    kLblFontTableLength = 10,
    kLblPageTableAgain = 11,
    kLblZero12 = 12,
    kLblPageTable = 13,
    kLblPageTableLength = 14,
    kLblPageTableEnd = 15,
    kLblZero16 = 16,
    kLblFrames = 17,
    kLblFramesLength = 18,
    kLblStories = 19,
    kLblStoriesLength = 20,
    kLblStoriesEnd = 21,
    kLblZero22 = 22,
    kLblPreview = 23,
    kLblPreviewLength = 24,
    kLblPreviewTagWord = 25,
    kLblPageCount = 26,
    kLblFrameCount = 27,
    kLblStoryCount = 28,
    kLblZero29 = 29,
};

struct LblHeader {
    std::array<int32_t, kLblHeaderWords> words{};

    int32_t& operator[](int32_t index) { return words[size_t(index)]; }
    int32_t operator[](int32_t index) const { return words[size_t(index)]; }
};

void EncodeLblHeader(const LblHeader& header, uint8_t* out);
LblHeader DecodeLblHeader(const uint8_t* in);

// Whether the magics are the current or the older pair.
bool HasLblMagics(const LblHeader& header);
bool IsReadableLblVersion(int32_t version);

// The header's length is no more than the file's, and every section it
// names lies past the fixed blocks and within that length.
bool LblSectionsFit(const LblHeader& header, int32_t fileLength);
