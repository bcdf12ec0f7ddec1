/*
 * Carries a print job to a system printer, a PDF file or an in-memory recording. Callers run
 * startDoc, then startPage and endPage for each page, then endDoc or abortDoc. The device owns the
 * drawing context it hands out and drops it before the painter beneath is ended. The PDF device
 * collects write errors while pages are drawn and replaces its target only when endDoc commits.
 * MakePrintDevice chooses the device from the printer's settings, unless a factory kept for the
 * whole process takes over.
 */
#include "host/print_device.h"

#include "host/error_codes.h"
#include "host/read_only_file.h"
#include "host/ui_sink.h"

#include <QPainter>
#include <QPdfWriter>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <cerrno>

namespace host {

DeviceCaps PrinterCaps(int32_t dpi, int32_t paperWidth, int32_t paperHeight, int32_t offsetX, int32_t offsetY,
                       int32_t printableWidth, int32_t printableHeight) {
    DeviceCaps caps;
    caps.logPixelsX = dpi;
    caps.logPixelsY = dpi;
    caps.physicalWidth = paperWidth;
    caps.physicalHeight = paperHeight;
    caps.physicalOffsetX = offsetX;
    caps.physicalOffsetY = offsetY;
    caps.horzRes = printableWidth;
    caps.vertRes = printableHeight;
    caps.printer = true;
    return caps;
}

namespace {

// Both rectangles are taken at the same dpi, so they share one scale. Paper 1000 dots wide with
// margins of 100 on both sides gives a width of 1000, an offset of 100 and a printable width of
// 800.
DeviceCaps CapsOfLayout(const QPageLayout& layout, int32_t dpi) {
    const QRect paper = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    return PrinterCaps(dpi, paper.width(), paper.height(), paint.left(), paint.top(), paint.width(),
                       paint.height());
}

}  // namespace

// ---- system printer ----

QPrinterDevice::QPrinterDevice(QPrinter& printer) : printer_(printer) {}

// A painter still active means endDoc did not finish the job, so it is aborted rather than
// printed. The printer is held by reference and must outlive the device.
QPrinterDevice::~QPrinterDevice() {
    page_.reset();
    if (painter_ && painter_->isActive())
        printer_.abort();
}

DeviceCaps QPrinterDevice::caps() const { return CapsOfLayout(printer_.pageLayout(), printer_.resolution()); }

bool QPrinterDevice::startDoc(const QString& name) {
    printer_.setDocName(name);
    painter_ = std::make_unique<QPainter>();
    pages_ = 0;
    // The document name is set before this because begin() starts the job. After a failure the
    // painter stays inactive, which makes startPage return null.
    if (!painter_->begin(&printer_))
        return false;
    // The printer is sent a PDF too: its pictures as they are, not as JPEG.
    painter_->setRenderHint(QPainter::LosslessImageRendering);
    return true;
}

DrawContext* QPrinterDevice::startPage() {
    if (!painter_ || !painter_->isActive())
        return nullptr;
    // begin() has already opened the first page, so newPage() is called only from the second on:
    // twice for three pages. This relies on endPage counting each page.
    if (pages_ > 0 && !printer_.newPage())
        return nullptr;
    page_ = std::make_unique<DrawContext>(printer_, *painter_);
    return page_.get();
}

int32_t QPrinterDevice::endPage() {
    page_.reset();
    ++pages_;
    return printer_.printerState() == QPrinter::Error ? 0 : 1;
}

int32_t QPrinterDevice::endDoc() {
    page_.reset();
    // end() also fails on a painter that is no longer active, so a second endDoc reports an error.
    if (!painter_ || !painter_->end())
        return err::GenFailure;
    return printer_.printerState() == QPrinter::Error ? err::GenFailure : 0;
}

void QPrinterDevice::abortDoc() {
    page_.reset();
    if (painter_ && painter_->isActive())
        printer_.abort();
    // With the painter gone, the destructor does not abort a second time.
    painter_.reset();
}

// ---- PDF file ----

// A save file that keeps the first write cut short. A write larger than the
// file's buffer goes straight to the disk, and when it stops part way (at a
// file-size limit) only the bytes written are reported, with no error; the
// PDF writer then drops all that follows without a word.
class PdfPrintDevice::CheckedSaveFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;
    // The errno of the first write cut short; 0 while none was.
    int cutShort() const { return cutShort_; }

protected:
    qint64 writeData(const char* data, qint64 length) override {
        // Cleared first, so that an errno left by some earlier call is not taken for this write's.
        errno = 0;
        const qint64 written = QSaveFile::writeData(data, length);
        // Only the first failure is kept, as later ones may merely follow from it. A short write
        // that sets no errno is recorded as EIO, so cutShort() is never 0 after one.
        if (written != length && cutShort_ == 0)
            cutShort_ = errno != 0 ? errno : EIO;
        return written;
    }

private:
    int cutShort_ = 0;
};

