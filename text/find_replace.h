#pragma once
// What the Find/Replace Text dialog hands the text engine, and the range
// the engine keeps of the search.
#include "platform/strings.h"

#include <cstdint>

// The dialog's record: the texts and the two options (non-zero = on).
struct FindReplaceRecord {
    PString findText{};
    PString replaceText{};
    uint8_t wholeWord = 0;
    uint8_t ignoreCase = 1;
};
static_assert(sizeof(FindReplaceRecord) == 514);

// The three buttons of the dialog.
constexpr int32_t kFindNext = 0;
constexpr int32_t kReplaceMatch = 1;
constexpr int32_t kReplaceAll = 2;

// Where the search began and the last match (end exclusive); no match
// leaves the match paragraph at -1.
struct FindRange {
    uint16_t start = 0;
    uint16_t end = 0;
    int32_t firstParagraph = 0;
    int32_t matchParagraph = 0;
};

// A replacement is refused when the paragraph would reach this length.
constexpr int32_t kReplaceLimit = 65001;
// Beep of a search that found nothing.
constexpr int32_t kBeepNotFound = 10;
