/*
 * Brings the label program up, runs it and takes it down, and answers the commands that belong to
 * the application rather than to a document. Run drives InitInstance, the event loop and
 * ExitInstance in that order, and ExitInstance also follows a start-up that failed. Files named by
 * the command line, another start, the recent list or the general Open command go through
 * OpenDocumentFile, while the label and database commands go to a template found by its
 * identifier. The document manager holds the open documents and recent files that these paths
 * share. Services are installed before documents can use them and withdrawn only after the
 * documents are closed.
 */
#include "editor/labels_app.h"

#include "dbengine/return_address.h"
#include "dbforms/app_db_host.h"
#include "dbforms/db_document.h"
#include "dbforms/view_browser.h"
#include "dialogs/page_dialogs.h"
#include "docmodel/font_catalog.h"
#include "docmodel/merge_field_texts.h"
#include "editor/app_extension_points.h"
#include "editor/child_frames.h"
#include "editor/clipboard_wnd.h"
#include "editor/command_ids.h"
#include "editor/instance_channel.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/main_frame.h"
#include "editor/shell_registration.h"
#include "editor/splash_wnd.h"
#include "editor/swap_store_adapter.h"
#include "editor/zoom.h"
#include "host/busy_gate.h"
#include "host/child_frame.h"
#include "host/cp1252.h"
#include "host/data_folder.h"
#include "host/doc_manager.h"
#include "host/doc_template.h"
#include "host/document.h"
#include "host/input_hook.h"
#include "host/resources.h"
#include "platform/alerts.h"
#include "platform/input_state.h"
#include "platform/state_savers.h"
#include "platform/swap_store.h"
#include "platform/web_address.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPrinter>

namespace {

// Set by the constructor and cleared by the destructor, so TheApp answers null outside the
// object's lifetime.
CLabelsApp* gApp = nullptr;

constexpr int kLabelTemplate = 129;
constexpr int kDatabaseTemplate = 130;
constexpr int kFirstCursor = 389;
constexpr int kLastCursor = 422;
// Sets both the length of the manager's list and the width of the command range that OnCommand and
// OnUpdateCommand accept, so the two stay in step.
constexpr int kRecentFileCount = 4;
constexpr int kOpenTitleString = 61440;
constexpr int kShowCommand = 5;
constexpr int kAboutMs = 10000;

}  // namespace

CLabelsApp* TheApp() { return gApp; }

void FillFontCatalog() {
    host::FontSpec everyFont;
    everyFont.charset = host::charset::Default;
    GlobalFontCatalog().Rebuild(everyFont);
}

CLabelsApp::CLabelsApp() {
    gApp = this;
    currentLabelType.Clear();
    Splash() = SplashState();
    host::SetApplicationTarget(this);
}

CLabelsApp::~CLabelsApp() {
    // Each registration is withdrawn only if it still points at this object; one that has since
    // been given to another object is left alone.
    if (host::ApplicationTarget() == this)
        host::SetApplicationTarget(nullptr);
    if (gApp == this)
        gApp = nullptr;
}

CMainFrame* CLabelsApp::MainFrame() const { return mainFrame_; }

