/*
 * Prints a document's labels on sheets or, with tiling on and a label larger than the paper, on
 * several overlapping tiles. Print and PrintWithoutDialog fill the job and hand it to RunJob,
 * which settles the range, start cell and number of sheets, then calls PrintPages for the copies
 * and, through it, PrintSheetPage for each page. ComputeTiles must run before any page is drawn,
 * because the rectangles, resolutions and tile counts it stores are read there. Rectangles are
 * kept in points and become device pixels when the drawing origin is set. RunJob releases the
 * job's device on every way out.
 */
#include "editor/print_manager.h"

#include "dbengine/db_engine.h"
#include "dbengine/open_database_table.h"
#include "docmodel/frame_table.h"
#include "docmodel/print_notices.h"
#include "editor/fill_patterns.h"
#include "editor/labels_app.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/print_progress_dlg.h"
#include "host/allocator_setup.h"
#include "host/print_device.h"
#include "platform/alerts.h"

#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace {

// What RunJob returns for an unconfirmed job. Its other ways out return 0, even after a cancel or
// an error, since the user has been told by then.
constexpr int32_t kDialogNotConfirmed = 10;

// Multiplies before dividing to keep precision: 4800 pixels at 600 per inch are 576 points. A
// resolution of zero or less returns the value unchanged and avoids the division.
int32_t ToPoints(int32_t value, int32_t resolution) {
    return resolution > 0 ? 72 * value / resolution : value;
}

constexpr double kDefaultTileOverlap = 25.0;
constexpr double kMaxTileOverlap = 720.0;  // ten inches, in points

// A tile overlap as a file may hold it, made usable: the default when it
// is not a number, else held to 0 - ten inches.
double ClampedTileOverlap(double overlap) {
    // Tested first because a NaN would pass through std::clamp, and callers convert the result to
    // an integer.
    if (!std::isfinite(overlap))
        return kDefaultTileOverlap;
    return std::clamp(overlap, 0.0, kMaxTileOverlap);
}

}  // namespace

CPrintManager::CPrintManager(CLabelsDoc* document) : document_(document) { job.labelType.Clear(); }

CPrintManager::~CPrintManager() = default;

// ---- settings ----

int32_t CPrintManager::ReadSettings(FileHandle file, int32_t offset) {
    // An offset of -1 means to read from the file's current position.
    if (offset != -1)
        if (const int32_t error = FileSeek(file, SeekFromStart, offset))
            return error;
    uint8_t bytes[kPrintSettingsBytes] = {};
    const int32_t error = FileRead(file, bytes, kPrintSettingsBytes);
    if (error == 0) {
        // The settings are replaced only after a successful read, so a failed one keeps the old
        // values. The overlap is held in range here because the file may contain anything.
        settings = PrintSettings::Decode(bytes);
        settings.tileOverlap = ClampedTileOverlap(settings.tileOverlap);
    }
    return error;
}

int32_t CPrintManager::WriteSettings(FileHandle file, int32_t offset) {
    if (offset != -1)
        if (const int32_t error = FileSeek(file, SeekFromStart, offset))
            return error;
    uint8_t bytes[kPrintSettingsBytes] = {};
    settings.Encode(bytes);
    return FileWrite(file, bytes, kPrintSettingsBytes);
}

// ---- the printer ----

std::unique_ptr<host::PrintDevice> CPrintManager::GetPrinterDC() {
    CLabelsApp* app = TheApp();
    return app ? host::MakePrintDevice(app->Printer()) : nullptr;
}

// The job's device comes first; without one a fresh device is made and kept in ownDC_. Each call
// drops the previous ownDC_, so a pointer obtained from an earlier call must not be kept.
host::PrintDevice* CPrintManager::Device() {
    ownDC_.reset();
    if (job.printerDC)
        return job.printerDC.get();
    ownDC_ = GetPrinterDC();
    return ownDC_.get();
}

int16_t CPrintManager::QueryPostScriptMode() {
    host::PrintDevice* device = Device();
    return device && device->takesPassThrough() ? kPrintModePassThrough : kPrintModePlain;
}

void CPrintManager::GetPageRects(Rect* page, Rect* printable, int32_t* horizontalRes, int32_t* verticalRes) {
    host::PrintDevice* device = Device();
    // Without a printer, fixed rectangles still allow a layout: a page of 613 by 791 points with
    // 552 by 730 printable.
    if (!device) {
        *page = Rect{-31, -30, 582, 761};
        *printable = Rect{0, 0, 552, 730};
        *horizontalRes = 300;
        *verticalRes = 300;
        return;
    }
    const host::DeviceCaps caps = device->caps();
    const int32_t h = caps.logPixelsX;
    const int32_t v = caps.logPixelsY;
    // The origin is the corner of the printable area, so the page starts at negative coordinates:
    // an offset of 75 pixels at 300 per inch puts its left edge at -18.
    const int32_t offsetX = ToPoints(caps.physicalOffsetX, h);
    const int32_t offsetY = ToPoints(caps.physicalOffsetY, v);
    *printable = Rect{0, 0, ToPoints(caps.horzRes, h), ToPoints(caps.vertRes, v)};
    *page = Rect{-offsetX, -offsetY, ToPoints(caps.physicalWidth, h) - offsetX,
                 ToPoints(caps.physicalHeight, v) - offsetY};
    *horizontalRes = h;
    *verticalRes = v;
}

