// The exchange files a database imports: delimited text (CSV and tabs),
// vCard and LDIF. The first byte picks the reader (and the separator).
#include "dbengine/db_record.h"
#include "dbengine/delimited_reader.h"
#include "dbengine/ldif_file.h"
#include "dbengine/vcard_file.h"
#include "dbengine/vcard_record.h"
#include "fuzz/fuzz_support.h"
#include "platform/file_functions.h"
#include "platform/mem_handle.h"

namespace {

// The reader functions take no object, so their state is shared between calls; DelimitedTextReset
// at the end clears up for the next input.
void ReadDelimited(FileHandle file, uint8_t pick) {
    if (!DelimitedTextOpen(file, 10000, 24))
        return;
    // The first line tells the separator; then every line as an import
    // reads them.
    DelimitedTextReadLine();
    // Bits 2 and 3 pick one of four separators, and bits 4 and 5 the two trim flags. A first byte
    // of 18 hex lands here (24 is divisible by 3) and gives separator 2 with only the first flag
    // set.
    TextReaderSetSeparator((pick >> 2) % 4);
    DelimitedTextSetTrim(pick & 0x10, pick & 0x20);
    // DelimitedTextClearColumns is called before each line's columns are read, and its false
    // answer ends the loop; 2000 lines is the upper bound.
    for (int32_t line = 0; line < 2000 && DelimitedTextClearColumns(); ++line) {
        for (int32_t i = 0; i < DelimitedTextColumnCount(); ++i)
            DelimitedTextGetColumn(i);
    }
    DelimitedTextLongestLine();
    TextReaderGoToLine(3);
    DelimitedTextReset();
}

void ReadVCards(FileHandle file) {
    CVCardFile cards;
    cards.Load(file);
    char names[kCategoryCount][kVCardNameLength] = {};
    cards.GetUserFields(names);
    cards.GetCategories(names);
    for (int32_t n = 0; n < std::min(cards.CountCards(), 64); ++n) {
        // A card that can't be selected is skipped, and the ones after it are still tried.
        if (cards.SelectCard(n) != 0)
            continue;
        // The ids run four past kVCardSlotCount, so that GetCardText is also asked for numbers
        // beyond the slots.
        for (int32_t id = 1; id <= kVCardSlotCount + 4; ++id) {
            MemHandle text = cards.GetCardText(id);
            MemHandleFree(&text);
        }
    }
}

void ReadLdif(FileHandle file) {
    CLdifFile ldif;
    if (ldif.AttachFile(file) != 0)
        return;
    for (int guard = 0; guard < 1000 && !ldif.AtEnd(); ++guard) {
        const int32_t code = ldif.ReadRecord();
        // The name parts are asked for even when ReadRecord reported an error; only then does the
        // code end the loop.
        for (int32_t n = 0; n < 3; ++n)
            ldif.GetNamePart(n);
        if (code != 0)
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::string path = zendrel::fuzz::WriteInput("exchange.txt", data + 1, size - 1);
    FileHandle file = kInvalidFileHandle;
    if (FileOpenExisting(zendrel::fuzz::PathOf(path), FileAccessRead, &file) != 0)
        return 0;
    switch (data[0] % 3) {
    case 0: ReadDelimited(file, data[0]); break;
    case 1: ReadVCards(file); break;
    // Remainder 2 goes to LDIF, and the file handle stays open until the chosen reader has
    // returned.
    default: ReadLdif(file); break;
    }
    FileClose(file);
    zendrel::fuzz::Forget();
    return 0;
}
