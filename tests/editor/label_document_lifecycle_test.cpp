#include "editor/labels_doc.h"

#include "dialogs/picture_open_dialog.h"
#include "docmodel/curr_page.h"
#include "docmodel/page_table.h"
#include "docmodel/swap_table.h"
#include "editor/app_printer.h"
#include "editor/doc_prefs.h"
#include "editor/file_choosers.h"
#include "editor/labels_app.h"
#include "editor/labels_autosave.h"
#include "host/data_folder.h"
#include "host/input.h"
#include "host/ui_sink.h"
#include "support/file_faults.h"
#include "support/label_doc_fixture.h"
#include "support/test_environment.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

using zendrel::test::MakeLabelDocument;
using zendrel::test::MakeLabelType;
using zendrel::test::MakeTempFolder;
using zendrel::test::PlaceFrame;
using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

// A place for a frame; putting one there is how the autosave tests change a document.
const Rect kOnPage{300, 120, 340, 150};

// Gives each test a fresh folder and no stored document records. The ui sink takes the messages
// and file dialogs, so a test can check that nothing was asked or told.
class DocumentLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        // The record file lies in the data folder and not in the test's own one. A record left in
        // it would upset the tests that check whether the file exists or how large it is.
        QFile::remove(docPrefsPath);
        folder = MakeTempFolder();
        path = folder + "/doc.lbl";
    }
    void TearDown() override { QFile::remove(docPrefsPath); }

    // A saved two-page document, then opened from its file by a new one.
    std::unique_ptr<CLabelsDoc> SavedAndOpened() {
        auto doc = MakeLabelDocument(2);
        EXPECT_TRUE(doc->OnSaveDocument(path));
        // The first document is gone before the file is read, so what the second one holds comes
        // from the file.
        doc.reset();
        auto opened = std::make_unique<CLabelsDoc>();
        // The unique_ptr owns the document; were it also to delete itself on closing, it would be
        // freed twice.
        opened->autoDelete = false;
        EXPECT_TRUE(opened->OnOpenDocument(path));
        opened->SetPathName(path, false);
        return opened;
    }

    const QString docPrefsPath = host::DataFolder() + "/BVLDocPref";
    host::RecordingUiSink ui;
    QString folder;
    QString path;
};

// ---- first show, close and the window state per file ----

TEST_F(DocumentLifecycle, ANewDocumentShowsItsFirstPageAtFullSize) {
    auto doc = MakeLabelDocument(2);
    doc->GoToPage(2);
    // Page 2, a zoom of 1/4 and the changed flag are set so that the first show has something to
    // undo; with the defaults the checks below would prove nothing.
    doc->CurrPage()->SetZoom(1, 4, 2, false);
    doc->SetModifiedFlag(true);
    ASSERT_EQ(doc->lifecycleState, 1);
    // Moves the state from 1 to 11, goes back to page 1 at zoom 1/1 and clears the changed flag.
    doc->OnFirstShow();
    EXPECT_EQ(doc->lifecycleState, 11);
    EXPECT_EQ(doc->GetCurrentPage(), 1);
    EXPECT_EQ(doc->CurrPage()->Zoom().numerator, 1);
    EXPECT_EQ(doc->CurrPage()->Zoom().denominator, 1);
    EXPECT_EQ(doc->CurrPage()->Zoom().mode, 4);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocumentLifecycle, AnOpenedDocumentGetsBackItsPageAndZoom) {
    char text[kPathTextMax + 1] = {};
    // The temporary document lives until the end of this statement, just long enough to save the
    // file and give the path text by which the record is found. It is never shown or closed, so it
    // stores no record of its own.
    PathToString(SavedAndOpened()->DocumentPath(), text);
    DocPrefRecord stored;
    stored.noStoredSettings = 0;
    std::strcpy(stored.path, text);
    stored.page = 2;
    stored.zoomNumerator = 3;
    stored.zoomDenominator = 2;
    stored.viewSizeCode = 6;
    stored.filled = 1;
    // Stored before the document is opened, because opening already reads the record: the flag
    // checked below is 0 before the first show.
    ASSERT_EQ(StoreDocPrefRecord(stored), 0);

    auto doc = std::make_unique<CLabelsDoc>();
    doc->autoDelete = false;
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(doc->DocPrefs().noStoredSettings, 0);
    // The stored page and zoom are applied here, and viewSizeCode 6 comes back as the zoom's mode.
    doc->OnFirstShow();
    EXPECT_EQ(doc->lifecycleState, 12);
    EXPECT_EQ(doc->GetCurrentPage(), 2);
    EXPECT_EQ(doc->CurrPage()->Zoom().numerator, 3);
    EXPECT_EQ(doc->CurrPage()->Zoom().denominator, 2);
    EXPECT_EQ(doc->CurrPage()->Zoom().mode, 6);
}

