// The application's printer: the default system printer, else a printer
// to PDF files (Letter, no margins, 300 dots per inch).
#include "editor/labels_app.h"
#include "editor/main_frame.h"
#include "editor/print_dialog.h"
#include "editor/print_manager.h"
#include "host/print_device.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

constexpr int kPdfResolution = 300;

// value x 72 / resolution, rounded half away from zero.
int32_t PointsOf(int32_t value, int32_t resolution) {
    if (resolution <= 0)
        return value;
    const int64_t scaled = int64_t(value) * 72;
    const int64_t half = resolution / 2;
    return int32_t(scaled >= 0 ? (scaled + half) / resolution : (scaled - half) / resolution);
}

}  // namespace

QPrinter& CLabelsApp::Printer() {
    if (printer_)
        return *printer_;
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    if (!system.isNull()) {
        printer_ = std::make_unique<QPrinter>(system, QPrinter::HighResolution);
    } else {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setResolution(kPdfResolution);
        printer_->setPageSize(QPageSize(QPageSize::Letter));
        printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    }
    return *printer_;
}

bool CLabelsApp::HasSystemPrinter() { return Printer().outputFormat() == QPrinter::NativeFormat; }

bool CLabelsApp::GetPrinterPageMetrics(Size* pageSize, Rect* printable, int32_t* horizontalRes,
                                       int32_t* verticalRes) {
    if (!HasSystemPrinter()) {
        *pageSize = Size{612, 792};
        *printable = Rect{31, 30, 583, 760};
        return false;
    }
    QPrinter& printer = Printer();
    const int32_t h = printer.resolution();
    const int32_t v = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect paper = layout.fullRectPixels(h);
    const QRect paint = layout.paintRectPixels(h);
    *pageSize = Size{PointsOf(paper.width(), h), PointsOf(paper.height(), v)};
    const int32_t left = PointsOf(paint.left(), h);
    const int32_t top = PointsOf(paint.top(), v);
    *printable = Rect{left, top, left + PointsOf(paint.width(), h), top + PointsOf(paint.height(), v)};
    if (horizontalRes)
        *horizontalRes = h;
    if (verticalRes)
        *verticalRes = v;
    return true;
}

void CLabelsApp::OnPageSetup() {
    QPageSetupDialog dialog(&Printer(), MainFrame());
    dialog.exec();
}

void CLabelsApp::OnPrintSetup() {
    CPrintDialog dialog(nullptr, Printer(), MainFrame());
    dialog.exec();
}

int CLabelsApp::DoLabelPrintDialog(PrintJobRecord& job) {
    QPrinter& printer = Printer();
    // The program makes the copies itself.
    printer.setCopyCount(1);
    CPrintDialog dialog(&job, printer, MainFrame());
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    job.printerDC = host::MakePrintDevice(printer);
    return 1;
}
