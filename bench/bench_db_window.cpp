// A database of 32,000 generated records in its window: opening it through
// the document with both views, paging the record list (40 rows) from top
// to bottom, and sorting the view by another field. Then File > Import
// Database of large files into an empty database: a 150 MB UTF-8 address
// list and a 2 GiB file without a line break as text, and a 1.9 GiB vCard
// file, each with its time and the peak memory above the open database; a
// label window's File > Import Text of a 2 GiB address list and of a 2 GiB
// file without a line break into a new text box. Then a record whose note
// is one long word: opening the database on it and moving away and back,
// and a vCard and an LDIF entry with a 50 MB note imported, shown and
// opened again.
#include "app_bench_main.h"
#include "bench_label.h"
#include "process_memory.h"
#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_document.h"
#include "dbforms/memo_text.h"
#include "dbforms/view_browser.h"
#include "dbforms/view_data_entry.h"
#include "dialogs/modal_dialog.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/child_frames.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/text_tool.h"
#include "host/ui_sink.h"
#include "text/text_manager.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int32_t kRecords = 32000;
constexpr int32_t kListRows = 40;

QString DatabaseFile() { return qEnvironmentVariable("ZENDREL_DATA_DIR") + "/bench.dbl"; }

// A database of the given number of generated records; the first holds the
// note when one is given, and is listed first.
void MakeDatabase(const QString& file, int32_t records, const std::string& note = {}) {
    const char* surnames[] = {"Smith",   "M\xFCller", "Garcia", "Nguyen",
                              "O'Brien", "Kowalski",  "Rossi",  "Dubois"};
    const char* cities[] = {"Springfield", "Portland", "Lyon", "Gdansk",
                            "Bologna",     "Austin",   "Cork", "Hanoi"};
    std::mt19937 random(7);
    PathRecord path = PathOfText(file);
    DBHeader header;
    SetDBHeaderDefaults(&header, true);
    CDBEngine engine;
    engine.Create(path);
    WriteDBHeaderArea(engine.RecordFile(), header, false);
    engine.SetDataStart(kDefaultDataStart);
    engine.SyncHeaderCounts(true, &header);
    engine.RebuildView(CategoryWordsOf(header), header);
    for (int32_t i = 0; i < records; ++i) {
        engine.GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
        CDBRecord& r = engine.CurrentRecord();
        char text[64];
        std::snprintf(text, sizeof text, "%s %05u", surnames[random() % 8], unsigned(random() % 100000));
        r.SetFieldText(FieldLastName, text);
        std::snprintf(text, sizeof text, "First%u", unsigned(random() % 5000));
        r.SetFieldText(FieldFirstName, text);
        r.SetFieldText(FieldCity, cities[random() % 8]);
        std::snprintf(text, sizeof text, "%u Main Street", unsigned(random() % 9000));
        r.SetFieldText(FieldStreet, text);
        if (i == 0 && !note.empty()) {
            r.SetFieldText(FieldLastName, "Aaron");
            MemHandle bytes = MemHandleNew(uint32_t(note.size()));
            std::memcpy(bytes->data, note.data(), note.size());
            r.WriteMemo(FieldNotes, bytes, kMemoNotes, 0);
            MemHandleFree(&bytes);
        }
        r.SetFlag(RecordEmpty, false);
        engine.AddRecord(ComputeRow::kNo, KeepCurrent::kNo);
    }
    engine.SyncHeaderCounts(false, &header);
    WriteDBHeaderArea(engine.RecordFile(), header, false);
    engine.Close(DiscardIndex::kYes, ShowProgress::kNo);
}

void MakeDatabase() {
    static bool made = false;
    if (!made)
        MakeDatabase(DatabaseFile(), kRecords);
    made = true;
}

struct Window {
    std::unique_ptr<CDBDocument> doc;
    std::unique_ptr<CChFrameDB> frame;
    ~Window() {
        frame.reset();
        doc.reset();
    }
};

std::unique_ptr<Window> OpenWindow(const QString& file = DatabaseFile()) {
    auto w = std::make_unique<Window>();
    w->doc = std::make_unique<CDBDocument>();
    w->doc->autoDelete = false;
    if (!w->doc->OnOpenDocument(file))
        return nullptr;
    w->frame = std::make_unique<CChFrameDB>();
    w->frame->resize(900, 1200);
    w->frame->OnCreateClient(w->doc.get(), nullptr);
    w->frame->Browser()->OnInitialUpdate();
    w->frame->Form()->OnInitialUpdate();
    // Shown after the views made their controls, as the program shows a
    // new window: controls made later would stay hidden.
    w->frame->show();
    CBrsListBox* list = w->frame->Browser()->List();
    const int border = list->height() - list->viewport()->height();
    list->Resize(list->width(), kListRows * list->RowHeight() + border);
    return w;
}