// Compares sizes stored by ComputeTiles, so it is meaningful only after that has run. One side
// larger than the paper is enough.
bool CPrintManager::TileMode() const {
    return settings.tileFlag != 0 && (paperWidth_ < sheetRect_.right || paperHeight_ < sheetRect_.bottom);
}

namespace {

// How far each tile after the first steps on: the printable size less the
// overlap, but never less than half of it, so an overlap close to the
// page's size cannot make thousands of tiles.
int32_t TileStep(int32_t printable, int32_t overlap) {
    // With 552 printable, an overlap of 25 steps on by 527, while one of 720 is held to 276 and
    // steps on by 276. The inner max keeps the upper bound from falling below zero, which
    // std::clamp does not allow.
    return printable - std::clamp(overlap, 0, std::max(printable / 2, 0));
}

// Tiles that cover the label when each after the first steps on by the
// tile step.
int32_t TilesToCover(int32_t label, int32_t printable, int32_t overlap) {
    if (printable <= 0 || label <= printable)
        return 1;
    const int32_t step = TileStep(printable, overlap);
    // Rounds up: a label of 1200 on 552 printable with an overlap of 25 needs 1 + (648 + 526) /
    // 527 = 3 tiles. The step is at least half of a positive printable size, so it cannot be zero.
    return 1 + (label - printable + step - 1) / step;
}

}  // namespace

void CPrintManager::ComputeTiles() {
    GetPageRects(&pageRect_, &printableRect_, &horizontalRes_, &verticalRes_);
    sheetRect_ = Rect{0, 0, document_->viewBlock.labelWidth, document_->viewBlock.labelHeight};
    // The left edge is the negative margin, so its size plus the right edge gives the full width:
    // 18 + 594 = 612.
    paperWidth_ = std::abs(pageRect_.left) + pageRect_.right;
    paperHeight_ = std::abs(pageRect_.top) + pageRect_.bottom;
    // Counted against what a printer page can print, so that the far edge
    // of the label lands on the last tile.
    const auto overlap = int32_t(ClampedTileOverlap(settings.tileOverlap));
    tilesAcross_ = paperWidth_ == 0 ? 1 : TilesToCover(sheetRect_.right, printableRect_.right, overlap);
    tilesDown_ = paperHeight_ == 0 ? 1 : TilesToCover(sheetRect_.bottom, printableRect_.bottom, overlap);
}

// ---- the print command ----

void CPrintManager::PrepareJob() {
    job.labelType = document_->LabelType();
    job.databaseOrdinal = int16_t(CurrentDatabaseOrdinal());
    job.noMerge = OpenDatabases().noMerge;
}

int32_t CPrintManager::Print() {
    PrepareJob();
    // Stays 0 when there is neither a printDialog handler nor an application, so the job then ends
    // as not confirmed.
    int confirmed = 0;
    if (printDialog)
        confirmed = printDialog(job);
    else if (CLabelsApp* app = TheApp())
        confirmed = app->DoLabelPrintDialog(job);
    return RunJob(confirmed == 1);
}

int32_t CPrintManager::PrintWithoutDialog(std::unique_ptr<host::PrintDevice> device) {
    // A print of its own: the copies and start cell of the user's prints stay.
    const int32_t copies = job.copies;
    const int32_t startColumn = job.startColumn;
    const int32_t startRow = job.startRow;
    PrepareJob();
    job.printerDC = std::move(device);
    job.from = 0;
    job.to = 0;
    job.copies = 1;
    job.startColumn = 0;
    job.startRow = 0;
    // A null device counts as not confirmed, so nothing is printed and RunJob returns
    // kDialogNotConfirmed.
    const int32_t result = RunJob(job.printerDC != nullptr);
    job.copies = copies;
    job.startColumn = startColumn;
    job.startRow = startRow;
    return result;
}

