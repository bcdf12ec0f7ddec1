#pragma once
// "Print Preview": the label document as it will print, the whole sheet
// with a record in every cell or one label at a time, page by page and
// sheet by sheet. "Print" closes it with OK, upon which the caller prints.
#include "host/surface_widget.h"
#include "host/types.h"

#include <QDialog>

#include <cstdint>

class CLabelsDoc;
class CDlgPrintPreview;
class QGroupBox;
class QLabel;
class QPushButton;

// The pane the sheet or the label is drawn in.
class CPrintPreviewPane : public host::SurfaceWidget {
public:
    CPrintPreviewPane(CDlgPrintPreview* dialog, QWidget* parent);

    // Draws the whole pane for a client of the given size.
    void Render(host::DrawContext& dc, int32_t clientWidth, int32_t clientHeight);

protected:
    void drawSurface(host::DrawContext& dc, const host::Region& dirty) override;

private:
    CDlgPrintPreview* dialog_;
};

class CDlgPrintPreview : public QDialog {
public:
    explicit CDlgPrintPreview(QWidget* parent = nullptr);

    // The database-merge flag (a database is current) and the document.
    void SetDocument(bool merge, CLabelsDoc* document);
    // Runs the dialog; QDialog::Accepted means print.
    int DoModal();

    void accept() override;
    void reject() override;

    // ---- what the pane and the tests read ----
    CLabelsDoc* Document() const { return document_; }
    bool Merge() const { return merge_; }
    bool OneLabelView() const;
    int32_t FirstRecord() const { return firstRecord_; }
    int32_t CurrentLabel() const { return currentLabel_; }
    int16_t CurrentPage() const { return currentPage_; }
    int16_t ZoomNumerator() const { return zoomNumerator_; }
    int16_t ZoomDenominator() const { return zoomDenominator_; }
    // In pane pixels, from the last layout.
    const Rect& SheetRect() const { return sheetRect_; }
    const Rect& PrintableRect() const { return printableRect_; }
    // The label (one-label view) in pane pixels.
    Rect LabelRect() const;
    // The counter numbering of the view: the labels on the sheets before,
    // and in the one-label view the labels before it on this sheet.
    int32_t CounterBase() const;

    CPrintPreviewPane* Pane() const { return pane_; }
    QPushButton* PrintButton() const { return print_; }
    QPushButton* CloseButton() const { return close_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* PreviousButton() const { return previous_; }
    QPushButton* ViewButton() const { return view_; }
    QLabel* ViewCaption() const { return viewCaption_; }
    QGroupBox* RangeGroup() const { return range_; }
    QLabel* FromLabel() const { return fromLabel_; }
    QLabel* ToLabel() const { return toLabel_; }
    QLabel* FromValue() const { return fromValue_; }
    QLabel* ToValue() const { return toValue_; }
    QGroupBox* PagesGroup() const { return pages_; }
    QLabel* PageValue() const { return pageValue_; }
    QLabel* PageCountValue() const { return pageCountValue_; }

private:
    void InitDialog();
    // The zoom that fits a w x h points rectangle into the pane.
    void ComputeZoom(int32_t width, int32_t height);
    void LayoutSheet();
    void LayoutOneLabel();
    int32_t LabelsPerSheet() const;
    int32_t RecordCount() const;
    // The labels of this sheet in the one-label view.
    int32_t LabelsOnSheet() const;
    void UpdateViewTexts();
    void UpdatePageTexts();
    void UpdateRangeTexts();
    void UpdateButtons();
    void OnNext();
    void OnPrevious();
    void OnToggleView();
    void AfterMove();
    // The document back to its screen state; the counters from 0.
    void Finish();

    CLabelsDoc* document_ = nullptr;
    bool merge_ = false;
    CPrintPreviewPane* pane_;
    Rect sheetRect_;
    Rect printableRect_;
    Rect labelRect_;
    int32_t firstRecord_ = 1;
    int32_t currentLabel_ = 1;
    int16_t currentPage_ = 1;
    int16_t firstPage_ = 1;
    int16_t pageCount_ = 1;
    int16_t zoomNumerator_ = 1;
    int16_t zoomDenominator_ = 1;
    QPushButton* print_;
    QPushButton* close_;
    QPushButton* next_;
    QPushButton* previous_;
    QPushButton* view_;
    QLabel* viewCaption_;
    QGroupBox* range_;
    QLabel* fromLabel_;
    QLabel* toLabel_;
    QLabel* fromValue_;
    QLabel* toValue_;
    QGroupBox* pages_;
    QLabel* pageValue_;
    QLabel* pageCountValue_;
};
