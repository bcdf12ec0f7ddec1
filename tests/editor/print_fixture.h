/*
 * Builds what a print test needs and reads back what was printed. A test usually creates a
 * NumberedDatabase, which makes itself the database host and the current database, then calls
 * MakeDocument and then Print, which answers the dialog from a DialogAnswer and returns a device
 * the fixture keeps. Records and RecordNumber turn the recorded text back into record numbers. The
 * PDF helpers stand apart from this path: they run command-line tools and parse their output.
 */
#pragma once
// A label document printing onto a recording printer, with a database of
// numbered records ("R1", "R2", ... in the last name) current for merging
// and the print dialog's answers scripted.
#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbengine/db_host.h"
#include "dbengine/field_table.h"
#include "dbengine/open_database_table.h"
#include "docmodel/data_field_frame.h"
#include "editor/print_manager.h"
#include "host/print_device.h"
#include "host/ui_sink.h"
#include "support/label_doc_fixture.h"
#include "support/test_environment.h"

#include <QFile>
#include <QPageLayout>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zendrel::test {

// A database of count records whose last names are "R1".."Rcount", or with
// families, whose first names are and whose last names are "Family0".. of
// that many families in turn (record n in family (n - 1) % families).
class NumberedDatabase : public DBHost {
public:
    // Becomes the host before the engine is created and registers only once the records are in.
    // The host is shared by the whole program: a second live instance takes over from the first,
    // and destroying either one leaves no host at all.
    explicit NumberedDatabase(int32_t count, int32_t families = 0) {
        SetDatabaseHost(this);
        PathRecord path;
        const QString file = MakeTempFolder() + "/numbered.dbl";
        path = PathOfText(file);
        EXPECT_EQ(engine.Create(path), 0);
        DBHeader header;
        SetDBHeaderDefaults(&header, true);
        WriteDBHeaderArea(engine.RecordFile(), header, false);
        engine.SetDataStart(kDefaultDataStart);
        engine.SetSortKeys(header.sortFields[0], header.sortFields[1], header.sortFields[2],
                           header.bulkMailLevel, header.descending);
        engine.SyncHeaderCounts(true, &header);
        engine.RebuildView(CategoryWordsOf(header), header);
        // Sorted by the number, whatever the sort keys say.
        for (int32_t i = 1; i <= count; ++i) {
            engine.GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
            CDBRecord& r = engine.CurrentRecord();
            char name[32];
            // Five digits with leading zeros make the text order the number order: "R00009" comes
            // before "R00010", while "R9" would come after "R10". RecordNumber also relies on this
            // length of six characters.
            std::snprintf(name, sizeof name, "R%05d", i);
            // The number is stored before the buffer is used again for the family name. Without
            // families both names hold the number.
            r.SetFieldText(FieldFirstName, name);
            if (families > 0)
                std::snprintf(name, sizeof name, "Family%d", (i - 1) % families);
            r.SetFieldText(FieldLastName, name);
            r.SetFlag(RecordEmpty, false);
            engine.AddRecord(ComputeRow::kYes, KeepCurrent::kYes);
        }
        EXPECT_GE(RegisterDatabase(Document()), 0);
        SetCurrentDatabase(Document());
    }
    // Undoes the constructor in reverse, so this object is still the host while the engine closes.
    ~NumberedDatabase() override {
        UnregisterDatabase(Document());
        engine.Close(DiscardIndex::kYes, ShowProgress::kNo);
        SetDatabaseHost(nullptr);
    }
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
    // Only an identity to compare and pass on. No CDBDocument lives at this address, so the
    // pointer must never be dereferenced.
    CDBDocument* Document() { return reinterpret_cast<CDBDocument*>(&token_); }

    CDBEngine engine;

private:
    int token_ = 0;
};

// The number of "R00012" as drawn, 0 for another text.
inline int32_t RecordNumber(const std::string& text) {
    // "R00012" gives 12, while "R12" and "Family3" give 0 because of their length or first letter.
    // Records leaves out the zeros.
    return text.size() == 6 && text[0] == 'R' ? std::atoi(text.c_str() + 1) : 0;
}

// Letter at 300 dots per inch, printable everywhere unless offsets are given.
inline host::DeviceCaps LetterCaps(int32_t offsetPoints = 0) {
    // Points to dots: 18 points are 18 * 300 / 72 = 75 dots on each side, which leaves 2400 x 3150
    // dots, or 576 x 756 points, to print on.
    const int32_t o = offsetPoints * 300 / 72;
    return host::PrinterCaps(300, 2550, 3300, o, o, 2550 - 2 * o, 3300 - 2 * o);
}

