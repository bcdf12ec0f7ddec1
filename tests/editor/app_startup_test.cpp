// The application's start-up and exit sequences, the document limit, the
// first "New Label" and the start-up failures, through the real objects.
#include "support/app_fixture.h"

#include "dbengine/field_table.h"
#include "dbengine/return_address.h"
#include "dialogs/tip_status_bar.h"
#include "dialogs/toolbar_db.h"
#include "dialogs/toolbar_draw.h"
#include "dialogs/toolbar_draw_tools.h"
#include "docmodel/font_catalog.h"
#include "docmodel/swap_file.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/clipboard_wnd.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/menu_resources.h"
#include "editor/select_tool.h"
#include "editor/splash_wnd.h"
#include "host/doc_manager.h"
#include "host/doc_template.h"
#include "host/input_hook.h"
#include "host/mdi_frame.h"
#include "host/metafile_records.h"
#include "platform/file_functions.h"
#include "platform/swap_store.h"
#include "support/label_doc_fixture.h"
#include "support/picture_fixtures.h"
#include "support/test_environment.h"

#include <QAction>
#include <QCoreApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <string>
#include <vector>

namespace {

using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

// 28 records of 256 bytes, one for each return address field, 7168 bytes in all.
constexpr int kPreviewSize = 28 * 256;

// The text of one field's record in "BVLPreview".
std::string PreviewField(const std::string& file, int32_t field) {
    // A file of another size gives a text with that size. It matches no expected value, keeps
    // substr from running past the end, and makes a failed check say what was found.
    if (file.size() != size_t(kPreviewSize))
        return "(size " + std::to_string(file.size()) + ")";
    // Fields are numbered from 1: field 1 starts at byte 0 and field 3 at byte 512.
    const std::string record = file.substr(size_t(field - 1) * 256, 256);
    // The text ends at the first zero byte. If there is none, find returns npos and all 256
    // characters are given back.
    return record.substr(0, record.find('\0'));
}

// True for an empty string as well, so callers check the size separately.
bool AllZero(const std::string& bytes) { return bytes.find_first_not_of('\0') == std::string::npos; }

// The whole content of a preview file with only the street filled in. The text must be shorter
// than 256 bytes to stay inside its record; its end mark needn't be copied, since the rest of the
// buffer is zero already.
std::string PreviewWithStreet(const char* street) {
    std::string bytes(kPreviewSize, '\0');
    std::memcpy(&bytes[size_t(FieldStreet - 1) * 256], street, std::strlen(street));
    return bytes;
}

// The titles keep their & marks, so expected lists have to include them.
QStringList MenuTitles(QMenuBar* bar) {
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << a->text();
    return titles;
}

// Searches depth first and returns the first match, or null. An entry that opens a submenu is
// searched through but never compared itself, so a command is found only as a plain item.
QAction* FindCommand(QMenu* menu, int id) {
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* inner = FindCommand(a->menu(), id))
                return inner;
        } else if (host::CommandId(a) == id) {
            return a;
        }
    }
    return nullptr;
}

// Looks at the items directly inside each top menu and doesn't go into submenus. Entries of the
// bar without a menu are skipped.
int CountCommand(QMenuBar* bar, int id) {
    int n = 0;
    for (QAction* top : bar->actions()) {
        if (!top->menu())
            continue;
        for (QAction* a : top->menu()->actions())
            n += host::CommandId(a) == id ? 1 : 0;
    }
    return n;
}

class AppStartup : public AppFixture {};