// A false answer can come after some of the steps have already taken effect. Run therefore deletes
// the frame and calls ExitInstance in that case too, and a step added here needs its undoing
// there.
bool CLabelsApp::InitInstance(const ShellCommand& command) {
    // 1. Only a plain start shows the splash.
    Splash().enabled = command.kind == ShellCommand::FileNew;

    // 2. The profile and its recent-file list.
    host::TheDocManager().SetRecentFileCount(kRecentFileCount);
    host::TheDocManager().LoadRecentFiles();

    // 3. The templates, label first; the database side's way up.
    dbHost_ = std::make_unique<CAppDBHost>();
    // Only the raw pointer is handed over. dbHost_ keeps the ownership, so ExitInstance must set
    // this back to null before it resets the member; the swap store below follows the same rule.
    SetDatabaseHost(dbHost_.get());
    swapStore_ = std::make_unique<CSwapStoreAdapter>();
    InstallSwapStoreAccess(swapStore_.get());
    SetZipFormatReader([](CDBDocument* db) { return db ? db->zipFormat : 0; });
    host::TheDocManager().AddTemplate(std::make_unique<host::DocTemplate>(
        kLabelTemplate, host::ResString(kLabelTemplate), [] { return new CLabelsDoc; },
        [] { return new CChildFrame; }, [](QWidget* parent) { return new CLabelsView(parent); }));
    host::TheDocManager().AddTemplate(std::make_unique<host::DocTemplate>(
        kDatabaseTemplate, host::ResString(kDatabaseTemplate), [] { return new CDBDocument; },
        [] { return new CChFrameDB; }, [](QWidget* parent) { return new CViewBrowser(parent); }));

    // View Size "Other..." asks through the Zoom dialog.
    SetZoomDialogRunner(RunZoomDialogBox);

    // 4. Every installed font, in every character set.
    FillFontCatalog();

    // 5. The main frame, with its bars and the splash.
    mainFrame_ = new CMainFrame;
    host::SetMainFrame(mainFrame_);
    if (!mainFrame_->Create())
        return false;

    // 6. The desktop's file types and the channel for later starts.
    RegisterShellFileTypes(QCoreApplication::applicationFilePath(), true);
    // Another start's command waits while a busy window's operation runs.
    channel_ = std::make_unique<CInstanceChannel>(
        [this](const ShellCommand& c) { host::RunWhenIdle([this, c] { OnShellCommand(c); }); });
    channel_->Listen();

    // 7. Files dropped on the frame open.
    mainFrame_->setAcceptDrops(true);

    // 8. Brushes, fill patterns and the drawing cursors.
    EnableHatchPatterns(1);
    ExtensionPoints().loadFillPatterns();
    LoadCursorTable(kFirstCursor, kLastCursor);

    // 9. The input hook learns the main window.
    host::HookSetMainWindow(mainFrame_);

    // 10. The program's path: every fixed-name file lives beside it.
    programPath = PathOfText(host::ProgramFilePath());

    // 11. The return-address values; only values read are written back.
    returnAddressRead_ = ExchangeReturnAddressFile(programPath, false) == 0;

    // 12. Placement and docking; the window shows.
    mainFrame_->ShowWithPlacement(mainFrame_->RestorePlacement());

    // 13. The application swap file and the clipboard window.
    if (CreateClipboardWindow(programPath) != 0)
        return false;

    // 14. The Fonts Menu window.
    ExtensionPoints().createFontMenuWindow();

    // 15. The Help menu's items.
    mainFrame_->SetAboutItemText();
    mainFrame_->AddCompanyWebItem();

    // 16. What the command line asked for.
    return ProcessShellCommand(command);
}

// Also runs when InitInstance gave up early, so members may still be unset here.
// returnAddressRead_ starts false, so a start-up that stopped before the read writes no return
// addresses. The exit code is 0 in either case.
int CLabelsApp::ExitInstance() {
    if (returnAddressRead_)
        ExchangeReturnAddressFile(programPath, true);
    ExtensionPoints().freeFillPatterns();
    FreeCursorTable();
    DestroyClipboardWindow();
    ExtensionPoints().destroyFontMenuWindow();

    host::TheDocManager().SaveRecentFiles();
    // The channel goes before the documents are closed, so that no later start can hand over a
    // file while the manager is being emptied.
    channel_.reset();
    host::TheDocManager().CloseAllDocuments();
    host::TheDocManager().Clear();
    // The installed pointers are cleared after the documents have closed, so closing can still
    // reach the services, and before the resets below destroy the objects they point to.
    InstallSwapStoreAccess(nullptr);
    SetZipFormatReader(nullptr);
    SetDatabaseHost(nullptr);
    dbHost_.reset();
    swapStore_.reset();
    return 0;
}

int CLabelsApp::Run(const ShellCommand& command) {
    if (!InitInstance(command)) {
        // mainFrame_ is a QPointer, which turns null when the frame is destroyed elsewhere. The
        // delete then does nothing, both here and after the event loop.
        delete mainFrame_.data();
        return ExitInstance();
    }
    QApplication::exec();
    delete mainFrame_.data();
    return ExitInstance();
}

// The answer becomes InitInstance's result, so false ends the program. A file that cannot be
// opened at start-up ends it, and a print command ends it whether or not the document opened.
bool CLabelsApp::ProcessShellCommand(const ShellCommand& command) {
    switch (command.kind) {
    case ShellCommand::FileNew: host::RouteCommand(cmd::FileNew); return true;
    case ShellCommand::FileOpen: return OpenDocumentFile(command.fileName) != nullptr;
    case ShellCommand::FilePrint:
    case ShellCommand::FilePrintTo:
        // Printed, the program ends.
        if (host::Document* doc = OpenDocumentFile(command.fileName))
            ExtensionPoints().printDocument(*doc, command);
        return false;
    case ShellCommand::FileWait: return true;
    }
    return false;
}

