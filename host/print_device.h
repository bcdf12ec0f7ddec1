#pragma once
// A printer as the print loop drives it: one document of pages, each page
// drawn through a drawing context in the device's dots. Three kinds: a
// system printer (QPrinter), a PDF file that only takes the place of its
// target once it is whole, and a recording for tests.
#include "host/draw_context.h"
#include "host/draw_recording.h"

#include <QPageLayout>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace host {

class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    virtual DeviceCaps caps() const = 0;
    // The device takes raw PostScript.
    virtual bool takesPassThrough() const { return false; }
    virtual bool startDoc(const QString& name) = 0;
    // The context for the page; valid until endPage.
    virtual DrawContext* startPage() = 0;
    // Above 0 when the page went out.
    virtual int32_t endPage() = 0;
    // 0 when the whole document was delivered, else the error.
    virtual int32_t endDoc() = 0;
    virtual void abortDoc() = 0;
    // The error of the last failed step, 0 when none is known.
    virtual int32_t lastError() const { return 0; }
    // The device writes a file rather than printing on paper.
    virtual bool writesFile() const { return false; }
};

// A system printer.
class QPrinterDevice : public PrintDevice {
public:
    explicit QPrinterDevice(QPrinter& printer);
    ~QPrinterDevice() override;
    DeviceCaps caps() const override;
    bool startDoc(const QString& name) override;
    DrawContext* startPage() override;
    int32_t endPage() override;
    int32_t endDoc() override;
    void abortDoc() override;

private:
    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<DrawContext> page_;
    int32_t pages_ = 0;
};

// A PDF file: written beside its target and put in its place by endDoc;
// an abort or a failed write leaves no file behind.
class PdfPrintDevice : public PrintDevice {
public:
    PdfPrintDevice(const QString& path, const QPageLayout& layout, int32_t dpi);
    ~PdfPrintDevice() override;
    DeviceCaps caps() const override;
    bool startDoc(const QString& name) override;
    DrawContext* startPage() override;
    int32_t endPage() override;
    int32_t endDoc() override;
    void abortDoc() override;
    int32_t lastError() const override { return error_; }
    bool writesFile() const override { return true; }
    const QString& path() const { return path_; }

private:
    class CheckedSaveFile;
    struct Job;
    QString path_;
    QPageLayout layout_;
    int32_t dpi_;
    std::unique_ptr<Job> job_;
    int32_t error_ = 0;
};

// Keeps every page's drawing calls and the order of the document's steps
// ("StartDoc name", "StartPage", "EndPage", "EndDoc", "AbortDoc").
class RecordingPrintDevice : public PrintDevice {
public:
    explicit RecordingPrintDevice(const DeviceCaps& caps, bool passThrough = false);
    DeviceCaps caps() const override { return caps_; }
    bool takesPassThrough() const override { return passThrough_; }
    bool startDoc(const QString& name) override;
    DrawContext* startPage() override;
    int32_t endPage() override;
    int32_t endDoc() override;
    void abortDoc() override;
    int32_t lastError() const override { return failError; }

    std::vector<std::string> steps;
    std::deque<DrawRecording> pages;
    // The window origin each page had when it ended.
    std::vector<Point> pageOrigins;
    bool failStartDoc = false;
    int32_t failEndPage = 0;  // the page (from 1) whose end fails; 0 none
    int32_t failError = 0;
    // Called as each page starts, with its number from 1.
    std::function<void(int32_t)> onStartPage;

private:
    DeviceCaps caps_;
    bool passThrough_;
    std::unique_ptr<DrawContext> page_;
};

// Caps of a printer of the paper and printable area, in dots.
DeviceCaps PrinterCaps(int32_t dpi, int32_t paperWidth, int32_t paperHeight, int32_t offsetX, int32_t offsetY,
                       int32_t printableWidth, int32_t printableHeight);

using PrintDeviceFactory = std::function<std::unique_ptr<PrintDevice>(QPrinter&)>;
// The device for the printer's settings: a PDF file when it prints to one
// (its output file name), else the system printer.
std::unique_ptr<PrintDevice> MakePrintDevice(QPrinter& printer);
// Replaces the making of devices (tests); null restores it.
void SetPrintDeviceFactory(PrintDeviceFactory factory);

// Asks for the PDF file a print goes to: the save dialog on suggestedName
// in the folder of the last file, and the question before an existing file
// is replaced. Empty when cancelled.
QString AskPrintFile(const QString& lastFile, const QString& suggestedName);
// The device for a print that shows no print dialog. A printer that writes
// to a file asks for the file first (AskPrintFile) and keeps the one
// chosen; null when the user cancels, and nothing is written then.
std::unique_ptr<PrintDevice> MakePrintDeviceAskingForFile(QPrinter& printer, const QString& suggestedName);

}  // namespace host