TEST_F(AppStartup, RunsItsStepsInOrderAndExitsInOrder) {
    // A snapshot of what exists at one moment. One is taken at each of four extension points, two
    // during start-up and two during exit, so the order of steps can be checked from outside.
    struct Seen {
        bool frame = false;
        bool statusPanes = false;
        bool toolbars = false;
        bool clipboardWindow = false;
        bool swapFile = false;
        bool previewFile = false;
        bool previewWritten = false;
        bool frameShown = false;
        int32_t fonts = 0;
        size_t templates = 0;
    };
    Seen atPatterns;
    Seen atFontMenu;
    Seen atFreePatterns;
    Seen atDestroyFontMenu;
    std::vector<std::string> order;
    // Fills a snapshot from the running program. Each step tests its pointer first, because during
    // start-up or exit the main window, its bars or the swap file may be absent.
    auto look = [this](Seen& s) {
        CMainFrame* f = app->MainFrame();
        s.frame = f != nullptr;
        // The indicator list is compared as a whole, so both the panes and their order from left
        // to right are fixed here.
        s.statusPanes =
            f && f->TipStatusBar() &&
            f->TipStatusBar()->Indicators() == std::vector<int>{cmd::PaneActiveDatabase, cmd::PaneLabelType,
                                                                cmd::PaneCaps, cmd::PaneNum, cmd::PaneScroll};
        s.toolbars = f && f->DatabaseToolBar() && f->TextToolBar() && f->ToolPalette();
        s.clipboardWindow = TheClipboardWnd() != nullptr;
        s.swapFile = AppSwapFile() && AppSwapFile()->IsOpen();
        s.previewFile = QFile::exists(Data("BVLPreview"));
        // A file that is missing or has the wrong size gives another text and counts as not
        // written.
        s.previewWritten = PreviewField(ReadFile(Data("BVLPreview")), FieldStreet) == "1 Main St";
        s.frameShown = f && f->isVisible();
        s.fonts = GlobalFontCatalog().GetCount();
        s.templates = host::TheDocManager().Templates().size();
    };
    // The four hooks are set before Start, because the first two are called while it runs. Each
    // notes its name in order and takes its snapshot.
    ExtensionPoints().loadFillPatterns = [&] {
        order.push_back("patterns");
        look(atPatterns);
        return int32_t(0);
    };
    ExtensionPoints().createFontMenuWindow = [&] {
        order.push_back("font menu");
        look(atFontMenu);
    };
    ExtensionPoints().freeFillPatterns = [&] {
        order.push_back("free patterns");
        look(atFreePatterns);
    };
    ExtensionPoints().destroyFontMenuWindow = [&] {
        order.push_back("destroy font menu");
        look(atDestroyFontMenu);
    };

    ASSERT_TRUE(Start());

    // Steps 3-5 came before the patterns of step 8: templates, fonts, frame.
    EXPECT_EQ(atPatterns.templates, 2u);
    EXPECT_GT(atPatterns.fonts, 0);
    EXPECT_TRUE(atPatterns.frame);
    EXPECT_TRUE(atPatterns.statusPanes);
    EXPECT_TRUE(atPatterns.toolbars);
    // The main window and its bars are already made here but not yet shown, so the user doesn't
    // watch it being put together.
    EXPECT_FALSE(atPatterns.frameShown);
    EXPECT_FALSE(atPatterns.previewFile);
    EXPECT_FALSE(atPatterns.clipboardWindow);
    // Steps 11-13 before the Fonts Menu window of step 14.
    EXPECT_TRUE(atFontMenu.previewFile);
    EXPECT_TRUE(atFontMenu.frameShown);
    EXPECT_TRUE(atFontMenu.clipboardWindow);
    EXPECT_TRUE(atFontMenu.swapFile);

    const auto& templates = host::TheDocManager().Templates();
    EXPECT_EQ(templates[0]->ResourceId(), 129);
    EXPECT_EQ(templates[1]->ResourceId(), 130);
    EXPECT_EQ(app->TemplateOf(CLabelsApp::kLabelsProgId), templates[0].get());
    EXPECT_EQ(app->TemplateOf(CLabelsApp::kDatabaseProgId), templates[1].get());
    // A program id that belongs to neither template gives null, not a default template.
    EXPECT_EQ(app->TemplateOf("BrevantLabels.DatabaseMemo"), nullptr);

    // "BVLPreview" was made with 28 empty records.
    const std::string made = ReadFile(Data("BVLPreview"));
    // The size is checked along with the zeros, because an empty file would pass AllZero.
    EXPECT_EQ(made.size(), size_t(kPreviewSize));
    EXPECT_TRUE(AllZero(made));
    EXPECT_TRUE(app->ReturnAddressRead());

    // The first input hook call must carry ordinal 2 and the main window. The list is checked for
    // entries first, since front() needs one.
    ASSERT_FALSE(host::HookCalls().empty());
    EXPECT_EQ(host::HookCalls().front().ordinal, 2);
    EXPECT_EQ(host::HookCalls().front().window, app->MainFrame());
    // The swap store can be reached while the program runs. After Stop the same call must return
    // null, which is checked further down.
    EXPECT_NE(GetSwapStoreAccess(), nullptr);

    // The plain menu bar, its About text and the web item.
    CMainFrame* frame = app->MainFrame();
    EXPECT_EQ(frame->CurrentMenuBar(), menus::kMainMenu);
    EXPECT_EQ(MenuTitles(frame->menuBar()), (QStringList{"&File", "&View", "&Help"}));
    // Help is the last of the three menus, so back() finds it. A new menu to its right would break
    // the lookup below.
    QMenu* help = frame->MenuPopups().back();
    EXPECT_EQ(FindCommand(help, cmd::About)->text(), QStringLiteral("About Zendrel..."));
    EXPECT_EQ(CountCommand(frame->menuBar(), cmd::CompanyWeb), 1);

    // A plain start shows the splash.
    ASSERT_NE(CurrentSplash(), nullptr);
    EXPECT_EQ(CurrentSplash()->Kind(), SplashKind::Startup);

    // The values the run ends with go back into the file.
    char street[256] = "1 Main St";
    // With true as the second argument the text goes from the buffer into the program's value.
    // Exit then has something to write into a file that has been all zeros so far.
    ReturnAddressFieldText(FieldStreet, true, street);
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(order,
              (std::vector<std::string>{"patterns", "font menu", "free patterns", "destroy font menu"}));
    // When the patterns are freed, the address is already in the file and the swap file is still
    // open. By the time the font menu window goes, the swap file and the clipboard window are
    // gone.
    EXPECT_TRUE(atFreePatterns.previewWritten);
    EXPECT_TRUE(atFreePatterns.swapFile);
    EXPECT_FALSE(atDestroyFontMenu.swapFile);
    EXPECT_FALSE(atDestroyFontMenu.clipboardWindow);
    EXPECT_EQ(PreviewField(ReadFile(Data("BVLPreview")), FieldStreet), "1 Main St");
    EXPECT_TRUE(host::TheDocManager().Templates().empty());
    EXPECT_EQ(GetSwapStoreAccess(), nullptr);
    // The field values outlive the stopped program, so the street is emptied again and doesn't
    // reach the next test's preview file.
    char empty[256] = "";
    ReturnAddressFieldText(FieldStreet, true, empty);
}