// Unlike ProcessShellCommand, this serves a program already in use: a failed open or a finished
// print job leaves it running. The window comes forward for every kind of command.
void CLabelsApp::OnShellCommand(const ShellCommand& command) {
    if (mainFrame_) {
        if (mainFrame_->isMinimized())
            mainFrame_->showNormal();
        mainFrame_->raise();
        mainFrame_->activateWindow();
    }
    switch (command.kind) {
    case ShellCommand::FileOpen: OpenDocumentFile(command.fileName); break;
    case ShellCommand::FilePrint:
    case ShellCommand::FilePrintTo: {
        // The documents are noted before the open, because afterwards a document the user already
        // had could not be told from one opened just for printing. Only the latter is closed once
        // printed.
        std::vector<host::Document*> before = host::TheDocManager().Documents();
        host::Document* doc = OpenDocumentFile(command.fileName);
        if (!doc)
            break;
        const bool wasOpen = std::find(before.begin(), before.end(), doc) != before.end();
        ExtensionPoints().printDocument(*doc, command);
        if (!wasOpen)
            doc->OnCloseDocument();
        break;
    }
    // The remaining kinds ask for nothing beyond bringing the window forward.
    default: break;
    }
}

// Null means there was no room, the path did not convert, or the manager could not open it. The
// extension is held with its dot, so "parts.mbl" becomes "parts.dbl"; both extensions have four
// characters, so the replacement fits where the old one was. The comparison is case-sensitive, and
// "parts.MBL" passes unchanged.
host::Document* CLabelsApp::OpenDocumentFile(const QString& path) {
    if (!DocumentRoom())
        return nullptr;
    int32_t code = 0;
    PathRecord record = PathOfText(path, &code);
    if (code != 0)
        return nullptr;
    // Exactly ".mbl": a memo file named otherwise opens as it is.
    if (std::strcmp(record.extension, ".mbl") == 0)
        std::strcpy(record.extension, ".dbl");
    return host::TheDocManager().OpenDocumentFile(TextOfPath(record));
}

// Templates that give no file-type identifier are passed over, and the first match wins. The
// template stays owned by the manager.
host::DocTemplate* CLabelsApp::TemplateOf(const char* progId) const {
    for (const auto& t : host::TheDocManager().Templates()) {
        std::string id;
        if (t->GetDocString(id, host::DocTemplate::regFileTypeId) && id == progId)
            return t.get();
    }
    return nullptr;
}

// With nine documents open there is room for one more; with ten there is none.
bool CLabelsApp::DocumentRoom() const { return host::TheDocManager().GetOpenDocumentCount() < kMaxDocuments; }

void CLabelsApp::NewLabel() {
    // The chooser works on a copy, so cancelling it leaves the current label type as it was.
    CLabelType chosen = currentLabelType;
    if (!ExtensionPoints().chooseLabelType(chosen))
        return;
    host::DocTemplate* t = TemplateOf(kLabelsProgId);
    if (!t)
        return;
    // Must be stored before the document is made, since the new document is laid out on this
    // value. It stays stored even if the open then fails.
    currentLabelType = chosen;
    if (!t->OpenDocumentFile(QString()))
        return;
    if (mainFrame_) {
        if (QMdiSubWindow* sub = mainFrame_->MdiArea()->activeSubWindow(); sub && !sub->isMaximized())
            sub->showMaximized();
    }
}

void CLabelsApp::OpenThroughTemplate(const char* progId) {
    host::DocTemplate* t = TemplateOf(progId);
    if (!t)
        return;
    QString name;
    if (!host::TheDocManager().PromptFileName(name, true, t,
                                              host::FromCp1252(host::ResString(kOpenTitleString))))
        return;
    // A file already open shows its window instead of opening twice.
    const QFileInfo chosen(name);
    for (host::Document* d : host::TheDocManager().Documents()) {
        // QFileInfo compares the files' locations rather than the path text, so a different
        // spelling of the same path still matches. Documents with no path yet are skipped, as they
        // have no file to compare.
        if (!d->GetPathName().isEmpty() && QFileInfo(d->GetPathName()) == chosen) {
            host::TheDocManager().OpenDocumentFile(name);
            return;
        }
    }
    t->OpenDocumentFile(chosen.absoluteFilePath());
}

