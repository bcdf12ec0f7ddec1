/*
 * Shows a label document scaled into a fixed pane, either a whole sheet or one label, and lets the
 * user step through pages and records before printing. The dialog holds the position (page, first
 * record of the sheet, label on the sheet) and the zoom as a fraction; the pane reads these back
 * through the dialog's accessors when it draws. SetDocument has to come before DoModal, since
 * InitDialog takes pages and sizes from the document. A click changes the position, then refreshes
 * texts and buttons and repaints. Drawing sets the document's counters, so both ways of closing
 * pass through Finish, which resets them.
 */
#include "dialogs/print_preview_dlg.h"

#include "dbengine/open_database_table.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/value_record.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame_table.h"
#include "editor/app_printer.h"
#include "editor/labels_app.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/print_manager.h"
#include "editor/units.h"
#include "host/draw_context.h"
#include "host/resources.h"
#include "platform/alerts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Control ids.
constexpr int kPrintPreviewPaneDialogId = 1438;
constexpr int kPrintPreviewDialogId = 519;
constexpr int kRangeId = 1447;
constexpr int kPagesId = 1451;

constexpr ColorRef kBlack = MakeColorRef(0, 0, 0);
constexpr ColorRef kWhite = MakeColorRef(255, 255, 255);
constexpr ColorRef kGrey = MakeColorRef(192, 192, 192);
constexpr ColorRef kGreen = MakeColorRef(0, 255, 0);
// Pixels kept free around the sheet or label, both sides together.
constexpr int32_t kBorder = 30;
constexpr int32_t kPaneWidth = 396;
constexpr int32_t kPaneHeight = 476;
constexpr int kNextPicture = 520;
constexpr int kPreviousPicture = 521;
constexpr int kAllLabelsPicture = 522;
constexpr int kOneLabelPicture = 523;
constexpr int32_t kSimpleBeep = 10;

QIcon Picture(int id) { return QIcon(host::ResourcePath(QStringLiteral("bitmaps/%1.svg").arg(id))); }

QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Auto-default is turned off because a push button in a QDialog has it on, and a focused arrow
// would then take the Enter key from Print.
QPushButton* PictureButton(int picture, const char* name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(Picture(picture));
    button->setIconSize(QSize(24, 24));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// ---- the pane ----

CPrintPreviewPane::CPrintPreviewPane(CDlgPrintPreview* dialog, QWidget* parent)
    : host::SurfaceWidget(parent), dialog_(dialog) {
    setObjectName(QString::number(kPrintPreviewPaneDialogId));
}

// The dirty region is ignored: the pane is redrawn whole each time, so Render needs no clipping
// logic.
void CPrintPreviewPane::drawSurface(host::DrawContext& dc, const host::Region&) {
    Render(dc, width(), height());
}

// The client size only bounds the white background. Sheet, cells and label are placed by the
// dialog's rectangles, which are laid out for the pane's own size.
void CPrintPreviewPane::Render(host::DrawContext& dc, int32_t clientWidth, int32_t clientHeight) {
    const int32_t saved = dc.save();
    dc.setTextAlign(host::kTextAlignBaseline | host::kTextAlignUpdateCp);
    dc.setStretchMode(host::StretchMode::Halftone);
    // Filled before the document is checked, so a dialog without a document shows an empty white
    // pane. The early return has to restore the saved state too.
    dc.fillRect(Rect{0, 0, clientWidth, clientHeight}, host::Brush::solid(kWhite));
    CLabelsDoc* doc = dialog_->Document();
    if (!doc) {
        dc.restore(saved);
        return;
    }
    const int16_t numerator = dialog_->ZoomNumerator();
    const int16_t denominator = dialog_->ZoomDenominator();
    // Converts points to pane pixels and cuts off the fraction: at zoom 446/792, 100 points become
    // 56 pixels.
    const auto scaled = [&](double points) { return int32_t(points * numerator / denominator); };
    const CLabelsDoc::SheetZoom zoom{numerator, denominator, 7};
    // Turns the page number shown into a 1-based index: with numbering that starts at 3, page 4 is
    // index 2.
    const auto page = int16_t(dialog_->CurrentPage() - doc->viewBlock.firstPageNumber + 1);
    const int32_t across = doc->viewBlock.across;
    const int32_t down = doc->viewBlock.down;
    const int32_t perSheet = across * down;
    const CLabelType& type = doc->LabelType();
    const UnitInfo* unit = FindUnitInfo(type.unit);
    // The corner radius is stored in the label type's own unit, so it is first brought to the unit
    // of the table's first entry. An unknown unit leaves it unchanged.
    const double f = unit ? double(unit->pointsPerUnit) / double(kUnitTable[0].pointsPerUnit) : 1.0;
    // roundRect takes the full width and height of the corner ellipse, hence twice the radius.
    // Zero selects plain rectangles in outline.
    const int32_t ellipse = type.cornerRadius != 0 ? scaled(2 * f * type.cornerRadius) : 0;
    const auto outline = [&](const Rect& cell) {
        dc.setPen(host::Pen{host::PenStyle::Solid, 1, kGreen});
        dc.setBrush(host::Brush::hollow());
        if (ellipse != 0)
            dc.roundRect(cell.left, cell.top, cell.right, cell.bottom, ellipse, ellipse);
        else
            dc.rectangle(cell.left, cell.top, cell.right, cell.bottom);
    };
    // The frames draw into this pane through the view while it is on top.
    CLabelsView* view = doc->View();
    // Draws document cells moved by the window origin: a point p lands at p minus origin, so a
    // negative origin shifts the drawing right and down. The draw target is popped only if the
    // push succeeded, and the origin goes back to zero because the outlines that follow use plain
    // pane pixels.
    const auto drawCells = [&](const Point& origin, int16_t printerPage, int32_t column, int32_t row,
                               int32_t from, int32_t to) {
        dc.setWindowOrigin(origin);
        const bool pushed = view && view->PushDrawTarget(dc);
        doc->DrawSheetPage(dc, zoom, printerPage, kPrintModePlain, 0, column, row, from, to);
        if (pushed)
            view->PopDrawTarget();
        dc.setWindowOrigin(Point{});
    };

    if (!dialog_->OneLabelView()) {
        const Rect& sheet = dialog_->SheetRect();
        const Rect& printable = dialog_->PrintableRect();
        dc.setPen(host::Pen{host::PenStyle::Solid, 1, kBlack});
        dc.setBrush(host::Brush::hollow());
        dc.rectangle(sheet.left, sheet.top, sheet.right, sheet.bottom);
        // A thicker line along the bottom and right edges, started 2 pixels in, gives the sheet a
        // shadow.
        dc.setPen(host::Pen{host::PenStyle::Solid, 2, kBlack});
        dc.moveTo(sheet.left + 2, sheet.bottom);
        dc.lineTo(sheet.right, sheet.bottom);
        dc.lineTo(sheet.right, sheet.top + 2);
        // One pixel inside the border, so the grey does not paint over the sheet's outline. The
        // four strips meet without overlapping: top and bottom run the full width, the sides only
        // fill the height between them.
        const Rect inner{sheet.left + 1, sheet.top + 1, sheet.right - 1, sheet.bottom - 1};
        const host::Brush grey = host::Brush::solid(kGrey);
        dc.fillRect(Rect{inner.left, inner.top, inner.right, printable.top}, grey);
        dc.fillRect(Rect{inner.left, printable.bottom, inner.right, inner.bottom}, grey);
        dc.fillRect(Rect{inner.left, printable.top, printable.left, printable.bottom}, grey);
        dc.fillRect(Rect{printable.right, printable.top, inner.right, printable.bottom}, grey);

        // Set again on each draw, so the numbering follows the position shown and not what was
        // drawn before.
        doc->FrameTable()->SetCounterIndexAll(dialog_->CounterBase());
        // Sheets follow each other as the printer's pages do.
        const int32_t sheetIndex = perSheet > 0 ? (dialog_->FirstRecord() - 1) / perSheet : 0;
        // Each sheet of records takes as many printer pages as the document has pages. With 2
        // pages, 10 labels a sheet and first record 21, the sheet index is 2 and page 1 becomes
        // printer page 2 * 2 + 1 = 5.
        const auto printerPage = int16_t(sheetIndex * doc->GetPageCount() + page);
        // When merging, the range runs to the last record of the database and not of this sheet;
        // the sheet itself is conveyed by the printer page.
        const int32_t to = dialog_->Merge() ? CurrentDatabaseRecordCount() : perSheet;
        drawCells(Point{-sheet.left, -sheet.top}, printerPage, 0, 0, 1, to);
        // Outlines are drawn after the contents, so they stay visible on top, and they cover all
        // cells of the sheet, including those left without a record.
        for (int32_t r = 0; r < down; ++r) {
            for (int32_t c = 0; c < across; ++c) {
                Rect cell;
                doc->GetCellRect(&cell, c, r);
                const int32_t left = sheet.left + scaled(cell.left);
                const int32_t top = sheet.top + scaled(cell.top);
                outline(Rect{left, top, left + scaled(cell.width()), top + scaled(cell.height())});
            }
        }
    } else {
        const Rect label = dialog_->LabelRect();
        doc->FrameTable()->SetCounterIndexAll(dialog_->CounterBase());
        // The label is drawn as the first cell of a sheet; the record of
        // the label is the only one asked for.
        Rect cell;
        doc->GetCellRect(&cell, 0, 0);
        // The label number counts from 1 within the sheet: first record 11 and label 3 give record
        // 13.
        const int32_t record = dialog_->Merge() ? dialog_->FirstRecord() + dialog_->CurrentLabel() - 1 : 1;
        // The origin is the cell's scaled position less the label's, which puts the cell exactly
        // under the centred label. A cell at pixel 36 and a label at 100 give -64, and 36 + 64 is
        // 100.
        drawCells(Point{scaled(cell.left) - label.left, scaled(cell.top) - label.top}, page, 1, 1, record,
                  record);
        outline(label);
    }
    dc.restore(saved);
}

// ---- the dialog ----

CDlgPrintPreview::CDlgPrintPreview(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(kPrintPreviewDialogId));
    setWindowTitle(QStringLiteral("Print Preview"));
    auto* layout = new QHBoxLayout(this);
    pane_ = new CPrintPreviewPane(this, this);
    // The fixed size also makes width() and height() valid before the dialog is shown, which
    // InitDialog needs for its layout.
    pane_->setFixedSize(kPaneWidth, kPaneHeight);
    layout->addWidget(pane_);

    auto* side = new QVBoxLayout;
    print_ = new QPushButton(QStringLiteral("Print"), this);
    print_->setObjectName(QString::number(kOkId));
    print_->setDefault(true);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QString::number(kCancelId));
    close_->setAutoDefault(false);
    side->addWidget(print_);
    side->addWidget(close_);

    auto* arrows = new QHBoxLayout;
    previous_ = PictureButton(kPreviousPicture, "1442", this);
    next_ = PictureButton(kNextPicture, "1441", this);
    arrows->addWidget(previous_);
    arrows->addWidget(next_);
    side->addLayout(arrows);

    auto* viewRow = new QHBoxLayout;
    view_ = PictureButton(kOneLabelPicture, "1457", this);
    // The checked state of this button is the only record of which view is active. Qt flips it
    // before it emits clicked, so OnToggleView already sees the new view.
    view_->setCheckable(true);
    viewCaption_ = NamedLabel(QStringLiteral("View One Label"), "1440", this);
    viewRow->addWidget(view_);
    viewRow->addWidget(viewCaption_, 1);
    side->addLayout(viewRow);

    range_ = new QGroupBox(QStringLiteral("Records"), this);
    range_->setObjectName(QString::number(kRangeId));
    auto* rangeGrid = new QGridLayout(range_);
    fromLabel_ = NamedLabel(QStringLiteral("From:"), "1443", range_);
    toLabel_ = NamedLabel(QStringLiteral("To:"), "1444", range_);
    fromValue_ = NamedLabel(QString(), "1445", range_);
    toValue_ = NamedLabel(QString(), "1446", range_);
    rangeGrid->addWidget(fromLabel_, 0, 0);
    rangeGrid->addWidget(fromValue_, 0, 1);
    rangeGrid->addWidget(toLabel_, 1, 0);
    rangeGrid->addWidget(toValue_, 1, 1);
    side->addWidget(range_);

    pages_ = new QGroupBox(QStringLiteral("Label Pages"), this);
    pages_->setObjectName(QString::number(kPagesId));
    auto* pagesGrid = new QGridLayout(pages_);
    pageValue_ = NamedLabel(QString(), "1453", pages_);
    pageCountValue_ = NamedLabel(QString(), "1452", pages_);
    pagesGrid->addWidget(NamedLabel(QStringLiteral("N#:"), "1454", pages_), 0, 0);
    pagesGrid->addWidget(pageValue_, 0, 1);
    pagesGrid->addWidget(NamedLabel(QStringLiteral("Of:"), "1455", pages_), 1, 0);
    pagesGrid->addWidget(pageCountValue_, 1, 1);
    side->addWidget(pages_);
    side->addStretch();
    layout->addLayout(side);

    // accept and reject are virtual, so these connections reach the overrides below and with them
    // Finish.
    connect(print_, &QPushButton::clicked, this, &QDialog::accept);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(next_, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(previous_, &QPushButton::clicked, this, [this] { OnPrevious(); });
    connect(view_, &QPushButton::clicked, this, [this] { OnToggleView(); });
}