TEST_F(AppStartup, TenDocumentsAreTheLimit) {
    // FileWait starts the program without a splash or a document, so the count begins at zero.
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    for (int i = 0; i < CLabelsApp::kMaxDocuments; ++i) {
        // The command must still be enabled before each of the ten documents, the tenth included.
        // The limit takes hold only once ten are open.
        ASSERT_TRUE(host::QueryCommand(cmd::NewLabel).enabled) << i;
        ASSERT_TRUE(host::SendCommand(cmd::NewLabel));
    }
    EXPECT_EQ(host::TheDocManager().GetOpenDocumentCount(), 10);
    for (int id : {cmd::NewLabel, cmd::NewDatabase, cmd::OpenLabel, cmd::OpenDatabase})
        EXPECT_FALSE(host::QueryCommand(id).enabled) << id;
    // A disabled command isn't carried out, and SendCommand reports that by returning false.
    EXPECT_FALSE(host::SendCommand(cmd::NewLabel));

    // Any path that opens a file is refused silently, the list kept.
    const QString file = WriteFile(data + "/eleventh.lbl", "x");
    host::TheDocManager().AddToRecentFiles(file);
    EXPECT_EQ(app->OpenDocumentFile(file), nullptr);
    // The recent file entry takes another way to opening than the direct call above. It must stop
    // at the limit too, and must not drop the file from the list as though it couldn't be opened.
    host::RouteCommand(cmd::RecentFile1);
    EXPECT_EQ(host::TheDocManager().GetOpenDocumentCount(), 10);
    EXPECT_TRUE(host::TheDocManager().RecentFiles().contains(file));
    EXPECT_TRUE(ui->boxes.empty());

    host::SendCommand(cmd::CloseAll);
    EXPECT_EQ(host::TheDocManager().GetOpenDocumentCount(), 0);
    EXPECT_TRUE(host::QueryCommand(cmd::NewLabel).enabled);
    // With nothing open there is nothing to close, so the command turns itself off.
    EXPECT_FALSE(host::QueryCommand(cmd::CloseAll).enabled);
}

