#include "dbengine/db_header_area.h"

#include "dbengine/db_error.h"
#include "dbengine/field_table.h"
#include "host/error_codes.h"
#include "platform/alerts.h"
#include "platform/dates.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kOldVersion = 17;
constexpr int32_t kMessageNotDatabase = 2;
constexpr int32_t kMessageVersionOld = 3;
constexpr int32_t kMessageDamaged = 8;
constexpr int32_t kMessageRecover = 26;
constexpr int32_t kMessageVersionNew = 30;

}  // namespace

int32_t DBHeaderAreaSize(bool withFiller) { return withFiller ? kDBHeaderAreaSize : kDBHeaderSize; }

int32_t CheckDBHeader(const DBHeader& header, bool report) {
    if (std::memcmp(header.magic1, kDBMagic1, 4) != 0 || std::memcmp(header.magic2, kDBMagic2, 4) != 0) {
        if (report)
            ShowInfoAlertById(GroupDatabase, kMessageNotDatabase, 0);
        return DBHeaderRefused;
    }
    if (header.version == kDBHeaderVersion) {
        if (header.damaged != 0) {
            if (report && ShowConfirmAlertById(GroupDatabase, kMessageRecover, 0) == 1)
                return DBHeaderRecover;
            return DBHeaderRefused;
        }
        return header.layoutMark == kDBHeaderLayoutMark ? DBHeaderGood : DBHeaderReset;
    }
    if (!report)
        return DBHeaderRefused;
    if (header.version == kOldVersion)
        return DBHeaderConvert;
    ShowInfoAlertById(GroupDatabase, header.version < kOldVersion ? kMessageVersionOld : kMessageVersionNew,
                      0);
    return DBHeaderRefused;
}

int32_t SetDBHeaderDefaults(DBHeader* header, bool full) {
    DBHeader d;
    d.indexOutOfStep = header->indexOutOfStep;
    d.currentRow = header->currentRow;
    d.keySearchField = header->keySearchField;
    std::copy(std::begin(header->optionWords), std::end(header->optionWords), d.optionWords);
    if (!full) {
        // Words of a later layout: written back as they were read.
        std::copy(std::begin(header->reserved48), std::end(header->reserved48), d.reserved48);
        d.reserved64 = header->reserved64;
        d.damaged = header->damaged;
        d.totalRecords = header->totalRecords;
        d.viewRecords = header->viewRecords;
        d.deletedRecords = header->deletedRecords;
        d.emptyRecords = header->emptyRecords;
        std::memcpy(d.keySearchText, header->keySearchText, sizeof d.keySearchText);
        std::memcpy(d.defaultData, header->defaultData, sizeof d.defaultData);
        std::memcpy(d.categoryNames, header->categoryNames, sizeof d.categoryNames);
    } else {
        StrCopyBounded(d.categoryNames[0], "Selected", sizeof d.categoryNames[0]);
    }
    d.version = kDBHeaderVersion;
    std::memcpy(d.magic1, kDBMagic1, 4);
    std::memcpy(d.magic2, kDBMagic2, 4);
    d.layoutMark = kDBHeaderLayoutMark;
    d.discardIndex = 1;
    d.showAll = 1;
    d.browseField = FieldLastName;
    d.browseFieldIndex = FieldComboIndex(FieldLastName, 0, FieldListSort);
    for (int32_t id = 1; id <= kFieldCount; ++id) {
        const FieldDescriptor* f = FieldDescriptorOf(id);
        d.formOrder[id - 1] = f->listPos4;
        d.exportOrder[id - 1] = f->listPos7;
        d.reportOrder[id - 1] = f->listPos7;
        d.importOrder[id - 1] = f->listPos6;
        if (f->listPos8 != 0)
            StrCopyBounded(d.userFieldNames[id - 1], kUnnamedUserField, sizeof d.userFieldNames[0]);
    }
    d.formOrder[FieldDate - 1] = -d.formOrder[FieldDate - 1];
    d.formOrder[FieldSalutation - 1] = -d.formOrder[FieldSalutation - 1];
    d.exportSeparator = 4;
    d.sortFields[0] = FieldLastName;
    d.sortFields[1] = -1;
    d.sortFields[2] = -1;
    d.queryField = FieldFirstName;
    d.queryOperator = -1;
    char today[16] = {};
    FormatToday(today, DateInternational);
    NormalizeDateText(today, DateInternational);
    std::memset(d.defaultData[FieldDate - 1], 0, sizeof d.defaultData[0]);
    StrCopyBounded(d.defaultData[FieldDate - 1], today, sizeof d.defaultData[0]);
    *header = d;
    return kDBHeaderAreaSize;
}

int32_t WriteDBHeaderArea(FileHandle file, const DBHeader& header, bool restorePosition, int32_t* error) {
    int32_t saved = 0;
    FileTell(file, &saved);
    int32_t code = FileSeek(file, SeekFromStart, 0);
    if (code == 0)
        code = WriteDBHeader(header, file);
    if (code == 0) {
        const std::vector<uint8_t> filler(size_t(kDBHeaderAreaSize - kDBHeaderSize), kDBHeaderFiller);
        code = FileWrite(file, filler.data(), int32_t(filler.size()));
    }
    if (restorePosition)
        FileSeek(file, SeekFromStart, saved);
    if (error)
        *error = code;
    return code == 0 ? kDBHeaderAreaSize : -1;
}

int32_t ReadDBHeaderArea(FileHandle file, DBHeader* header, CreateWhenShort createWhenShort,
                         ReportDamaged report) {
    int32_t length = 0;
    int32_t code = FileGetLength(file, &length);
    if (code == 0 && length < kDBHeaderAreaSize) {
        if (createWhenShort == CreateWhenShort::kYes) {
            SetDBHeaderDefaults(header, true);
            return WriteDBHeaderArea(file, *header, true);
        }
        code = host::err::HandleEof;
    }
    if (code == 0) {
        int32_t saved = 0;
        FileTell(file, &saved);
        code = FileSeek(file, SeekFromStart, 0);
        if (code == 0)
            code = ReadDBHeader(header, file);
        FileSeek(file, SeekFromStart, saved);
    }
    if (code == 0)
        return kDBHeaderAreaSize;
    if (report == ReportDamaged::kYes)
        ShowDBError(nullptr, kMessageDamaged);
    return -1;
}