// Only stores the values; nothing is laid out until DoModal. The document is not owned and must
// outlive the dialog's run, as Finish still uses it.
void CDlgPrintPreview::SetDocument(bool merge, CLabelsDoc* document) {
    merge_ = merge;
    document_ = document;
}

int CDlgPrintPreview::DoModal() {
    InitDialog();
    return RunModalDialog(*this);
}

// Resets the position to the first record and first label, but opens on the document's current
// page.
void CDlgPrintPreview::InitDialog() {
    if (!document_)
        return;
    firstPage_ = document_->viewBlock.firstPageNumber;
    // At least one page, so that the last page number cannot fall below the first.
    pageCount_ = std::max<int16_t>(document_->GetPageCount(), 1);
    currentPage_ = document_->GetCurrentPage();
    // With first page 3 and 2 pages, 3 and 4 are kept, while 5 falls back to 3.
    if (currentPage_ < firstPage_ || currentPage_ >= firstPage_ + pageCount_)
        currentPage_ = firstPage_;
    // Kept in document size at origin 0; LabelRect scales and centres it when asked.
    labelRect_ = Rect{0, 0, document_->viewBlock.labelWidth, document_->viewBlock.labelHeight};
    firstRecord_ = 1;
    currentLabel_ = 1;
    LayoutSheet();
    pages_->setVisible(pageCount_ > 1);
    UpdatePageTexts();
    UpdateViewTexts();
    UpdateRangeTexts();
    UpdateButtons();
    pane_->invalidateAll();
}