void BM_OpenDatabaseWindow(benchmark::State& state) {
    MakeDatabase();
    for (auto _ : state) {
        auto w = OpenWindow();
        if (!w) {
            state.SkipWithError("open failed");
            return;
        }
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDatabaseWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PageTheList(benchmark::State& state) {
    MakeDatabase();
    auto w = OpenWindow();
    CBrsListBox* list = w->frame->Browser()->List();
    double worst = 0;
    double total = 0;
    int64_t pages = 0;
    for (auto _ : state) {
        list->Scroll(ListTop);
        list->viewport()->repaint();
        while (list->TopRow() + list->VisibleRows() < list->RowCount()) {
            const auto start = std::chrono::steady_clock::now();
            list->Scroll(ListPageDown);
            list->viewport()->repaint();
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
            worst = std::max(worst, ms);
            total += ms;
            ++pages;
        }
    }
    state.counters["rows"] = list->VisibleRows();
    state.counters["pages"] = double(pages) / double(state.iterations());
    state.counters["page_mean_ms"] = total / double(pages);
    state.counters["page_worst_ms"] = worst;
}
BENCHMARK(BM_PageTheList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortByAnotherField(benchmark::State& state) {
    MakeDatabase();
    auto w = OpenWindow();
    CDBEngine* engine = w->doc->Engine();
    bool byCity = false;
    for (auto _ : state) {
        byCity = !byCity;
        engine->SetSortKeys(byCity ? FieldCity : FieldLastName, byCity ? FieldFirstName : -1, -1, 0, 0);
        w->doc->RebuildView(1);
    }
}
BENCHMARK(BM_SortByAnotherField)->Unit(benchmark::kMillisecond)->Iterations(6);

// The document's filters and sort command over the whole file.
void BM_FindAllThenShowAll(benchmark::State& state) {
    MakeDatabase();
    auto w = OpenWindow();
    DBHeader& header = w->doc->MutableHeader();
    std::strcpy(header.findAllTexts[FieldCity - 1], "Lyon");
    for (auto _ : state) {
        w->doc->AddActiveFilter(1);
        w->doc->RebuildView(1);
        state.PauseTiming();
        state.counters["rows"] = w->doc->Engine()->LiveRecordCount();
        w->doc->ShowAllRecords();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FindAllThenShowAll)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_QueryThenShowAll(benchmark::State& state) {
    MakeDatabase();
    auto w = OpenWindow();
    DBHeader& header = w->doc->MutableHeader();
    header.queryField = FieldStreet;
    header.queryOperator = QueryContains;
    std::strcpy(header.queryText, "77");
    for (auto _ : state) {
        w->doc->AddActiveFilter(3);
        w->doc->RebuildView(1);
        state.PauseTiming();
        state.counters["rows"] = w->doc->Engine()->LiveRecordCount();
        w->doc->ShowAllRecords();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueryThenShowAll)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SortCommandByField(benchmark::State& state) {
    MakeDatabase();
    auto w = OpenWindow();
    bool byCity = false;
    for (auto _ : state) {
        byCity = !byCity;
        w->doc->SetSortOrder(1, byCity ? FieldCity : FieldLastName);
    }
}
BENCHMARK(BM_SortCommandByField)->Unit(benchmark::kMillisecond)->Iterations(6);

// ---- File > Import Database of large text files ----

constexpr int64_t kMegabyte = 1 << 20;

// An address list as mail programs export it: UTF-8, a record per line,
// names with letters beyond ASCII, one of them beyond Windows-1252.
bool WriteUtf8List(const QString& path, int64_t size) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::mt19937 random(11);
    const char* names[] = {"Zo\xC3\xAB",
                           "Ren\xC3\xA9"
                           "e",
                           "\xC5\x81ukasz",
                           "J\xC3\xBCrgen",
                           "Ann",
                           "Bo"};
    std::string block;
    int64_t written = 0;
    for (int64_t line = 0; written < size; ++line) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Mr,%s,Name%07lld,Sales,Acme \xE2\x80\x93 North,%u Main Street,Springfield,IL,%05u,USA,"
                      "555-%04u,,,,,mail%lld@example.com\r\n",
                      names[random() % 6], static_cast<long long>(line), unsigned(random() % 9000),
                      unsigned(random() % 100000), unsigned(random() % 10000), static_cast<long long>(line));
        block += text;
        if (int64_t(block.size()) >= kMegabyte || written + int64_t(block.size()) >= size) {
            if (out.write(block.data(), qint64(block.size())) != qint64(block.size()))
                return false;
            written += int64_t(block.size());
            block.clear();
        }
    }
    return true;
}

// Letters and nothing else: no line break, no separator.
bool WriteOneLine(const QString& path, int64_t size) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::string block(size_t(kMegabyte), 'x');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = char('a' + i % 26);
    for (int64_t written = 0; written < size; written += kMegabyte) {
        if (out.write(block.data(), qint64(block.size())) != qint64(block.size()))
            return false;
    }
    return true;
}

// Cards as address books export them, numbered from 0, each with a note.
bool WriteCards(const QString& path, int64_t size) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::string block;
    int64_t written = 0;
    for (int64_t card = 0; written < size; ++card) {
        char text[512];
        std::snprintf(
            text, sizeof text,
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Name%07lld;Ren\xC3\xA9\r\nFN:Ren\xC3\xA9 Name%07lld\r\n"
            "ORG:Acme \xE2\x80\x93 North\r\nTEL;TYPE=WORK:555-%04lld\r\n"
            "EMAIL:mail%lld@example.com\r\nADR;TYPE=HOME:;;%lld Main Street;Springfield;IL;62701;USA\r\n"
            "NOTE:Met at the fair\\, asked for a catalogue.\r\nEND:VCARD\r\n",
            static_cast<long long>(card), static_cast<long long>(card), static_cast<long long>(card % 10000),
            static_cast<long long>(card), static_cast<long long>(card % 9000));
        block += text;
        if (int64_t(block.size()) >= kMegabyte || written + int64_t(block.size()) >= size) {
            if (out.write(block.data(), qint64(block.size())) != qint64(block.size()))
                return false;
            written += int64_t(block.size());
            block.clear();
        }
    }
    return true;
}

