/*
 * Keeps the label preferences and a set of flag words in one small file of fixed size beside the
 * program. Every read first makes sure that a file with the expected version and length exists,
 * replacing any other with defaults. A write reads the whole file, changes its own part in memory
 * and replaces the file in one go, so the preferences and the flags do not disturb each other. The
 * encode and decode functions fix the layout as 32-bit little-endian words.
 */
#include "editor/label_prefs.h"

#include "editor/labels_app.h"
#include "host/data_folder.h"
#include "platform/file_error_once.h"
#include "platform/file_functions.h"
#include "platform/little_endian.h"
#include "platform/path_record.h"
#include "platform/strings.h"

#include <cstring>

namespace {

// The 27 words take 108 bytes and the reserved block fills the rest. A field added to the stream
// without shrinking that block would move everything behind it.
static_assert(27 * 4 + sizeof(LabelPrefs::reserved108) == kLabelPrefsSize);
static_assert(sizeof(LabelPrefFlags::words) == kLabelPrefFlagsSize);

// Writes words one after another without checking bounds, so the caller's buffer must hold all of
// them. The reader below works the same way.
class WordWriter {
public:
    explicit WordWriter(uint8_t* out) : p_(out) {}
    // Signed values go through the unsigned overload and keep their bit pattern: -1 is stored as
    // FF FF FF FF and comes back as -1.
    WordWriter& operator<<(int32_t v) { return *this << uint32_t(v); }
    WordWriter& operator<<(uint32_t v) {
        PutLE32(p_, v);
        p_ += 4;
        return *this;
    }
    uint8_t* At() const { return p_; }

private:
    uint8_t* p_;
};

class WordReader {
public:
    explicit WordReader(const uint8_t* in) : p_(in) {}
    WordReader& operator>>(int32_t& v) {
        v = int32_t(GetLE32(p_));
        p_ += 4;
        return *this;
    }
    WordReader& operator>>(uint32_t& v) {
        v = GetLE32(p_);
        p_ += 4;
        return *this;
    }
    const uint8_t* At() const { return p_; }

private:
    const uint8_t* p_;
};

void LabelPrefsFile(PathRecord* path) { FileBesideProgram(kLabelPrefsFileName, path); }

// The file is always written whole beside the old one, so a failed write
// leaves the whole old record.
int32_t ReplaceWholeFile(const PathRecord& path, const uint8_t* bytes) {
    ReplacingFile file(path, ".new");
    int32_t result = file.Create();
    if (result == 0)
        result = FileWrite(file.Handle(), bytes, kLabelPrefsFileSize);
    // Commit runs only after everything has been written. On an earlier error that error is
    // returned and the old file stays in place.
    return result == 0 ? file.Commit() : result;
}

int32_t WriteDefaultFile(const PathRecord& path) {
    uint8_t bytes[kLabelPrefsFileSize];
    PutLE32(bytes, uint32_t(kLabelPrefsVersion));
    EncodeLabelPrefs(LabelPrefs{}, bytes + kLabelPrefsOffset);
    EncodeLabelPrefFlags(LabelPrefFlags{}, bytes + kLabelPrefFlagsOffset);
    return ReplaceWholeFile(path, bytes);
}

int32_t ReadPart(int32_t offset, int32_t size, uint8_t* out) {
    // Creates or renews the file first, so the read below can count on the full length being
    // there.
    if (int32_t error = EnsureLabelPrefsFile(); error != 0)
        return error;
    PathRecord path;
    LabelPrefsFile(&path);
    FileHandle file = kInvalidFileHandle;
    int32_t result = FileOpenExisting(path, FileAccessRead, &file);
    if (result == 0)
        result = FileSeek(file, SeekFromStart, offset);
    if (result == 0)
        result = FileRead(file, out, size);
    // The handle is also closed after a failed seek or read. It stays invalid only when opening
    // failed.
    if (file != kInvalidFileHandle)
        FileClose(file);
    return result;
}

// Reads all, patches one part and writes all back. The offset and size must lie within the file
// size, as nothing here checks them.
int32_t WritePart(int32_t offset, int32_t size, const uint8_t* bytes) {
    uint8_t whole[kLabelPrefsFileSize];
    if (int32_t error = ReadPart(0, kLabelPrefsFileSize, whole); error != 0)
        return error;
    std::memcpy(whole + offset, bytes, size_t(size));
    PathRecord path;
    LabelPrefsFile(&path);
    return ReplaceWholeFile(path, whole);
}

}  // namespace

void FileBesideProgram(const char* name, PathRecord* out) {
    *out = PathRecord{};
    if (const CLabelsApp* app = TheApp(); app && app->programPath.name[0] != '\0')
        *out = app->programPath;
    else
        *out = PathOfText(host::ProgramFilePath());
    // The name is expected to carry its own extension, because the extension taken from the
    // program's path is emptied afterwards.
    StrCopyBounded(out->name, name, sizeof out->name);
    out->extension[0] = '\0';
}

// The order of the fields is the file format. DecodeLabelPrefs must read them in the same order,
// and after 27 words both stand at byte 108, where the reserved bytes are copied through
// unchanged.
void EncodeLabelPrefs(const LabelPrefs& p, uint8_t* out) {
    WordWriter w(out);
    w << p.version << p.scrollSpeed << p.autosaveMinutes << p.autosaveOn << p.smallCapsPercent
      << p.superscriptPercent << p.subscriptPercent << p.horizontalUnit << p.verticalUnit << p.reserved36
      << p.reservedColor << p.guideColor << p.justifyMode << p.textWrap << p.lineEndMode
      << p.pictureIntoDocument << p.quoteStyle << p.smartQuotes << p.guidesInBack << p.pasteboardWidthPercent
      << p.pasteboardHeightPercent << p.tabWidth << p.savePageScale << p.reserved92 << p.reserved96
      << p.savePreview << p.reserved104;
    std::memcpy(w.At(), p.reserved108, sizeof p.reserved108);
}

