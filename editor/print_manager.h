#pragma once
// The printing of a label document: its print settings, the job that the
// print dialog fills, the tiles of a label larger than the paper, and the
// print loop that draws every printer page of every copy through the
// document's sheet drawing.
#include "editor/label_type.h"
#include "editor/print_settings.h"
#include "host/print_device.h"
#include "host/types.h"
#include "platform/file_functions.h"

#include <cstdint>
#include <functional>
#include <memory>

class CLabelsDoc;

// Results of the print loop.
constexpr int32_t kPrintCanceled = 1111;
constexpr int32_t kPrintNotStarted = -1;
// The highest record or label number a range may name.
constexpr int32_t kMaxPrintNumber = 32761;
// Drawing modes handed to the sheet drawing.
constexpr int16_t kPrintModePlain = 1;
constexpr int16_t kPrintModePassThrough = 3;

struct PrintJobRecord {
    std::unique_ptr<host::PrintDevice> printerDC;  // from the print dialog's OK to the end of Print
    int16_t databaseOrdinal = 0;                   // 1-based among the open databases, 0 none
    int32_t from = 0;
    int32_t to = 0;
    int32_t copies = 0;
    int32_t startColumn = 0;  // 1-based, 0 the first
    int32_t startRow = 0;
    uint8_t noMerge = 0;
    CLabelType labelType;
};

class CPrintManager {
public:
    explicit CPrintManager(CLabelsDoc* document);
    virtual ~CPrintManager();
    CPrintManager(const CPrintManager&) = delete;
    CPrintManager& operator=(const CPrintManager&) = delete;

    // At the offset from the file's start, or where the file stands for -1.
    // 0 or the system error.
    int32_t ReadSettings(FileHandle file, int32_t offset);
    int32_t WriteSettings(FileHandle file, int32_t offset);

    // A device for the application's current printer; none without one.
    std::unique_ptr<host::PrintDevice> GetPrinterDC();
    int16_t QueryPostScriptMode();
    // In points relative to the printable area's top-left corner.
    void GetPageRects(Rect* page, Rect* printable, int32_t* horizontalRes, int32_t* verticalRes);
    void ComputeTiles();

    // The print dialog, the range, the sheets and the print loop; 0, or 10
    // when the dialog was not confirmed.
    int32_t Print();
    // The same without the dialog, on a device of the caller: every label
    // or record once, from the first cell.
    int32_t PrintWithoutDialog(std::unique_ptr<host::PrintDevice> device);
    // 0, 1111 (cancelled), -1 (not started) or a system error code.
    int32_t PrintPages(int16_t firstPage, int16_t lastPage, int32_t from, int32_t to);
    // Every tile of one printer page; 0 or an error code.
    int32_t PrintSheetPage(int16_t page, int16_t mode, int32_t from, int32_t to);

    PrintSettings settings;
    PrintJobRecord job;
    // Shows the print dialog for the job: 1 for OK. The application's
    // dialog unless replaced (tests).
    std::function<int(PrintJobRecord&)> printDialog;

    const Rect& PageRect() const { return pageRect_; }
    const Rect& PrintableRect() const { return printableRect_; }
    int32_t TilesAcross() const { return tilesAcross_; }
    int32_t TilesDown() const { return tilesDown_; }
    bool TileMode() const;
    // The printer pages per copy and the skipped cells of the last Print.
    int32_t PrinterPages() const { return printerPages_; }
    int32_t SkipCount() const { return skipCount_; }

private:
    // The job takes the document's label type, database and no-merge flag.
    void PrepareJob();
    int32_t RunJob(bool confirmed);
    // The job's device, else one made for the call.
    host::PrintDevice* Device();

    CLabelsDoc* document_;
    Rect pageRect_;
    Rect printableRect_;
    Rect sheetRect_;
    int32_t paperWidth_ = 0;
    int32_t paperHeight_ = 0;
    int32_t tilesAcross_ = 1;
    int32_t tilesDown_ = 1;
    int32_t startColumn_ = 0;
    int32_t startRow_ = 0;
    int32_t overlap_ = 0;
    int32_t horizontalRes_ = 72;
    int32_t verticalRes_ = 72;
    int32_t skipCount_ = 0;
    int32_t printerPages_ = 0;
    bool firstSheet_ = true;
    std::unique_ptr<host::PrintDevice> ownDC_;
};