// A new empty database for the iteration, in the folder, open in its
// window; none, with the benchmark stopped, when it does not open.
std::unique_ptr<Window> OpenNewDatabase(benchmark::State& state, const QTemporaryDir& folder,
                                        QString* made = nullptr) {
    const QString file = folder.filePath(QStringLiteral("import%1.dbl").arg(state.iterations()));
    if (made)
        *made = file;
    MakeDatabase(file, 0);
    auto w = OpenWindow(file);
    if (!w)
        state.SkipWithError("open failed");
    return w;
}

// The import of the file into a new empty database in its window, as the
// command runs it (a text file with the import dialog's proposal).
void ImportIntoEmptyDatabase(benchmark::State& state, const QString& list,
                             void (CDBDocument::*import)() = &CDBDocument::ImportTextFile) {
    QTemporaryDir folder;
    host::RecordingUiSink ui;
    host::SetUi(&ui);
    SetModalScript([](QDialog& d) { d.accept(); });
    double peak = 0;
    int32_t records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = OpenNewDatabase(state, folder);
        if (!w)
            break;
        ui.boxes.clear();
        ui.fileAnswers = {list};
        const double base = StatusMegabytes("VmRSS:");
        ResetPeakMemory();
        state.ResumeTiming();
        (w->doc.get()->*import)();
        state.PauseTiming();
        peak = std::max(peak, StatusMegabytes("VmHWM:") - base);
        records = w->doc->Engine()->LiveRecordCount();
        w.reset();
        state.ResumeTiming();
    }
    SetModalScript({});
    host::SetUi(nullptr);
    state.counters["peak_above_db_MB"] = peak;
    state.counters["records"] = records;
    state.counters["boxes"] = double(ui.boxes.size());
    for (const auto& box : ui.boxes)
        std::fprintf(stderr, "  box: %s\n", box.request.text.c_str());
}

// The file the writer makes of the size, in a folder of its own, for the
// import to read.
template <typename Import>
void OnWrittenFile(benchmark::State& state, const char* name, bool (*write)(const QString&, int64_t),
                   int64_t size, Import import) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!write(path, size)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    import(path);
}