TEST_F(DocumentLifecycle, OnlyAShownDocumentStoresItsStateWhenClosed) {
    auto unseen = SavedAndOpened();
    // Closed without a first show, it has no window state worth keeping and must not create the
    // record file.
    unseen->OnCloseDocument();
    EXPECT_FALSE(QFileInfo::exists(docPrefsPath));
    unseen.reset();

    auto doc = std::make_unique<CLabelsDoc>();
    doc->autoDelete = false;
    ASSERT_TRUE(doc->OnOpenDocument(path));
    // With no record for this path the flag is 1, so the first show starts at page 1.
    EXPECT_EQ(doc->DocPrefs().noStoredSettings, 1);
    doc->OnFirstShow();
    EXPECT_EQ(doc->GetCurrentPage(), 1);
    doc->GoToPage(2);
    doc->CurrPage()->SetZoom(1, 2, 2, true);
    doc->OnCloseDocument();
    // A second close must not add another record; the size checked next is that of exactly one.
    doc->OnCloseDocument();
    EXPECT_EQ(QFileInfo(docPrefsPath).size(), kDocPrefRecordSize);

    char text[kPathTextMax + 1] = {};
    PathToString(doc->DocumentPath(), text);
    DocPrefRecord found;
    ASSERT_TRUE(FindDocPrefRecord(text, &found));
    EXPECT_EQ(found.page, 2);
    EXPECT_EQ(found.zoomNumerator, 1);
    EXPECT_EQ(found.zoomDenominator, 2);
    EXPECT_EQ(found.viewSizeCode, 2);
    EXPECT_EQ(found.filled, 1);
}

// ---- non-printing margins ----

TEST(NonPrintingMargins, StripsOfOneLabelOnTheDefaultPage) {
    // Builds a type from the usual one with the measures replaced. They are in the given unit, so
    // 4 means 288 points when the unit is inches.
    auto type = [](int32_t unit, double width, double height, double left, double top, double hgap,
                   double vgap, int32_t across, int32_t down) {
        CLabelType t = MakeLabelType();
        t.unit = unit;
        t.width = width;
        t.height = height;
        t.leftMargin = left;
        t.topMargin = top;
        t.horizontalGap = hgap;
        t.verticalGap = vgap;
        t.across = across;
        t.down = down;
        return t;
    };
    // The page is 613 x 791 points, printable from (31, 30) to (583, 760).
    const struct {
        const char* what;
        CLabelType type;
        Rect expected;  // left, top, right, bottom strips
    } cases[] = {
        {"inside the printable area", type(UnitPoints, 100, 100, 40, 40, 0, 0, 2, 2), {0, 0, 0, 0}},
        {"two columns passing the right edge",
         type(UnitInches, 4, 1.5, 0.1875, 0.5, 0.125, 0, 2, 2),
         {17, 0, 15, 0}},
        {"first column already past the right edge",
         type(UnitInches, 8.5, 11, 0, 0, 0, 0, 1, 1),
         {31, 30, 29, 32}},
        {"a strip capped by the label", type(UnitPoints, 36, 36, 0, 0, 0, 0, 20, 1), {31, 30, 0, 0}},
        {"a sheet of 3 x 10", type(UnitInches, 4, 1.5, 0, 0, 0, 0, 3, 10), {31, 30, 252, 73}},
        {"top margin in points", type(UnitPoints, 100, 100, 40, 10, 0, 0, 1, 1), {0, 20, 0, 0}},
    };
    // An empty document will do, because the strips are worked out from the type passed in.
    CLabelsDoc doc;
    for (const auto& c : cases) {
        // Filled with fives, so that an expected 0 shows the strip was written and not just left
        // alone.
        Rect out{5, 5, 5, 5};
        doc.ComputeNonPrintingMargins(c.type, &out);
        EXPECT_EQ(out, c.expected) << c.what;
    }
    // A document made with the usual type carries the strips of the 3 x 10 sheet above, in the
    // order left, top, right, bottom.
    auto made = MakeLabelDocument();
    EXPECT_EQ(made->viewBlock.nonPrintingMargins[0], 31);
    EXPECT_EQ(made->viewBlock.nonPrintingMargins[1], 30);
    EXPECT_EQ(made->viewBlock.nonPrintingMargins[2], 252);
    EXPECT_EQ(made->viewBlock.nonPrintingMargins[3], 73);
}