int32_t CPrintManager::RunJob(bool confirmed) {
    const int32_t across = document_->viewBlock.across;
    const int32_t down = document_->viewBlock.down;
    const int32_t cells = across * down;
    // Zero is an open end, as the dialog leaves it for "All": 0 and 0 become 1 and
    // kMaxPrintNumber, the pair recognised below as a whole print.
    if (job.from == 0)
        job.from = 1;
    if (job.to == 0 || job.to > kMaxPrintNumber)
        job.to = kMaxPrintNumber;
    if (!confirmed) {
        job.printerDC.reset();
        ownDC_.reset();
        return kDialogNotConfirmed;
    }
    startColumn_ = job.startColumn;
    startRow_ = job.startRow;
    if (job.databaseOrdinal > 0)
        SelectOpenDatabase(job.databaseOrdinal);
    // A nonzero result ends the job here, before any page is started, and still counts as handled.
    if (PrepareBulkMailPrint() != 0) {
        job.printerDC.reset();
        ownDC_.reset();
        return 0;
    }
    const bool hasDatabase = CurrentDatabase() != nullptr;
    const int32_t count = hasDatabase ? CurrentDatabaseRecordCount() : 0;
    // A range entered backwards is turned round: 9 to 3 prints 3 to 9.
    int32_t from = std::min(job.from, job.to);
    int32_t to = std::max(job.from, job.to);
    const bool whole = from == 1 && to == kMaxPrintNumber;
    if (hasDatabase)
        to = std::min(to, count);
    else if (whole)
        to = std::min(to, cells);
    // Needs the job's device if one was handed in, and must come before the fill patterns are
    // scaled, which uses the resolutions found here.
    ComputeTiles();
    if (whole) {
        from = 1;
        to = hasDatabase ? count : cells;
    }
    // Cells left empty before the start cell: with 3 across, row 2 and column 3 give 1 * 3 + 2 =
    // 5. A start of 0 skips nothing, the same as 1.
    skipCount_ = (startRow_ > 0 ? (startRow_ - 1) * across : 0) + (startColumn_ > 0 ? startColumn_ - 1 : 0);
    // A range past the last record, or an empty view, would print a blank sheet.
    if (hasDatabase && (count == 0 || from > to)) {
        ShowInfoAlert("There are no records in this range to print.", 0);
        job.printerDC.reset();
        ownDC_.reset();
        return 0;
    }
    const int32_t n = to - from + 1;
    int32_t sheets = 1;
    // Skipped cells take up room too: 50 records on 30 cells with 5 skipped need (50 + 5 + 29) /
    // 30 = 2 sheets. A whole print without a database stays on one sheet, whatever is skipped.
    if (!(hasDatabase == false && whole) && n > cells - skipCount_ && cells > 0)
        sheets = (n + skipCount_ + cells - 1) / cells;
    printerPages_ = document_->GetPageCount() * sheets;
    // Without records only the number of labels matters, so 4 to 9 becomes 1 to 6.
    if (!hasDatabase) {
        to = to - from + 1;
        from = 1;
    }
    // The record shown before printing is the one shown after it.
    CDBEngine* engine = hasDatabase ? CurrentDatabaseEngine() : nullptr;
    const int32_t shownRow = engine ? engine->CommittedRow() : -1;

    // Patterns are enlarged to the printer's resolution, by 8 at 600 per inch. PrintPages reports
    // failure by its return value, so the scale and viewDrawing are put back below whatever the
    // outcome.
    ScaleFillPatterns(int16_t(std::min(horizontalRes_, verticalRes_) / 72));
    const uint8_t viewDrawing = document_->viewDrawing;
    document_->viewDrawing = 0;
    const int32_t result = PrintPages(1, int16_t(printerPages_), from, to);
    document_->viewDrawing = viewDrawing;
    ScaleFillPatterns(1);
    // The engine is compared again so that the saved row is not applied to a different database
    // that became current meanwhile.
    if (engine && shownRow >= 0 && CurrentDatabaseEngine() == engine)
        GoToCurrentDatabaseRow(shownRow);

    if (result == kPrintCanceled)
        ShowInfoAlert("Printing canceled by user.", 0);
    else if (result != 0)
        ShowErrorAlert("Error while printing.", result);
    job.printerDC.reset();
    ownDC_.reset();
    return 0;
}

// ---- the print loop ----

