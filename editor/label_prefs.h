#pragma once
// The label preferences: the record every label document carries (and
// stores in its file), the Quick Address defaults, and "BVLLBPref", the
// file beside the program that new documents take them from.
#include <cstdint>

constexpr int32_t kLabelPrefsVersion = 12;
constexpr int32_t kLabelPrefsSize = 148;
constexpr int32_t kLabelPrefFlagsSize = 92;
constexpr int32_t kLabelPrefFlagsWords = 23;
// int32 version, the preferences, the flags.
constexpr int32_t kLabelPrefsFileSize = 4 + kLabelPrefsSize + kLabelPrefFlagsSize;
constexpr int32_t kLabelPrefsOffset = 4;
constexpr int32_t kLabelPrefFlagsOffset = 4 + kLabelPrefsSize;

inline constexpr char kLabelPrefsFileName[] = "BVLLBPref";

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

struct LabelPrefs {
    int32_t version = kLabelPrefsVersion;
    // The view's auto-scroll step; the dialog's slider only goes to 30.
    int32_t scrollSpeed = 32;
    int32_t autosaveMinutes = 0;
    int32_t autosaveOn = 0;
    int32_t smallCapsPercent = 85;
    int32_t superscriptPercent = 70;
    int32_t subscriptPercent = 70;
    int32_t horizontalUnit = 2;  // 0 points, 1 inches, 2 centimetres, 3 picas
    int32_t verticalUnit = 2;
    int32_t reserved36 = 0;
    uint32_t reservedColor = Rgb(0, 255, 0);
    uint32_t guideColor = Rgb(33, 255, 255);
    int32_t justifyMode = 1;  // 0 force justify, 1 justify
    int32_t textWrap = 1;     // the inverse of lineEndMode
    int32_t lineEndMode = 0;  // 0 text wrap, 1 hyphenation
    int32_t pictureIntoDocument = 1;
    int32_t quoteStyle = 1;  // index into the Quotes list
    int32_t smartQuotes = 0;
    int32_t guidesInBack = 1;
    int32_t pasteboardWidthPercent = 100;
    int32_t pasteboardHeightPercent = 100;
    int32_t tabWidth = 20;  // points
    int32_t savePageScale = 0;
    int32_t reserved92 = 0;
    int32_t reserved96 = 1;
    int32_t savePreview = 0;  // the first-page picture goes into the file
    int32_t reserved104 = 1;
    uint8_t reserved108[40] = {};

    friend bool operator==(const LabelPrefs&, const LabelPrefs&) = default;
};

// Ranges of the number fields, so that the sizes and extents derived from
// them stay within 16 bits.
constexpr int32_t kPasteboardPercentMax = 1000;
constexpr int32_t kTextPercentMin = 1;
constexpr int32_t kTextPercentMax = 1000;
constexpr int32_t kTabWidthMin = 1;
constexpr int32_t kTabWidthMax = 1000;
constexpr int32_t kAutosaveMinutesMax = 35791;
constexpr int32_t kScrollSpeedMin = 1;
constexpr int32_t kScrollSpeedMax = 30;

// A record from a file held to those ranges.
LabelPrefs ClampedLabelPrefs(const LabelPrefs& prefs);

// The Quick Address tool's default choice of address lines, laid out as an
// address block frame keeps its own.
struct LabelPrefFlags {
    int32_t words[kLabelPrefFlagsWords] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                           1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1};

    friend bool operator==(const LabelPrefFlags&, const LabelPrefFlags&) = default;
};

void EncodeLabelPrefs(const LabelPrefs& prefs, uint8_t* out);
LabelPrefs DecodeLabelPrefs(const uint8_t* in);
void EncodeLabelPrefFlags(const LabelPrefFlags& flags, uint8_t* out);
LabelPrefFlags DecodeLabelPrefFlags(const uint8_t* in);

// Makes sure "BVLLBPref" is there, of version 12 and 244 bytes long; any
// other file is replaced by the defaults. 0 or the system error code.
int32_t EnsureLabelPrefsFile();
// Any failure leaves the defaults in the record and returns the error code.
int32_t ReadLabelPrefs(LabelPrefs* prefs);
int32_t ReadLabelPrefFlags(LabelPrefFlags* flags);
// Each replaces the whole file, so it holds the old or the new record
// whole; 0 or the error code.
int32_t WriteLabelPrefs(const LabelPrefs& prefs);
int32_t WriteLabelPrefFlags(const LabelPrefFlags& flags);
// The alert of the writes of "BVLLBPref" that the program makes on its own:
// a file that cannot be written is told once, not again at each window
// closed, nor after "Make Default" has told it.
class FileErrorAlertOnce;
FileErrorAlertOnce& LabelPrefsFileAlert();

// The one copy of the Quick Address defaults, read from the file when
// first asked for.
LabelPrefFlags& QuickAddressDefaults();

// A fixed-name file beside the program (no extension).
struct PathRecord;
void FileBesideProgram(const char* name, PathRecord* out);