TEST(NonPrintingMargins, StripsFollowThePrintersPage) {
    CLabelType sheet = MakeLabelType(4, 1.5);  // 3 x 10, no margins or gaps
    const CLabelsDoc doc;
    CLabelsApp app;
    const struct {
        std::optional<PrinterPageStandIn> printer;
        Rect expected;
    } cases[] = {
        {PrinterPageStandIn{Size{595, 842}, Rect{18, 18, 577, 824}, 600}, {18, 18, 265, 40}},
        {std::nullopt, {31, 30, 252, 73}},
    };
    for (const auto& c : cases) {
        SetPrinterPageStandIn(c.printer);
        // The default page applies only where there is no printer, so on a machine that has one
        // this case cannot be checked.
        if (!c.printer && app.HasSystemPrinter())
            continue;
        Rect out;
        doc.ComputeNonPrintingMargins(sheet, &out);
        EXPECT_EQ(out, c.expected) << (c.printer ? "printer" : "none");
    }
    SetPrinterPageStandIn(std::nullopt);
}

// ---- autosave ----

TEST(AutosaveTimers, OneTimerPerDocumentWhileThereIsRoom) {
    auto doc = MakeLabelDocument();
    StartAutosaveTimer(doc.get(), 5);
    const int32_t first = AutosaveTimerOf(doc.get());
    EXPECT_NE(first, 0);
    // Zero or negative minutes are ignored: the running timer keeps its id and is not stopped.
    StartAutosaveTimer(doc.get(), 0);
    EXPECT_EQ(AutosaveTimerOf(doc.get()), first);
    StartAutosaveTimer(doc.get(), -5);
    EXPECT_EQ(AutosaveTimerOf(doc.get()), first);
    // A valid interval replaces the timer, so an id fetched earlier is out of date after this.
    StartAutosaveTimer(doc.get(), 3);
    EXPECT_NE(AutosaveTimerOf(doc.get()), first);
    StopAutosaveTimer(doc.get());
    EXPECT_EQ(AutosaveTimerOf(doc.get()), 0);
    // A null document is accepted and starts nothing.
    StartAutosaveTimer(nullptr, 5);

    std::vector<std::unique_ptr<CLabelsDoc>> many;
    // One document more than there are slots. The timer of doc was stopped above, so its slot
    // counts as free, and only the last document here goes without, which shows as id 0.
    for (int i = 0; i < kAutosaveSlots + 1; ++i) {
        many.push_back(std::make_unique<CLabelsDoc>());
        StartAutosaveTimer(many.back().get(), 1);
    }
    for (int i = 0; i < kAutosaveSlots; ++i)
        EXPECT_NE(AutosaveTimerOf(many[size_t(i)].get()), 0) << i;
    EXPECT_EQ(AutosaveTimerOf(many.back().get()), 0);
    // A document gone gives its place back.
    many.front().reset();
    // The document refused before has to ask again; a freed slot is not handed to it by itself.
    StartAutosaveTimer(many.back().get(), 1);
    EXPECT_NE(AutosaveTimerOf(many.back().get()), 0);
}

TEST_F(DocumentLifecycle, PreferencesSwitchTheAutosaveTimer) {
    auto doc = MakeLabelDocument();
    LabelPrefs prefs = doc->GetLabelPrefs();
    prefs.autosaveOn = 1;
    prefs.autosaveMinutes = 2;
    doc->SetLabelPrefs(prefs);
    // The preferences are set first and applied after, since applying is what starts or stops the
    // timer.
    doc->ApplyLabelPrefs(true);
    EXPECT_NE(AutosaveTimerOf(doc.get()), 0);
    prefs.autosaveOn = 0;
    doc->SetLabelPrefs(prefs);
    doc->ApplyLabelPrefs(false);
    EXPECT_EQ(AutosaveTimerOf(doc.get()), 0);
}