// A program that cannot be started gives an empty string, which PdfPages turns into -1 and
// PdfWords into an empty list.
inline QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int PdfPages(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(RunTool("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// page counts from 1, since PdfWords raises it at each page tag before it reads the words of that
// page.
struct PdfWord {
    int page;
    QString text;
    double xMin, yMin, xMax, yMax;
};

// Every word of the PDF with its box in points.
inline std::vector<PdfWord> PdfWords(const QString& pdf) {
    const QString html = RunTool("pdftotext", {"-bbox", pdf, "-"});
    std::vector<PdfWord> words;
    int page = 0;
    const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QString& line : html.split('\n')) {
        if (line.contains(QStringLiteral("<page ")))
            ++page;
        const QRegularExpressionMatch m = wordRe.match(line);
        if (m.hasMatch())
            words.push_back(PdfWord{page, m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                                    m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

// Finds the first word equal to the whole text, or null. The pointer leads into the caller's
// vector and is good only while that vector lives unchanged.
inline const PdfWord* FindWord(const std::vector<PdfWord>& words, const QString& text) {
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// Letter without margins, in points.
inline QPageLayout LetterLayout() {
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

// from and to both 0 ask for everything. The start column and row count from 1, and 0 for both
// starts at the first cell as well.
struct DialogAnswer {
    int32_t from = 0;
    int32_t to = 0;
    int32_t copies = 1;
    int32_t startColumn = 0;
    int32_t startRow = 0;
    bool ok = true;
};

class PrintFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // These switches live outside the fixture, so a value set by an earlier test would
        // otherwise carry over.
        OpenDatabases().noMerge = 0;
        OpenDatabases().returnAddress = 0;
        OpenDatabases().bulkMail = 0;
    }
    // The document goes first, while the database it shows is still registered.
    void TearDown() override {
        doc.reset();
        database.reset();
    }

    // A document of the pages with a field frame showing the field.
    void MakeDocument(int16_t pages = 1, int16_t fieldId = FieldLastName) {
        doc = MakeLabelDocument(pages);
        doc->screenAids = 0;
        for (int16_t p = 1; p <= pages; ++p) {
            doc->GoToPage(p);
            const int32_t x = doc->viewBlock.pageLeft;
            const int32_t y = doc->viewBlock.pageTop;
            auto* field = dynamic_cast<CDBFieldFrame*>(
                PlaceFrame(*doc, kFrameField, Rect{x + 10, y + 10, x + 200, y + 40}));
            ASSERT_NE(field, nullptr);
            field->SetFieldId(fieldId);
        }
        // Printing starts from a known page, which a test can compare with the page shown
        // afterwards.
        doc->GoToPage(1);
    }

    // Runs Print with the dialog answering; the device the job printed on.
    host::RecordingPrintDevice* Print(const DialogAnswer& answer,
                                      const host::DeviceCaps& caps = LetterCaps()) {
        auto device = std::make_unique<host::RecordingPrintDevice>(caps);
        host::RecordingPrintDevice* raw = device.get();
        // The job owns only the forwarding device it is given, so the recording stays readable
        // after the job has let go of its printer. The returned pointer is good until devices is
        // cleared.
        devices.push_back(std::move(device));
        CPrintManager& pm = *doc->PrintManager();
        // The function stays in the print manager after Print returns, so it holds the device
        // pointer and the answer by value.
        pm.printDialog = [&, raw, answer](PrintJobRecord& job) {
            // 2 cancels and leaves the job without a printer; 1 goes ahead with the values filled
            // in below.
            if (!answer.ok)
                return 2;
            job.from = answer.from;
            job.to = answer.to;
            job.copies = answer.copies;
            job.startColumn = answer.startColumn;
            job.startRow = answer.startRow;
            job.printerDC = std::unique_ptr<host::PrintDevice>(new ForwardingDevice(*raw));
            return 1;
        };
        doc->PrintLabels();
        return raw;
    }

    // The record numbers drawn on a recorded page, in drawing order.
    static std::vector<int32_t> Records(const host::DrawRecording& page) {
        std::vector<int32_t> out;
        for (const host::DrawCall* call : page.named("TextOut"))
            if (const int32_t n = RecordNumber(call->text))
                out.push_back(n);
        return out;
    }

public:
    // Hands every call to a device the test keeps.
    class ForwardingDeviceBase : public host::PrintDevice {
    public:
        // Keeps a reference only, so the target has to outlive the job that owns this object.
        explicit ForwardingDeviceBase(host::PrintDevice& target) : target_(target) {}
        host::DeviceCaps caps() const override { return target_.caps(); }
        bool takesPassThrough() const override { return target_.takesPassThrough(); }
        bool startDoc(const QString& name) override { return target_.startDoc(name); }
        host::DrawContext* startPage() override { return target_.startPage(); }
        int32_t endPage() override { return target_.endPage(); }
        int32_t endDoc() override { return target_.endDoc(); }
        void abortDoc() override { target_.abortDoc(); }
        int32_t lastError() const override { return target_.lastError(); }

    private:
        host::PrintDevice& target_;
    };
    using ForwardingDevice = ForwardingDeviceBase;

protected:
    host::RecordingUiSink ui;
    std::unique_ptr<NumberedDatabase> database;
    std::unique_ptr<CLabelsDoc> doc;
    std::vector<std::unique_ptr<host::RecordingPrintDevice>> devices;
};

}  // namespace zendrel::test
