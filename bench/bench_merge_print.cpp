// Merge printing at scale: a database of generated addresses printed onto
// 5160 sheets (30 labels a sheet, US Letter) through the real print loop
// into a PDF, with a three-line quick-address block in Liberation Sans
// 10. Each size runs in a process of its own (the program starts itself
// with the size), so the peak memory is that of one job. Prints the wall
// time of the print and the process's peak resident memory.
#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbengine/db_host.h"
#include "dbengine/field_table.h"
#include "dbengine/open_database_table.h"
#include "docmodel/address_frame.h"
#include "docmodel/doc_font_table.h"
#include "editor/labels_doc.h"
#include "editor/print_manager.h"
#include "host/print_device.h"
#include "host/ui_sink.h"
#include "platform/font_descriptor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

class BenchDatabase : public DBHost {
public:
    std::unique_ptr<DBProgress> OpenRecordProgress(const char*, const char*, int32_t, int32_t, int32_t) override {
        return nullptr;
    }
    std::unique_ptr<DBProgress> OpenWorking(const char*, int32_t) override { return nullptr; }
    void ShowEngineErrorBox(const char*) override {}
    void ShowIndexErrorBox(const char*) override {}
    CDBEngine* DocumentEngine(CDBDocument* document) override { return document == Document() ? &engine : nullptr; }
    int32_t DocumentRowCount(CDBDocument*) override { return engine.LiveRecordCount(); }
    int32_t DocumentSetSortOrder(CDBDocument*, int32_t, int32_t) override { return 0; }
    int32_t FastFillFieldPos(CDBDocument*, int32_t rank) override { return DefaultFastFillFieldPos(rank); }
    CDBDocument* Document() { return reinterpret_cast<CDBDocument*>(&token_); }

    CDBEngine engine;

private:
    int token_ = 0;
};

const char* const kFirst[] = {"Ann", "Bob", "Carla", "Dmitri", "Eve", "Farid", "Grace", "Hiro", "Ines", "Jon"};
const char* const kLast[] = {"Lee", "Okafor", "Smith", "Novak", "Garcia", "Nguyen", "Brown", "Kowalski", "Ito"};
const char* const kCity[] = {"Springfield", "Riverton", "Lakeside", "Fairview", "Greenville", "Madison"};
const char* const kState[] = {"IL", "OH", "TX", "CA", "NY", "WA"};

bool MakeDatabase(BenchDatabase& db, const QString& folder, int32_t count) {
    PathRecord path;
    PathFromString(QFile::encodeName(folder + "/addresses.dbl").constData(), &path);
    if (db.engine.Create(path) != 0)
        return false;
    DBHeader header;
    SetDBHeaderDefaults(&header, true);
    WriteDBHeaderArea(db.engine.RecordFile(), header, false);
    db.engine.SetDataStart(kDefaultDataStart);
    db.engine.SetSortKeys(header.sortFields[0], header.sortFields[1], header.sortFields[2], header.bulkMailLevel,
                          header.descending);
    db.engine.SyncHeaderCounts(true, &header);
    db.engine.RebuildView(CategoryWordsOf(header), header);
    for (int32_t i = 0; i < count; ++i) {
        db.engine.GoToRecordAt(-1, -1, false, false);
        CDBRecord& r = db.engine.CurrentRecord();
        char text[64];
        r.SetFieldText(FieldFirstName, kFirst[i % 10]);
        std::snprintf(text, sizeof text, "%s%d", kLast[i % 9], i);
        r.SetFieldText(FieldLastName, text);
        std::snprintf(text, sizeof text, "%d Main Street", 100 + i);
        r.SetFieldText(FieldStreet, text);
        r.SetFieldText(FieldCity, kCity[i % 6]);
        r.SetFieldText(FieldState, kState[i % 6]);
        std::snprintf(text, sizeof text, "%05d", 10000 + i % 89999);
        r.SetFieldText(FieldZipCode, text);
        r.SetFlag(RecordEmpty, false);
        db.engine.AddRecord(false, true);
    }
    if (RegisterDatabase(db.Document()) < 0)
        return false;
    SetCurrentDatabase(db.Document());
    return db.engine.LiveRecordCount() == count;
}