void CLabelsApp::OpenRecentFile(int index) {
    const QStringList recent = host::TheDocManager().RecentFiles();
    // The list may hold fewer entries than there are recent-file commands.
    if (index >= recent.size())
        return;
    const QString path = recent[index];
    // An entry is dropped only if opening failed while there was room. A refusal because ten
    // documents are open says nothing about the file, so the entry stays.
    if (!OpenDocumentFile(path) && DocumentRoom())
        host::TheDocManager().RemoveFromRecentFiles(path);
}

void CLabelsApp::OpenCompanyWebPage() {
    const int32_t result = OpenUrl(host::ToCp1252(CompanyWebAddress()).c_str(), kShowCommand);
    // Follows the ShellExecute convention: a value above 32 is success, and anything up to 32 is
    // an error code, which is passed on to the message.
    if (result > 32)
        return;
    PlayBeep(BeepExclamation);
    ShowHyperlinkError(result);
}

// True means that the command belongs to the application, not that it succeeded; a cancelled
// dialog or a failed open still answers true.
bool CLabelsApp::OnCommand(int id) {
    switch (id) {
    case cmd::NewDatabase:
        if (host::DocTemplate* t = TemplateOf(kDatabaseProgId))
            t->OpenDocumentFile(QString());
        return true;
    case cmd::NewLabel: NewLabel(); return true;
    case cmd::OpenDatabase: OpenThroughTemplate(kDatabaseProgId); return true;
    case cmd::OpenLabel: OpenThroughTemplate(kLabelsProgId); return true;
    case cmd::CloseAll:
        // If SaveAllModified answers false, nothing is closed.
        if (host::TheDocManager().SaveAllModified())
            host::TheDocManager().CloseAllDocuments();
        return true;
    case cmd::PrintSetup: OnPrintSetup(); return true;
    case cmd::ShowClipboard:
        if (CClipboardWnd* w = TheClipboardWnd())
            w->ToggleShown();
        return true;
    // Claimed without any action here. ProcessShellCommand routes this command on a plain start.
    case cmd::FileNew: return true;
    case cmd::FileOpen: {
        QString name;
        // No template is given, so the choice is not tied to one document type, and the name goes
        // through OpenDocumentFile with its document limit and memo-file rule.
        if (host::TheDocManager().PromptFileName(name, true, nullptr,
                                                 host::FromCp1252(host::ResString(kOpenTitleString))))
            OpenDocumentFile(name);
        return true;
    }
    case cmd::About:
    case cmd::Credits:
        // Both flags are set for Credits and cleared for About, so an earlier showing of the
        // credits does not carry over.
        Splash().creditsMode = Splash().creditsShown = id == cmd::Credits;
        // Start-up leaves this false unless the program was started plainly, so it is switched on
        // again here.
        Splash().enabled = true;
        ShowSplash(mainFrame_, kAboutMs, SplashKind::About);
        return true;
    case cmd::CompanyWeb: OpenCompanyWebPage(); return true;
    default: break;
    }
    if (id >= cmd::RecentFile1 && id < cmd::RecentFile1 + kRecentFileCount) {
        OpenRecentFile(id - cmd::RecentFile1);
        return true;
    }
    return false;
}

// Commands that are always available are claimed with their state untouched. The ids answered here
// should match those in OnCommand.
bool CLabelsApp::OnUpdateCommand(int id, host::CommandState& state) {
    switch (id) {
    case cmd::NewDatabase:
    case cmd::NewLabel:
    case cmd::OpenDatabase:
    case cmd::OpenLabel: state.Enable(DocumentRoom()); return true;
    case cmd::CloseAll: state.Enable(host::TheDocManager().GetOpenDocumentCount() > 0); return true;
    case cmd::ShowClipboard: {
        CClipboardWnd* w = TheClipboardWnd();
        state.SetCheck(w && w->IsShown() ? 1 : 0);
        return true;
    }
    case cmd::FileNew:
    case cmd::FileOpen:
    case cmd::PrintSetup:
    case cmd::About:
    case cmd::Credits:
    case cmd::CompanyWeb: return true;
    default: break;
    }
    if (id >= cmd::RecentFile1 && id < cmd::RecentFile1 + kRecentFileCount) {
        // With two files in the list, the first two recent-file commands are enabled and the other
        // two are disabled.
        state.Enable(id - cmd::RecentFile1 < host::TheDocManager().RecentFiles().size());
        return true;
    }
    return false;
}
