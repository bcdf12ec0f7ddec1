// Merge printing at scale: a database of generated addresses printed onto
// 5160 sheets (30 labels a sheet, US Letter) through the real print loop
// into a PDF, with a three-line quick-address block in Liberation Sans
// 10, beside the bare Qt floor (merge_print_floor) printing the same text.
// Two data sets: unique last names, and ten last names shared evenly.
// Each print runs in a process of its own (the program starts itself with
// the size), so the peak memory is that of one job. Both run with the
// print loop's allocator set-up, which each reports and is printed once.
// Every figure is the best of BENCH_RUNS runs (3 unless set). Prints the
// wall time of the print, its ratio to the floor, the cost per label, the
// process's peak resident memory and the PDF's size against the floor's.
#include "merge_print_records.h"

#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbengine/db_host.h"
#include "dbengine/field_table.h"
#include "dbengine/open_database_table.h"
#include "docmodel/address_frame.h"
#include "docmodel/doc_font_table.h"
#include "editor/labels_doc.h"
#include "editor/print_manager.h"
#include "host/allocator_setup.h"
#include "host/print_device.h"
#include "host/ui_sink.h"
#include "platform/font_descriptor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

// The program plays two parts, chosen in main by the number of arguments. With three arguments it
// is a worker: RunOne fills a database, lays out a document, prints it once and reports on
// standard output. Otherwise it is the driver, which starts itself and the floor program with the
// same arguments through BestOf and RunProcess and compares the Figures read from their output.
// Driver and worker share only that two-line text and the PDF on disk, so a change to what RunOne
// prints must be matched in RunProcess. BenchDatabase answers the engine's host calls without
// showing anything, so no window holds up a run.
class BenchDatabase : public DBHost {
public:
    std::unique_ptr<DBProgress> OpenRecordProgress(const char*, const char*, int32_t, int32_t,
                                                   int32_t) override {
        return nullptr;
    }
    std::unique_ptr<DBProgress> OpenWorking(const char*, int32_t) override { return nullptr; }
    void ShowEngineErrorBox(const char*) override {}
    void ShowIndexErrorBox(const char*) override {}
    CDBEngine* DocumentEngine(CDBDocument* document) override {
        return document == Document() ? &engine : nullptr;
    }
    int32_t DocumentRowCount(CDBDocument*) override { return engine.LiveRecordCount(); }
    int32_t DocumentSetSortOrder(CDBDocument*, int32_t, int32_t) override { return 0; }
    int32_t FastFillFieldPos(CDBDocument*, int32_t rank) override { return DefaultFastFillFieldPos(rank); }
    // There is no CDBDocument behind this pointer. The address of token_ serves only as an
    // identity to compare and register, so it must not be dereferenced, and it is good only while
    // this object lives.
    CDBDocument* Document() { return reinterpret_cast<CDBDocument*>(&token_); }

    CDBEngine engine;

private:
    int token_ = 0;
};

// The header's sort keys and category words are given to the engine before the first record is
// added, all from the same header that was written to the file.
bool MakeDatabase(BenchDatabase& db, const QString& folder, int32_t count, merge_bench::LastNames names) {
    PathRecord path = PathOfText(folder + "/addresses.dbl");
    if (db.engine.Create(path) != 0)
        return false;
    DBHeader header;
    SetDBHeaderDefaults(&header, true);
    WriteDBHeaderArea(db.engine.RecordFile(), header, false);
    db.engine.SetDataStart(kDefaultDataStart);
    db.engine.SetSortKeys(header.sortFields[0], header.sortFields[1], header.sortFields[2],
                          header.bulkMailLevel, header.descending);
    db.engine.SyncHeaderCounts(true, &header);
    db.engine.RebuildView(CategoryWordsOf(header), header);
    for (int32_t i = 0; i < count; ++i) {
        db.engine.GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
        // This refers to the engine's own current record, so the fields are set in place and
        // AddRecord needs no record passed to it.
        CDBRecord& r = db.engine.CurrentRecord();
        const merge_bench::Address a = merge_bench::AddressAt(i, names);
        r.SetFieldText(FieldFirstName, a.first.c_str());
        r.SetFieldText(FieldLastName, a.last.c_str());
        r.SetFieldText(FieldStreet, a.street.c_str());
        r.SetFieldText(FieldCity, a.city.c_str());
        r.SetFieldText(FieldState, a.state.c_str());
        r.SetFieldText(FieldZipCode, a.zip.c_str());
        r.SetFlag(RecordEmpty, false);
        db.engine.AddRecord(ComputeRow::kNo, KeepCurrent::kYes);
    }
    if (RegisterDatabase(db.Document()) < 0)
        return false;
    SetCurrentDatabase(db.Document());
    // AddRecord's result is not looked at in the loop; this count is what catches a record that
    // did not get in, so a short database is never timed.
    return db.engine.LiveRecordCount() == count;
}