LabelPrefs DecodeLabelPrefs(const uint8_t* in) {
    LabelPrefs p;
    WordReader r(in);
    r >> p.version >> p.scrollSpeed >> p.autosaveMinutes >> p.autosaveOn >> p.smallCapsPercent >>
        p.superscriptPercent >> p.subscriptPercent >> p.horizontalUnit >> p.verticalUnit >> p.reserved36 >>
        p.reservedColor >> p.guideColor >> p.justifyMode >> p.textWrap >> p.lineEndMode >>
        p.pictureIntoDocument >> p.quoteStyle >> p.smartQuotes >> p.guidesInBack >>
        p.pasteboardWidthPercent >> p.pasteboardHeightPercent >> p.tabWidth >> p.savePageScale >>
        p.reserved92 >> p.reserved96 >> p.savePreview >> p.reserved104;
    std::memcpy(p.reserved108, r.At(), sizeof p.reserved108);
    return p;
}

void EncodeLabelPrefFlags(const LabelPrefFlags& flags, uint8_t* out) {
    WordWriter w(out);
    for (int32_t word : flags.words)
        w << word;
}

LabelPrefFlags DecodeLabelPrefFlags(const uint8_t* in) {
    LabelPrefFlags flags;
    WordReader r(in);
    for (int32_t& word : flags.words)
        r >> word;
    return flags;
}

// Returns 0 without writing when the file has the right version and the exact length. A file that
// cannot be opened or read counts as a wrong one, so it is deleted and written anew with defaults,
// and its old settings are lost.
int32_t EnsureLabelPrefsFile() {
    PathRecord path;
    LabelPrefsFile(&path);
    if (FileExists(path, 0)) {
        FileHandle file = kInvalidFileHandle;
        if (FileOpenExisting(path, FileAccessRead, &file) == 0) {
            uint8_t version[4] = {};
            int32_t length = 0;
            const bool read = FileRead(file, version, 4) == 0 && FileGetLength(file, &length) == 0;
            FileClose(file);
            if (read && int32_t(GetLE32(version)) == kLabelPrefsVersion && length == kLabelPrefsFileSize)
                return 0;
        }
        FileDelete(path);
    }
    return WriteDefaultFile(path);
}

// On failure the output is filled with defaults as well, so a caller that ignores the error code
// still has usable values.
int32_t ReadLabelPrefs(LabelPrefs* prefs) {
    uint8_t bytes[kLabelPrefsSize];
    const int32_t result = ReadPart(kLabelPrefsOffset, kLabelPrefsSize, bytes);
    *prefs = result == 0 ? DecodeLabelPrefs(bytes) : LabelPrefs{};
    return result;
}

int32_t ReadLabelPrefFlags(LabelPrefFlags* flags) {
    uint8_t bytes[kLabelPrefFlagsSize];
    const int32_t result = ReadPart(kLabelPrefFlagsOffset, kLabelPrefFlagsSize, bytes);
    *flags = result == 0 ? DecodeLabelPrefFlags(bytes) : LabelPrefFlags{};
    return result;
}

int32_t WriteLabelPrefs(const LabelPrefs& prefs) {
    uint8_t bytes[kLabelPrefsSize];
    EncodeLabelPrefs(prefs, bytes);
    return WritePart(kLabelPrefsOffset, kLabelPrefsSize, bytes);
}

int32_t WriteLabelPrefFlags(const LabelPrefFlags& flags) {
    uint8_t bytes[kLabelPrefFlagsSize];
    EncodeLabelPrefFlags(flags, bytes);
    return WritePart(kLabelPrefFlagsOffset, kLabelPrefFlagsSize, bytes);
}

FileErrorAlertOnce& LabelPrefsFileAlert() {
    static FileErrorAlertOnce alert;
    return alert;
}

// Read from the file once, at the first call. Later calls return the same object, so changes made
// through the reference last until the program ends but reach the file only through
// WriteLabelPrefFlags.
LabelPrefFlags& QuickAddressDefaults() {
    static LabelPrefFlags flags = [] {
        LabelPrefFlags read;
        ReadLabelPrefFlags(&read);
        return read;
    }();
    return flags;
}

// Works on a copy and leaves the argument alone. An autosave interval of -3 becomes 0, and one
// above the maximum becomes the maximum. Fields not named here pass through unchecked.
LabelPrefs ClampedLabelPrefs(const LabelPrefs& prefs) {
    LabelPrefs p = prefs;
    auto hold = [](int32_t& value, int32_t low, int32_t high) {
        value = value < low ? low : value > high ? high : value;
    };
    hold(p.pasteboardWidthPercent, 0, kPasteboardPercentMax);
    hold(p.pasteboardHeightPercent, 0, kPasteboardPercentMax);
    hold(p.smallCapsPercent, kTextPercentMin, kTextPercentMax);
    hold(p.superscriptPercent, kTextPercentMin, kTextPercentMax);
    hold(p.subscriptPercent, kTextPercentMin, kTextPercentMax);
    hold(p.tabWidth, kTabWidthMin, kTabWidthMax);
    hold(p.autosaveMinutes, 0, kAutosaveMinutesMax);
    return p;
}
