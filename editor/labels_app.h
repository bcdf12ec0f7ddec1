#pragma once
// The application: its two document templates, the label type that "New
// Label" lays new documents out on, the program's path (every fixed-name
// file lives beside it), the start-up and exit sequences and the commands
// of the application itself.
#include "editor/label_type.h"
#include "editor/shell_command.h"
#include "host/command_target.h"
#include "host/types.h"
#include "platform/path_record.h"

#include <QPointer>
#include <QString>
#include <memory>

class CAppDBHost;
class CInstanceChannel;
class CMainFrame;
class CSwapStoreAdapter;
class QPrinter;
struct PrintJobRecord;
namespace host {
class DocTemplate;
class Document;
}  // namespace host

class CLabelsApp : public host::CommandTarget {
public:
    static constexpr int kMaxDocuments = 10;
    static constexpr const char* kLabelsProgId = "BrevantLabels.Labels";
    static constexpr const char* kDatabaseProgId = "BrevantLabels.Database";

    CLabelsApp();
    ~CLabelsApp() override;
    CLabelsApp(const CLabelsApp&) = delete;
    CLabelsApp& operator=(const CLabelsApp&) = delete;

    // The start-up sequence; false ends the program.
    bool InitInstance(const ShellCommand& command);
    // The exit sequence; the program's exit code.
    int ExitInstance();
    // Start-up, the event loop while the main window is open, exit.
    int Run(const ShellCommand& command);

    // Every way of opening a file comes here. Refuses (silently) while ten
    // documents are open; a memo file (".mbl") opens its database.
    host::Document* OpenDocumentFile(const QString& path);
    // A command another start handed over.
    void OnShellCommand(const ShellCommand& command);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, host::CommandState& state) override;

    // The template whose file-type identifier is exactly progId, or null.
    host::DocTemplate* TemplateOf(const char* progId) const;
    CMainFrame* MainFrame() const;
    CInstanceChannel* Channel() const { return channel_.get(); }
    bool ReturnAddressRead() const { return returnAddressRead_; }

    // ---- the application's printer (app_printer.cpp) ----
    // The default system printer, else a printer to PDF files; made at
    // first use, changed by Print Setup, Page Setup and the print dialog.
    QPrinter& Printer();
    // True while the application's printer is a system printer.
    bool HasSystemPrinter();
    // Page size and printable rectangle of the printer's page in points;
    // without a system printer a Letter page and false.
    bool GetPrinterPageMetrics(Size* pageSize, Rect* printable, int32_t* horizontalRes = nullptr,
                               int32_t* verticalRes = nullptr);
    void OnPageSetup();
    // The printer part of the print dialog; OK keeps the printer chosen.
    void OnPrintSetup();
    // The label print dialog on the job: 1 for OK (the job then holds its
    // device, range and copies), else the dialog's result.
    int DoLabelPrintDialog(PrintJobRecord& job);

    CLabelType currentLabelType;
    PathRecord programPath;

private:
    bool ProcessShellCommand(const ShellCommand& command);
    void NewLabel();
    void OpenThroughTemplate(const char* progId);
    void OpenRecentFile(int index);
    void OpenCompanyWebPage();
    bool DocumentRoom() const;

    QPointer<CMainFrame> mainFrame_;
    std::unique_ptr<CInstanceChannel> channel_;
    std::unique_ptr<CAppDBHost> dbHost_;
    std::unique_ptr<CSwapStoreAdapter> swapStore_;
    bool returnAddressRead_ = false;
    std::unique_ptr<QPrinter> printer_;
};

// The running application, or null.
CLabelsApp* TheApp();

// Fills the font catalogue with every installed face in every character set.
void FillFontCatalog();