// The pitches are size plus gap: 2.625 + 0.125 = 2.75 across and 1.0 + 0 = 1.0 down. A change to
// one of the three needs the others changed with it.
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

// On Linux ru_maxrss is in kilobytes and is the highest value since the process began; it never
// falls. The figure therefore includes building the database, not just the print.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One size: prints "records seconds peak-MB pages", then the allocator
// set-up the print ran with.
int RunOne(int32_t count, const QString& pdf, merge_bench::LastNames names) {
    // Declared before the database so that it is destroyed after it: the folder holds the database
    // file and removes it when it goes.
    QTemporaryDir folder;
    host::RecordingUiSink ui;
    BenchDatabase db;
    SetDatabaseHost(&db);
    if (!MakeDatabase(db, folder.path(), count, names)) {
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
    // At 72 units an inch the label is 189 x 72, so this block of 170 x 50 stays inside it, with
    // 10 left over at the left and 9 at the right.
    block->SetBounds(Rect{x + 10, y + 12, x + 180, y + 62});
    block->SetFont(int16_t(fontId));
    block->SetFontSize(10);
    AddressSpec spec;
    // The same position in show and lineBreak belongs to the same part of the address. Parts 1, 2,
    // 5, 6, 7 and 8 are shown, and the breaks at 1, 5 and 6 group them as 1-2, 5 and 6-8, which
    // makes the three lines.
    spec.show = {0, 1, 1, 0, 0, 1, 1, 1, 1};
    spec.lineBreak = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    spec.postnet = 0;
    block->SetAddressSpec(spec);
    block->SetBarcodeFlag(false);

    // Started only once database, font and block are ready, so the seconds cover PrintLabels
    // alone, including the making of the PDF device in the hook below.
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
    // Failure is read from what the print leaves behind: a message box recorded by the sink, or no
    // PDF at the path.
    const bool failed = !ui.boxes.empty() || !QFileInfo::exists(pdf);
    // RunProcess takes the second and third fields by position and the whole second line as the
    // allocator set-up, so the order here matters.
    std::printf("%d %.3f %.1f %d\n%s\n", count, seconds, double(PeakKilobytes()) / 1024.0, failed ? 0 : 1,
                host::AllocatorSetUp().c_str());
    // The database is unregistered and closed before the host is taken away, and all of it before
    // db, a local, goes out of scope.
    UnregisterDatabase(db.Document());
    db.engine.Close(DiscardIndex::kYes, ShowProgress::kNo);
    SetDatabaseHost(nullptr);
    return failed ? 1 : 0;
}

struct Figures {
    double seconds = 0;
    double peakMegabytes = 0;
    qint64 pdfBytes = 0;
    bool textKept = false;
    QString allocator;
};

// Runs one print in a process of its own; false when it failed.
bool RunProcess(const QString& program, const QStringList& arguments, const QString& pdf, Figures* figures) {
    QProcess child;
    child.start(program, arguments);
    // The -1 waits without limit; the default of 30 seconds could cut off a large print.
    child.waitForFinished(-1);
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
    // value(0) gives an empty string when there is no output, so a program that never started ends
    // up with too few fields and is reported as failed.
    const QStringList fields = lines.value(0).simplified().split(' ');
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || fields.size() < 3 ||
        lines.size() < 2) {
        std::printf("%s failed: %s\n", qPrintable(program), child.readAllStandardError().constData());
        return false;
    }
    figures->seconds = fields[1].toDouble();
    figures->peakMegabytes = fields[2].toDouble();
    figures->allocator = lines[1].trimmed();
    figures->pdfBytes = QFileInfo(pdf).size();
    // A name of the first sheet read back from the PDF shows the text stayed text.
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    // If pdftotext is absent its output is empty and textKept stays false; the run itself still
    // counts as done.
    figures->textKept =
        QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Main Street"));
    // The next run writes to the same path. A PDF left here would let RunOne's check for the file
    // pass even if that run wrote none.
    QFile::remove(pdf);
    return true;
}