TEST_F(AppStartup, NewLabelMakesAMaximisedLabelWindowOnTheChosenType) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    CLabelType offered;
    // Stands in the chooser's place. It keeps a copy of the type it is handed, then fills in the
    // first built-in one and returns true, as an accepted choice.
    ExtensionPoints().chooseLabelType = [&](CLabelType& type) {
        offered = type;
        FirstBuiltInLabelType(&type);
        return true;
    };
    host::SendCommand(cmd::NewLabel);
    ASSERT_EQ(host::TheDocManager().GetOpenDocumentCount(), 1);
    auto* doc = dynamic_cast<CLabelsDoc*>(host::TheDocManager().Documents().front());
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(offered.MeasuresFit());  // nothing was chosen before
    // The choice goes both into the document and into the program's current type, so the two must
    // be equal.
    EXPECT_TRUE(doc->LabelType().Equals(app->currentLabelType));
    EXPECT_GT(doc->LabelType().width, 0.0);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("Label1"));
    QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(app->MainFrame()->CurrentMenuBar(), menus::kLabelMenu);

    // A chooser left with Cancel makes nothing and keeps the type.
    ExtensionPoints().chooseLabelType = [](CLabelType&) { return false; };
    host::SendCommand(cmd::NewLabel);
    // The count stays at the one document made before: returning false from the chooser ends the
    // command before a document is made.
    EXPECT_EQ(host::TheDocManager().GetOpenDocumentCount(), 1);
}

TEST_F(AppStartup, TheStartupSplashOffersNewLabelOnceAndAboutNever) {
    int chooserRuns = 0;
    ExtensionPoints().chooseLabelType = [&](CLabelType& type) {
        ++chooserRuns;
        return FirstBuiltInLabelType(&type);
    };
    ASSERT_TRUE(Start());
    ASSERT_NE(CurrentSplash(), nullptr);
    CurrentSplash()->Close();
    // Closing the splash only queues the offer of a new label. Flush lets the queued work run, so
    // the chooser's count is read after it had its turn.
    Flush();
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(host::TheDocManager().GetOpenDocumentCount(), 1);

    // With no document open, the About window's close offers nothing.
    host::SendCommand(cmd::CloseAll);
    host::SendCommand(cmd::About);
    ASSERT_NE(CurrentSplash(), nullptr);
    EXPECT_EQ(CurrentSplash()->Kind(), SplashKind::About);
    // More than five seconds are left, so it is the Close below that ends the window and not its
    // timer.
    EXPECT_GT(CurrentSplash()->RemainingMs(), 5000);
    CurrentSplash()->Close();
    Flush();
    // Still 1 from the start-up splash. Its offer is used up, and closing the About window adds
    // none.
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(host::TheDocManager().GetOpenDocumentCount(), 0);
}

