#pragma once
// Lines the selected frames up by their sides or centres, across and down,
// to the frame the others line up with, and shows the result beforehand on
// a small picture of the page.
#include <QDialog>
#include <QWidget>

#include "host/types.h"

#include <cstdint>
#include <vector>

class CLabelsDoc;
class CDlgAlign;
class QCheckBox;
class QImage;
class QPushButton;
class QRadioButton;

struct AlignObjectData {
    int32_t horizontal;  // 0 no change, 1 left sides, 2 centres, 3 right sides
    int32_t vertical;    // 0 no change, 1 top sides, 2 centres, 3 bottom sides
    int32_t toFirst;     // "To First Selected Frame"
};

// One selected frame as the preview shows it.
struct AlignEntry {
    int16_t kind;  // frame type; 9 a group member; -1 a member already listed
    int16_t dx;    // preview offsets
    int16_t dy;
    Rect bounds;  // preview pixels
    int16_t lineStyle;
    bool lineFalls;  // lines: from the top-left down to the bottom-right
    double arcAngle;
};

class CAlignPreview : public QWidget {
public:
    explicit CAlignPreview(CDlgAlign* dialog, QWidget* parent);
    void Render(QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CDlgAlign* dialog_;
};

class CDlgAlign : public QDialog {
public:
    explicit CDlgAlign(QWidget* parent = nullptr);

    void SetDocument(CLabelsDoc* document) { document_ = document; }
    int DoModal();

    AlignObjectData data{};

    // 0-3: "No Change", "Left Sides", "Centers", "Right Sides".
    QRadioButton* HorizontalButton(int index) const { return horizontal_[index]; }
    // 0-3: "No Change", "Top Sides", "Centers", "Bottom Sides".
    QRadioButton* VerticalButton(int index) const { return vertical_[index]; }
    QCheckBox* ToFirstBox() const { return toFirst_; }
    CAlignPreview* Preview() const { return preview_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    // The preview's working data, offsets as of the last computation.
    const std::vector<AlignEntry>& Entries() const { return entries_; }
    int32_t AnchorIndex() const { return anchor_; }
    const Rect& PreviewRect() const { return previewRect_; }
    Point DrawingOrigin() const { return origin_; }
    void ComputeOffsets();

private:
    void InitDialog();
    void TakeChoices();

    CLabelsDoc* document_ = nullptr;
    QRadioButton* horizontal_[4];
    QRadioButton* vertical_[4];
    QCheckBox* toFirst_;
    QWidget* previewPlace_;
    CAlignPreview* preview_ = nullptr;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::vector<AlignEntry> entries_;
    int32_t anchor_ = 0;
    int32_t leftmost_ = 0;
    int32_t topmost_ = 0;
    Rect previewRect_;
    Point origin_;
};