CLabelType Item5160() {
    CLabelType type;
    type.Clear();
    std::strcpy(type.itemNumber, "5160");
    std::strcpy(type.name, "Address");
    type.width = 2.625;
    type.height = 1.0;
    type.topMargin = 0.5;
    type.leftMargin = 0.188;
    type.horizontalGap = 0.125;
    type.verticalGap = 0;
    type.horizontalPitch = 2.75;
    type.verticalPitch = 1.0;
    type.across = 3;
    type.down = 10;
    type.unit = UnitInches;
    return type;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One size: prints "records seconds peak-MB pages".
int RunOne(int32_t count, const QString& pdf) {
    QTemporaryDir folder;
    host::RecordingUiSink ui;
    BenchDatabase db;
    SetDatabaseHost(&db);
    if (!MakeDatabase(db, folder.path(), count)) {
        std::fprintf(stderr, "database not made\n");
        return 1;
    }
    CLabelsDoc doc;
    doc.autoDelete = false;
    if (!doc.CreateNew(Item5160()))
        return 1;
    doc.screenAids = 0;
    doc.GoToPage(1);
    FontDescriptor font;
    font.typeFlags = 4;
    std::strcpy(font.face, "Liberation Sans");
    const int32_t fontId = doc.FontTable()->Add(&font);
    const int32_t x = doc.viewBlock.pageLeft;
    const int32_t y = doc.viewBlock.pageTop;
    auto* block = dynamic_cast<CQuickAddressFrame*>(doc.CreateFrame(kFrameAddress));
    if (!block)
        return 1;
    block->SetBounds(Rect{x + 10, y + 12, x + 180, y + 62});
    block->SetFont(int16_t(fontId));
    block->SetFontSize(10);
    AddressSpec spec;
    spec.show = {0, 1, 1, 0, 0, 1, 1, 1, 1};
    spec.lineBreak = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    spec.postnet = 0;
    block->SetAddressSpec(spec);
    block->SetBarcodeFlag(false);

    QElapsedTimer timer;
    timer.start();
    doc.PrintManager()->printDialog = [&](PrintJobRecord& job) {
        job.from = job.to = 0;
        job.copies = 1;
        const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                 QPageLayout::Point);
        job.printerDC = std::make_unique<host::PdfPrintDevice>(pdf, letter, 300);
        return 1;
    };
    doc.PrintLabels();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const bool failed = !ui.boxes.empty() || !QFileInfo::exists(pdf);
    std::printf("%d %.3f %.1f %d\n", count, seconds, double(PeakKilobytes()) / 1024.0, failed ? 0 : 1);
    UnregisterDatabase(db.Document());
    db.engine.Close(true, false);
    SetDatabaseHost(nullptr);
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    if (qEnvironmentVariableIsEmpty("ZENDREL_DATA_DIR"))
        qputenv("ZENDREL_DATA_DIR", data.path().toUtf8());
    QApplication app(argc, argv);
    if (argc >= 3)
        return RunOne(std::atoi(argv[1]), QString::fromLocal8Bit(argv[2]));

    QTemporaryDir out;
    std::printf("%-8s %10s %10s %8s %s\n", "records", "seconds", "peak MB", "sheets", "text kept");
    for (int32_t count : {1000, 10000, 32000}) {
        const QString pdf = out.path() + QStringLiteral("/labels-%1.pdf").arg(count);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::number(count), pdf});
        child.waitForFinished(-1);
        const QStringList fields = QString::fromUtf8(child.readAllStandardOutput()).simplified().split(' ');
        if (child.exitCode() != 0 || fields.size() < 4) {
            std::printf("%-8d failed: %s\n", count, child.readAllStandardError().constData());
            return 1;
        }
        // A name of the first sheet read back from the PDF shows the text stayed text.
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
        text.waitForFinished(60000);
        const bool kept = QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Main Street"));
        std::printf("%-8d %10s %10s %8d %s\n", count, qPrintable(fields[1]), qPrintable(fields[2]), (count + 29) / 30,
                    kept ? "yes" : "no");
        QFile::remove(pdf);
    }
    return 0;
}