bool CDlgPrintPreview::OneLabelView() const { return view_->isChecked(); }

int32_t CDlgPrintPreview::LabelsPerSheet() const {
    return document_ ? int32_t(document_->viewBlock.across) * document_->viewBlock.down : 0;
}

int32_t CDlgPrintPreview::RecordCount() const { return merge_ ? CurrentDatabaseRecordCount() : 0; }

// The last sheet of a merge may be partly filled: 25 records, 10 labels a sheet and first record
// 21 give min(10, 5) = 5. Without a merge all cells carry a label.
int32_t CDlgPrintPreview::LabelsOnSheet() const {
    const int32_t perSheet = LabelsPerSheet();
    if (!merge_)
        return perSheet;
    return std::min(perSheet, RecordCount() - firstRecord_ + 1);
}

// The division rounds down to whole sheets: with 10 labels a sheet and first record 21 the base is
// 20, and label 3 in the one-label view makes it 22. Without a merge no sheets come before.
int32_t CDlgPrintPreview::CounterBase() const {
    const int32_t perSheet = LabelsPerSheet();
    const int32_t before = merge_ && perSheet > 0 ? perSheet * ((firstRecord_ - 1) / perSheet) : 0;
    return OneLabelView() ? before + currentLabel_ - 1 : before;
}

// Uses the zoom of the last layout, so LayoutOneLabel must have run for the label to fit. The
// product is taken in 64 bits before dividing.
Rect CDlgPrintPreview::LabelRect() const {
    const int32_t width = int32_t(int64_t(labelRect_.width()) * zoomNumerator_ / zoomDenominator_);
    const int32_t height = int32_t(int64_t(labelRect_.height()) * zoomNumerator_ / zoomDenominator_);
    const int32_t left = (pane_->width() - width) / 2;
    const int32_t top = (pane_->height() - height) / 2;
    return Rect{left, top, left + width, top + height};
}

