// The database's own files: the record file opened through the engine with
// its view rebuilt and every record read, the memo file with its blocks,
// and the index file walked. The first byte picks the file.
#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbengine/db_index.h"
#include "dbengine/memo_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/mem_handle.h"

#include <cstdio>

namespace {

// The header read from the file drives the rest: its counts, sort fields and categories go to the
// engine before the rows are visited. If the header can't be read, the engine is closed without
// touching a record.
void ReadRecordFile(const PathRecord& path) {
    CDBEngine engine;
    if (engine.Open(path, 0, 2) != 0)
        return;
    DBHeader header;
    if (ReadDBHeaderArea(engine.RecordFile(), &header, CreateWhenShort::kNo, ReportDamaged::kNo) > 0) {
        engine.SyncHeaderCounts(true, &header);
        // The sort keys are set before RebuildView, so that the view is built with the order the
        // header asks for.
        engine.SetSortKeys(header.sortFields[0], header.sortFields[1], header.sortFields[2],
                           header.bulkMailLevel, header.descending);
        engine.RebuildView(CategoryWordsOf(header), header);
        // At most 64 rows are read, which bounds the time spent on one input however many records
        // it claims.
        const int32_t rows = std::min(engine.LiveRecordCount(), 64);
        for (int32_t row = 0; row < rows; ++row) {
            engine.GoToRow(row, SeekIndex::kYes, KeepCurrent::kYes);
            for (int32_t field = 1; field <= kFieldCount; ++field) {
                int32_t length = 0;
                int32_t kind = 0;
                int32_t tag = 0;
                MemHandle value = engine.CurrentRecord().GetFieldValue(field, &length, false, &kind, &tag);
                // The value handle belongs to this loop and is freed for each field, before the
                // next one is fetched.
                MemHandleFree(&value);
            }
        }
    }
    engine.Close(DiscardIndex::kYes, ShowProgress::kNo);
}

void ReadMemoFile(const PathRecord& path, const uint8_t* data, size_t size) {
    CDBMemoFile memo;
    if (memo.Open(path) != 0)
        return;
    memo.FreeSpace();
    // Offsets taken from the input itself, as record files hold them.
    for (size_t at = 0; at + 4 <= size && at < 256; at += 4) {
        // Four bytes make one offset, lowest byte first: 10 01 00 00 (hex) gives 272. The top byte
        // is shifted as unsigned, since a value of 80 hex or more would not fit a signed int; FF
        // FF FF FF thus arrives as -1. The loop takes at most 64 such offsets.
        const int32_t offset =
            int32_t(data[at] | data[at + 1] << 8 | data[at + 2] << 16 | uint32_t(data[at + 3]) << 24);
        int32_t kind = 0;
        int32_t tag = 0;
        MemHandle block = memo.ReadBlock(offset, &kind, &tag);
        MemHandleFree(&block);
    }
    memo.Pack();
    memo.Close();
}

void WalkIndex(const PathRecord& path) {
    CDBIndex index;
    if (index.Open(path, false) != 0)
        return;
    index.Rewind();
    DBIndexEntry entry;
    // The body is empty because Next itself does the work. The cap of 4096 ends the walk even if a
    // damaged index never reports its end.
    for (int32_t i = 0; i < 4096 && index.Next(&entry) == kIndexFound; ++i) {
    }
    // The backward walk starts from the end whatever stopped the forward one.
    index.GoToEnd();
    for (int32_t i = 0; i < 64 && index.Prev(&entry) == kIndexFound; ++i) {
    }
    index.Close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::string folder = zendrel::fuzz::Folder();
    // Files of an earlier input are removed first, so that a result depends on the current bytes
    // alone and can be repeated.
    for (const char* name : {"test.dbl", "test.mbl", "test.ndx", "test.dbl~", "test.mbl~", "test.dbl.bak"})
        std::remove((folder + name).c_str());
    switch (data[0] % 3) {
    case 0: {
        // The record file gets a memo file beside it: the four letters and twelve zero bytes. It
        // is written first, so it is there when the engine opens the record file.
        const uint8_t memoHead[16] = {'M', 'e', 'M', 'o'};
        zendrel::fuzz::WriteInput("test.mbl", memoHead, sizeof memoHead);
        ReadRecordFile(zendrel::fuzz::PathOf(zendrel::fuzz::WriteInput("test.dbl", data + 1, size - 1)));
        break;
    }
    case 1:
        // The same bytes serve twice, as the memo file and as the list of offsets to read from it.
        ReadMemoFile(zendrel::fuzz::PathOf(zendrel::fuzz::WriteInput("test.mbl", data + 1, size - 1)),
                     data + 1, size - 1);
        break;
    default:
        WalkIndex(zendrel::fuzz::PathOf(zendrel::fuzz::WriteInput("test.ndx", data + 1, size - 1)));
        break;
    }
    zendrel::fuzz::Forget();
    return 0;
}