TEST_F(AppStartup, AboutNeverOffersNewLabelEvenBeforeTheSplashDid) {
    int chooserRuns = 0;
    ExtensionPoints().chooseLabelType = [&](CLabelType&) {
        ++chooserRuns;
        return false;
    };
    // A start with /dde shows no splash; the first close is About's.
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    EXPECT_EQ(CurrentSplash(), nullptr);
    host::SendCommand(cmd::About);
    ASSERT_NE(CurrentSplash(), nullptr);
    CurrentSplash()->Close();
    Flush();
    // A flag that only noted whether the offer had been made would fail here, because this is the
    // first such window to close in this run. The kind of window has to decide.
    EXPECT_EQ(chooserRuns, 0);
}

TEST_F(AppStartup, AnUnwritableDataFolderEndsStartUpWithMessage457) {
    // A path inside a plain file can never hold a folder, whoever runs this.
    const QString blocker = WriteFile(zendrel::test::MakeTempFolder() + "/blocker", "x");
    // Both the data folder and the temporary folder are put under the plain file, so start-up
    // can't turn from one to the other and succeed.
    SetEnv("ZENDREL_DATA_DIR", blocker + "/data");
    SetEnv("TMPDIR", blocker + "/tmp");
    // Creating the font menu window comes late in start-up. If this hook is called, the program
    // went on after the failure, and the test is marked as failed.
    ExtensionPoints().createFontMenuWindow = [] { ADD_FAILURE() << "start-up went on after the failure"; };
    EXPECT_FALSE(Start());
    ASSERT_EQ(ui->boxes.size(), 1u);
    // rfind with position 0 matches only at the beginning, so this tests that the message starts
    // with the text. What follows the bracket may vary and is shown if the check fails.
    EXPECT_EQ(ui->boxes[0].request.text.rfind(
                  "Can't create temporary file.\nClose application and restart system. [", 0),
              0u)
        << ui->boxes[0].request.text;
    // The steps after the failed one must not have run: no clipboard window, no swap file and no
    // address read from disk.
    EXPECT_EQ(TheClipboardWnd(), nullptr);
    EXPECT_EQ(AppSwapFile(), nullptr);
    EXPECT_FALSE(app->ReturnAddressRead());
    // A failed start still has to be taken down, since parts made before the failure exist.
    Stop();
}

TEST_F(AppStartup, ValuesThatWereNeverReadAreNotWrittenBack) {
    const QString preview = WriteFile(Data("BVLPreview"), PreviewWithStreet("7 Elm Road"));
    PathRecord path = PathOfText(preview);
    FileHandle held = kInvalidFileHandle;
    // The test keeps the file open while the program starts, and start-up then can't read the
    // address from it. Reading is skipped, and start-up still succeeds.
    ASSERT_EQ(FileOpenExisting(path, FileAccessReadWrite, &held), 0);
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    EXPECT_FALSE(app->ReturnAddressRead());
    // Closed before exit, so that nothing but the program's own rule keeps it from writing. If it
    // wrote its empty values now, the street would be lost.
    FileClose(held);
    Stop();
    EXPECT_EQ(PreviewField(ReadFile(preview), FieldStreet), "7 Elm Road");
}

TEST_F(AppStartup, ALeftOverMarkerOfAnEarlierRunIsTakenOffTheClipboard) {
    auto* marker = new QMimeData;
    // The length 4 is given because the zero bytes would otherwise end the text after its first
    // character.
    marker->setData(CClipboardWnd::kFrameFormat, QByteArray("\x02\0\0\0", 4));
    // The clipboard takes ownership of the object, so the test doesn't delete it.
    QGuiApplication::clipboard()->setMimeData(marker);
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!now || !now->hasFormat(CClipboardWnd::kFrameFormat));
    ASSERT_NE(TheClipboardWnd(), nullptr);
    // The window exists from start-up on but stays hidden until the menu command shows it. The
    // command's check mark follows that state.
    EXPECT_FALSE(TheClipboardWnd()->IsShown());
    host::SendCommand(cmd::ShowClipboard);
    EXPECT_TRUE(TheClipboardWnd()->IsShown());
    EXPECT_EQ(host::QueryCommand(cmd::ShowClipboard).check, 1);
    // Its close box only hides it.
    TheClipboardWnd()->close();
    EXPECT_NE(TheClipboardWnd(), nullptr);
    EXPECT_FALSE(TheClipboardWnd()->IsShown());
}

