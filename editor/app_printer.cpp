#include "editor/app_printer.h"

#include "editor/labels_app.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {

// value x 72 / resolution, rounded half away from zero.
int32_t ToPoints(double value, int32_t resolution) {
    if (resolution <= 0)
        return 0;
    const double points = value * 72.0 / resolution;
    return int32_t(points < 0 ? points - 0.5 : points + 0.5);
}

}  // namespace

void PageMetricsOf(const QPrinter& printer, Size* pageSize, Rect* printable, int32_t* xResolution,
                   int32_t* yResolution) {
    // Printers here have one resolution for both directions.
    const int32_t xRes = printer.resolution();
    const int32_t yRes = printer.resolution();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double offsetX = page.left() - paper.left();
    const double offsetY = page.top() - paper.top();
    *pageSize = Size{ToPoints(paper.width(), xRes), ToPoints(paper.height(), yRes)};
    *printable = Rect{ToPoints(offsetX, xRes), ToPoints(offsetY, yRes), ToPoints(offsetX + page.width(), xRes),
                      ToPoints(offsetY + page.height(), yRes)};
    if (xResolution)
        *xResolution = xRes;
    if (yResolution)
        *yResolution = yRes;
}

QPrinter& CLabelsApp::Printer() {
    if (!printer_) {
        const QPrinterInfo system = QPrinterInfo::defaultPrinter();
        if (!system.isNull()) {
            printer_ = std::make_unique<QPrinter>(system, QPrinter::HighResolution);
        } else {
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer_->setOutputFormat(QPrinter::PdfFormat);
        }
    }
    return *printer_;
}

bool CLabelsApp::HasSystemPrinter() { return Printer().outputFormat() == QPrinter::NativeFormat; }

bool CLabelsApp::GetPrinterPageMetrics(Size* pageSize, Rect* printable, int32_t* xResolution,
                                       int32_t* yResolution) {
    if (!HasSystemPrinter()) {
        *pageSize = kNoPrinterPageSize;
        *printable = kNoPrinterPrintable;
        return false;
    }
    PageMetricsOf(Printer(), pageSize, printable, xResolution, yResolution);
    return true;
}
