#include "docmodel/page_table.h"

#include "docmodel/curr_page.h"
#include "editor/labels_doc.h"
#include "host/error_codes.h"
#include "platform/alerts.h"
#include "platform/little_endian.h"

#include <algorithm>
#include <set>
#include <vector>

void WriteGuideEntry(const GuideEntry& g, uint8_t* out) {
    PutLE16(out, uint16_t(g.position));
    out[2] = g.kind;
    out[3] = g.spare;
}

GuideEntry ReadGuideEntry(const uint8_t* in) { return GuideEntry{int16_t(GetLE16(in)), in[2], in[3]}; }

void WritePageRecord(const PageRecord& r, uint8_t* out) {
    PutLE16(out, uint16_t(r.reserved0));
    PutLE16(out + 2, uint16_t(r.kind));
    PutLE32(out + 4, uint32_t(r.pageId));
    PutLE16(out + 8, uint16_t(r.zoomMode));
    PutLE16(out + 10, uint16_t(r.zoomNumerator));
    PutLE16(out + 12, uint16_t(r.zoomDenominator));
    PutLE16(out + 14, uint16_t(r.viewValue1));
    PutLE16(out + 16, uint16_t(r.viewValue2));
    for (int i = 0; i < kGuidesPerPage; ++i)
        WriteGuideEntry(r.guides[i], out + 18 + i * kGuideEntrySize);
    PutLE16(out + 178, uint16_t(r.isNew));
    PutLE16(out + 180, uint16_t(r.frameCount));
    PutLE16(out + 182, uint16_t(r.pageNumber));
    out[184] = r.madeByTable;
    out[185] = r.flags;
    PutLE16(out + 186, uint16_t(r.reserved186));
}

PageRecord ReadPageRecord(const uint8_t* in) {
    PageRecord r;
    r.reserved0 = int16_t(GetLE16(in));
    r.kind = int16_t(GetLE16(in + 2));
    r.pageId = int32_t(GetLE32(in + 4));
    r.zoomMode = int16_t(GetLE16(in + 8));
    r.zoomNumerator = int16_t(GetLE16(in + 10));
    r.zoomDenominator = int16_t(GetLE16(in + 12));
    r.viewValue1 = int16_t(GetLE16(in + 14));
    r.viewValue2 = int16_t(GetLE16(in + 16));
    for (int i = 0; i < kGuidesPerPage; ++i)
        r.guides[i] = ReadGuideEntry(in + 18 + i * kGuideEntrySize);
    r.isNew = int16_t(GetLE16(in + 178));
    r.frameCount = int16_t(GetLE16(in + 180));
    r.pageNumber = int16_t(GetLE16(in + 182));
    r.madeByTable = in[184];
    r.flags = in[185];
    r.reserved186 = int16_t(GetLE16(in + 186));
    return r;
}

CPageTable::CPageTable(CLabelsDoc* document) : CRecordArray(kPageRecordSize), document_(document) {}

int16_t CPageTable::FirstPageNumber() const { return document_ ? document_->viewBlock.firstPageNumber : 1; }

void CPageTable::MakeRecord(PageRecord* record, int16_t kind) const {
    const uint8_t made = record->madeByTable;
    *record = PageRecord{};
    record->madeByTable = made;
    record->reserved0 = 0;
    if (document_) {
        document_->CurrPage()->GetZoom(&record->zoomNumerator, &record->zoomDenominator, &record->zoomMode);
    } else {
        record->zoomMode = 4;
        record->zoomNumerator = 1;
        record->zoomDenominator = 1;
    }
    record->isNew = 1;
    record->frameCount = 0;
    record->flags = 0;
    record->kind = kind;
    record->pageNumber = kNoPageNumber;
    record->pageId = -1;
}

void CPageTable::InitRecord(PageRecord* record, int16_t kind) const {
    MakeRecord(record, kind);
    record->madeByTable = 1;
}

int32_t CPageTable::MaxId() const {
    int32_t largest = 0;
    for (int32_t i = 0; i < Count(); ++i)
        largest = std::max(largest, int32_t(GetLE32(RecordAt(i) + 4)));
    return largest;
}

