#pragma once
// The header area of a record file: the header, then bytes of 0x40 up to
// offset 8000, where the first record starts.
#include "dbengine/db_header.h"
#include "platform/file_functions.h"

#include <cstdint>

constexpr int32_t kDBHeaderAreaSize = 8000;
constexpr uint8_t kDBHeaderFiller = 0x40;

// 8000 with the filler, 6232 without.
int32_t DBHeaderAreaSize(bool withFiller);

enum DBHeaderCheck : int32_t {
    DBHeaderGood = 0,
    DBHeaderRefused = 1,
    DBHeaderRecover = 2,  // damaged, and the user chose recovery
    DBHeaderConvert = 3,  // version 17: every setting goes back to its default
    DBHeaderReset = 4,    // another layout: settings reset, counts kept
};
// With report, the refusals are explained and a damaged header asks
// whether to recover.
int32_t CheckDBHeader(const DBHeader& header, bool report);

// The defaults of a new header. Both forms keep the index-out-of-step word,
// the current row, the key-search field and the nine option words; the
// short form also keeps the damaged word, the counts, the default data and
// the category names. The Date default becomes today. Returns 8000.
int32_t SetDBHeaderDefaults(DBHeader* header, bool full);

// The header at offset 0 and the filler up to 8000; the file position is
// put back when asked. 8000, or -1 when any write failed (its error in
// *error).
int32_t WriteDBHeaderArea(FileHandle file, const DBHeader& header, bool restorePosition,
                          int32_t* error = nullptr);
// Whether a file shorter than the header area gets a default one.
enum class CreateWhenShort : uint8_t { kNo, kYes };
// Whether a header that cannot be read is reported as damaged.
enum class ReportDamaged : uint8_t { kNo, kYes };
// The header from offset 0 with the position put back: 8000. A file shorter
// than the area gets a default header area when create is set (the result
// of its write); otherwise, and when the header cannot be read, -1 (with
// database message 8 when reporting).
int32_t ReadDBHeaderArea(FileHandle file, DBHeader* header, CreateWhenShort createWhenShort,
                         ReportDamaged report);
