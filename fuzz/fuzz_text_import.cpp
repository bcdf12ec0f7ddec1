// The database's text import end to end: a new database, the input imported
// through the import command (column detection, the import dialog taking
// its mapping, every record appended), the database closed and opened
// again. It must open without complaint and hold as many records in its
// header, its view and its index as it showed before it was closed. The
// first byte picks the dialog's separator (0-5), or keeps the detected one.
#include "dbengine/db_engine.h"
#include "dbengine/db_index.h"
#include "dbforms/db_document.h"
#include "dbforms/db_exchange_dialogs.h"
#include "dialogs/modal_dialog.h"
#include "fuzz/fuzz_support.h"
#include "host/ui_sink.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {

QString gFolder;

[[noreturn]] void Fail(const char* what, long a, long b) {
    std::fprintf(stderr, "text import: %s (%ld, %ld)\n", what, a, b);
    std::abort();
}

// Records reached through the index of an open database.
int32_t IndexedRecords(CDBEngine& engine) {
    int32_t n = 0;
    DBIndexEntry entry;
    if (engine.Index().Rewind() == 1)
        while (engine.Index().Next(&entry) == kIndexFound)
            ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    gFolder = QFile::decodeName(zendrel::fuzz::Folder().c_str()) + "import";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int choice = data[0] & 7;
    QDir(gFolder).removeRecursively();
    QDir().mkpath(gFolder);
    const QString database = gFolder + "/people.dbl";
    const QString text = gFolder + "/people.txt";
    {
        QFile f(text);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    host::RecordingUiSink& ui = zendrel::fuzz::Ui();
    int32_t shown = 0;
    {
        CDBDocument doc;
        doc.autoDelete = false;
        ui.fileAnswers.push_back(database);
        if (!doc.OnNewDocument())
            Fail("a new database could not be made", 0, 0);
        SetModalScript([choice](QDialog& dialog) {
            if (auto* import = dynamic_cast<CDlgImportDB*>(&dialog); import && choice < 6)
                import->Delimiter()->setCurrentIndex(choice);
            dialog.accept();
        });
        ui.fileAnswers.push_back(text);
        doc.ImportTextFile();
        SetModalScript({});
        shown = doc.Engine()->LiveRecordCount();
    }
    ui.boxes.clear();
    {
        CDBDocument doc;
        doc.autoDelete = false;
        if (!doc.OnOpenDocument(database))
            Fail("the database does not open again", shown, 0);
        if (!ui.boxes.empty())
            Fail("opening the database again showed a box", shown, long(ui.boxes.size()));
        doc.OnViewsReady(CDBDocument::BrowserView);
        doc.OnViewsReady(CDBDocument::FormView);
        CDBEngine& engine = *doc.Engine();
        const int32_t live = engine.TotalRecordCount() - engine.DeletedRecordCount();
        if (live != shown || engine.LiveRecordCount() != shown)
            Fail("the counts differ from the records imported", live, engine.LiveRecordCount());
        if (IndexedRecords(engine) != shown)
            Fail("the index holds another number of records", IndexedRecords(engine), shown);
    }
    zendrel::fuzz::Forget();
    return 0;
}