TEST_F(DocumentLifecycle, ATickSavesATitledChangedDocument) {
    auto doc = MakeLabelDocument();
    ASSERT_TRUE(doc->OnSaveDocument(path));
    // The tick saves only a document that has a name, so the path is set as well as the file
    // written.
    doc->SetPathName(path, false);
    const std::string before = ReadFile(path);
    // Both marks the document as changed and makes its saved bytes differ from those read before.
    PlaceFrame(*doc, kFrameRect, kOnPage);
    ASSERT_TRUE(doc->IsModified());
    StartAutosaveTimer(doc.get(), 1);
    AutosaveTick(AutosaveTimerOf(doc.get()));
    EXPECT_FALSE(doc->IsModified());
    // Compared inside EXPECT_TRUE, so a failure does not print two whole files.
    EXPECT_TRUE(ReadFile(path) != before);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DocumentLifecycle, NoTickSavesWhileTheProgramIsBusyOrWithoutAName) {
    auto titled = MakeLabelDocument();
    ASSERT_TRUE(titled->OnSaveDocument(path));
    titled->SetPathName(path, false);
    StartAutosaveTimer(titled.get(), 1);
    auto untitled = MakeLabelDocument();
    StartAutosaveTimer(untitled.get(), 1);
    PlaceFrame(*untitled, kFrameRect, kOnPage);

    AutosaveTick(AutosaveTimerOf(untitled.get()));
    EXPECT_TRUE(untitled->IsModified());
    EXPECT_TRUE(ui.fileDialogs.empty());

    const std::string before = ReadFile(path);
    PlaceFrame(*titled, kFrameRect, kOnPage);
    QDialog modal;
    modal.setModal(true);
    // Each case switches one kind of busy state on and off again, so that the next tick is held
    // back by its own case alone.
    const struct {
        const char* what;
        std::function<void(bool)> busy;
    } cases[] = {
        {"a polling loop",
         [](bool on) {
             on ? host::InputTracker::instance().beginPolling() : host::InputTracker::instance().endPolling();
         }},
        {"the busy input filter", [](bool on) { host::InputTracker::instance().setBusyFilter(on); }},
        {"a modal window",
         [&modal](bool on) {
             on ? modal.show() : modal.hide();
             EXPECT_EQ(ProgramIsBusy(), on);
         }},
        {"printing", [&](bool on) { titled->printing = on; }},
        {"the print preview", [&](bool on) { titled->previewing = on; }},
    };
    for (const auto& c : cases) {
        c.busy(true);
        // Called while the state is on; the document must stay changed and the file must keep its
        // bytes.
        AutosaveTick(AutosaveTimerOf(titled.get()));
        c.busy(false);
        EXPECT_TRUE(titled->IsModified()) << c.what;
        EXPECT_TRUE(ReadFile(path) == before) << c.what;
    }
    // The same document and timer with nothing busy: this save shows that the busy states, and not
    // something else, held back the ticks above.
    AutosaveTick(AutosaveTimerOf(titled.get()));
    EXPECT_FALSE(titled->IsModified());
}

// ---- file choosers ----

TEST(FileChoosers, TheGraphicsChooserStartsAtTheLastChoice) {
    struct Seen {
        QString title;
        QString folder;
        bool preview = false;
        int filters = 0;
    };
    std::vector<Seen> seen;
    // The contents are no picture, yet the file can be chosen: the chooser goes by the file and
    // not by what is in it.
    const QString picture = WriteFile(MakeTempFolder() + "/logo.png", "not read");
    bool choose = false;
    // Runs each time the chooser opens. With choose false it leaves without pressing Open, which
    // counts as cancelling. It holds references to locals of this test, so it must be taken out
    // before they go.
    CPictureOpenDialog::SetScript([&](CPictureOpenDialog& d) {
        seen.push_back({d.windowTitle(), QDir(d.directory()).absolutePath(), d.ShowPreviewBox()->isChecked(),
                        int(d.nameFilters().size())});
        if (choose) {
            d.findChild<QLineEdit*>("fileNameEdit")->setText(picture);
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
        }
    });
    PathRecord chosen;
    EXPECT_FALSE(ChooseGraphicsFile(&chosen));
    choose = true;
    ASSERT_TRUE(ChooseGraphicsFile(&chosen));
    // The record splits the file name, and the dot stays with the extension.
    EXPECT_STREQ(chosen.name, "logo");
    EXPECT_STREQ(chosen.extension, ".png");
    choose = false;
    EXPECT_FALSE(ChooseGraphicsFile(&chosen));
    CPictureOpenDialog::SetScript(nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].title, "Select graphics file");
    EXPECT_TRUE(seen[0].preview);
    EXPECT_EQ(seen[0].filters, 20);
    // Checked for the third opening only, after the choice in the second. Where the first one
    // starts may depend on what was chosen earlier in the process.
    EXPECT_EQ(seen[2].folder, QFileInfo(picture).absolutePath());
}

TEST(FileChoosers, TheGraphicsChooserTakesRegularFilesOnly) {
    const QString fifo = MakeTempFolder() + "/x.bmp";
    // A named pipe with a picture's extension passes the name filter, but opening it to read would
    // block until something writes to it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    CPictureOpenDialog::SetScript([&](CPictureOpenDialog& d) {
        // The file chosen last may still be selected in the list.
        d.findChild<QListView*>("listView")->clearSelection();
        d.findChild<QLineEdit*>("fileNameEdit")->setText(fifo);
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    });
    PathRecord chosen;
    EXPECT_FALSE(ChooseGraphicsFile(&chosen));
    CPictureOpenDialog::SetScript(nullptr);
}