void BM_ImportUtf8List150MB(benchmark::State& state) {
    OnWrittenFile(state, "list.csv", WriteUtf8List, 150 * kMegabyte,
                  [&](const QString& path) { ImportIntoEmptyDatabase(state, path); });
}
BENCHMARK(BM_ImportUtf8List150MB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ImportTwoGigabytesWithoutALineBreak(benchmark::State& state) {
    OnWrittenFile(state, "line.txt", WriteOneLine, 2048 * kMegabyte,
                  [&](const QString& path) { ImportIntoEmptyDatabase(state, path); });
}
BENCHMARK(BM_ImportTwoGigabytesWithoutALineBreak)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The import stops at the card the record limit refuses.
void BM_ImportVCard19GiB(benchmark::State& state) {
    OnWrittenFile(state, "cards.vcf", WriteCards, 1946 * kMegabyte, [&](const QString& path) {
        ImportIntoEmptyDatabase(state, path, &CDBDocument::ImportVCardFile);
    });
}
BENCHMARK(BM_ImportVCard19GiB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// File > Import Text of the file into a new text box being edited in a
// label window; the peak memory above the open document.
void ImportTextIntoNewTextBox(benchmark::State& state, const QString& file) {
    host::RecordingUiSink ui;
    host::SetUi(&ui);
    double peak = 0;
    int32_t paragraphs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CLabelsDoc doc;
        doc.autoDelete = false;
        doc.CreateNew(BenchLabel());
        CLabelsView view;
        view.AttachDocument(&doc);
        view.resize(1200, 900);
        view.OnInitialUpdate();
        doc.GoToPage(1);
        CFrame* box = doc.CreateFrame(kFrameText);
        box->SetBounds(Rect{600, 450, 1000, 900});
        const uint16_t story = doc.FrameTable()->NewStoryForFrame(box, true);
        doc.StoryTable()->LoadEntry(story, kEntryHeld);
        doc.FrameTable()->ReflowFrame(box->ident.frameId);
        doc.SelectTool(kTextToolId, 0);
        dynamic_cast<CTextTool*>(doc.Tool(kTextToolId))->BeginEditing(box, true);
        ui.boxes.clear();
        ui.fileAnswers = {file};
        const double base = StatusMegabytes("VmRSS:");
        ResetPeakMemory();
        state.ResumeTiming();
        doc.ImportText();
        state.PauseTiming();
        peak = std::max(peak, StatusMegabytes("VmHWM:") - base);
        doc.StoryTable()->LoadEntry(story, kEntryHeld);
        paragraphs = doc.StoryTable()->TextManager()->Count();
        doc.SetModifiedFlag(false);
        state.ResumeTiming();
    }
    host::SetUi(nullptr);
    state.counters["peak_above_doc_MB"] = peak;
    state.counters["paragraphs"] = paragraphs;
    state.counters["boxes"] = double(ui.boxes.size());
    for (const auto& box : ui.boxes)
        std::fprintf(stderr, "  box: %s\n", box.request.text.c_str());
}

// ---- A record whose note is one long word ----

// Letters without a space or a line break, as base64 text or a key holds;
// with words, seven letters between blanks, and still no line break.
std::string OneWord(int64_t letters, bool words = false) {
    std::string word(size_t(letters), 'a');
    for (size_t i = 0; i < word.size(); ++i)
        word[i] = words && i % 8 == 3 ? ' ' : char('a' + i * 7 % 26);
    return word;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The window as the screen shows it now.
void Paint(Window& w) { w.frame->repaint(); }

bool ShowsNote(const Window& w, int64_t letters) {
    const CMemoText* notes = w.doc->NotesWindow();
    return notes && notes->StoredLength() == letters;
}

// A database of two records opened on the one whose note is one word of
// the given letters, then moving to the other record and back to it.
void BM_ShowRecordWithOneWordNote(benchmark::State& state) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("note.dbl"));
    MakeDatabase(file, 2, OneWord(state.range(0)));
    double openMs = 0;
    double peak = 0;
    {
        const double base = StatusMegabytes("VmRSS:");
        ResetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        auto w = OpenWindow(file);
        if (w)
            Paint(*w);
        openMs = MillisecondsSince(start);
        peak = StatusMegabytes("VmHWM:") - base;
        if (!w || !ShowsNote(*w, state.range(0))) {
            state.SkipWithError("the window does not open on the note");
            return;
        }
    }
    auto w = OpenWindow(file);
    for (auto _ : state) {
        w->doc->GoToRow(1, CommitEdits::kYes, FocusEmptyRecord::kNo);
        Paint(*w);
        w->doc->GoToRow(0, CommitEdits::kYes, FocusEmptyRecord::kNo);
        Paint(*w);
    }
    if (!ShowsNote(*w, state.range(0)))
        state.SkipWithError("the note is not shown after the move");
    state.counters["open_on_it_ms"] = openMs;
    state.counters["open_peak_MB"] = peak;
}
BENCHMARK(BM_ShowRecordWithOneWordNote)
    ->Arg(300000)
    ->Arg(2 * kMegabyte)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// One card or entry whose note is 50 MB on one line.