// The member order matters: destruction runs backwards, so the page goes before the painter, the
// painter before the writer and the writer before the file it writes to. Destroying the file
// without a commit discards what was written.
struct PdfPrintDevice::Job {
    explicit Job(const QString& path) : file(path) {}
    CheckedSaveFile file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    std::unique_ptr<DrawContext> page;
    int32_t pages = 0;
};

PdfPrintDevice::PdfPrintDevice(const QString& path, const QPageLayout& layout, int32_t dpi)
    : path_(path), layout_(layout), dpi_(dpi) {}

// Discards a job that was never ended; after endDoc there is none left and nothing happens.
PdfPrintDevice::~PdfPrintDevice() { abortDoc(); }

DeviceCaps PdfPrintDevice::caps() const { return CapsOfLayout(layout_, dpi_); }

bool PdfPrintDevice::startDoc(const QString& name) {
    // The save file refuses a file only when open() would.
    if (IsReadOnlyFile(QFile::encodeName(path_).constData())) {
        error_ = err::AccessDenied;
        return false;
    }
    job_ = std::make_unique<Job>(path_);
    if (!job_->file.open(QIODevice::WriteOnly)) {
        // errno is read before the job is dropped, since closing the file could change it.
        error_ = ErrorFromErrno(errno);
        job_.reset();
        return false;
    }
    job_->writer = std::make_unique<QPdfWriter>(&job_->file);
    // Resolution and layout must be set before the painter begins, because begin() opens the first
    // page with them.
    job_->writer->setResolution(dpi_);
    job_->writer->setPageLayout(layout_);
    job_->writer->setTitle(name);
    job_->writer->setCreator(QStringLiteral("Zendrel"));
    if (!job_->painter.begin(job_->writer.get())) {
        error_ = err::GenFailure;
        job_.reset();
        return false;
    }
    // Pictures are written as they are: the writer would otherwise keep
    // them as JPEG, blurring a printed picture's letters, lines and bars.
    job_->painter.setRenderHint(QPainter::LosslessImageRendering);
    return true;
}

DrawContext* PdfPrintDevice::startPage() {
    if (!job_)
        return nullptr;
    if (job_->pages > 0 && !job_->writer->newPage())
        return nullptr;
    // caps() uses the same layout and resolution the writer was given, so the context's dots match
    // the page's.
    job_->page = std::make_unique<DrawContext>(job_->painter, caps());
    return job_->page.get();
}

int32_t PdfPrintDevice::endPage() {
    if (!job_)
        return 0;
    job_->page.reset();
    ++job_->pages;
    // A write that already failed (the disk is full) ends the job here.
    if (job_->file.error() != QFileDevice::NoError || job_->file.cutShort() != 0) {
        // The job itself stays open until abortDoc, endDoc or the destructor drops it.
        error_ = err::DiskFull;
        return 0;
    }
    return 1;
}

int32_t PdfPrintDevice::endDoc() {
    if (!job_)
        return err::GenFailure;
    job_->page.reset();
    // Ending the painter completes the PDF and writes its last parts, so it has to come before the
    // flush and the checks.
    const bool ended = job_->painter.end();
    // What the file still buffers must reach the disk before it counts.
    errno = 0;
    const bool flushed = job_->file.flush();
    // The errno kept from a cut-short write wins, as calls made since may have overwritten the
    // global one. A file-size limit leaves EFBIG here, which is reported as DiskFull.
    const int saved = job_->file.cutShort() != 0 ? job_->file.cutShort() : errno;
    const bool written = flushed && job_->file.error() == QFileDevice::NoError && job_->file.cutShort() == 0;
    if (!ended || !written) {
        const bool full = saved == EFBIG || saved == ENOSPC;
        error_ = written ? err::GenFailure : (full ? err::DiskFull : ErrorFromErrno(saved));
        // 0 would tell the caller that the document was delivered, so a failure without a known
        // code becomes WriteFault.
        if (error_ == 0)
            error_ = err::WriteFault;
        job_->file.cancelWriting();
        job_.reset();
        return error_;
    }
    // Only here does the finished file take the target's place; until then an existing file there
    // is untouched.
    if (!job_->file.commit()) {
        error_ = ErrorFromErrno(errno);
        if (error_ == 0)
            error_ = err::WriteFault;
        job_.reset();
        return error_;
    }
    job_.reset();
    return 0;
}

