/*
 * Turns window-state records into a fixed little-endian layout of 344 bytes and back, and keeps
 * them end to end in one flat file beside the program. Lookup and store both load the file through
 * ReadAllRecords and compare with SamePath, so they agree on which record belongs to a path. No
 * state is kept between calls: each one opens the file, works and closes it again.
 * ClampIntoClientArea touches no file; it fits a rectangle, such as one read from a record, into
 * the area available now.
 */
#include "editor/doc_prefs.h"

#include "editor/label_prefs.h"
#include "platform/alerts.h"
#include "platform/file_functions.h"
#include "platform/little_endian.h"
#include "platform/path_record.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kFrameRectOffset = 264;
constexpr int32_t kHorizontalRulerOffset = 300;
constexpr int32_t kVerticalRulerOffset = 312;
constexpr int32_t kZeroTailOffset = 324;
// The path follows four version bytes and one flag byte, so it ends at 5 + 259 = 264, where the
// rectangle starts. The tail closes the record: 324 + 20 = 344. A field that changes size breaks
// one of these checks instead of silently shifting the file layout.
static_assert(5 + kDocPrefPathSize == kFrameRectOffset);
static_assert(kZeroTailOffset + sizeof(DocPrefRecord::zero324) == kDocPrefRecordSize);

// Writes 12 bytes. The bits of the double go out low half first, so an origin of 1.0 becomes four
// zero bytes followed by 00 00 F0 3F.
void PutRuler(const RulerSettingsRecord& r, uint8_t* out) {
    const auto bits = std::bit_cast<uint64_t>(r.origin);
    PutLE32(out, uint32_t(bits));
    PutLE32(out + 4, uint32_t(bits >> 32));
    PutLE16(out + 8, uint16_t(r.unit));
    PutLE16(out + 10, uint16_t(r.zoomPercent));
}

RulerSettingsRecord GetRuler(const uint8_t* in) {
    RulerSettingsRecord r;
    r.origin = std::bit_cast<double>(uint64_t(GetLE32(in)) | (uint64_t(GetLE32(in + 4)) << 32));
    r.unit = int16_t(GetLE16(in + 8));
    r.zoomPercent = int16_t(GetLE16(in + 10));
    return r;
}

// Case counts, so two spellings of one file name have separate records. The text must end in a
// zero within the record's path size to match.
bool SamePath(const DocPrefRecord& record, const char* pathText) {
    return std::strncmp(record.path, pathText, kDocPrefPathSize) == 0 &&
           std::strlen(pathText) < kDocPrefPathSize;
}

void DocPrefsFile(PathRecord* path) { FileBesideProgram(kDocPrefsFileName, path); }

// The whole records of the open file, in order; a tail shorter than a
// record is not one. 0 or the error code.
int32_t ReadAllRecords(FileHandle file, std::vector<DocPrefRecord>* records) {
    int32_t length = 0;
    int32_t result = FileGetLength(file, &length);
    if (result == 0)
        result = FileSeek(file, SeekFromStart, 0);
    uint8_t bytes[kDocPrefRecordSize];
    // The division drops the tail: a length of 700 gives two records and leaves 12 bytes unread.
    // After a failed read the vector still holds the records read before it, so callers must look
    // at the result first.
    for (int32_t i = 0; result == 0 && i < length / kDocPrefRecordSize; ++i) {
        result = FileRead(file, bytes, kDocPrefRecordSize);
        if (result == 0)
            records->push_back(DecodeDocPrefRecord(bytes));
    }
    return result;
}

}  // namespace

// The buffer must hold kDocPrefRecordSize bytes. The flag byte is written as the caller left it;
// FindDocPrefRecord sets its own value after reading, so the stored one does not influence a
// lookup.
void EncodeDocPrefRecord(const DocPrefRecord& r, uint8_t* out) {
    std::memset(out, 0, kDocPrefRecordSize);
    PutLE32(out, uint32_t(r.version));
    out[4] = r.noStoredSettings;
    std::memcpy(out + 5, r.path, kDocPrefPathSize);
    PutLE32(out + 264, uint32_t(r.frameRect.left));
    PutLE32(out + 268, uint32_t(r.frameRect.top));
    PutLE32(out + 272, uint32_t(r.frameRect.right));
    PutLE32(out + 276, uint32_t(r.frameRect.bottom));
    PutLE16(out + 280, uint16_t(r.page));
    PutLE16(out + 282, uint16_t(r.zoomNumerator));
    PutLE16(out + 284, uint16_t(r.zoomDenominator));
    PutLE16(out + 286, uint16_t(r.viewSizeCode));
    PutLE32(out + 288, uint32_t(r.horizontalScroll));
    PutLE32(out + 292, uint32_t(r.verticalScroll));
    PutLE16(out + 296, uint16_t(r.filled));
    std::memcpy(out + 298, r.undefined298, 2);
    PutRuler(r.horizontalRuler, out + kHorizontalRulerOffset);
    PutRuler(r.verticalRuler, out + kVerticalRulerOffset);
    std::memcpy(out + kZeroTailOffset, r.zero324, sizeof r.zero324);
}

