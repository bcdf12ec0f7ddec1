/*
 * Declares the record, the sample widget and the dialog that work on one set of border attributes.
 * The caller fills data, gives the colour table and calls DoModal, then reads the changed fields
 * through data.mask; the sample draws from the same record.
 */
#pragma once
// Border style, width, colour, shade, pattern and visible sides of the
// selected frames, with a sample of the border around the frame's fill.
#include <QDialog>
#include <QWidget>

#include <cstdint>

class CColorTable;
class CLabelsDoc;
class QCheckBox;
class QComboBox;
class QImage;
class QListWidget;
class QPushButton;

struct FrameInfoData {
    int16_t style;  // 1-9
    int16_t lineColor;
    int16_t penWidth;
    int16_t lineShade;
    uint8_t top;
    uint8_t bottom;
    uint8_t left;
    uint8_t right;
    int16_t pattern;
    int16_t fillColor;
    int16_t background;  // 255 none
    int16_t fillShade;
    int16_t fillPattern;
    uint8_t hasBackground;
    uint8_t isBox;
    CLabelsDoc* document;  // set by the caller, not read
    // On entry the bits of the fields with a known value; after DoModal the bits of those the user
    // set.
    uint32_t mask;
};

class CFrameSample : public QWidget {
public:
    CFrameSample(FrameInfoData* data, const CColorTable* colors, QWidget* parent);
    void Render(QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Both pointers are borrowed and have to outlive the widget; without a colour table the tinted
    // colours come out black.
    FrameInfoData* data_;
    const CColorTable* colors_;
};

class CDlgFrameInfo : public QDialog {
public:
    explicit CDlgFrameInfo(QWidget* parent = nullptr);

    void SetColorTable(const CColorTable* colors) { colors_ = colors; }
    int DoModal();

    FrameInfoData data{};

    QListWidget* StyleList() const { return styles_; }
    QListWidget* PatternList() const { return patterns_; }
    QComboBox* ColorCombo() const { return color_; }
    QComboBox* WidthBox() const { return width_; }
    QComboBox* ShadeBox() const { return shade_; }
    // "Above", "Below", "Left", "Right".
    QCheckBox* SideBox(int index) const { return sides_[index]; }
    CFrameSample* Sample() const { return sample_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void InitDialog();
    void Changed(uint32_t bit, bool redraw);
    void OnSide(int index);

    const CColorTable* colors_ = nullptr;
    QListWidget* styles_;
    QListWidget* patterns_;
    QComboBox* color_;
    QComboBox* width_;
    QComboBox* shade_;
    QCheckBox* sides_[4];
    // Null until the first DoModal, so Sample() returns null before it.
    CFrameSample* sample_ = nullptr;
    QWidget* samplePlace_;
    QPushButton* ok_;
    QPushButton* cancel_;
    uint32_t entryMask_ = 0;
    // False while the controls are being filled, when their signals are ignored.
    bool ready_ = false;
};
