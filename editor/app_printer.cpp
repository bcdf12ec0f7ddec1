// The application's printer: the default system printer, else a printer
// to PDF files (Letter, no margins, 300 dots per inch).
#include "editor/app_printer.h"
#include "dialogs/modal_dialog.h"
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
int32_t PointsOf(double value, int32_t resolution) {
    // A printer that reports no resolution gives 0 here instead of a division by zero.
    if (resolution <= 0)
        return 0;
    const double points = value * 72.0 / resolution;
    // The cast cuts toward zero, so the half is added away from zero first: 10 dots at 300 per
    // inch are 2.4 points, which become 2.9 and then 2, while 11 dots are 2.64, which become 3.14
    // and then 3.
    return int32_t(points < 0 ? points - 0.5 : points + 0.5);
}

// Empty unless SetPrinterPageStandIn has put metrics here.
std::optional<PrinterPageStandIn>& StandIn() {
    static std::optional<PrinterPageStandIn> standIn;
    return standIn;
}

}  // namespace

void SetPrinterPageStandIn(const std::optional<PrinterPageStandIn>& standIn) { StandIn() = standIn; }

// Either resolution pointer may be null, but pageSize and printable are written unconditionally.
void PageMetricsOf(const QPrinter& printer, Size* pageSize, Rect* printable, int32_t* xResolution,
                   int32_t* yResolution) {
    // Printers here have one resolution for both directions.
    const int32_t xRes = printer.resolution();
    const int32_t yRes = printer.resolution();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // The printable rectangle is measured from the paper's corner, so the paper's own origin is
    // taken off. Its right and bottom edges are rounded from the unrounded sum, which keeps two
    // roundings from adding up.
    const double offsetX = page.left() - paper.left();
    const double offsetY = page.top() - paper.top();
    *pageSize = Size{PointsOf(paper.width(), xRes), PointsOf(paper.height(), yRes)};
    *printable = Rect{PointsOf(offsetX, xRes), PointsOf(offsetY, yRes),
                      PointsOf(offsetX + page.width(), xRes), PointsOf(offsetY + page.height(), yRes)};
    if (xResolution)
        *xResolution = xRes;
    if (yResolution)
        *yResolution = yRes;
}

// Made at the first request and then kept in printer_, so what one dialog sets on the printer is
// still there for the next.
QPrinter& CLabelsApp::Printer() {
    if (printer_)
        return *printer_;
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    if (!system.isNull()) {
        printer_ = std::make_unique<QPrinter>(system, QPrinter::HighResolution);
    } else {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        // Replaces the finer resolution that HighResolution gives PDF output; a Letter page is
        // then 2550 by 3300 dots.
        printer_->setResolution(kPdfResolution);
        printer_->setPageSize(QPageSize(QPageSize::Letter));
        printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    }
    return *printer_;
}

// Asking creates the printer if there is none yet. The PDF printer made above does not have the
// native format and so counts as no system printer.
bool CLabelsApp::HasSystemPrinter() { return Printer().outputFormat() == QPrinter::NativeFormat; }

bool CLabelsApp::GetPrinterPageMetrics(Size* pageSize, Rect* printable, int32_t* horizontalRes,
                                       int32_t* verticalRes) {
    if (const auto& standIn = StandIn()) {
        *pageSize = standIn->page;
        *printable = standIn->printable;
        if (horizontalRes)
            *horizontalRes = standIn->resolution;
        if (verticalRes)
            *verticalRes = standIn->resolution;
        return true;
    }
    // The resolutions are not written on this path, so a caller must look at the result before
    // using them.
    if (!HasSystemPrinter()) {
        *pageSize = kNoPrinterPageSize;
        *printable = kNoPrinterPrintable;
        return false;
    }
    PageMetricsOf(Printer(), pageSize, printable, horizontalRes, verticalRes);
    return true;
}

void CLabelsApp::OnPageSetup() {
    QPageSetupDialog dialog(&Printer(), MainFrame());
    RunModalDialog(dialog);
}

void CLabelsApp::OnPrintSetup() {
    CPrintDialog dialog(nullptr, Printer(), MainFrame());
    RunModalDialog(dialog);
}

// Returns 1 when the dialog is accepted and 2 otherwise. The print device is made only after
// acceptance, from the printer as the dialog left it; on 2 this method assigns no device to the
// job.
int CLabelsApp::DoLabelPrintDialog(PrintJobRecord& job) {
    QPrinter& printer = Printer();
    // The program makes the copies itself.
    printer.setCopyCount(1);
    CPrintDialog dialog(&job, printer, MainFrame());
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return 2;
    job.printerDC = host::MakePrintDevice(printer);
    return 1;
}