int32_t CPageTable::InsertPages(int16_t after, int16_t count, int16_t kind, int32_t resultValue) {
    int32_t pageId = 0;
    int32_t index = FindByNumber(after, &pageId);
    index = index < 0 ? 0 : index + 1;
    int32_t nextId = MaxId() + 1;
    for (int16_t n = 0; n < count && Count() < kMaxPages; ++n) {
        PageRecord record;
        InitRecord(&record, kind);
        record.pageId = nextId++;
        uint8_t bytes[kPageRecordSize];
        WritePageRecord(record, bytes);
        if (Insert(index++, bytes) != 0)
            break;
    }
    Renumber();
    return resultValue;
}

void CPageTable::RemovePages(int16_t first, int16_t last) {
    int32_t id = 0;
    const int32_t from = FindByNumber(first, &id);
    const int32_t to = FindByNumber(last, &id);
    if (from >= 0 && to >= from)
        Remove(from, to - from + 1);
    Renumber();
}

void CPageTable::Renumber() {
    const int16_t first = FirstPageNumber();
    for (int32_t i = 0; i < Count(); ++i)
        PutLE16(RecordAt(i) + 182, uint16_t(first + i));
}

int32_t CPageTable::FindById(int32_t pageId, int16_t* number) const {
    *number = kNoPageNumber;
    if (pageId == -1)
        return -1;
    for (int32_t i = 0; i < Count(); ++i) {
        const uint8_t* at = RecordAt(i);
        if (int32_t(GetLE32(at + 4)) == pageId) {
            *number = int16_t(GetLE16(at + 182));
            return i;
        }
    }
    return -1;
}

int32_t CPageTable::FindByNumber(int16_t number, int32_t* pageId) const {
    *pageId = -1;
    if (number == kNoPageNumber)
        return -1;
    for (int32_t i = 0; i < Count(); ++i) {
        const uint8_t* at = RecordAt(i);
        if (int16_t(GetLE16(at + 182)) == number) {
            *pageId = int32_t(GetLE32(at + 4));
            return i;
        }
    }
    return -1;
}

int32_t CPageTable::GetRecord(int32_t index, PageRecord* out) const {
    if (!IsValidIndex(index)) {
        *out = PageRecord{};
        out->flags = 0;
        out->frameCount = 0;
        return -1;
    }
    *out = ReadPageRecord(RecordAt(index));
    return 0;
}

int32_t CPageTable::SetRecord(int32_t index, const PageRecord& record) {
    if (!IsValidIndex(index))
        return -1;
    WritePageRecord(record, RecordAt(index));
    return 0;
}

int32_t CPageTable::Read(FileHandle file, int32_t position) {
    int32_t result = position == -1 ? 0 : FileSeek(file, SeekFromStart, position);
    uint8_t head[4];
    if (result == 0)
        result = FileRead(file, head, 4);
    if (result != 0) {
        ShowInfoAlert(" NotEnough memory to load a page ", 0);
        return result;
    }
    const auto length = int32_t(GetLE32(head));
    int32_t at = 0;
    int32_t fileLength = 0;
    FileTell(file, &at);
    FileGetLength(file, &fileLength);
    if (length < 0 || length % kPageRecordSize != 0 || length / kPageRecordSize > kMaxPages ||
        int64_t(at) + length > fileLength)
        return host::err::InvalidData;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if ((result = FileRead(file, bytes.data(), length)) != 0)
        return result;
    std::set<int32_t> ids;
    for (int32_t offset = 0; offset < length; offset += kPageRecordSize) {
        const auto id = int32_t(GetLE32(bytes.data() + offset + 4));
        if (id == -1 || !ids.insert(id).second)
            return host::err::InvalidData;
    }
    if (MemHandleResize(handle_, length) != 0) {
        ShowInfoAlert(" NotEnough memory to load a page ", 0);
        return MemLastError();
    }
    MemMove(bytes.data(), handle_->data, length);
    Recount();
    return 0;
}

int32_t CPageTable::Write(FileHandle file, int32_t position) const {
    int32_t result = position == -1 ? 0 : FileSeek(file, SeekFromStart, position);
    if (result != 0)
        return result;
    const int32_t length = Count() * kPageRecordSize;
    uint8_t head[4];
    PutLE32(head, uint32_t(length));
    result += FileWrite(file, head, 4);
    if (length > 0)
        result += FileWrite(file, handle_->data, length);
    return result;
}