// The side with the larger ratio of size to room decides the zoom. For 612 x 792 points in 366 x
// 446 usable pixels the ratios are 1.67 and 1.78, so height wins with 446/792 and the width comes
// to 344 pixels, which fits. The sizes are held to at least 1 to avoid dividing by zero, and must
// fit 16 bits.
void CDlgPrintPreview::ComputeZoom(int32_t width, int32_t height) {
    const int32_t usableWidth = std::max(pane_->width() - kBorder, 1);
    const int32_t usableHeight = std::max(pane_->height() - kBorder, 1);
    width = std::max(width, 1);
    height = std::max(height, 1);
    const double sx = double(width) / usableWidth;
    const double sy = double(height) / usableHeight;
    if (sx < sy) {
        zoomNumerator_ = int16_t(usableHeight);
        zoomDenominator_ = int16_t(height);
    } else {
        zoomNumerator_ = int16_t(usableWidth);
        zoomDenominator_ = int16_t(width);
    }
    // A single label is shrunk to fit but not enlarged: one of 180 x 72 points would get 366/180
    // and is shown 1:1 instead.
    if (OneLabelView() && zoomNumerator_ >= zoomDenominator_) {
        zoomNumerator_ = 1;
        zoomDenominator_ = 1;
    }
}

// The page sizes for the case without a printer are set first and stay in force when there is no
// application object.
void CDlgPrintPreview::LayoutSheet() {
    Size paper = kNoPrinterPageSize;
    Rect printable = kNoPrinterPrintable;
    if (CLabelsApp* app = TheApp())
        app->GetPrinterPageMetrics(&paper, &printable);
    ComputeZoom(paper.cx, paper.cy);
    // Points per pixel, the inverse of the zoom fraction, so sizes are divided by it.
    const double scale = double(zoomDenominator_) / zoomNumerator_;
    const auto width = int32_t(paper.cx / scale);
    const auto height = int32_t(paper.cy / scale);
    const int32_t left = (pane_->width() - width) / 2 - 1;
    const int32_t top = (pane_->height() - height) / 2 - 1;
    sheetRect_ = Rect{left, top, left + width, top + height};
    // The unprintable margin is split evenly between opposite sides; the printable area's own
    // offset is not used. At 446/792, paper 612 wide with 576 printable leaves 36 points, 18 a
    // side, or 10 pixels.
    const auto insetX = int32_t((paper.cx - printable.width()) / 2 / scale);
    const auto insetY = int32_t((paper.cy - printable.height()) / 2 / scale);
    printableRect_ = Rect{left + insetX, top + insetY, left + width - insetX, top + height - insetY};
}

void CDlgPrintPreview::LayoutOneLabel() { ComputeZoom(labelRect_.width(), labelRect_.height()); }

// The caption names the view a click leads to, while the group title and its labels describe the
// view now shown.
void CDlgPrintPreview::UpdateViewTexts() {
    const bool one = OneLabelView();
    viewCaption_->setText(one ? QStringLiteral("View All Labels") : QStringLiteral("View One Label"));
    range_->setTitle(one ? QStringLiteral("Labels") : QStringLiteral("Records"));
    fromLabel_->setText(one ? QStringLiteral("N#:") : QStringLiteral("From:"));
    toLabel_->setText(one ? QStringLiteral("Of:") : QStringLiteral("To:"));
}

void CDlgPrintPreview::UpdatePageTexts() {
    if (pageCount_ < 2)
        return;
    pageValue_->setText(QString::number(currentPage_));
    pageCountValue_->setText(QString::number(pageCount_));
}

// The one-label view counts labels within the sheet, the sheet view counts records: 25 records, 10
// a sheet and first record 21 read 21 to 25. Without a merge the sheet view has no records to
// show, so the group is hidden.
void CDlgPrintPreview::UpdateRangeTexts() {
    const int32_t perSheet = LabelsPerSheet();
    if (OneLabelView()) {
        range_->setVisible(true);
        fromValue_->setText(QString::number(currentLabel_));
        toValue_->setText(QString::number(LabelsOnSheet()));
        return;
    }
    range_->setVisible(merge_);
    if (!merge_)
        return;
    fromValue_->setText(QString::number(firstRecord_));
    toValue_->setText(QString::number(std::min(RecordCount(), firstRecord_ + perSheet - 1)));
}

