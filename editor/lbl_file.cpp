/*
 * Converts the header between its words and the stored bytes, and offers the checks for a decoded
 * header: magics, version and section bounds. The checks look at the header's words alone and
 * change nothing.
 */
#include "editor/lbl_file.h"

#include "docmodel/color_table.h"
#include "platform/little_endian.h"

static_assert(kLblFixedEnd == 761);
static_assert(kLblFixedEnd <= kLblSectionsOffset);

void EncodeLblHeader(const LblHeader& header, uint8_t* out) {
    for (int32_t i = 0; i < kLblHeaderWords; ++i)
        PutLE32(out + 4 * i, uint32_t(header[i]));
}

LblHeader DecodeLblHeader(const uint8_t* in) {
    LblHeader header;
    for (int32_t i = 0; i < kLblHeaderWords; ++i)
        header[i] = int32_t(GetLE32(in + 4 * i));
    return header;
}

// Both words must come from the same pair: an old first word with a current second word is
// refused.
bool HasLblMagics(const LblHeader& header) {
    const auto first = uint32_t(header[kLblMagicWord1]);
    const auto second = uint32_t(header[kLblMagicWord2]);
    if (first == kLblOldMagic1)
        return second == kLblOldMagic2;
    return first == kLblMagic1 && second == kLblMagic2;
}

bool IsReadableLblVersion(int32_t version) { return version >= kLblOldestVersion && version <= kLblVersion; }

bool LblSectionsFit(const LblHeader& h, int32_t fileLength) {
    // Only the length the header gives is read; more on disk is no harm.
    const int32_t length = h[kLblFileLength];
    if (length < kLblFixedEnd || length > fileLength)
        return false;
    // The sum is 64-bit so it can't wrap: offset 2000000000 plus size 2000000000 gives 4000000000
    // and fails against the length, where 32 bits would turn negative. An empty section still
    // needs an offset of at least 761.
    auto fits = [length](int64_t offset, int64_t size) {
        return offset >= kLblFixedEnd && size >= 0 && offset + size <= length;
    };
    return fits(h[kLblPrintSettings], kPrintSettingsSize) &&
           fits(h[kLblColorTable], kColorTableSectionSize) &&
           h[kLblColorTableLength] >= kColorTableSectionSize &&
           fits(h[kLblColorTable], h[kLblColorTableLength]) &&
           fits(h[kLblFontTable], h[kLblFontTableLength]) && fits(h[kLblPageTable], h[kLblPageTableLength]) &&
           fits(h[kLblFrames], h[kLblFramesLength]) && fits(h[kLblStories], h[kLblStoriesLength]) &&
           fits(h[kLblPreview], h[kLblPreviewLength]);
}
