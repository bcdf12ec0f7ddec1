// The preference files as their dialogs take them. The first byte picks
// the file: 0 the label preferences ("BVLLBPref"), read by a new label
// document and shown in its Preferences dialog; 1 the defaults of new
// databases ("BVLDBPref"), shown page by page in the database
// preferences sheet. What each dialog took is stored again, and the
// stored file is read once more.
#include "dbforms/db_defaults_file.h"
#include "dbforms/ps_data_entry.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/preferences_dlg.h"
#include "editor/label_prefs.h"
#include "editor/labels_doc.h"
#include "editor/units.h"
#include "fuzz/fuzz_support.h"
#include "host/data_folder.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string Beside(const char* name) {
    return QFile::encodeName(host::DataFolder()).toStdString() + "/" + name;
}

void LabelPreferences() {
    CLabelsDoc doc;
    doc.autoDelete = false;
    if (!doc.CreateNew(zendrel::fuzz::AddressSheet()))
        return;
    doc.GoToPage(1);
    SetModalScript([](QDialog& dialog) {
        if (auto* prefs = dynamic_cast<CDlgPreferences*>(&dialog))
            prefs->MakeDefaultButton()->click();
        dialog.accept();
    });
    doc.OnPreferences();
    SetModalScript({});
    // The defaults just stored are what the next document starts with.
    LabelPrefs stored;
    ReadLabelPrefs(&stored);
}

void DatabasePreferences() {
    ForgetDefaultDBHeader();
    LoadDefaultDBHeader();
    CPSDataEntry sheet(nullptr, true);
    sheet.LoadHeader(DefaultDBHeader());
    for (auto page :
         {CPSDataEntry::DefaultDataPage, CPSDataEntry::FieldOrderPage, CPSDataEntry::VerificationPage,
          CPSDataEntry::FastFillPage, CPSDataEntry::BrowseFieldPage})
        sheet.ShowPage(page);
    sheet.StoreHeader(&DefaultDBHeader());
    if (SaveDefaultDBHeader() != 0)
        return;
    // What was just stored loads as it is.
    ForgetDefaultDBHeader();
    if (LoadDefaultDBHeader() != 0) {
        std::fprintf(stderr, "the stored database defaults do not load\n");
        std::abort();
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
    const bool labels = (data[0] & 1) == 0;
    const std::string path = Beside(labels ? kLabelPrefsFileName : "BVLDBPref");
    zendrel::fuzz::WriteFile(path, data + 1, size - 1);
    if (labels)
        LabelPreferences();
    else
        DatabasePreferences();
    std::remove(path.c_str());
    zendrel::fuzz::Forget();
    return 0;
}