// These conditions must match the limits in OnNext and OnPrevious, or a button would be enabled
// and only beep.
void CDlgPrintPreview::UpdateButtons() {
    const int16_t lastPage = int16_t(firstPage_ + pageCount_ - 1);
    if (OneLabelView()) {
        next_->setEnabled(currentLabel_ < LabelsOnSheet());
        previous_->setEnabled(currentLabel_ != 1);
        return;
    }
    if (merge_) {
        next_->setEnabled(currentPage_ != lastPage || firstRecord_ + LabelsPerSheet() - 1 < RecordCount());
        previous_->setEnabled(currentPage_ != firstPage_ || firstRecord_ != 1);
    } else {
        next_->setEnabled(currentPage_ != lastPage);
        previous_->setEnabled(currentPage_ != firstPage_);
    }
}

// Goes through the pages of the current records first and only then on to the next sheet of
// records, back at the first page. With 2 pages and 10 labels a sheet the order is records 1-10 on
// pages 1 and 2, then records 11-20 on page 1. The one-label view stays on its sheet.
void CDlgPrintPreview::OnNext() {
    if (OneLabelView()) {
        if (currentLabel_ >= LabelsOnSheet()) {
            PlayBeep(kSimpleBeep);
            return;
        }
        ++currentLabel_;
        AfterMove();
        return;
    }
    const int32_t perSheet = LabelsPerSheet();
    if (currentPage_ < firstPage_ + pageCount_ - 1) {
        ++currentPage_;
    } else if (merge_ && firstRecord_ + perSheet <= RecordCount()) {
        firstRecord_ += perSheet;
        currentPage_ = firstPage_;
    } else {
        PlayBeep(kSimpleBeep);
        return;
    }
    // A fuller sheet's label number might not exist on the new sheet, so the one-label view starts
    // again at the first.
    currentLabel_ = 1;
    LayoutSheet();
    UpdatePageTexts();
    AfterMove();
}

// Mirrors OnNext: from the first page it steps back one sheet of records and lands on that sheet's
// last page.
void CDlgPrintPreview::OnPrevious() {
    if (OneLabelView()) {
        if (currentLabel_ <= 1) {
            PlayBeep(kSimpleBeep);
            return;
        }
        --currentLabel_;
        AfterMove();
        return;
    }
    const int32_t perSheet = LabelsPerSheet();
    if (currentPage_ > firstPage_) {
        --currentPage_;
    } else if (merge_ && firstRecord_ > 1) {
        firstRecord_ = std::max(firstRecord_ - perSheet, 1);
        currentPage_ = int16_t(firstPage_ + pageCount_ - 1);
    } else {
        PlayBeep(kSimpleBeep);
        return;
    }
    currentLabel_ = 1;
    LayoutSheet();
    UpdatePageTexts();
    AfterMove();
}

void CDlgPrintPreview::OnToggleView() {
    const bool one = OneLabelView();
    view_->setIcon(Picture(one ? kAllLabelsPicture : kOneLabelPicture));
    UpdateViewTexts();
    // Each view has its own zoom, which must be in place before the pane repaints.
    if (one)
        LayoutOneLabel();
    else
        LayoutSheet();
    UpdateRangeTexts();
    UpdateButtons();
    pane_->invalidateAll();
    pane_->updateNow();
}

void CDlgPrintPreview::AfterMove() {
    UpdateRangeTexts();
    UpdateButtons();
    pane_->invalidateAll();
    pane_->updateNow();
}

// The counters still hold the base of the last draw, so they are set to 0 before the page is
// recalculated; the other way round, the recalculation would run on the preview's numbers.
void CDlgPrintPreview::Finish() {
    if (!document_)
        return;
    document_->FrameTable()->SetCounterIndexAll(0);
    CCurrPage* page = document_->CurrPage();
    page->RecalcAll();
    page->MarkAllContentChanged();
    page->SetRedrawState(2);
}

// Finish runs before the base call, so the document is back in its screen state when DoModal
// returns and the caller starts to print.
void CDlgPrintPreview::accept() {
    Finish();
    QDialog::accept();
}

// QDialog also sends Esc and the window's close button here, so those restore the document as
// well.
void CDlgPrintPreview::reject() {
    Finish();
    QDialog::reject();
}
