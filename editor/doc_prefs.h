#pragma once
// The window state of a label document at its last close, one record per
// document file in "BVLDocPref" beside the program: reopening a document
// puts its window, page, zoom, scroll and rulers back.
#include "host/types.h"

#include <cstdint>

constexpr int32_t kDocPrefVersion = 12;
constexpr int32_t kDocPrefRecordSize = 344;
constexpr int32_t kDocPrefPathSize = 259;
constexpr int32_t kDocPrefPathMax = 255;

inline constexpr char kDocPrefsFileName[] = "BVLDocPref";

// A ruler's state as the record keeps it: 12 bytes.
struct RulerSettingsRecord {
    double origin = 0;
    int16_t unit = 0;
    int16_t zoomPercent = 0;

    friend bool operator==(const RulerSettingsRecord&, const RulerSettingsRecord&) = default;
};

struct DocPrefRecord {
    int32_t version = kDocPrefVersion;
    // 1 in memory while nothing was found for the document; stored as 0.
    uint8_t noStoredSettings = 1;
    char path[kDocPrefPathSize] = {};
    Rect frameRect;  // in the coordinates of the window area of the main frame
    int16_t page = 0;
    int16_t zoomNumerator = 0;
    int16_t zoomDenominator = 0;
    int16_t viewSizeCode = 0;
    int32_t horizontalScroll = 0;
    int32_t verticalScroll = 0;
    int16_t filled = 0;
    uint8_t undefined298[2] = {};
    RulerSettingsRecord horizontalRuler;
    RulerSettingsRecord verticalRuler;
    uint8_t zero324[20] = {};

    friend bool operator==(const DocPrefRecord&, const DocPrefRecord&) = default;
};

void EncodeDocPrefRecord(const DocPrefRecord& record, uint8_t* out);
DocPrefRecord DecodeDocPrefRecord(const uint8_t* in);

// Looks the document's path text up in "BVLDocPref": the first record of
// exactly that path (byte for byte) is copied into the record with its
// no-stored-settings byte 0; otherwise that byte becomes 1 and the rest is
// left alone. A record of another version makes the whole file invalid: it
// is deleted with an information beep. True when a record was found.
bool FindDocPrefRecord(const char* pathText, DocPrefRecord* record);
// Writes the record over the first one of its path, or after the last
// whole record (a shorter tail is overwritten), or as the first of a new
// file. 0 or the system error code.
int32_t StoreDocPrefRecord(const DocPrefRecord& record);

// Clamps a stored window rectangle into the client area, unless it lies
// inside it already: no larger than the area, moved in as little as needed.
// A rectangle below the window's least size first grows to it.
Rect ClampIntoClientArea(const Rect& stored, const Rect& client, const Size& least = {});
