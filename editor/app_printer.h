#pragma once
// The application's printer: the system's default printer, or a PDF printer
// on a machine without one, and the page metrics the sheet previews draw
// the paper from. The CLabelsApp members are defined in app_printer.cpp.
#include "host/types.h"

#include <cstdint>
#include <optional>

class QPrinter;

// Page size and printable rectangle in points of a printer's current page,
// each direction converted with its own resolution (rounded).
void PageMetricsOf(const QPrinter& printer, Size* pageSize, Rect* printable, int32_t* xResolution,
                   int32_t* yResolution);

// The metrics without a printer: a Letter sheet with the usual margins.
constexpr Size kNoPrinterPageSize{612, 792};
constexpr Rect kNoPrinterPrintable{31, 30, 583, 760};

// A printer's page that tests put in place of the system's: while set, the
// application reports these metrics as a printer's.
struct PrinterPageStandIn {
    Size page;
    Rect printable;
    int32_t resolution = 300;
};
void SetPrinterPageStandIn(const std::optional<PrinterPageStandIn>& standIn);
