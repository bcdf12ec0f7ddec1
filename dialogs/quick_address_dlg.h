#pragma once
// Which address fields an address block shows, on which lines, and with or
// without a POSTNET code, with a preview of the block.
#include <QDialog>
#include <QWidget>

#include "docmodel/address_spec.h"

class QCheckBox;
class QImage;
class QPushButton;

class CQuickAddressPreview : public QWidget {
public:
    explicit CQuickAddressPreview(QWidget* parent);
    void SetSpec(const AddressSpec& spec) { spec_ = spec; }
    void Render(QImage& image) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AddressSpec spec_;
};

// The POSTNET check digit of the digits: what brings their sum to a
// multiple of ten.
int PostnetCheckDigit(const char* digits);

class CDlgQuickAddress : public QDialog {
public:
    explicit CDlgQuickAddress(QWidget* parent = nullptr);

    int DoModal();

    AddressSpec spec;

    QCheckBox* FieldBox(int index) const { return fields_[index]; }
    QCheckBox* NewLineBox(int index) const { return newLines_[index]; }
    QCheckBox* BlankSpaceBox() const { return blankSpace_; }
    QCheckBox* BlankLinesBox() const { return blankLines_; }
    QCheckBox* BarcodeBox() const { return barcode_; }
    CQuickAddressPreview* Preview() const { return preview_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void Update();

    QCheckBox* blankSpace_;
    QCheckBox* blankLines_;
    QCheckBox* fields_[kAddressFields];
    QCheckBox* newLines_[kAddressFields];
    QCheckBox* barcode_;
    QWidget* previewPlace_;
    CQuickAddressPreview* preview_ = nullptr;
    QPushButton* ok_;
    QPushButton* cancel_;
};
