// The preference files beside the program: the label preferences
// ("BVLLBPref"), the per-document window records ("BVLDocPref") and the
// return address ("BVLPreview"). The first byte picks the file.
#include "dbengine/db_record.h"
#include "dbengine/field_table.h"
#include "dbengine/return_address.h"
#include "editor/doc_prefs.h"
#include "editor/label_prefs.h"
#include "fuzz/fuzz_support.h"
#include "host/data_folder.h"

#include <QFile>
#include <cstdio>

namespace {

// The data folder's name goes through encodeName because fopen and std::remove below take native
// bytes, not a QString.
std::string Beside(const char* name) {
    return QFile::encodeName(host::DataFolder()).toStdString() + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The remainder picks the name here and the reader in the switch, so the two must keep the
    // same order: a first byte of 4 gives 1, the document preferences.
    const char* const names[] = {kLabelPrefsFileName, kDocPrefsFileName, "BVLPreview"};
    const char* name = names[data[0] % 3];
    const std::string path = Beside(name);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    switch (data[0] % 3) {
    case 0: {
        LabelPrefs prefs;
        ReadLabelPrefs(&prefs);
        LabelPrefFlags flags;
        ReadLabelPrefFlags(&flags);
        break;
    }
    case 1: {
        DocPrefRecord record;
        // PreferenceSeeds stores its record under this same path, so an unchanged seed holds a
        // record to find.
        FindDocPrefRecord("/home/user/labels/party.lbl", &record);
        break;
    }
    default: {
        char buffer[kFieldTextBufferSize];
        // Field ids start at 1 and kFieldCount itself is included; false reads, while the seed
        // writer passes true to store.
        for (int32_t id = 1; id <= kFieldCount; ++id)
            ReturnAddressFieldText(id, false, buffer);
        break;
    }
    }
    std::remove(path.c_str());
    zendrel::fuzz::Forget();
    return 0;
}