bool WriteCardWithNote(const QString& path, bool ldif, int64_t letters, bool words) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const std::string head = ldif ? "version: 1\ndn: cn=Long Note\ncn: Long\nsn: Note\nxtext: "
                                  : "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Note;Long\r\nNOTE:";
    const std::string tail = ldif ? "\n\n" : "\r\nEND:VCARD\r\n";
    const std::string word = OneWord(letters, words);
    return out.write(head.data(), qint64(head.size())) == qint64(head.size()) &&
           out.write(word.data(), qint64(word.size())) == qint64(word.size()) &&
           out.write(tail.data(), qint64(tail.size())) == qint64(tail.size());
}

// File > Import Database of the file into an empty database in its window,
// with the record shown, then the database opened again on it; the note one
// word, or words (state.range(0) 1).
void ImportLongNote(benchmark::State& state, bool ldif) {
    const int64_t letters = 50 * kMegabyte;
    QTemporaryDir folder;
    const QString cards = folder.filePath(ldif ? QStringLiteral("note.ldif") : QStringLiteral("note.vcf"));
    if (!WriteCardWithNote(cards, ldif, letters, state.range(0) != 0)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    host::RecordingUiSink ui;
    host::SetUi(&ui);
    double importMs = 0;
    double importPeak = 0;
    double showMs = 0;
    double showPeak = 0;
    double openMs = 0;
    double openPeak = 0;
    bool shown = false;
    for (auto _ : state) {
        state.PauseTiming();
        QString file;
        auto w = OpenNewDatabase(state, folder, &file);
        if (!w)
            break;
        ui.boxes.clear();
        ui.fileAnswers = {cards};
        double base = StatusMegabytes("VmRSS:");
        ResetPeakMemory();
        state.ResumeTiming();
        const auto importStart = std::chrono::steady_clock::now();
        if (ldif)
            w->doc->ImportLdifFile();
        else
            w->doc->ImportVCardFile();
        importMs = MillisecondsSince(importStart);
        importPeak = std::max(importPeak, StatusMegabytes("VmHWM:") - base);
        ResetPeakMemory();
        const auto showStart = std::chrono::steady_clock::now();
        w->doc->GoToRow(0, CommitEdits::kYes, FocusEmptyRecord::kNo);
        Paint(*w);
        showMs = MillisecondsSince(showStart);
        state.PauseTiming();
        showPeak = StatusMegabytes("VmHWM:") - base;
        shown = ShowsNote(*w, letters);
        w.reset();
        base = StatusMegabytes("VmRSS:");
        ResetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        w = OpenWindow(file);
        if (w)
            Paint(*w);
        openMs = MillisecondsSince(start);
        openPeak = StatusMegabytes("VmHWM:") - base;
        shown = shown && w && ShowsNote(*w, letters);
        w.reset();
        state.ResumeTiming();
    }
    host::SetUi(nullptr);
    if (!shown)
        state.SkipWithError("the note is not shown whole");
    state.counters["import_ms"] = importMs;
    state.counters["import_peak_MB"] = importPeak;
    state.counters["show_ms"] = showMs;
    state.counters["show_peak_MB"] = showPeak;
    state.counters["open_on_it_ms"] = openMs;
    state.counters["open_peak_MB"] = openPeak;
    for (const auto& box : ui.boxes)
        std::fprintf(stderr, "  box: %s\n", box.request.text.c_str());
}

void BM_ImportText2GiBList(benchmark::State& state) {
    OnWrittenFile(state, "list.txt", WriteUtf8List, 2048 * kMegabyte,
                  [&](const QString& path) { ImportTextIntoNewTextBox(state, path); });
}
BENCHMARK(BM_ImportText2GiBList)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ImportText2GiBWithoutALineBreak(benchmark::State& state) {
    OnWrittenFile(state, "line.txt", WriteOneLine, 2048 * kMegabyte,
                  [&](const QString& path) { ImportTextIntoNewTextBox(state, path); });
}
BENCHMARK(BM_ImportText2GiBWithoutALineBreak)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ImportVCardWithA50MBNote(benchmark::State& state) { ImportLongNote(state, false); }
BENCHMARK(BM_ImportVCardWithA50MBNote)
    ->ArgName("words")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_ImportLdifWithA50MBNote(benchmark::State& state) { ImportLongNote(state, true); }
BENCHMARK(BM_ImportLdifWithA50MBNote)
    ->ArgName("words")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunAppBenchmarks(argc, argv); }
