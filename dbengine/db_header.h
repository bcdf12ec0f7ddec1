#pragma once
// The database header: the first 6232 bytes of a record file (".dbl"), with
// the identity, the record counts and every setting of the database window.
// In memory numbers are plain int32 and texts are zero-terminated; in the
// file every number is big-endian and every text a length-prefixed string
// in its fixed slot.
#include "platform/file_functions.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int32_t kDBHeaderVersion = 18;
constexpr int32_t kDBHeaderLayoutMark = 200;
constexpr int32_t kDBHeaderSize = 6232;
constexpr const char kDBMagic1[4] = {'B', 'V', 'd', 'b'};
constexpr const char kDBMagic2[4] = {'B', 'V', '_', '2'};

struct DBHeader {
    int32_t damaged = 0;
    int32_t indexOutOfStep = 0;
    int32_t version = 0;
    char magic1[4] = {};
    char magic2[4] = {};
    int32_t totalRecords = 0;
    int32_t viewRecords = 0;
    int32_t deletedRecords = 0;
    int32_t emptyRecords = 0;
    int32_t currentRow = 0;
    int32_t discardIndex = 0;  // 1: the view index file goes when the database closes
    int32_t layoutMark = 0;
    int32_t reserved48[3] = {};
    int32_t dateFormat = 0;  // 0 month/day/year, 1 day/month/year
    int32_t reserved64 = 0;
    int32_t showAll = 0;              // the view ignores categories
    int32_t categoryChoice[14] = {};  // category 0 ("Selected") first
    int32_t browseFieldIndex = 0;
    int32_t browseField = 0;
    // By field id: 1-based position, negative = hidden, 0 = not shown.
    int32_t formOrder[28] = {};
    int32_t exportOrder[28] = {};
    int32_t reportOrder[28] = {};
    int32_t importOrder[28] = {};
    int32_t exportSeparator = 0;
    int32_t sortFields[3] = {};  // field ids, -1 none
    int32_t bulkMailLevel = 0;
    int32_t descending = 0;
    int32_t activeFilters = 0;  // decimal digits: 1 Find All, 2 Search All Fields, 3 Query
    int32_t queryField = 0;
    int32_t keySearchField = 0;
    int32_t queryOperator = 0;
    char findOneTexts[28][40] = {};
    char findAllTexts[28][40] = {};
    char searchText[64] = {};
    char queryText[64] = {};
    char keySearchText[64] = {};
    char defaultData[28][64] = {};
    char userFieldNames[28][32] = {};
    char categoryNames[14][32] = {};
    int32_t alwaysFastFill = 0;
    int32_t optionWords[9] = {};
};
// The memory copy keeps the file's offsets.
static_assert(sizeof(DBHeader) == kDBHeaderSize);
static_assert(offsetof(DBHeader, discardIndex) == 40);
static_assert(offsetof(DBHeader, findOneTexts) == 624);
static_assert(offsetof(DBHeader, defaultData) == 3056);
static_assert(offsetof(DBHeader, alwaysFastFill) == 6192);

using DBHeaderBytes = std::array<uint8_t, kDBHeaderSize>;

// The records a bulk-mail view needs: 500 at level 1 (First Class presort),
// 200 at level 2 (Standard presort), none without one. A level asked of
// fewer records is dropped, so that it never leaves a view empty.
int32_t BulkMailLeastRecords(int32_t level);

// The file form, field by field; the layout mark is always written as 200.
void EncodeDBHeader(const DBHeader& header, DBHeaderBytes* bytes);
void DecodeDBHeader(const DBHeaderBytes& bytes, DBHeader* header);

// At the file's current position; 0 or the file error. A failed read
// leaves the header as it was.
int32_t WriteDBHeader(const DBHeader& header, FileHandle file);
int32_t ReadDBHeader(DBHeader* header, FileHandle file);