TEST(FileChoosers, ImportedTextIsTheWholeFile) {
    host::RecordingUiSink ui;
    const QString folder = MakeTempFolder();
    // The length is given because the text holds a zero byte: 3 + 2 + 3 + 1 + 5 makes 14. Without
    // it the string would end after "two".
    const QString text = WriteFile(folder + "/notes.txt", std::string("one\r\ntwo\0three", 14));
    const QString empty = WriteFile(folder + "/empty.txt", "");
    const struct {
        const char* what;
        QString answer;
        bool read;
        std::string contents;
    } cases[] = {
        {"cancelled", {}, false, {}},
        {"a text", text, true, std::string("one\r\ntwo\0three", 14)},
        {"an empty file", empty, true, {}},
        {"a missing file", folder + "/gone.txt", false, {}},
    };
    for (const auto& c : cases) {
        // With no answer queued the file dialog counts as cancelled.
        if (!c.answer.isEmpty())
            ui.fileAnswers.push_back(c.answer);
        MemHandle handle = nullptr;
        // The result is 0 in all four cases, so the handle alone tells whether a file was read. An
        // empty file still gives a handle, of size 0, while a cancelled or missing one gives null.
        EXPECT_EQ(ImportTextFile(&handle, kMaxSwapEntries), 0) << c.what;
        EXPECT_EQ(handle != nullptr, c.read) << c.what;
        if (handle) {
            EXPECT_EQ(std::string(static_cast<const char*>(handle->data), MemHandleSize(handle)), c.contents)
                << c.what;
            // The caller owns the handle and has to free it.
            MemHandleFree(&handle);
        }
    }
    ASSERT_EQ(ui.fileDialogs.size(), 4u);
    EXPECT_EQ(ui.fileDialogs[0].title, "Select text file");
    EXPECT_TRUE(ui.fileDialogs[1].filter.contains("*.txt"));
    // The last dialog starts in the folder of the file chosen before it.
    EXPECT_EQ(ui.fileDialogs[3].folder, folder);
}

// Room for two more paragraphs: the lines that fit are taken whole, the
// first that does not is told, and the file is read no further than that
// line shows it cannot fit (a read past it would fail and be told).
TEST(FileChoosers, ImportedTextStopsAtTheFirstLineItHasNoRoomFor) {
    host::RecordingUiSink ui;
    const QString folder = MakeTempFolder();
    // Too long for one paragraph but not for two, so it takes up all the room there is, or fails
    // when only one is left.
    const std::string longLine(70000, 'x');
    const struct {
        const char* what;
        std::string file;
        std::string taken;
        // Counted from 1; 0 means that everything fitted and no message is expected.
        int32_t stoppedAt;
    } cases[] = {
        {"three short lines", "a\r\nb\r\nc\r\n", "a\r\nb\r\n", 3},
        {"two, the last without its break", "a\r\nb", "a\r\nb", 0},
        {"a line of two paragraphs", longLine + "\nb", longLine + "\n", 2},
        {"one too long for the paragraph left", "a\r\n" + longLine + "\r\n", "a\r\n", 2},
        {"one without end", "a\n" + std::string(1 << 20, 'y'), "a\n", 2},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A name of its own for each case, so the failing read below applies to this file alone.
        const std::string name = "room" + std::to_string(++n) + ".txt";
        ui.fileAnswers.push_back(WriteFile(folder + "/" + QString::fromStdString(name), c.file));
        ui.boxes.clear();
        MemHandle handle = nullptr;
        {
            // Only the last file, of more than a million bytes, reaches past 300000. The import
            // has to give up on its endless line before that point.
            zendrel::test::FailingRead past(300000, {"/" + name});
            EXPECT_EQ(ImportTextFile(&handle, 2), 0);
        }
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(std::string(static_cast<const char*>(handle->data), MemHandleSize(handle)), c.taken);
        MemHandleFree(&handle);
        std::vector<std::string> told;
        for (const auto& box : ui.boxes)
            told.push_back(box.request.text);
        // The whole list is compared, so a message about a failed read would show up as well as a
        // missing or repeated one.
        EXPECT_EQ(told, c.stoppedAt == 0 ? std::vector<std::string>{}
                                         : std::vector<std::string>{"The import stopped at line " +
                                                                    std::to_string(c.stoppedAt) +
                                                                    ": the text can hold no more."});
    }
}

}  // namespace