int32_t CPrintManager::PrintPages(int16_t firstPage, int16_t lastPage, int32_t from, int32_t to) {
    const int16_t pageCount = document_->GetPageCount();
    const int16_t mode = QueryPostScriptMode();
    const int32_t copies = job.copies;
    overlap_ = int32_t(ClampedTileOverlap(settings.tileOverlap));
    QString name = document_->GetPathName();
    if (name.isEmpty())
        name = document_->GetTitle();
    name.truncate(255);
    // PrintWithoutDialog may have supplied a device already; otherwise one is made here and kept
    // in the job, where PrintSheetPage looks for it.
    if (!job.printerDC)
        job.printerDC = GetPrinterDC();
    host::PrintDevice* device = job.printerDC.get();
    host::KeepFreedMemoryForReuse();
    // Two steps for each page of each copy, one before and one after printing it: 2 pages in 3
    // copies make 12.
    const int32_t range = (lastPage - firstPage + 1) * std::max(copies, 0) * 2;
    auto progress = std::make_unique<CPrintProgressDlg>(name, range);
    if (!device)
        return kPrintNotStarted;
    if (!device->startDoc(name)) {
        // A refused target file says why; a printer that gives no reason
        // keeps the plain failure.
        const int32_t error = device->lastError();
        return error != 0 ? error : kPrintNotStarted;
    }
    BeginPrintJobNotices();
    // With no copies wanted, the document just opened is closed again and the print counts as
    // successful.
    if (copies < 1) {
        device->endDoc();
        return 0;
    }
    int32_t result = 0;
    for (int32_t copy = 0; copy < copies && result == 0; ++copy) {
        // Counters go back to index 0 for each copy, so that every copy starts from the same
        // numbers.
        document_->FrameTable()->SetCounterIndexAll(0);
        for (int16_t p = firstPage; p <= lastPage; ++p) {
            progress->SetPageText(p);
            progress->PumpAndStep();
            if (progress->Cancelled()) {
                result = kPrintCanceled;
                break;
            }
            // Pages run on across sheets: with 2 pages in the document and 3 sheets, p goes from 1
            // to 6 and only 1 and 2 belong to the first sheet.
            firstSheet_ = p <= pageCount;
            result = PrintSheetPage(p, mode, from, to);
            progress->PumpAndStep();
            // A cancel during the page replaces only a success, so a real printing error is still
            // reported.
            if (result == 0 && progress->Cancelled())
                result = kPrintCanceled;
            if (result != 0)
                break;
        }
    }
    // Closing the document can fail too, so its result becomes that of the print; a job already
    // stopped is aborted instead.
    if (result == 0)
        result = device->endDoc();
    else
        device->abortDoc();
    document_->FrameTable()->SetCounterIndexAll(0);
    return result;
}

// Draws one document page, on one printer page or on one for each tile, row by row. The first
// error stops the remaining tiles and goes back to PrintPages, which aborts the document.
int32_t CPrintManager::PrintSheetPage(int16_t page, int16_t mode, int32_t from, int32_t to) {
    host::PrintDevice* device = job.printerDC.get();
    if (!device)
        return kPrintNotStarted;
    // The first sheet starts at the chosen cell; later ones fill from the
    // first cell, after the cells the first sheet left empty.
    const bool firstSheet = firstSheet_;
    const int32_t skip = firstSheet ? 0 : skipCount_;
    const int32_t column = firstSheet ? startColumn_ : 1;
    const int32_t row = firstSheet ? startRow_ : 1;
    const bool tiles = TileMode();
    const int32_t across = tiles ? tilesAcross_ : 1;
    const int32_t down = tiles ? tilesDown_ : 1;
    const int32_t m = std::min(horizontalRes_, verticalRes_);
    // Must be the same step that ComputeTiles counted with, or the last tile would miss the
    // label's far edge.
    const int32_t stepX = TileStep(printableRect_.right, overlap_);
    const int32_t stepY = TileStep(printableRect_.bottom, overlap_);
    for (int32_t tileRow = 0; tileRow < down; ++tileRow) {
        for (int32_t tileColumn = 0; tileColumn < across; ++tileColumn) {
            // Untiled, a margin of 18 points gives an origin of 18, so positions on the sheet are
            // measured from the paper's edge. Tiles are placed from the printable corner instead:
            // with a step of 527 the second column starts at 527.
            Point origin{-pageRect_.left, -pageRect_.top};
            if (tiles)
                origin = Point{tileColumn * stepX, tileRow * stepY};
            host::DrawContext* dc = device->startPage();
            if (!dc) {
                // A device that names no error still has to give a nonzero result, or PrintPages
                // would take the failure for success.
                const int32_t error = device->lastError();
                return error != 0 ? error : 1;
            }
            dc->setWindowOrigin(Point{origin.x * m / 72, origin.y * m / 72});
            dc->selectClipRegion(nullptr);
            dc->setTextAlign(host::kTextAlignBaseline | host::kTextAlignUpdateCp);
            dc->setBkColor(MakeColorRef(255, 255, 255));
            CLabelsView* view = document_->View();
            // Popped below only if the push took place, since a document may have no view or the
            // view may decline the target.
            const bool pushed = view && view->PushDrawTarget(*dc);
            document_->DrawSheetPage(*dc, horizontalRes_, verticalRes_, page, mode, skip, column, row, from,
                                     to);
            if (pushed)
                view->PopDrawTarget();
            if (device->endPage() <= 0) {
                const int32_t error = device->lastError();
                return error != 0 ? error : 1;
            }
        }
    }
    return 0;
}