// The painter is ended while its writer and file still exist, and what that writes is thrown away
// with the rest. error_ is left alone, so lastError() still gives the reason afterwards.
void PdfPrintDevice::abortDoc() {
    if (!job_)
        return;
    job_->page.reset();
    if (job_->painter.isActive())
        job_->painter.end();
    job_->file.cancelWriting();
    job_.reset();
}

// ---- recording ----

RecordingPrintDevice::RecordingPrintDevice(const DeviceCaps& caps, bool passThrough)
    : caps_(caps), passThrough_(passThrough) {
    // Set whatever the caller passed, so a recording is drawn as for a printer.
    caps_.printer = true;
}

bool RecordingPrintDevice::startDoc(const QString& name) {
    steps.push_back("StartDoc " + name.toStdString());
    return !failStartDoc;
}

DrawContext* RecordingPrintDevice::startPage() {
    steps.emplace_back("StartPage");
    // Appending to a deque does not move the recordings of earlier pages, so references to them
    // stay valid.
    pages.emplace_back();
    pages.back().takesPassThrough = passThrough_;
    page_ = std::make_unique<DrawContext>(pages.back(), caps_);
    if (onStartPage)
        onStartPage(int32_t(pages.size()));
    return page_.get();
}

int32_t RecordingPrintDevice::endPage() {
    steps.emplace_back("EndPage");
    // The origin has to be read before the context is dropped.
    pageOrigins.push_back(page_ ? page_->windowOrigin() : Point{});
    page_.reset();
    // With failEndPage = 2 the second page reports failure; once a page has started, the default 0
    // matches none.
    return failEndPage == int32_t(pages.size()) ? 0 : 1;
}

int32_t RecordingPrintDevice::endDoc() {
    steps.emplace_back("EndDoc");
    return 0;
}

void RecordingPrintDevice::abortDoc() {
    page_.reset();
    steps.emplace_back("AbortDoc");
}

// ---- making ----

namespace {

// An empty function means that no replacement is installed.
PrintDeviceFactory& Factory() {
    static PrintDeviceFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<PrintDevice> MakePrintDevice(QPrinter& printer) {
    if (Factory())
        return Factory()(printer);
    // The PDF device copies name, layout and resolution, so later changes to the printer do not
    // reach it. The system device keeps a reference instead.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return std::make_unique<PdfPrintDevice>(printer.outputFileName(), printer.pageLayout(),
                                                printer.resolution());
    return std::make_unique<QPrinterDevice>(printer);
}

void SetPrintDeviceFactory(PrintDeviceFactory factory) { Factory() = std::move(factory); }

QString AskPrintFile(const QString& lastFile, const QString& suggestedName) {
    FileDialogRequest request;
    request.title = QStringLiteral("Print to File");
    // Without a last file the request's folder is left as it is by default.
    if (!lastFile.isEmpty())
        request.folder = QFileInfo(lastFile).absolutePath();
    request.fileName = suggestedName;
    request.filter = QStringLiteral("PDF (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    return ChooseFileToWrite(request);
}

std::unique_ptr<PrintDevice> MakePrintDeviceAskingForFile(QPrinter& printer, const QString& suggestedName) {
    // This first device only answers whether a file is written; making a PDF device opens nothing
    // before startDoc.
    std::unique_ptr<PrintDevice> device = MakePrintDevice(printer);
    if (!device || !device->writesFile())
        return device;
    const QString path = AskPrintFile(printer.outputFileName(), suggestedName);
    // Cancelling returns before the printer is changed, so it keeps its earlier file name.
    if (path.isEmpty())
        return nullptr;
    printer.setOutputFileName(path);
    // Made anew because the first device still holds the old path. An installed factory is
    // therefore called twice.
    return MakePrintDevice(printer);
}

}  // namespace host