// Another copy of the program runs beside this one with frames copied: its
// marker stays at start-up, and its picture, drawing or text pastes here as
// any other program's. A marker of a run that is gone is taken off, also
// one naming this process's id before it copied anything (an earlier run
// that had the same id). Frames copied here then paste as frames.
TEST_F(AppStartup, AMarkerOfACopyStillRunningStaysAndItsRenderingPastes) {
    QProcess running;
    // What counts is a process id that belongs to a live process; the program behind it doesn't
    // matter. It runs for 60 seconds, so the cases have to be done by then, and it is killed at
    // the end.
    running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    // Read while QProcess still knows the process, since it reports 0 once the process has ended.
    // After waitForFinished the id belongs to a run that is gone.
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());

    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    zendrel::test::EmfWriter emf;
    emf.record(host::emr::Rectangle, {0, 0, 10, 10});
    const std::string drawing = emf.bytes(2540, 1270);
    enum class Rendering { Picture, Drawing, Text };
    // stays tells whether the marker survives start-up, and pasted the type of frame that Paste
    // must then make. Where the marker goes, nothing is pasted and the 0 isn't looked at.
    const struct {
        const char* what;
        uint8_t kind;
        qint64 maker;
        Rendering rendering;
        bool stays;
        int16_t pasted;
    } cases[] = {
        {"frames of a run that is gone", CClipboardWnd::kMarkerFrames, gone, Rendering::Picture, false, 0},
        {"frames naming this process", CClipboardWnd::kMarkerFrames, QCoreApplication::applicationPid(),
         Rendering::Picture, false, 0},
        {"frames of a running copy, its picture", CClipboardWnd::kMarkerFrames, running.processId(),
         Rendering::Picture, true, kFramePicture},
        {"frames of a running copy, a drawing", CClipboardWnd::kMarkerFrames, running.processId(),
         Rendering::Drawing, true, kFramePicture},
        {"text of a running copy", CClipboardWnd::kMarkerText, running.processId(), Rendering::Text, true,
         kFrameText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString format =
            c.kind == CClipboardWnd::kMarkerText ? CClipboardWnd::kTextFormat : CClipboardWnd::kFrameFormat;
        // A new object each round, because the clipboard owns the one it was given and deletes it
        // when it is replaced.
        auto* theirs = new QMimeData;
        theirs->setData(format, CClipboardWnd::Marker(c.kind, c.maker));
        switch (c.rendering) {
        case Rendering::Picture: theirs->setImageData(red); break;
        case Rendering::Drawing:
            theirs->setData(CClipboardWnd::kEmfFormat, QByteArray(drawing.data(), qsizetype(drawing.size())));
            break;
        case Rendering::Text: theirs->setText(QStringLiteral("theirs")); break;
        }
        QGuiApplication::clipboard()->setMimeData(theirs);

        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        const QMimeData* now = QGuiApplication::clipboard()->mimeData();
        if (!c.stays) {
            // Not just the marker but everything with it is removed, the picture too, so no format
            // may be left.
            EXPECT_TRUE(!now || now->formats().isEmpty());
            Stop();
            continue;
        }
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(now->hasFormat(format));
        host::SendCommand(cmd::NewLabel);
        auto* doc = dynamic_cast<CLabelsDoc*>(host::TheDocManager().Documents().front());
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(host::QueryCommand(cmd::Paste).enabled);
        host::SendCommand(cmd::Paste);
        // The new label starts empty, so the one frame found is the pasted one. Its type shows
        // which rendering was used: a picture frame for a picture or a drawing, a text frame for
        // text.
        ASSERT_EQ(doc->CurrPage()->FrameCount(), 1);
        EXPECT_EQ(doc->CurrPage()->FrameAt(0)->GetType(), c.pasted);
        // Clears the change made by pasting, so that Stop closes the document without an unsaved
        // change to ask about.
        doc->SetModifiedFlag(false);
        Stop();
        // Leaving, this copy leaves the other one's marker alone.
        now = QGuiApplication::clipboard()->mimeData();
        EXPECT_TRUE(now && now->hasFormat(format));
    }

    // The last part runs with the other copy's text still on the clipboard. Copying here must
    // replace it with this process's own marker.
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    host::SendCommand(cmd::NewLabel);
    auto* doc = dynamic_cast<CLabelsDoc*>(host::TheDocManager().Documents().front());
    ASSERT_NE(doc, nullptr);
    CFrame* box = zendrel::test::PlaceFrame(*doc, kFrameRect, Rect{300, 120, 340, 150});
    ASSERT_NE(box, nullptr);
    doc->SelectTool(0, 0);
    auto* pointer = dynamic_cast<CSelectTool*>(doc->Tool(0));
    ASSERT_NE(pointer, nullptr);
    // Copy works on the selection, so the frame is selected through the pointer tool, which has to
    // be the current tool first.
    pointer->SelectFrameOrGroup(box, false);
    host::SendCommand(cmd::Copy);
    const QMimeData* ours = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(ours && ours->hasFormat(CClipboardWnd::kFrameFormat));
    // The marker names this process. At start-up such a marker counted as a leftover, but now that
    // something has been copied in this run it is its own.
    EXPECT_EQ(ours->data(CClipboardWnd::kFrameFormat),
              CClipboardWnd::Marker(CClipboardWnd::kMarkerFrames, QCoreApplication::applicationPid()));
    host::SendCommand(cmd::Paste);
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 2);
    // Pasted as the rectangle it was, not as a picture of it. Index 1 is the new frame, and the
    // copied one stays at 0.
    EXPECT_EQ(doc->CurrPage()->FrameAt(1)->GetType(), kFrameRect);
    doc->SetModifiedFlag(false);
    Stop();
    // Its own marker goes with it.
    ours = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!ours || !ours->hasFormat(CClipboardWnd::kFrameFormat));
    // Killed and waited for, so that the QProcess object isn't destroyed while its process still
    // runs.
    running.kill();
    running.waitForFinished();
}

