#pragma once
// The barcode of a frame or of the barcode tool: symbology, data, bar
// sizes and options, with a preview of the result.
#include <QDialog>
#include <QWidget>

#include "docmodel/barcode_spec.h"

#include <cstdint>

class CDlgBarcodeInfo;
class CFloatEdit;
class CIntEdit;
class QCheckBox;
class QComboBox;
class QImage;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class CBarcodePreview : public QWidget {
public:
    CBarcodePreview(CDlgBarcodeInfo* dialog, QWidget* parent);
    void Render(QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CDlgBarcodeInfo* dialog_;
};

class CDlgBarcodeInfo : public QDialog {
public:
    // The heights of the "Bar Height :" items, in points.
    static constexpr double kBarHeights[9] = {9, 18, 36, 54, 72, 90, 108, 126, 144};

    explicit CDlgBarcodeInfo(QWidget* parent = nullptr);

    int DoModal();

    BarcodeSpec spec{};

    QLineEdit* DataEdit() const { return data_; }
    QLabel* DataLabel() const { return dataLabel_; }
    QComboBox* BarHeightCombo() const { return height_; }
    CIntEdit* BarWidthEdit() const { return barWidth_; }
    CFloatEdit* AdjustEdit() const { return adjust_; }
    QComboBox* CharGapCombo() const { return charGap_; }
    QComboBox* SymbologyCombo() const { return symbology_; }
    QComboBox* AttachmentCombo() const { return attachment_; }
    QLabel* GapLabel() const { return gapLabel_; }
    // 1296, 1193, 1194, 1195, 1186, 1187.
    QCheckBox* Check(int id) const;
    // Up (1) or down (-1) arrow of the bar width or the adjustment.
    void StepBarWidth(int direction);
    void StepAdjustment(int direction);
    CBarcodePreview* Preview() const { return preview_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    // The bar width range of the selected symbology.
    void BarWidthRange(int32_t* minimum, int32_t* maximum) const;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitDialog();
    void ApplySymbologyRules();
    void ReadSpec();
    void Redraw();
    void OnBarWidthChanged();
    // The adjustment's range from minus half the bar width to 0.
    void SetAdjustRange(double minimum, double value);

    QLineEdit* data_;
    QLabel* dataLabel_;
    QComboBox* height_;
    CIntEdit* barWidth_;
    CFloatEdit* adjust_;
    QWidget* widthArrows_;
    QWidget* adjustArrows_;
    QComboBox* charGap_;
    QComboBox* symbology_;
    QComboBox* attachment_;
    QLabel* gapLabel_;
    QCheckBox* checks_[6];
    QWidget* previewPlace_;
    CBarcodePreview* preview_ = nullptr;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool ready_ = false;
};