// The best time and the largest peak of the runs.
bool BestOf(int runs, const QString& program, const QStringList& arguments, const QString& pdf,
            Figures* best) {
    for (int run = 0; run < runs; ++run) {
        Figures one;
        if (!RunProcess(program, arguments, pdf, &one))
            return false;
        // The first run is taken as it is, because seconds starts at 0 and no real time would be
        // below it.
        if (run == 0 || one.seconds < best->seconds)
            best->seconds = one.seconds;
        best->peakMegabytes = std::max(best->peakMegabytes, one.peakMegabytes);
        best->pdfBytes = one.pdfBytes;
        // Text counts as kept only if every run kept it; the first run sets the value, since the
        // default of false would otherwise stick.
        best->textKept = run == 0 ? one.textKept : best->textKept && one.textKept;
        best->allocator = one.allocator;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Both variables must be set before QApplication is made, which picks its platform plugin
    // then. Values from the caller are left alone, and the child processes inherit them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    if (qEnvironmentVariableIsEmpty("ZENDREL_DATA_DIR"))
        qputenv("ZENDREL_DATA_DIR", data.path().toUtf8());
    QApplication app(argc, argv);
    if (argc >= 4) {
        const auto names = std::strcmp(argv[3], "shared") == 0 ? merge_bench::LastNames::Shared
                                                               : merge_bench::LastNames::Unique;
        return RunOne(std::atoi(argv[1]), QString::fromLocal8Bit(argv[2]), names);
    }

    // An unset, non-numeric, zero or negative BENCH_RUNS falls back to 3.
    const int runs = std::max(
        1, qEnvironmentVariableIntValue("BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("BENCH_RUNS") : 3);
    const QString floor = QCoreApplication::applicationDirPath() + QStringLiteral("/merge_print_floor");
    QTemporaryDir out;
    std::printf("best of %d runs\n", runs);
    std::printf("%-7s %8s %9s %9s %6s %9s %8s %8s %6s %s\n", "names", "records", "seconds", "floor s",
                "ratio", "us/label", "peak MB", "floor MB", "PDF x", "text kept");
    bool ok = true;
    QString allocator;
    double worst = 0;
    for (const auto names : {merge_bench::LastNames::Unique, merge_bench::LastNames::Shared}) {
        double perLabel10k = 0;
        for (int32_t count : {1000, 10000, 32000}) {
            const QString pdf = out.path() + QStringLiteral("/labels-%1.pdf").arg(count);
            const QStringList arguments{QString::number(count), pdf,
                                        QString::fromLatin1(merge_bench::NameOf(names))};
            Figures print;
            Figures bare;
            if (!BestOf(runs, QCoreApplication::applicationFilePath(), arguments, pdf, &print) ||
                !BestOf(runs, floor, arguments, pdf, &bare))
                return 1;
            // A floor under other allocator settings measures the allocator, not the drawing.
            if (print.allocator != bare.allocator || (!allocator.isEmpty() && print.allocator != allocator)) {
                std::printf("allocator set-ups differ:\n  print: %s\n  floor: %s\n",
                            qPrintable(print.allocator), qPrintable(bare.allocator));
                return 1;
            }
            // Kept across sizes and name sets, so each later print is held against the one before
            // as well as against its own floor.
            allocator = print.allocator;
            worst = std::max(worst, print.seconds / bare.seconds);
            const double perLabel = print.seconds / count * 1e6;
            // The 10,000 case must come before the 32,000 one in the list, as the growth line
            // below needs its cost: 50 us rising to 55 us prints +10.0 %.
            if (count == 10000)
                perLabel10k = perLabel;
            std::printf("%-7s %8d %9.3f %9.3f %6.2f %9.1f %8.1f %8.1f %6.2f %s\n", merge_bench::NameOf(names),
                        count, print.seconds, bare.seconds, print.seconds / bare.seconds, perLabel,
                        print.peakMegabytes, bare.peakMegabytes,
                        double(print.pdfBytes) / double(std::max<qint64>(bare.pdfBytes, 1)),
                        print.textKept ? "yes" : "no");
            // Lost text does not stop the table; it only turns the exit code to 1 at the end.
            ok = ok && print.textKept;
            if (count == 32000 && perLabel10k > 0)
                std::printf("%-7s cost per label from 10,000 to 32,000: %+.1f %%\n",
                            merge_bench::NameOf(names), (perLabel / perLabel10k - 1) * 100);
        }
    }
    std::printf("allocator set-up of print and floor: %s\n", qPrintable(allocator));
    std::printf("worst ratio to the floor: %.2f\n", worst);
    return ok ? 0 : 1;
}