DocPrefRecord DecodeDocPrefRecord(const uint8_t* in) {
    DocPrefRecord r;
    r.version = int32_t(GetLE32(in));
    r.noStoredSettings = in[4];
    std::memcpy(r.path, in + 5, kDocPrefPathSize);
    // Bytes from a file need not contain a terminator. Forcing one keeps later string calls inside
    // the array and limits a path to 258 characters.
    r.path[kDocPrefPathSize - 1] = '\0';
    r.frameRect = Rect{int32_t(GetLE32(in + 264)), int32_t(GetLE32(in + 268)), int32_t(GetLE32(in + 272)),
                       int32_t(GetLE32(in + 276))};
    r.page = int16_t(GetLE16(in + 280));
    r.zoomNumerator = int16_t(GetLE16(in + 282));
    r.zoomDenominator = int16_t(GetLE16(in + 284));
    r.viewSizeCode = int16_t(GetLE16(in + 286));
    r.horizontalScroll = int32_t(GetLE32(in + 288));
    r.verticalScroll = int32_t(GetLE32(in + 292));
    r.filled = int16_t(GetLE16(in + 296));
    std::memcpy(r.undefined298, in + 298, 2);
    r.horizontalRuler = GetRuler(in + kHorizontalRulerOffset);
    r.verticalRuler = GetRuler(in + kVerticalRulerOffset);
    std::memcpy(r.zero324, in + kZeroTailOffset, sizeof r.zero324);
    return r;
}

bool FindDocPrefRecord(const char* pathText, DocPrefRecord* record) {
    // Set before anything can fail, so each early return below reports that nothing was found.
    record->noStoredSettings = 1;
    PathRecord path;
    DocPrefsFile(&path);
    if (!FileExists(path, 0))
        return false;
    FileHandle file = kInvalidFileHandle;
    if (FileOpenExisting(path, FileAccessRead, &file) != 0)
        return false;
    std::vector<DocPrefRecord> records;
    const int32_t read = ReadAllRecords(file, &records);
    // Closed before the result is examined, so a failed read does not leak the handle and the file
    // is no longer open here when it is deleted below.
    FileClose(file);
    if (read != 0)
        return false;
    // All records are checked before the path search starts, so a matching record is not returned
    // when another one has a different version.
    if (std::any_of(records.begin(), records.end(),
                    [](const DocPrefRecord& r) { return r.version != kDocPrefVersion; })) {
        FileDelete(path);
        PlayBeep(BeepInformation);
        return false;
    }
    for (const DocPrefRecord& r : records) {
        if (SamePath(r, pathText)) {
            *record = r;
            // The copy has just brought in the flag byte from the file, so it is cleared
            // afterwards.
            record->noStoredSettings = 0;
            return true;
        }
    }
    return false;
}

int32_t StoreDocPrefRecord(const DocPrefRecord& record) {
    PathRecord path;
    DocPrefsFile(&path);
    uint8_t bytes[kDocPrefRecordSize];
    EncodeDocPrefRecord(record, bytes);
    FileHandle file = kInvalidFileHandle;
    int32_t result = 0;
    if (!FileExists(path, 0)) {
        result = FileCreateAlways(path, FileAccessReadWrite, &file);
    } else {
        result = FileOpenExisting(path, FileAccessReadWrite, &file);
        std::vector<DocPrefRecord> records;
        if (result == 0)
            result = ReadAllRecords(file, &records);
        // After a failed read the position of the path is unknown, so nothing is written and the
        // existing records stay as they are.
        if (result == 0) {
            const auto match =
                std::find_if(records.begin(), records.end(),
                             [&record](const DocPrefRecord& r) { return SamePath(r, record.path); });
            // Without a match the iterator is at the end, which makes this an append. With three
            // records, a match on the second seeks to 344 and no match seeks to 1032.
            result = FileSeek(file, SeekFromStart, int32_t(match - records.begin()) * kDocPrefRecordSize);
        }
    }
    if (result == 0)
        result = FileWrite(file, bytes, kDocPrefRecordSize);
    // Also reached after a failed read, seek or write, so an opened file is closed on those paths
    // too.
    if (file != kInvalidFileHandle)
        FileClose(file);
    return result;
}

// In a client area of 0, 0, 800, 600 a stored 700, 500, 1000, 700 keeps its size of 300 by 200 and
// moves to 500, 400, 800, 600. Only a rectangle larger than the area is cut, and then the result
// may be below the least size.
Rect ClampIntoClientArea(const Rect& stored, const Rect& client, const Size& least) {
    // A window cannot be smaller than its least size: it grows from its corner.
    const Rect grown{stored.left, stored.top, stored.left + std::max(stored.right - stored.left, least.cx),
                     stored.top + std::max(stored.bottom - stored.top, least.cy)};
    // Touching the edges counts as inside. The grown rectangle is returned, not the stored one.
    if (grown.left >= client.left && grown.top >= client.top && grown.right <= client.right &&
        grown.bottom <= client.bottom)
        return grown;
    const int32_t width = std::min(grown.right - grown.left, client.right - client.left);
    const int32_t height = std::min(grown.bottom - grown.top, client.bottom - client.top);
    const int32_t left = std::max(client.left, std::min(client.right - width, grown.left));
    const int32_t top = std::max(client.top, std::min(client.bottom - height, grown.top));
    return Rect{left, top, left + width, top + height};
}