TEST_F(AppStartup, AStartWithAFileShowsNoSplashAndEndsWhenTheFileFails) {
    // The file is never created, so opening it must fail. Start then returns false and a message
    // tells the user.
    const QString missing = data + "/missing.dbl";
    EXPECT_FALSE(Start(Command(ShellCommand::FileOpen, missing)));
    EXPECT_EQ(CurrentSplash(), nullptr);
    ASSERT_FALSE(ui->boxes.empty());
    // The program is still taken down after the failed start, as after a normal run.
    Stop();
}

TEST_F(AppStartup, PrintSwitchesOpenPrintAndEndTheProgram) {
    std::vector<QString> printed;
    // Notes the document's path and the printer's name joined by |, so one comparison shows both
    // what was printed and where.
    ExtensionPoints().printDocument = [&](host::Document& doc, const ShellCommand& c) {
        printed.push_back(doc.GetPathName() + "|" + c.printerName);
        return true;
    };
    ExtensionPoints().chooseLabelType = [](CLabelType&) { return false; };
    // Making a new database asks for a file name. The answer is queued beforehand, and this first
    // run leaves a real file for the second to print.
    ui->fileAnswers.push_back(data + "/people.dbl");
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    host::SendCommand(cmd::NewDatabase);
    Stop();

    // False is the expected result here: after printing there is nothing left to run, so start-up
    // ends the program. The list below shows that the printing itself took place, exactly once.
    EXPECT_FALSE(Start(Command(ShellCommand::FilePrintTo, data + "/people.dbl", "Office")));
    EXPECT_EQ(printed, (std::vector<QString>{data + "/people.dbl|Office"}));
}

}  // namespace
